#pragma once

#include "series/Series.Agents.h"
#include "series/Series.Cursor.h"
#include "series/Series.Mess.h"

class TPunkt;

// The agent of the measurements' list (type set "Measurements", entity 1). Measurements are opened into
// rows, moved and removed only while CanChange (no database pass is open); the rating is set by hand
// only for measurements of manual points.
class TMessAgent : public TCommAgent
{
public:
    // The window fills importList with the measurements the operator picks.
    using TOnOpenFiles = std::function<void(TSyncList &importList)>;
    using TShowFile = std::function<void(TSyncItem *syncItem)>;
    using TIsValid = std::function<bool(TSyncItem *syncItem, TPunkt *punkt, TSyncMode syncMode)>;

    TMessAgent(TEntryTypeBase &typeBase, TTableMode mode, TSeriesAgents &agents);

    // The series' measurements; the agent does not own them.
    TSyncList &Messungen() { return FMessungen; }
    const TSyncList &Messungen() const { return FMessungen; }
    void SetMessungen(const TSyncList &value) { FMessungen.Assign(value); }
    TSyncItem *ItemAt(int row) const;
    bool CanChange() const { return FCanChange; }
    void SetCanChange(bool value);
    TOnOpenFiles OnOpenFiles;
    TShowFile ShowFile;
    TIsValid IsValid;

    void SetDirty(bool value) override;
    // Reloads the measurement of that file (work file or last file), then validates and reloads.
    void Update(const QString &fileName);
    // Selects the row of that record id in the view.
    void Select(int dataID);
    // Keeps the measurements while changed and no backup exists; GetBackup brings them back.
    void SetBackup();
    void GetBackup();

    int RowCount() const override { return FMessungen.Count(); }
    int ActiveCount() const override { return FMessungen.ActiveCount(); }
    void AppendEmptyRow() override { FMessungen.Add(nullptr); }
    void DeleteRow(int index) override { FMessungen.Delete(index); }
    bool IsEmptyRow(int row) const override { return !ItemAt(row); }

protected:
    bool Allow(TOperation op) override;
    bool Enabled(TOperation op, TQuant quant) override;
    void NotifyBeforeOp(TOperation op) override;
    void Operation(TOperation op) override;
    void AlterAction(QAction *action, const TActionExt &actionExt) override;
    TQuant HasImport() override { return quSel; }
    int ImportCount() override;
    void ImportDataSet(int index) override;
    void InitEntries() override;
    void AttachAdapter() override;
    bool CanEditEntry(TEntry *entry) override;
    void CopyData() override;
    void DropCopy() override { FOrigin.reset(); }
    bool HasCopy() const override { return bool(FOrigin); }
    void RestoreCopy() override;
    IDataSet &Cursor() override { return FCursor; }
    TGroups ShownGroups() const override;
    TGroups EditGroups() const override;

private:
    // Deletes a row, or empties it when measurements were assigned by barcode (the pairing stays).
    void DeleteRowItem(TEntryList *item);
    // Takes a measurement out of the series, keeping its row where the rows belong to assigned points.
    void DropRow(int index);
    void ValidateState(TEntry *entry, int &code);
    bool Hint(TEntry *entry, QString &hint);

    TSyncList FMessungen;
    TSyncList FBackup;
    std::unique_ptr<TSyncList> FOrigin;
    TSyncList FImport;
    TSeriesCursor<TSyncList, TSyncItem> FCursor;
    bool FCanChange = true;
};
