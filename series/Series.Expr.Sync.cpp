/*
 * Drives a series on files: it loads and saves the template with its points, takes in the
 * measurements, writes the series rule into them and gathers their results. Points and
 * measurements live in the two agents and are paired by row number, which synchronisation and
 * result set both rely on. Loading a template first changes the rule, whose RuleChanged renews the
 * default points and the validation, and then hands over the template's points. Methods that use
 * the rule need one to have been set before.
 */
#include "series/Series.Expr.Sync.h"

#include "box/protocol/Sensor.Types.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "foundation/base/PropList.h"
#include "measurement/Rule.Points.h"
#include "measurement/Rule.Result.h"
#include "series/Series.Common.h"
#include "series/Series.MessAgent.h"
#include "series/Series.Progress.h"
#include "series/Series.PunktAgent.h"
#include "series/Series.Template.h"
#include "series/Series.Validate.h"

namespace {
// The measuring-point field of the properties holds 63 characters.
constexpr int MesspunktLength = 63;

// Empty for a measurement without a file, so callers test the result before using it.
PRule RuleOf(const TSyncItem &item)
{
    ISyncFile *file = item.SyncFile();
    return file ? file->GetRule() : PRule();
}
} // namespace

TSeriesExpr::TSeriesExpr(std::unique_ptr<TSerialCommon> common) : TSeriesBase(std::move(common))
{
    CreateList();
}

// The lists let go of their points and measurements before the owner lists go.
TSeriesExpr::~TSeriesExpr()
{
    Common().Agents()->Close();
    // The validation and the points agent hold plain pointers to default points owned by this
    // object, so both are cleared while those points still exist.
    Common().Validate()->SetDefaultPoint(nullptr);
    Common().Agents()->PunktAgent().SetDefaultPoint(nullptr);
    DestroyList();
}

QString TSeriesExpr::TemplateFileName() const
{
    return FTemplate ? FTemplate->WorkFileName() : QString();
}

void TSeriesExpr::ReplaceTemplate(std::unique_ptr<ITemplate> value)
{
    // The points agent shares the old template's points, which stay alive through their own shares.
    FTemplate = std::move(value);
}

void TSeriesExpr::NewTemplate(const QString &fileName)
{
    ReplaceTemplate(TTemplate::Create(fileName));
}

TSeriesExpr::TTemplateLayout TSeriesExpr::LoadTemplate(const QString &fileName)
{
    // Loaded into a local first: if LoadFile throws, the current template stays in place. An empty
    // name gives a new template without reading a file.
    std::unique_ptr<ITemplate> loaded = TTemplate::Create(fileName);
    if (!fileName.isEmpty())
        loaded->LoadFile(fileName);
    ReplaceTemplate(std::move(loaded));

    // This runs RuleChanged while the agent still has the previous points; the template's own
    // points follow below.
    ChangeRule(FTemplate->GetRule());
    TRule &rule = *Rule();
    // The measuring point and kind belong to single rows; Synchronisierung fills them in for each
    // measurement.
    TRule::ClearStr(rule.Prop.Bas.Messpunkt);
    rule.SetMeasKind(0);

    const TTemplateLayout layout{FTemplate->GetRouting(), FTemplate->GetReportType()};
    FEditPoints = !FTemplate->GetNoEditPunkte();
    TPunktAgent &points = Common().Agents()->PunktAgent();
    // Closing drops the snapshot and the dirty flag of the previous points before the new list is
    // set.
    points.Close();
    points.SetAllowEdit(FEditPoints || HasDebugFlag(debugMesspunkteBearbeitbar));
    points.SetAllowNames(layout.ReportType == repUser);
    TPunkteList punkte;
    punkte.Assign(FTemplate->Punkte(), false);
    points.SetPunkte(punkte);
    points.Open();
    return layout;
}

void TSeriesExpr::SaveTemplate(const QString &fileName, const TTemplateLayout &layout)
{
    // A series that never loaded a template gets one here, and it then stays the current template.
    if (!FTemplate)
        NewTemplate(fileName);
    FTemplate->SetRule(Rule());
    FTemplate->SetReportType(layout.ReportType);
    FTemplate->SetRouting(layout.Routing);
    FTemplate->SetNoEditPunkte(!FEditPoints);
    TPunktAgent &points = Common().Agents()->PunktAgent();
    FTemplate->Punkte().Assign(points.Punkte(), false);
    FTemplate->SaveFile(fileName);
    // Cleared last, so the points still count as changed if SaveFile throws.
    points.SetDirty(false);
}

