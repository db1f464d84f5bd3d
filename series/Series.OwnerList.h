#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// The class-wide owner list of a kind of series object (measurements, points): present while a series is
// open, it holds every object made meanwhile, so that an object no window lists any more lives until the
// series closes. Holders share ownership with it. Main thread only.
template <class T>
class TOwnerList
{
public:
    void Create()
    {
        if (!FItems)
            FItems.emplace();
    }
    // Lets go of every object; the list stays.
    void Clear()
    {
        if (FItems)
            FItems->clear();
    }
    void Free() { FItems.reset(); }
    // Adds item while the list exists; answers item.
    std::shared_ptr<T> Register(std::shared_ptr<T> item)
    {
        if (FItems)
            FItems->push_back(item);
        return item;
    }
    void Remove(const std::shared_ptr<T> &item)
    {
        if (FItems && item)
            std::erase(*FItems, item);
    }
    bool Holds(const T *item) const
    {
        return FItems && std::any_of(FItems->begin(), FItems->end(),
                                     [item](const std::shared_ptr<T> &held) { return held.get() == item; });
    }

private:
    std::optional<std::vector<std::shared_ptr<T>>> FItems;
};

// The position of the last entry of a series list that holds an object, plus one (empty entries at the
// end do not count).
template <class T>
int ActiveCountOf(const std::vector<std::shared_ptr<T>> &entries)
{
    const auto last =
        std::find_if(entries.rbegin(), entries.rend(), [](const auto &entry) { return bool(entry); });
    return int(entries.rend() - last);
}
