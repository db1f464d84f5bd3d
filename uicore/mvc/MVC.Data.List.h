#pragma once

#include "uicore/mvc/MVC.DataSet.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

// A list of objects seen as a data set: each object is a record, its Qt properties (Q_PROPERTY of a
// Q_GADGET or QObject class) are the fields. The property "Name" is the caption, "Active" the active
// flag (every record is active without it), "Time" the time stamp.
//
// While no row was inserted, deleted or moved, a row's id is its 1-based position. The first such change
// hands out ids 1 ... n to the rows present; from then on ids stay with their rows and every new row
// gets the next id. Closing keeps the rows but forgets position, ids and edit mode.
//
// Every operation except the entity, the editing state, the count, Supports, Edit, Post, Cancel, Open,
// Close, DeleteRecords and the id translations needs the cursor open; a closed cursor raises EMvcError
// "Operation bei geschlossener Datenmenge nicht ausführbar".

// The row handling shared by every TListCursor<T>; the typed part supplies the rows.
class TListCursorBase : public IDataSet, public IDataList
{
public:
    TListCursorBase(const TListCursorBase &) = delete;
    TListCursorBase &operator=(const TListCursorBase &) = delete;

    int GetEntity() override { return FEntity; }
    void SetEntity(int value) override { FEntity = value; }
    bool GetActive() override;
    void SetActive(bool value) override;
    int GetLocation() override;
    void SetLocation(int value) override;
    int GetMaster() override;
    void SetMaster(int value) override;
    QString GetCaption() override;
    void SetCaption(const QString &value) override;
    int GetOrder() override;
    void SetOrder(int value) override;
    bool GetActiveRec() override;
    void SetActiveRec(bool value) override;
    QDateTime GetTime() override;
    void SetTime(const QDateTime &value) override;
    QVariant GetFieldValue(const QString &name) override;
    void SetFieldValue(const QString &name, const QVariant &value) override;
    int GetRecordCount() override;
    bool IsEditing() override { return FEditMode; }
    bool Supports(TSupports value) override;
    void Delete() override;
    void DeleteRecords() override;
    void Copy(int master, int sibling) override;
    void Edit() override { FEditMode = true; }
    void Post() override { FEditMode = false; }
    void Cancel() override { FEditMode = false; }
    void Open() override;
    void Close() override;
    void GetRecords(const THandleRecord &handleRecord) override;
    bool HasRecords() override;

    int IndexFromId(int id) override;
    int IdFromIndex(int index) override;

    // Makes the first row current (none when there are no rows) and ends the edit mode.
    void First();
    // A write to a row without object creates the object first.
    bool AutoValue() const { return FAutoValue; }
    void SetAutoValue(bool value) { FAutoValue = value; }

protected:
    explicit TListCursorBase(const QMetaObject &meta, bool isQObject);
    ~TListCursorBase() = default;

    virtual int RowCount() const = 0;
    // The object of row index (0-based), nullptr when the row holds none.
    virtual void *RowObject(int index) const = 0;
    virtual void CreateRowObject(int index) = 0;
    virtual void RemoveRow(int index) = 0;
    virtual void MoveRow(int from, int to) = 0;
    virtual void ClearRows() = 0;

    void CheckOpen() const;
    // Before a row is inserted, deleted or moved: ids become fixed.
    void FixIds();
    // A row was added at the end.
    void Appended();
    // Index where a new row goes before the current one, -1 when there is no current row.
    int InsertIndex() const { return FPosition - 1; }
    // A row was inserted at InsertIndex().
    void Inserted();
    // The current row's index, raising "Datensatz nicht gefunden" without one.
    int CurrentIndex() const;
    // The current row's object, nullptr without a current row or object.
    void *CurrentObject() const;

private:
    // The property of that name, cached; none when T lacks it. An empty name raises "Feldname fehlt".
    std::optional<QMetaProperty> FindProperty(const QString &name);
    QMetaProperty NeedProperty(const QString &name);
    QVariant ReadProperty(const QMetaProperty &property, const void *object) const;
    void WriteProperty(const QMetaProperty &property, void *object, const QVariant &value) const;

    const QMetaObject &FMeta;
    const bool FIsQObject;
    int FEntity = 0;
    // Parallel to the rows once ids are fixed.
    std::optional<QList<int>> FIdList;
    int FLocation = 0;
    int FPosition = 0;
    int FAutoID = 0;
    bool FOpen = false;
    bool FEditMode = false;
    bool FAutoValue = false;
    QHash<QString, int> FNameToProp;
};

// T: a Q_GADGET or QObject class with a default constructor. The rows are the objects of a list; a row
// may hold no object (nullptr). The cursor works on the caller's list, which must outlive it, or on a
// list of its own.
template <class T>
class TListCursor final : public TListCursorBase
{
public:
    using TList = std::vector<std::unique_ptr<T>>;

    explicit TListCursor(TList *list = nullptr)
        : TListCursorBase(T::staticMetaObject, std::is_base_of_v<QObject, T>),
          FDataList(list ? list : &FMyList)
    {}

    TList &DataList() { return *FDataList; }

    // The object of the current row, nullptr without one.
    T *Data() const
    {
        CheckOpen();
        return static_cast<T *>(CurrentObject());
    }
    // Replaces the current row's object; raises "Datensatz nicht gefunden" without a current row.
    void SetData(std::unique_ptr<T> data) { (*FDataList)[size_t(CurrentIndex())] = std::move(data); }

    // Adds the object at the end; it becomes current and is in edit.
    void Append(std::unique_ptr<T> data)
    {
        CheckOpen();
        FDataList->push_back(std::move(data));
        Appended();
    }
    // Inserts the object before the current row (appends without one); it becomes current and is in edit.
    void Insert(std::unique_ptr<T> data)
    {
        CheckOpen();
        if (InsertIndex() < 0) {
            Append(std::move(data));
            return;
        }
        FixIds();
        FDataList->insert(FDataList->begin() + InsertIndex(), std::move(data));
        Inserted();
    }
    void Append() override { Append(std::make_unique<T>()); }
    void Insert() override { Insert(std::make_unique<T>()); }

protected:
    int RowCount() const override { return int(FDataList->size()); }
    void *RowObject(int index) const override { return (*FDataList)[size_t(index)].get(); }
    void CreateRowObject(int index) override { (*FDataList)[size_t(index)] = std::make_unique<T>(); }
    void RemoveRow(int index) override { FDataList->erase(FDataList->begin() + index); }
    void MoveRow(int from, int to) override
    {
        std::unique_ptr<T> row = std::move((*FDataList)[size_t(from)]);
        FDataList->erase(FDataList->begin() + from);
        FDataList->insert(FDataList->begin() + to, std::move(row));
    }
    void ClearRows() override { FDataList->clear(); }

private:
    TList FMyList;
    TList *FDataList;
};
