#pragma once

#include <QList>
#include <QStringList>

#include <cstdint>
#include <memory>

// A text list with an optional identifier and an optional activity mark per entry, as selection lists
// use it (the text shown, the value behind it, whether it may be chosen). The identifier and mark arrays
// run parallel to the texts and exist only once an entry needed them: without identifiers an entry's
// identifier is its index, without marks every entry is active.
class TIdentStrings
{
public:
    using TIdList = QList<std::int32_t>;
    using TActiveList = QList<bool>; // true = inactive

    // With a text list of its own.
    TIdentStrings();
    // Over strings, which the caller keeps owning and which must outlive this object.
    explicit TIdentStrings(QStringList &strings);
    ~TIdentStrings();
    TIdentStrings(const TIdentStrings &) = delete;
    TIdentStrings &operator=(const TIdentStrings &) = delete;

    const QStringList &Strings() const { return *FStrings; }
    int Count() const { return int(FStrings->size()); }

    // Each answers the new entry's index; between BeginSort and EndSort that is its sorted position.
    int Add(const QString &text);
    int Add(const QString &text, std::int32_t id);
    int Add(const QString &text, std::int32_t id, bool active);
    // index 0..Count(); any other raises EListError and changes nothing.
    void Insert(int index, const QString &text, std::int32_t id);

    // The entry's identifier: its index when there are none, 0 beyond the identifiers.
    std::int32_t GetId(int index) const;
    // The first entry with identifier id (-1 when none); id itself when there are no identifiers.
    int GetIndex(std::int32_t id) const;
    bool GetActive(int index) const;
    // Every entry has an identifier.
    bool HasIDs() const;

    // Texts added from BeginSort to EndSort go to their sorted position (case-insensitive, in the user's
    // locale), with their identifiers and marks; EndSort keeps that order.
    void BeginSort();
    void EndSort();

    // Replaces the entries by the active ones of source, with their identifiers.
    void ActiveAssign(const TIdentStrings &source);
    void Clear();

private:
    int AddText(const QString &text);

    std::unique_ptr<QStringList> FOwnStrings;
    QStringList *FStrings;
    bool FSorting = false;
    TIdList FIdList;
    TActiveList FInactiveList;
};
