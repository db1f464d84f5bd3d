#pragma once

#include "dbtree/Data.Properties.Factory.h"
#include "uicore/mvc/MVC.Agents.h"

#include <functional>
#include <memory>

class TDataMain;
class TPropDataSets;
class TPropList;
class TSelectPath;

// The property list of the record the database tree selected: one row per field, edited in place and
// written back to the database. The definition windows ("Define-Properties") edit groups 0, 1 and 3 and
// show group 2 read-only; the rows of group 4 are information beside the record. Registered for remote
// control under its name while it lives. Main thread only.
class TPropAgent : public TListAgent
{
public:
    explicit TPropAgent(TDataMain &dataMain);
    ~TPropAgent() override;

    // The help of the row the user moved to (its hint when it has none).
    std::function<void(const QString &help)> OnSwitch;
    // The record's validity after each change: the first row's message, empty when all rows are fine.
    std::function<void(bool error, const QString &msg)> OnValidate;
    std::function<bool(QString &fileName)> OnSelectPath;

    TPropDataSets &DataSets() { return *FDataSets; }
    DataProperties::TEntryTypeFactory &Factory() { return *FFactory; }
    const QString &Error() const { return FError; }
    TEntity OpenEntity() const { return FEntity; }

    // Shows the selection's record (its entity's rows made on first use), or none.
    void Open(const TSelectPath &selection);
    void Close();
    // Reads the record again from the database.
    void Refresh();
    // A label edited elsewhere (in the tree) shows in the open record's label rows.
    void UpdateName(TEntity entity, const QString &name);
    // The report rows of the open record: notes in plain and shown text, the report type.
    void GetPropList(TPropList &list);

    bool CanSaveList() override;
    bool SelectPath(TEntry *entry, QString &fileName) override;
    QString ItemCaption(TEntry *entry) override;
    void HandleError(TEntry *entry, TValidMode mode) override;
    void InitEntries() override;
    void AttachAdapter() override;

protected:
    TPropAgent(TDataMain &dataMain, const QString &name, std::unique_ptr<TPropDataSets> dataSets,
               TDataAdaption &adaption, TGroups canEdit);

    virtual void OpenEntries(const TSelectPath &selection);
    void OpenRecord(TEntity entity, int id);
    void ReportValidity();
    // The message of the entry's error code; empty for none and for warnings.
    static QString ErrorMessage(const TEntry *entry);

    TDataMain &FDataMain;
    TEntity FEntity = eNone;
    std::unique_ptr<TPropDataSets> FDataSets;
    std::unique_ptr<DataProperties::TEntryTypeFactory> FFactory;
    QString FError;
    QString FReportTypeName;
    // The groups the user edits and the record takes back.
    TGroups FCanEdit;
};

// The property list of the database series: passes are edited as new ones while a body is selected
// ("Sync-Properties"); of other records groups 1 and 3.
class TPropAgentSync : public TPropAgent
{
public:
    explicit TPropAgentSync(TDataMain &dataMain);

protected:
    void OpenEntries(const TSelectPath &selection) override;

private:
    int FPassID = 0;
};
