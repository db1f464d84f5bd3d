// Expanding one customer of ten projects in the definition tree of a result database of 1,000 and of
// 100,000 bodies (ten per project) with as many results, on SQLite: the customer's projects are loaded
// and the idle step decides each project's expand button. The tree loads only what a node shows, so the
// two times should differ by at most 2x.

#include "database/Data.Main.h"
#include "dbtree/DbTree.AgentDef.h"
#include "foundation/base/Global.h"
#include "ui/mvc/MVC.TreeView.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeNodes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Customers of ten projects, each project with ten bodies of one unit, one inspection rule with one
// point, and one result per body in passes of ten.
void Fill(int bodies)
{
    TAdoConnection &connection = GetDataBuild().Connection();
    const auto run = [&](const char *sql, int count) {
        connection.Execute(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :count) ") +
                QString::fromLatin1(sql),
            {{QStringLiteral("count"), count}});
    };
    connection.Execute(QStringLiteral("INSERT INTO BodyType (Id, Label) VALUES (1, 'Waggon')"));
    connection.Execute(
        QStringLiteral("INSERT INTO Location (Id, BodyType, Position, Label) VALUES (1, 1, 1, 'Tür')"));
    run("INSERT INTO Customer (Id, Position, Label) SELECT i, i, 'Kunde ' || i FROM n", bodies / 100);
    run("INSERT INTO Project (Id, Customer, Position, Label) SELECT i, (i + 9) / 10, i, 'Projekt ' || i FROM "
        "n",
        bodies / 10);
    run("INSERT INTO Inspection (Id, Project, Position, Label) SELECT i, i, 1, 'Prüfung ' || i FROM n",
        bodies / 10);
    run("INSERT INTO Point (Id, Inspection, Position, Label) SELECT i, i, 1, 'P' || i FROM n", bodies / 10);
    run("INSERT INTO Used (Id, Inspection, Location) SELECT i, i, 1 FROM n", bodies / 10);
    run("INSERT INTO Body (Id, Project, BodyType, Position, Label) SELECT i, (i + 9) / 10, 1, i, 'Wagen ' || "
        "i "
        "FROM n",
        bodies);
    run("INSERT INTO Unit (Id, Body, Location, Position, Label) SELECT i, i, 1, 1, 'U' || i FROM n", bodies);
    run("INSERT INTO Pass (Id, Time, Active) SELECT i, datetime('2024-01-01', '+' || i || ' minutes'), 1 "
        "FROM n",
        bodies / 10);
    run("INSERT INTO Result (Id, Pass, Unit, Point) SELECT i, (i + 9) / 10, i, (i + 9) / 10 FROM n", bodies);
}

void BM_ExpandCustomer(benchmark::State &state)
{
    const int bodies = int(state.range(0));
    QTemporaryDir folder;
    QDir().mkpath(CommonDataFolder());
    TConnectInfo info;
    info.ConnectType = {adoProvSQLite, dbSQLite};
    info.Source = folder.filePath(QStringLiteral("Tree%1.sqlite").arg(bodies));
    TDataMain::CreateDataBase(info);
    GetDataBuild().Open(info, QString());
    Fill(bodies);
    {
        // The view outlives the agent, whose adapter lets go of it.
        QTreeView view;
        TDataMain main;
        TTreeAgentDef agent(main);
        agent.SetNodes(std::make_unique<TNodes>());
        agent.SetAdapter(std::make_unique<TTreeViewAdapter>(view, *agent.Nodes()));
        TNodes &nodes = *agent.Nodes();
        int projects = 0;
        for (auto _ : state) {
            state.PauseTiming();
            agent.LoadTree();
            while (!nodes.IdleHandler()) {
            }
            TNode *customer = nodes.Root()->FindNode(
                [](TNode *node) { return node->NodeType()->Name() == "Customer" && node->DataID() == 1; });
            state.ResumeTiming();
            customer->Expanding();
            while (!nodes.IdleHandler()) {
            }
            projects = customer->Children()->Count();
        }
        state.counters["bodies"] = bodies;
        state.counters["projects"] = projects;
    }
    GetDataBuild().Close();
}
BENCHMARK(BM_ExpandCustomer)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
