/*
 * Joins the database tree and the property list of a series and keeps them in step. A selection in
 * the tree is reported through OnTreeSwitch and then opens the property list; a rename in one is
 * passed to the other, and OnTreeSwitch fires again with the same path. The rows for reports and
 * routing documents are gathered from the rule, the tree and the property agent, in that order. A
 * pass deleted in the tree has its stored files unsynchronised.
 */
#include "dbtree/DbSeries.Main.h"

#include "database/Data.Main.h"
#include "dbtree/Data.Properties.Agent.h"
#include "dbtree/DbTree.Agent.h"
#include "foundation/base/PropList.h"
#include "foundation/logging/Data.Logger.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Points.h"
#include "series/Series.Common.h"
#include "uicore/mvc/MVC.Tree.h"

#include <QDate>
#include <QLocale>

TSeriesMain::TSeriesMain(std::unique_ptr<TSerialCommon> common, const TMakeAgents &makeAgents)
    : TSeriesBase(std::move(common)), FDataMain(std::make_unique<TDataMain>()),
      FPoints(GetDataBaseSystem(), ltdPoint), FResults(GetDataBaseSystem())
{
    GetDataBuild().CloseDataSets();
    FSeriesModel = std::make_unique<TSeriesModel>(GetDataBaseSystem());
    TAgents agents = makeAgents(*FDataMain);
    FTreeAgent = std::move(agents.Tree);
    FPropAgent = std::move(agents.Prop);

    // The callbacks below hold on to the review object behind this reference, not to the local
    // name, so they stay valid after the constructor returns for as long as Common() lives.
    TReviews &reviews = Common().Reviews();
    FTreeAgent->OnBefSwitch = [this] { CloseEdit(); };
    FTreeAgent->OnSwitch = [this](const TNodePath &selection) { TreeSwitch(selection); };
    FTreeAgent->OnDelete = [this](TEntity entity, int id) { DeletePass(entity, id); };
    FTreeAgent->OnValidate = [&reviews](bool error, const QString &msg) {
        reviews.SetReview(revTreeNode, error, msg);
    };
    FTreeAgent->OnRename = [this](TEntity entity, const QString &name) {
        FPropAgent->UpdateName(entity, name);
        SelectionRenamed();
    };
    FTreeAgent->OnHasLoc = [this](int id) { return FSeriesModel->InspectHasLocations(id); };
    FTreeAgent->SetOnDataNotEmpty([this](int id) { return FSeriesModel->InspectHasLocations(id); });
    FPropAgent->OnValidate = [&reviews](bool error, const QString &msg) {
        reviews.SetReview(revProperty, error, msg);
    };
    FPropAgent->Factory().OnRename = [this](TEntity entity, const QString &name) {
        FTreeAgent->UpdateName(entity, name);
        SelectionRenamed();
    };
    // Read afresh: the record's standard may have been edited a moment ago in this very list.
    FPropAgent->Factory().OnGetRule = [this](int inspection) {
        const std::optional<TInspectInfo> info = FSeriesModel->DataSets().ReadInspection(inspection);
        // A missing record, or one without a standard (richtNil), falls back to the default
        // standard. The series' own rule is handed out when its standard matches; otherwise a rule
        // is created for this answer and the series keeps its own.
        const TRichtlinie standard = info && info->Richtl != richtNil ? info->Richtl : DefaultStandard();
        return Rule() && Rule()->Richtlinie() == standard ? Rule() : TRule::CreateRule(standard);
    };
}

// The agents go before the model and the facade they were made on.
TSeriesMain::~TSeriesMain()
{
    // Left to the order of declaration, the property agent would go before the tree. Here the tree
    // goes first, and with it the callbacks that reach into the property agent.
    FTreeAgent.reset();
    FPropAgent.reset();
}

void TSeriesMain::OpenSeries()
{
    GetDataBuild().Open();
    FTreeAgent->LoadTree();
}

void TSeriesMain::CloseSeries()
{
    // The property list is closed before the nodes and the data sets go, so it shows no record
    // whose data set is already closed.
    FPropAgent->Close();
    if (FTreeAgent->Nodes())
        FTreeAgent->Nodes()->Clear();
    GetDataBuild().CloseDataSets();
    TSeriesBase::CloseSeries();
}

void TSeriesMain::CloseEdit()
{
    if (FPropAgent->Adapter())
        FPropAgent->Adapter()->CloseEdit();
}

void TSeriesMain::TreeSwitch(const TNodePath &selection)
{
    if (OnTreeSwitch)
        OnTreeSwitch(selection);
    FPropAgent->Open(selection);
}

void TSeriesMain::SelectionRenamed()
{
    // The windows' labels name the selection: they are told again, with the new name.
    if (OnTreeSwitch)
        OnTreeSwitch(FTreeAgent->Selection());
}

void TSeriesMain::BuildPropList(TPropList &list)
{
    list.Add(QStringLiteral("Rule"), QStringLiteral("Richtlinie:"), Rule() ? Rule()->Law : QString());
    FTreeAgent->GetPropList(list);
    FPropAgent->GetPropList(list);
}

void TSeriesMain::GetReportPropList(TPropList &list)
{
    BuildPropList(list);
    list.Remove(QStringLiteral("Time"));
    TDbLogger::LogPropList(ldtOther, list, 0);
}

void TSeriesMain::GetRoutePropList(TPropList &list, const QString &fileName)
{
    BuildPropList(list);
    list.Add(QStringLiteral("Date"), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    list.Add(QStringLiteral("File"), fileName);
    // Rename works on rows already in the list, so it has to follow BuildPropList.
    list.Rename(QStringLiteral("Customer"), QStringLiteral("Client"));
    list.Rename(QStringLiteral("Body"), QStringLiteral("Object"));
    if (Rule())
        FPoints.GetPropList(FTreeAgent->Selection(), list, Rule()->Point());
    TDbLogger::LogPropList(ldtOther, list, 0);
}

void TSeriesMain::DeletePass(TEntity entity, int id)
{
    // Files are unsynchronised by pass id, so the id of another entity must not get through.
    if (entity != ePass)
        return;
    TDbLogger::LogMessage(ltdCommon, QStringLiteral("Unsync file"), 0);
    // UnsyncFiles works on the points, so they are opened on the tree's selection first.
    FPoints.Open(FTreeAgent->Selection());
    FResults.UnsyncFiles(FPoints, id);
    TDbLogger::LogMessage(ltdCommon, QStringLiteral("End of Unsync"), 0);
}
