#pragma once

#include <concepts>
#include <cstddef>

// Enumerators in the MoveNext/Current style, for walks that must survive changes of what they walk.
class TEnumerator
{
public:
    virtual ~TEnumerator() = default;
    bool MoveNext() { return DoMoveNext(); }

protected:
    virtual bool DoMoveNext() = 0;
};

// Walks a collection by index. When items were deleted since the last step (normally the current one
// inside the loop), it stays at its index, so the item that moved into that place is not skipped.
template <class Collection>
requires requires(const Collection &c, std::size_t i)
{
    {
        c.size()
        } -> std::convertible_to<std::size_t>;
    c[i];
}
class TCollEnumerator : public TEnumerator
{
public:
    explicit TCollEnumerator(const Collection &collection)
        : FCollection(collection), FCount(int(collection.size()))
    {}

    int Index() const { return FIndex; }
    decltype(auto) Current() const { return FCollection[std::size_t(FIndex)]; }

protected:
    bool DoMoveNext() override
    {
        const int count = int(FCollection.size());
        bool result;
        if (count < FCount) {
            result = FIndex < count;
        } else {
            result = FIndex < count - 1;
            if (result)
                ++FIndex;
        }
        FCount = count;
        return result;
    }

private:
    const Collection &FCollection;
    int FIndex = -1;
    int FCount;
};
