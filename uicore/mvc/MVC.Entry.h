#pragma once

#include "foundation/base/ClassesX.SchemaFieldClass.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// One value of one record for one entry type (TEntry), the entries of one record (TEntryList) and the
// records of a set (TEntryListSet). An entry holds its value and asks its type for everything else;
// its collection (MVC.ListEntries) reads and writes it and tells the view. Main thread only.

class IDataSet;
class TEntryCollection;
class TEntryList;
class TEntryType;
class TEntryTypeSet;

MORV_ENUM(TValidMode, vmRead, vmWrite);

class TEntry;
using TOnEntry = std::function<void(TEntry *entry)>;

class TEntry
{
public:
    // The value starts as Null.
    TEntry(TEntryType *entryType, TEntryCollection *entries, TEntryList *entryList);
    TEntry(const TEntry &) = delete;
    TEntry &operator=(const TEntry &) = delete;

    TEntryType *EntryType() const { return FType; }
    TEntryCollection *Entries() const { return FEntries; }
    TEntryList *EntryList() const { return FEntryList; }
    // The record's id in the data set.
    int DataID() const;

    // Never Unassigned and never an empty text: both are stored as Null.
    const QVariant &Value() const { return FValue; }
    // Stores a different value, marks the entry dirty and validates it; the same value changes nothing.
    void SetValue(const QVariant &value);
    // Changed since it was read or written.
    bool Dirty() const { return FDirty; }
    // The data set delivered no value at all (Unassigned) at the last read.
    bool IsEmpty() const { return FIsEmpty; }
    // 0 fine, positive an error, negative a warning.
    int Error() const { return FError; }
    const QColor &Color() const { return FColor; }

    // The value as an editor wants it, and an editor's value taken back.
    QVariant EditValue();
    void SetEditValue(const QVariant &value);
    QVariant ViewValue();
    // The text a view shows; "<Error>" when it cannot be built.
    QString DisplayValue();
    bool CanEdit();

    // SetValue, without the dirty mark unless withDirty, then shown.
    void UpdateValue(const QVariant &value, bool withDirty);
    // Sets and shows the value and writes it through the collection.
    void WriteEntry(const QVariant &value);
    void Reset() { FDirty = false; }
    int ImageIndex();
    QString ImageName();
    bool SetByClick(int click);

    // For the collection.
    void Validate(TValidMode validMode);
    void ReadValue(IDataSet &dataSet);
    // A failed write leaves the value Null and passes the error on.
    void WriteValue(IDataSet &dataSet);
    // The value was written: tells the agent and the type, clears the dirty mark.
    void DataChanged();
    void ShowValue();

private:
    TEntryType *FType;
    QVariant FValue;
    bool FDirty = false;
    bool FIsEmpty = false;
    int FError = 0;
    QColor FColor;
    TEntryList *FEntryList;
    TEntryCollection *FEntries;
};

// The entries of one record. Every list built from one type set has the same layout: the entry of a
// type sits at the type's EntryIndex.
class TEntryList
{
public:
    TEntryList() = default;
    TEntryList(const TEntryList &) = delete;
    TEntryList &operator=(const TEntryList &) = delete;

    int Count() const { return int(FItems.size()); }
    TEntry *Items(int index) const { return FItems[size_t(index)].get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    TEntry *Add(std::unique_ptr<TEntry> entry);
    void DeleteEntry(int index);
    void Clear() { FItems.clear(); }

    // Position of the record in its set.
    int Index() const { return FIndex; }
    void SetIndex(int value) { FIndex = value; }
    int DataID() const { return FDataID; }
    void SetDataID(int value) { FDataID = value; }
    // New 1-based position during a move.
    int Order() const { return FOrder; }
    void SetOrder(int value) { FOrder = value; }
    // The type set whose types the entries have (not owned).
    TEntryTypeSet *TypeList() const { return FTypeList; }
    void SetTypeList(TEntryTypeSet *value) { FTypeList = value; }

    // The first entry whose type has that name (exact) or field class; searched only when dataID is
    // this record's id or negative. nullptr when none.
    TEntry *FindByName(const QString &name, int dataID) const;
    TEntry *FindByClass(TSchemaStdFieldClass fieldClass, int dataID) const;

private:
    std::vector<std::unique_ptr<TEntry>> FItems;
    int FIndex = 0;
    int FDataID = 0;
    int FOrder = 0;
    TEntryTypeSet *FTypeList = nullptr;
};

// The records of a set; every list's Index is its position.
class TEntryListSet
{
public:
    TEntryListSet() = default;
    TEntryListSet(const TEntryListSet &) = delete;
    TEntryListSet &operator=(const TEntryListSet &) = delete;

    int Count() const { return int(FItems.size()); }
    TEntryList *Items(int index) const { return FItems[size_t(index)].get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    TEntryList *Add(std::unique_ptr<TEntryList> entryList);
    TEntryList *Insert(int index, std::unique_ptr<TEntryList> entryList);
    void Delete(TEntryList *entryList);
    void Delete(int index);
    // Moves a record from one position to another.
    void Move(int from, int to);
    void Clear() { FItems.clear(); }
    bool Contains(const TEntryList *entryList) const;

    TEntry *FindByName(const QString &name, int dataID) const;
    TEntryList *FindByID(int dataID) const;
    // The Index of the list with that id, -1 when none.
    int IndexByID(int dataID) const;
    void Renumber();

private:
    void RenumberFrom(int index);

    std::vector<std::unique_ptr<TEntryList>> FItems;
};
