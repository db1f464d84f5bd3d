/*
 * Runs the table of measuring points on top of a point list and a cursor over it. Mode and the
 * edit permission decide which column groups are shown or editable and which operations are
 * allowed. A change goes to the base class first and then on to the measurement agent, whose rows
 * have to follow the points. A backup of copied points serves the reset.
 */
#include "series/Series.PunktAgent.h"

#include "foundation/base/PropList.h"
#include "series/Series.MessAgent.h"
#include "uicore/mvc/MVC.EntryTypes.h"

namespace {

constexpr int PointEntity = 0;

TGroups Groups(std::initializer_list<int> groups)
{
    TGroups result;
    for (int group : groups)
        result.set(size_t(group));
    return result;
}

} // namespace

TPunktAgent::TPunktAgent(TEntryTypeBase &typeBase, TTableMode mode, TSeriesAgents &agents)
    : TCommAgent(typeBase, PointEntity, mode, agents),
      FCursor(FPunkte, PointEntity, [] { return TPunkt::Create(); })
{
    // A title typed into the free row makes its point.
    FCursor.SetAutoValue(true);
    // Virtual calls such as Cursor() reach the overrides of this class from here, but would not
    // from the base constructor.
    MakeEntries();
}

void TPunktAgent::SetPunkte(const TPunkteList &value)
{
    FPunkte.Assign(value, false);
}

TPunkt *TPunktAgent::PunktAt(int row) const
{
    return row >= 0 && row < FPunkte.Count() ? FPunkte[row].get() : nullptr;
}

TGroups TPunktAgent::ShownGroups() const
{
    return Mode() == tmDatabase ? Groups({0, 1, 2, 5}) : Groups({0, 1, 5});
}

TGroups TPunktAgent::EditGroups() const
{
    // Group 5 stays editable in every mode; group 1 joins it in the express series once editing is
    // allowed.
    return Mode() == tmExpress && FAllowEdit ? Groups({1, 5}) : Groups({5});
}

void TPunktAgent::SetAllowEdit(bool value)
{
    // Set before ApplyGroups, because EditGroups reads it. Outside the express series it stays
    // false whatever is asked for.
    FAllowEdit = value && Mode() == tmExpress;
    ApplyGroups();
    // Without an adapter there is nothing to switch yet; AttachAdapter sets the drag mode from
    // FAllowEdit later.
    if (Adapter())
        Adapter()->SetDragMode(FAllowEdit ? dmAutomatic : dmManual);
}

void TPunktAgent::SetAllowNames(bool value)
{
    // Group 1 is among the shown groups and group 4 is in none of them, so changing the group
    // shows or hides the column.
    if (TEntryType *name = TypeSet()->FindType(QStringLiteral("Name")))
        name->SetGroup(value && Mode() == tmExpress ? 1 : 4);
}

bool TPunktAgent::Allow(TOperation op)
{
    // Saving under another name is allowed in every mode, even where the points are read-only.
    if (op == opSaveAs)
        return true;
    if (Mode() == tmDatabase || !FAllowEdit)
        return false;
    switch (op) {
    case opInsert:
    case opRemove:
    case opReset:
    case opRename:
    case opErase:
    case opMoveUp:
    case opMoveDn:
        return true;
    default:
        return false;
    }
}

void TPunktAgent::AttachAdapter()
{
    const bool express = Mode() == tmExpress;
    Adapter()->SetDragMode(express && FAllowEdit ? dmAutomatic : dmManual);
    Adapter()->SetOptions(express ? TAdapterOptions{aoCanKey} : TAdapterOptions{});
}

void TPunktAgent::CopyData()
{
    // Copies, not the points themselves: edits change the points in place, and the reset must bring back
    // the values from before the first of them.
    FOrigin = std::make_unique<TPunkteList>(true);
    // Empty rows are kept as empty entries, so the copy has the same row numbers as the list.
    for (const PPunkt &point : FPunkte)
        FOrigin->Add(point ? TPunkt::Create(*point) : nullptr);
}

void TPunktAgent::RestoreCopy()
{
    // Copied once more instead of sharing, so that later edits do not reach FOrigin and another
    // reset finds it unchanged. Add is used because TPunkteList::Assign would drop the empty rows.
    FPunkte.Clear();
    for (const PPunkt &point : *FOrigin)
        FPunkte.Add(point ? TPunkt::Create(*point) : nullptr);
}

void TPunktAgent::AfterOpen()
{
    Agents().MessAgent().Reload();
}

void TPunktAgent::NotifyAfterOp(int source, TOperation op)
{
    TCommAgent::NotifyAfterOp(source, op);
    if (op != opRename && op != opSaveAs)
        Agents().MessAgent().Reload();
}

void TPunktAgent::SetDefaultRulePoint(TPunkt &point) const
{
    // Without a rule point LimitName() stays empty and the index is not tied to the type.
    if (!point.RulePoint() && FDefault)
        point.SetRulePoint(FDefault->RulePoint());
}

void TPunktAgent::ValueChanged(TEntry *entry)
{
    TCommAgent::ValueChanged(entry);
    const int row = RowOf(entry);
    if (TPunkt *point = PunktAt(row))
        SetDefaultRulePoint(*point);
    // The cursor follows the edited row, if it is in use.
    if (FCursor.GetActive() && row >= 0)
        FCursor.SetLocation(FCursor.IdFromIndex(row));
    TMessAgent &mess = Agents().MessAgent();
    mess.ValidateAndReload();
    // The rows are rebuilt on the next turn: the edited entry is still at work when this runs.
    if (row == RowCount() - 1)
        QMetaObject::invokeMethod(
            this, [this] { Agents().AdjustRows(); }, Qt::QueuedConnection);
}

void TPunktAgent::GetPropList(TPropList &propList)
{
    TEntryTypeSet *types = TypeSet();
    TEntryType *title = types->FindType(QStringLiteral("Messpunkt"));
    TEntryType *limit = types->FindType(QStringLiteral("PointType"));
    for (const auto &list : Entries()->Items()) {
        TEntry *titleEntry = title ? list->FindByName(title->Name(), -1) : nullptr;
        const QString text = titleEntry ? titleEntry->DisplayValue() : QString();
        // A row without title, such as the free row, gives no group; a missing limit entry merely
        // leaves the "Limit" text empty.
        if (text.isEmpty())
            continue;
        TEntry *limitEntry = limit ? list->FindByName(limit->Name(), -1) : nullptr;
        std::vector<std::unique_ptr<TPropItem>> items;
        items.push_back(std::make_unique<TPropItem>(QStringLiteral("Point"), text));
        items.push_back(std::make_unique<TPropItem>(QStringLiteral("Limit"),
                                                    limitEntry ? limitEntry->DisplayValue() : QString()));
        propList.Add(QStringLiteral("Items"), std::move(items));
    }
}
