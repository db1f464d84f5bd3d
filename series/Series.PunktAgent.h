#pragma once

#include "series/Series.Agents.h"
#include "series/Series.Cursor.h"
#include "series/Series.Punkt.h"

class TPropList;

// The agent of the points' list (type set "Points", entity 0). In the express series the operator may
// edit the points when the template allows it; the database series shows its points read-only.
class TPunktAgent : public TCommAgent
{
public:
    TPunktAgent(TEntryTypeBase &typeBase, TTableMode mode, TSeriesAgents &agents);

    // The series' points; the agent does not own them. Writing leaves out blank points.
    TPunkteList &Punkte() { return FPunkte; }
    const TPunkteList &Punkte() const { return FPunkte; }
    void SetPunkte(const TPunkteList &value);
    // The point of a row; nullptr for a row without point or beyond the list.
    TPunkt *PunktAt(int row) const;
    // The template's default point (not owned): its rule point goes to points that have none.
    TPunkt *DefaultPoint() const { return FDefault; }
    void SetDefaultPoint(TPunkt *value) { FDefault = value; }
    bool AllowEdit() const { return FAllowEdit; }
    // Editing is possible in the express series only.
    void SetAllowEdit(bool value);
    // The column "Name" is shown and edited (express series only).
    void SetAllowNames(bool value);
    // For every row with a title: a group "Items" with "Point" (title) and "Limit" (point-type text).
    void GetPropList(TPropList &propList);

    int RowCount() const override { return FPunkte.Count(); }
    int ActiveCount() const override { return FPunkte.ActiveCount(); }
    void AppendEmptyRow() override { FPunkte.Add(nullptr); }
    void DeleteRow(int index) override { FPunkte.Delete(index); }
    bool IsEmptyRow(int row) const override { return TPunkt::IsBlank(PunktAt(row)); }

protected:
    bool Allow(TOperation op) override;
    void NotifyAfterOp(int source, TOperation op) override;
    void AttachAdapter() override;
    void CopyData() override;
    void DropCopy() override { FOrigin.reset(); }
    bool HasCopy() const override { return bool(FOrigin); }
    void RestoreCopy() override;
    void AfterOpen() override;
    void ValueChanged(TEntry *entry) override;
    IDataSet &Cursor() override { return FCursor; }
    TGroups ShownGroups() const override;
    TGroups EditGroups() const override;

private:
    void SetDefaultRulePoint(TPunkt &point) const;

    TPunkteList FPunkte;
    // Copies of the points as they were before the first change, blanks included.
    std::unique_ptr<TPunkteList> FOrigin;
    TSeriesCursor<TPunkteList, TPunkt> FCursor;
    TPunkt *FDefault = nullptr;
    bool FAllowEdit = false;
};