void TSeriesExpr::LoadMeasures(const TSyncList &messungen)
{
    TMessAgent &mess = Common().Agents()->MessAgent();
    mess.Close();
    mess.SetMessungen(messungen);
    // Opening also adjusts the rows, so the points list grows along when there are more
    // measurements than points.
    mess.Open();
}

const TSyncList &TSeriesExpr::DataList() const
{
    return Common().Agents()->MessAgent().Messungen();
}

void TSeriesExpr::SetOptions(const TROptions &value)
{
    if (value == FOptions)
        return;
    FOptions = value;
    Common().Validate()->SetOptions(value);
}

bool TSeriesExpr::IsDirty(TListType listType) const
{
    const TSeriesAgents &agents = *Common().Agents();
    return listType == TListType::ltPunkt ? agents.PunktAgent().Dirty() : agents.MessAgent().Dirty();
}

void TSeriesExpr::OpenSeries()
{
    Common().Validate()->SetDurchgang(0);
}

void TSeriesExpr::CloseSeries()
{
    TSeriesBase::CloseSeries();
    Common().Agents()->Close();
}

// The point is given the address of the current rule's point rules, so RuleChanged makes new
// default points for every new rule.
PPunkt TSeriesExpr::DefaultPoint(TPointType type) const
{
    TRule &rule = *Rule();
    return TPunkt::Create(QStringLiteral("Default"), QStringLiteral("Name"), QString(), type, &rule.Point(),
                          false, false, rule.Limit);
}

void TSeriesExpr::RuleChanged()
{
    TSeriesBase::RuleChanged();
    if (!Rule())
        return;
    TRule &rule = *Rule();
    TPunktAgent &points = Common().Agents()->PunktAgent();
    // Two default points are kept: the agent's has the rule's own point type, the validation's has
    // none.
    FDefaultPoint = DefaultPoint(rule.GetPointType());
    points.SetDefaultPoint(FDefaultPoint.get());
    FValidatePoint = DefaultPoint(ptNone);
    Common().Validate()->SetDefaultPoint(FValidatePoint.get());

    // Points of another standard take the series standard's point rules; a type those rules do not
    // know is no type.
    const TRulePoint *rulePoint = &rule.Point();
    const TPointTypes valid = rulePoint->ValidPoints();
    // This also drops the snapshot, so a reset cannot bring back points from before the change of
    // rule.
    points.SetDirty(false);
    for (const PPunkt &punkt : points.Punkte()) {
        // Blank points, points without rules and those already on the series' rules stay as they
        // are.
        if (TPunkt::IsBlank(punkt.get()) || !punkt->RulePoint() || punkt->RulePoint() == rulePoint)
            continue;
        punkt->SetRulePoint(rulePoint);
        if (!valid.contains(punkt->PointType()))
            punkt->SetPointType(ptNone);
    }
    points.Reload();
    // The validation covers the whole series, so calling it through one agent is enough, and it
    // sees the points already converted.
    Common().Agents()->MessAgent().ValidateAndReload();
}

