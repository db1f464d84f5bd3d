#pragma once

#include "foundation/base/Exceptions.h"

// An enumerator over an indexed list (Count(), Item(index)) that tolerates the list shrinking while it
// runs: when items were removed since the previous step, the index stays, so the item that followed the
// removed one is the next. Used by the thread that owns the list only.
template <class TList>
class TListEnumerator
{
public:
    explicit TListEnumerator(TList &list) : FList(list), FCount(list.Count()) {}

    bool MoveNext()
    {
        const int count = FList.Count();
        bool moved = false;
        if (count < FCount)
            moved = FIndex < count;
        else if (FIndex < count - 1) {
            ++FIndex;
            moved = true;
        }
        FCount = count;
        return moved;
    }

    // The item at the index; an index beyond the list raises ERangeError.
    auto Current() const
    {
        if (FIndex < 0 || FIndex >= FList.Count())
            throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(FIndex));
        return FList.Item(FIndex);
    }

    // Removes the current item from the list, which releases it.
    void Delete() { FList.Delete(FIndex); }

private:
    TList &FList;
    int FIndex = -1;
    int FCount;
};
