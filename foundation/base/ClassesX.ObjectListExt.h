#pragma once

#include <QList>

#include <iterator>

// A list of objects that frees them (unless created without ownership) and can be walked both ways:
// for (T *item : list) and for (T *item : list.Reverse()). Both walks read the list's count at every step,
// so items may be removed behind the current one.
template <class T>
class TObjectListExt
{
public:
    class TEnumerator
    {
    public:
        TEnumerator(const TObjectListExt &list, int index) : FList(&list), FIndex(index) {}
        T *operator*() const { return FList->Items(FIndex); }
        TEnumerator &operator++()
        {
            ++FIndex;
            return *this;
        }
        bool operator==(std::default_sentinel_t) const { return FIndex >= FList->Count(); }

    private:
        const TObjectListExt *FList;
        int FIndex;
    };

    class TRevEnumerator
    {
    public:
        TRevEnumerator(const TObjectListExt &list, int index) : FList(&list), FIndex(index) {}
        T *operator*() const { return FList->Items(FIndex); }
        TRevEnumerator &operator++()
        {
            --FIndex;
            return *this;
        }
        bool operator==(std::default_sentinel_t) const { return FIndex < 0; }

    private:
        const TObjectListExt *FList;
        int FIndex;
    };

    class TReverse
    {
    public:
        explicit TReverse(const TObjectListExt &list) : FList(&list) {}
        TRevEnumerator begin() const { return TRevEnumerator(*FList, FList->Count() - 1); }
        std::default_sentinel_t end() const { return {}; }

    private:
        const TObjectListExt *FList;
    };

    explicit TObjectListExt(bool ownsObjects = true) : FOwnsObjects(ownsObjects) {}
    TObjectListExt(const TObjectListExt &) = delete;
    TObjectListExt &operator=(const TObjectListExt &) = delete;
    ~TObjectListExt() { Clear(); }

    int Count() const { return int(FItems.size()); }
    T *Items(int index) const { return FItems.at(index); }
    bool OwnsObjects() const { return FOwnsObjects; }

    // Takes over item (when the list owns its objects) and answers its index.
    int Add(T *item)
    {
        FItems.append(item);
        return Count() - 1;
    }
    void Insert(int index, T *item) { FItems.insert(index, item); }
    int IndexOf(const T *item) const { return int(FItems.indexOf(const_cast<T *>(item))); }
    // Removes the entry at index and frees its object when the list owns it.
    void Delete(int index)
    {
        T *item = FItems.takeAt(index);
        if (FOwnsObjects)
            delete item;
    }
    // Removes item (freeing it when owned) and answers its former index, -1 when it was not there.
    int Remove(T *item)
    {
        const int index = IndexOf(item);
        if (index >= 0)
            Delete(index);
        return index;
    }
    // Removes item without freeing it; the caller owns it afterwards.
    T *Extract(T *item)
    {
        const int index = IndexOf(item);
        return index >= 0 ? FItems.takeAt(index) : nullptr;
    }
    void Clear()
    {
        while (!FItems.isEmpty())
            Delete(Count() - 1);
    }

    TEnumerator begin() const { return TEnumerator(*this, 0); }
    std::default_sentinel_t end() const { return {}; }
    TReverse Reverse() const { return TReverse(*this); }

private:
    QList<T *> FItems;
    bool FOwnsObjects;
};