const TSyncList &TSeriesExpr::Synchronisierung(IProgress &progress, const TSyncContext &context)
{
    TSeriesAgents &agents = *Common().Agents();
    const TSyncList &list = agents.MessAgent().Messungen();
    const PRule &rule = Rule();
    const bool move = FOptions.contains(roMoveObjDir);
    // Every row gets the series' object; a clash found half-way would leave the series half-synchronised.
    if (move)
        list.CheckMoveTargets(rule->Prop.Bas.Objekt.ToString(), smExpress, context);
    {
        // Empty rows are counted and stepped too, so the steps add up to list.Count(). The run
        // stays open until the list has been reloaded.
        const TProgressRun run(progress, list.Count());
        for (int row = 0; row < list.Count(); ++row) {
            if (const PSyncItem &item = list[row]) {
                const TPunkt *punkt = agents.PunktAgent().PunktAt(row);
                if (TPunkt::IsBlank(punkt)) {
                    // A row without point keeps the file's own measuring point.
                    const PRule own = RuleOf(*item);
                    // The series rule itself carries the values of each row, so both fields must
                    // be set anew before every item; otherwise a row would get the measuring point
                    // of the one before. A file without a rule gets an empty measuring point.
                    rule->Prop.Bas.Messpunkt = own ? own->Prop.Bas.Messpunkt : string64();
                    rule->SetMeasKind(-1);
                } else {
                    // Cut to what the field holds: of a name with 70 characters the last 7 are
                    // dropped.
                    rule->Prop.Bas.Messpunkt = string64(punkt->Messpunkt().left(MesspunktLength));
                    // The point's kind counts only if the standard lets points change it;
                    // otherwise -1 is passed, as for a row without point.
                    rule->SetMeasKind(rule->Point().PointsCanChange() ? punkt->Messart() : -1);
                }
                item->Synchronisierung(rule, smExpress, move, 0, context);
            }
            progress.ProgressStep();
        }
        agents.MessAgent().SetDirty(false);
        // The list shows the files' new states.
        agents.MessAgent().ValidateAndReload();
    }
    return list;
}

const TSyncList &TSeriesExpr::UnsyncMessungen(IProgress &progress, const TSyncContext &context)
{
    TMessAgent &mess = Common().Agents()->MessAgent();
    const TSyncList &list = mess.Messungen();
    {
        const TProgressRun run(progress, list.Count());
        for (const PSyncItem &item : list) {
            // An empty rule with smUnSync takes the place of the series rule, and nothing is
            // moved.
            if (item)
                item->Synchronisierung(PRule(), smUnSync, false, 0, context);
            progress.ProgressStep();
        }
        // Open rather than a reload, because it also clears the dirty flag and validates.
        mess.Open();
    }
    return list;
}

std::unique_ptr<TResultSet> TSeriesExpr::BuildResultSet() const
{
    auto set = std::make_unique<TResultSet>(Rule()->Richtlinie());
    const TPunktAgent &points = Common().Agents()->PunktAgent();
    const TSyncList &list = DataList();
    // Row by row, as the synchronisation pairs them: a blank point between others leaves its
    // measurement out instead of shifting the later ones onto the wrong points.
    for (int row = 0; row < points.Punkte().Count(); ++row) {
        // With points in rows 0 and 2 and a blank one in row 1, the measurements 0 and 2 are
        // entered and measurement 1 is not.
        const TPunkt *punkt = points.PunktAt(row);
        if (TPunkt::IsBlank(punkt))
            continue;
        // There may be more points than measurements; the surplus points get an empty item.
        const PSyncItem item = row < list.Count() ? list[row] : PSyncItem();
        const PRule measRule = item ? RuleOf(*item) : PRule();
        // The point's own kind has precedence; a negative one is replaced by that of the
        // measurement.
        int measKind = punkt->Messart();
        if (measKind < 0 && measRule)
            measKind = measRule->MeasKind();
        // A point without a measurement, or whose measurement has no rule, is still entered, with
        // its ID and name only.
        if (measRule)
            set->Add(item->ShortName(), punkt->ID(), measRule->Res, measKind, measRule->Valid,
                     punkt->Messpunkt());
        else
            set->Add(punkt->ID(), punkt->Messpunkt());
    }
    // Added after the loop, when the results of all rows are in the set.
    if (FOptions.contains(roAverage))
        set->AddSetResult();
    return set;
}

void TSeriesExpr::GetPropList(TPropList &list) const
{
    // The first measurement speaks for the whole series; without it the list is left as it was.
    // The calibration line needs a rule as well and takes the date from the first sensor entry.
    const PSyncItem first = DataList().First();
    if (!first)
        return;
    list.Add(QStringLiteral("Details"), QStringLiteral("Details:"), first->Details());
    if (const PRule rule = RuleOf(*first))
        list.Add(QStringLiteral("Calib"), QStringLiteral("Kalibrierung:"),
                 DatumToStr(rule->Sen[0].Ergebnis.CalDate, false));
}
