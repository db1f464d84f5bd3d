#pragma once

#include "foundation/base/Exceptions.h"
#include "schema/Schema.Item.h"
#include "schema/Schema.Types.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// The two item lists of the model. A list owns its items; it comes into existence with its first item
// and its owner drops it with its last (TSchemaListRef reads an absent list as empty). The walk over a
// list tolerates that the visited item removes itself.

namespace SchemaListDetail {
// The duplicate error of a named list: "Der Index "Id" ist in Schema.Table[Customer].Indices schon
// vorhanden".
[[noreturn]] void RaiseDuplicate(const TSchemaItem &item, const TSchemaItem *owner);
// The overflow of comparing two Order values by their difference.
int CompareOrder(int a, int b);
} // namespace SchemaListDetail

// Plain list: any names, also empty and repeated ones.
template <class T>
class TSchemaItemList
{
public:
    using TItem = T;
    static constexpr bool Named = false;

    explicit TSchemaItemList(TSchemaItem *owner) : FOwner(owner) {}
    virtual ~TSchemaItemList() = default;
    TSchemaItemList(const TSchemaItemList &) = delete;
    TSchemaItemList &operator=(const TSchemaItemList &) = delete;

    TSchemaItem *Owner() const { return FOwner; }
    int Count() const { return int(FItems.size()); }
    T *At(int position) const { return FItems[std::size_t(position)].get(); }

    // Appends item, takes it over and sets its Pos to its list position.
    virtual void Add(T *item)
    {
        item->FPos = Count();
        FItems.emplace_back(item);
    }
    // Takes item out of the list and frees it.
    virtual void Remove(T *item)
    {
        const auto found =
            std::find_if(FItems.begin(), FItems.end(),
                         [item](const std::unique_ptr<T> &entry) { return entry.get() == item; });
        if (found == FItems.end())
            return;
        std::unique_ptr<T> removed = std::move(*found);
        FItems.erase(found);
    }
    virtual void Clear() { FItems.clear(); }
    // Ascending by Order; every item keeps its Pos.
    void Sort()
    {
        std::stable_sort(FItems.begin(), FItems.end(),
                         [](const std::unique_ptr<T> &a, const std::unique_ptr<T> &b) {
                             return SchemaListDetail::CompareOrder(a->Order(), b->Order()) < 0;
                         });
    }
    // The item whose GetPos is index: the item at that list position first, then all in list order.
    T *Find(int index) const
    {
        if (index >= 0 && index < Count() && At(index)->GetPos() == index)
            return At(index);
        for (const std::unique_ptr<T> &item : FItems) {
            if (item->GetPos() == index)
                return item.get();
        }
        return nullptr;
    }

private:
    TSchemaItem *FOwner;
    std::vector<std::unique_ptr<T>> FItems;
};

// Named list: names are unique without regard to ASCII case.
template <class T>
class TSchemaItems : public TSchemaItemList<T>
{
    using Base = TSchemaItemList<T>;

public:
    static constexpr bool Named = true;
    using Base::Base;
    using Base::Find;

    // Enters the name first, so a rejected item is not in the list (ESchema on a taken name).
    void Add(T *item) override
    {
        const QString key = SchemaKey(item->Name());
        if (FKeys.contains(key))
            SchemaListDetail::RaiseDuplicate(*item, this->Owner());
        FKeys.insert(key, item);
        Base::Add(item);
    }
    void Remove(T *item) override
    {
        const auto found = FKeys.find(SchemaKey(item->Name()));
        if (found != FKeys.end() && found.value() == item)
            FKeys.erase(found);
        Base::Remove(item);
    }
    void Clear() override
    {
        FKeys.clear();
        Base::Clear();
    }
    void Rename(T *item, const QString &newName)
    {
        const QString key = SchemaKey(newName);
        if (key == SchemaKey(item->Name())) {
            item->FName = newName;
            return;
        }
        if (FKeys.contains(key)) {
            // Reported under the new name, as the entering of the key would.
            const QString oldName = std::exchange(item->FName, newName);
            try {
                SchemaListDetail::RaiseDuplicate(*item, this->Owner());
            } catch (...) {
                item->FName = oldName;
                throw;
            }
        }
        FKeys.remove(SchemaKey(item->Name()));
        item->FName = newName;
        FKeys.insert(key, item);
    }
    T *Find(const QString &name) const { return FKeys.value(SchemaKey(name), nullptr); }

private:
    QHash<QString, T *> FKeys;
};

