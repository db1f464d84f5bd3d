#pragma once

#include "foundation/base/Exceptions.h"
#include "foundation/xml/SaxElementHandler.h"

#include <iterator>
#include <memory>
#include <vector>

// How a list of the program is counted, indexed and grown by reading. The default serves containers
// of values; lists of owned objects (std::vector<std::unique_ptr<T>>) create a new T when reading
// meets an item beyond their end.
template <class TList>
struct TSaxListTraits
{
    static int Count(const TList &list) { return static_cast<int>(list.size()); }
    static auto &Item(TList &list, int index) { return list[static_cast<std::size_t>(index)]; }
    static void Append(TList &list) { list.emplace_back(); }
};

template <class T>
struct TSaxListTraits<std::vector<std::unique_ptr<T>>>
{
    using TList = std::vector<std::unique_ptr<T>>;
    static int Count(const TList &list) { return static_cast<int>(list.size()); }
    static T &Item(TList &list, int index) { return *list[static_cast<std::size_t>(index)]; }
    static void Append(TList &list) { list.push_back(std::make_unique<T>()); }
};

// The repeated element name over the items of a list, in a range-for loop. Each step has already
// started the item's element; the loop body handles it like any element and ends with Stop(name):
//     TSaxList<TRows> rows(handler);
//     if (rows.Start(FRows, elemRow))
//         for (TRow &row : rows) { if (handler.Equal()) { ...; handler.Save(); } ...; handler.Stop(elemRow);
//         }
// Writing visits every item that the handler lets start; reading visits the one item the element
// being read stands for, appending one when the list is too short for its index (an index further
// out raises ERangeError).
template <class TList>
class TSaxList
{
    using Traits = TSaxListTraits<TList>;

public:
    explicit TSaxList(TSaxElementHandler &handler) : FElementHandler(handler), FReader(handler.Reader()) {}

    // Keeps the list and the element name; answers whether the procedure should go into the list.
    bool Start(TList &list, int name)
    {
        FList = &list;
        FName = name;
        return FReader ? FReader->HandleChild(name) : FElementHandler.HandleChild(name);
    }

    class iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using reference = decltype(Traits::Item(std::declval<TList &>(), 0));
        using value_type = std::remove_reference_t<reference>;

        iterator() = default;
        explicit iterator(TSaxList *owner) : FOwner(owner) { MoveNext(true); }

        reference operator*() const
        {
            if (FIndex < 0 || FIndex >= Traits::Count(*FOwner->FList))
                throw ERangeError();
            return Traits::Item(*FOwner->FList, FIndex);
        }
        iterator &operator++()
        {
            MoveNext(false);
            return *this;
        }
        void operator++(int) { MoveNext(false); }
        friend bool operator==(const iterator &a, const iterator &b) { return a.FOwner == b.FOwner; }

    private:
        void MoveNext(bool first)
        {
            TList &list = *FOwner->FList;
            if (!FOwner->NextItem(FIndex, Traits::Count(list), first)) {
                FOwner = nullptr;
                return;
            }
            if (FIndex >= Traits::Count(list))
                Traits::Append(list);
        }

        TSaxList *FOwner = nullptr;
        int FIndex = -1;
    };

    iterator begin() { return iterator(this); }
    iterator end() { return iterator(); }

private:
    // Reading steps through a list once for every element read: the reader is called directly.
    bool NextItem(int &index, int count, bool first)
    {
        return FReader ? FReader->NextListItem(FName, index, count, first)
                       : FElementHandler.NextListItem(FName, index, count, first);
    }

    TSaxElementHandler &FElementHandler;
    TSaxElementReader *FReader;
    TList *FList = nullptr;
    int FName = 0;
};
