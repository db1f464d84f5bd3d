#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/Global.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

// How the model-view framework reads and writes records: one current record at a time, addressed by
// its id (the location), with named field values, an order position, an active flag, a caption and a
// time. A data set is handed out without ownership: its creator frees it, and every holder has let go
// of it by then. All of it runs on the main thread.

MORV_ENUM(TSupports, dsHasOrderField, dsHasMasterField);

// The mode in which an agent opens a data set for a tree.
MORV_ENUM(TAccMode, amExists, amCount, amRead, amWrite, amFetch, amSingle, amUpdate, amAppend, amInsert,
          amCopy, amDelete, amErase);
using TAccModeStrings = TEnumStrings<TAccMode, TEnumFilterPrefix>;

class IDataSet
{
public:
    // Called once per record by GetRecords, with that record current.
    using THandleRecord = std::function<void(IDataSet &dataSet)>;

    // The kind of record.
    virtual int GetEntity() = 0;
    virtual void SetEntity(int value) = 0;
    virtual bool GetActive() = 0;
    virtual void SetActive(bool value) = 0;
    // Id of the current record, 0 for none.
    virtual int GetLocation() = 0;
    virtual void SetLocation(int value) = 0;
    virtual int GetMaster() = 0;
    virtual void SetMaster(int value) = 0;
    virtual QString GetCaption() = 0;
    virtual void SetCaption(const QString &value) = 0;
    // 1-based position of the current record in the record order.
    virtual int GetOrder() = 0;
    // Moves the current record to that position, or stores it as its order.
    virtual void SetOrder(int value) = 0;
    virtual bool GetActiveRec() = 0;
    virtual void SetActiveRec(bool value) = 0;
    virtual QDateTime GetTime() = 0;
    virtual void SetTime(const QDateTime &value) = 0;
    // Null when the field is empty, Unassigned when the data set has nothing to give.
    virtual QVariant GetFieldValue(const QString &name) = 0;
    virtual void SetFieldValue(const QString &name, const QVariant &value) = 0;
    virtual int GetRecordCount() = 0;
    virtual bool IsEditing() = 0;
    virtual bool Supports(TSupports value) = 0;
    virtual void Append() = 0;
    virtual void Insert() = 0;
    virtual void Delete() = 0;
    virtual void DeleteRecords() = 0;
    virtual void Copy(int master, int sibling) = 0;
    virtual void Edit() = 0;
    virtual void Post() = 0;
    virtual void Cancel() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void GetRecords(const THandleRecord &handleRecord) = 0;
    virtual bool HasRecords() = 0;

protected:
    ~IDataSet() = default;
};

// Between record ids and list positions, for data sets whose records have positions. A collection
// finds it on its data set with dynamic_cast.
class IDataList
{
public:
    // -1 when no record has that id.
    virtual int IndexFromId(int id) = 0;
    // 0 for an index outside the records.
    virtual int IdFromIndex(int index) = 0;

protected:
    ~IDataList() = default;
};

// "aktuelles Bild", "aktueller Datensatz", "aktuelle Zeile": "current" before a noun of that gender.
QString CurrentText(const QString &noun, TGender gender);