// The walk over a list: it remembers the list, the position and the count seen at the last step. When
// the list has become shorter, the next step stays at the position (the following item moved into it).
// Reading the current item while the list holds at most one item forgets the list, so that removing that
// item (which frees the list) ends the walk without touching the freed list.
template <class L>
class TSchemaListEnumerator
{
public:
    using T = typename L::TItem;

    explicit TSchemaListEnumerator(L *list) : FList(list), FCount(list ? list->Count() : 0) {}

    bool MoveNext()
    {
        if (!FList)
            return false;
        const int count = FList->Count();
        if (count >= FCount)
            ++FIndex;
        FCount = count;
        return FIndex < count;
    }
    T *Current()
    {
        T *item = FList->At(FIndex);
        if (FList->Count() <= 1)
            FList = nullptr;
        return item;
    }

private:
    L *FList;
    int FIndex = -1;
    int FCount;
};

// A list as its owner hands it out: possibly absent, which reads as empty.
template <class L>
class TSchemaListRef
{
public:
    using T = typename L::TItem;

    TSchemaListRef(L *list = nullptr) : FList(list) {}

    L *List() const { return FList; }
    bool IsAbsent() const { return !FList; }
    int Count() const { return FList ? FList->Count() : 0; }
    T *At(int position) const { return FList->At(position); }
    T *First() const { return Count() ? At(0) : nullptr; }
    T *Last() const { return Count() ? At(Count() - 1) : nullptr; }
    T *Find(int index) const { return FList ? FList->Find(index) : nullptr; }
    T *Find(const QString &name) const requires L::Named { return FList ? FList->Find(name) : nullptr; }
    // The items as they are now; for walks that add to the list.
    std::vector<T *> Snapshot() const
    {
        std::vector<T *> items;
        for (int i = 0; i < Count(); ++i)
            items.push_back(At(i));
        return items;
    }

    struct TEnd
    {
    };
    class TIterator
    {
    public:
        explicit TIterator(L *list) : FEnumerator(list) { FValid = FEnumerator.MoveNext(); }
        T *operator*() { return FEnumerator.Current(); }
        TIterator &operator++()
        {
            FValid = FEnumerator.MoveNext();
            return *this;
        }
        bool operator!=(TEnd) const { return FValid; }

    private:
        TSchemaListEnumerator<L> FEnumerator;
        bool FValid;
    };
    TIterator begin() const { return TIterator(FList); }
    TEnd end() const { return {}; }

    // Each item's Trace in list order.
    template <class V>
    void Trace(V &visitor) const
    {
        for (T *item : *this)
            item->Trace(visitor);
    }

private:
    L *FList;
};

namespace SchemaListDetail {
// Adds item to the list in slot, creating the list first; a refused item leaves no empty list behind.
template <class L, class T>
void AddTo(std::unique_ptr<L> &slot, TSchemaItem *owner, T *item)
{
    if (!slot)
        slot = std::make_unique<L>(owner);
    try {
        slot->Add(item);
    } catch (...) {
        if (slot->Count() == 0)
            slot.reset();
        throw;
    }
}

// Removes and frees item; the list goes with its last item.
template <class L, class T>
void RemoveFrom(std::unique_ptr<L> &slot, T *item)
{
    if (!slot)
        return;
    slot->Remove(item);
    if (slot->Count() == 0)
        slot.reset();
}
} // namespace SchemaListDetail

namespace SchemaListDetail {
// Hands a new item over to its owner's list and answers it; the item is freed when the list refuses it.
template <class T, class L>
T *Adopt(std::unique_ptr<T> item, std::unique_ptr<L> &slot, TSchemaItem *owner)
{
    AddTo(slot, owner, item.get());
    if (item->GetObject())
        NotePropertyOwnerClass(item->ItemClass());
    return item.release();
}
} // namespace SchemaListDetail
