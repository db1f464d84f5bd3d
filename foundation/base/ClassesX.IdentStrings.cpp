/*
 * Keeps a list of texts and two side arrays, identifiers and inactive marks, aligned with it by
 * position. AddText settles where a text goes, and the overloads with more arguments then open the
 * same place in the arrays they need. The lookups answer an empty side array with a default, so a
 * plain list stores texts only.
 */
#include "foundation/base/ClassesX.IdentStrings.h"

#include "foundation/base/ClassesX.ListTexts.h"
#include "foundation/base/Exceptions.h"

#include <QCoreApplication>

namespace {

// Makes room at index in an array that runs parallel to count texts (the text is already in place) and
// stores value there.
template <class List, class Value>
void insertParallel(List &list, int index, int count, Value value)
{
    // Entries that had no value so far are filled with 0 or false. With ids {1, 3} and id 2 for
    // index 1, count 3 gives {1, 3, 0}, the shift {1, 3, 3} and the store {1, 2, 3}.
    if (list.size() < count)
        list.resize(count);
    for (int i = count - 1; i > index; --i)
        list[i] = list[i - 1];
    list[index] = value;
}

} // namespace

TIdentStrings::TIdentStrings() : FOwnStrings(std::make_unique<QStringList>()), FStrings(FOwnStrings.get())
{}

TIdentStrings::TIdentStrings(QStringList &strings) : FStrings(&strings)
{}

TIdentStrings::~TIdentStrings() = default;

int TIdentStrings::AddText(const QString &text)
{
    if (!FSorting) {
        FStrings->append(text);
        return Count() - 1;
    }
    bool found = false;
    // The binary search relies on the texts already being in this order; a new text lands ahead of
    // those that compare equal.
    const qsizetype index = FindSortedText(*FStrings, text, false, found);
    FStrings->insert(index, text);
    return int(index);
}

int TIdentStrings::Add(const QString &text)
{
    return AddText(text);
}

int TIdentStrings::Add(const QString &text, std::int32_t id)
{
    const int index = AddText(text);
    insertParallel(FIdList, index, Count(), id);
    return index;
}

int TIdentStrings::Add(const QString &text, std::int32_t id, bool active)
{
    const int index = Add(text, id);
    // The first inactive entry creates the array, and the entries before it read as false, that is
    // active.
    if (!active || !FInactiveList.isEmpty())
        insertParallel(FInactiveList, index, Count(), !active);
    return index;
}

void TIdentStrings::Insert(int index, const QString &text, std::int32_t id)
{
    if (index < 0 || index > Count())
        throw EListError(
            QCoreApplication::translate("ClassesX", "Listenindex außerhalb des gültigen Bereichs (%1)")
                .arg(index));
    FStrings->insert(index, text);
    insertParallel(FIdList, index, Count(), id);
}

std::int32_t TIdentStrings::GetId(int index) const
{
    if (FIdList.isEmpty())
        return index;
    return index >= 0 && index < FIdList.size() ? FIdList[index] : 0;
}

int TIdentStrings::GetIndex(std::int32_t id) const
{
    if (FIdList.isEmpty())
        return id;
    // Stays within indexes that have both a text and an identifier.
    const int limit = int(qMin(FIdList.size(), FStrings->size()));
    for (int i = 0; i < limit; ++i)
        if (FIdList[i] == id)
            return i;
    return -1;
}

bool TIdentStrings::GetActive(int index) const
{
    return index < 0 || index >= FInactiveList.size() || !FInactiveList[index];
}

bool TIdentStrings::HasIDs() const
{
    return !FIdList.isEmpty() && FIdList.size() >= FStrings->size();
}

void TIdentStrings::BeginSort()
{
    FSorting = true;
}

void TIdentStrings::EndSort()
{
    FSorting = false;
}

void TIdentStrings::ActiveAssign(const TIdentStrings &source)
{
    if (&source == this)
        return;
    Clear();
    if (!source.FInactiveList.isEmpty()) {
        // Without identifiers in source, GetId answers the source index: if only entries 0 and 2
        // are active, they arrive with identifiers 0 and 2.
        for (int i = 0; i < source.Count(); ++i)
            if (source.GetActive(i))
                Add(source.Strings()[i], source.GetId(i));
    } else {
        *FStrings = source.Strings();
        FIdList = source.FIdList;
    }
}

void TIdentStrings::Clear()
{
    FStrings->clear();
    FIdList.clear();
    FInactiveList.clear();
}
