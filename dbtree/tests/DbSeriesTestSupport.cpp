/*
 * Prepares a database, sample files and scanner data for series tests, then runs a TSeriesMainSync
 * on them with its tree and lists in views. SetUp builds the database first, then the series, then
 * attaches the views and opens the series last. Files and Scan supply the input, Write
 * synchronises the series, and NodeOf and ChildIds read the resulting tree. TearDown drops the
 * series before the database it works on.
 */
#include "dbtree/tests/DbSeriesTestSupport.h"

#include "database/Data.Main.h"
#include "dbtree/Data.Properties.Agent.h"
#include "dbtree/DbTree.Agent.h"
#include "dbtree/tests/DbTreeTestSupport.h"
#include "foundation/xml/SaxDates.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Points.h"
#include "series/Series.Common.h"
#include "series/Series.MessAgent.h"
#include "series/Series.PunktAgent.h"
#include "ui/mvc/MVC.ListFactory.Vcl.h"
#include "uicore/dialogs/Messaging.Messages.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeNodes.h"

bool DbSeriesDataBase::MakeSeriesDataBase(bool mariaDb)
{
    if (!MakeDataBase(mariaDb))
        return false;
    const PRule rule = TRule::CreateRule(richtKfz1);
    Run(QStringLiteral("UPDATE Inspection SET Guideline = %1").arg(int(richtKfz1)));
    Run(QStringLiteral("UPDATE Unit SET ScannerCode = 'U-2' WHERE Id = 2"));
    // Point ids start at 1 and the rule's type indexes at 0, so point 1 gets the type of index 0
    // and point 2 that of index 1.
    for (int point = 1; point <= 2; ++point)
        Run(QStringLiteral("UPDATE Point SET Type = %1 WHERE Id = %2")
                .arg(int(rule->Point().TypeFromIndex(point - 1)))
                .arg(point));
    // Every confirmation is answered with yes while the subscription lives, so no dialog has to be
    // answered by hand.
    FSubscription = TDlgMessageConfirmExt::Subscribe(
        [](QObject *, TDlgMessageConfirmExt &message) { message.Confirmed = true; });
    return true;
}

void DbSeriesDataBase::TearDown()
{
    // TearDown also runs after a skipped SetUp; FSubscription is then still 0 and there is nothing
    // to unsubscribe.
    if (FSubscription)
        TDlgMessageConfirmExt::Unsubscribe(FSubscription);
    PassDataBase::TearDown();
}

void DbSeriesTest::SetUp()
{
    PassDataBase::SetUp();
    // GTEST_SKIP returns from SetUp, so Series stays null when the database could not be made.
    if (!MakeSeriesDataBase(GetParam()))
        GTEST_SKIP() << MariaDbSkipped().toStdString();
    Series = std::make_unique<TSeriesMainSync>(
        std::make_unique<TSerialCommon>(tmDatabase, false, GetSchema()), Scanner.Places());
    ShowOnView(Series->TreeAgent(), TreeView);
    TListFactory::BuildEntryList(&Series->PropAgent(), &PropView);
    TListFactory::AttachTable(&Series->Common().Agents()->PunktAgent(), &PointsView);
    TListFactory::AttachTable(&Series->Common().Agents()->MessAgent(), &MessView);
    Series->OpenSeries();
}

void DbSeriesTest::TearDown()
{
    Series.reset();
    DbSeriesDataBase::TearDown();
}

TSyncList DbSeriesDataBase::Files(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << SaveSample(Folder.Path(QStringLiteral("m%1.qzdx").arg(i + 1)),
                            {.Block = 21 + i, .MessNum = i + 1, .MeasKind = i % 2});
    TSyncList files;
    files.LoadFiles(paths);
    // The times are set on the loaded entries, not in the files: entry 0 gets 10:02, entry 1 gets
    // 10:04.
    for (int i = 0; i < files.Count(); ++i)
        files[i]->SetZeitpunkt(DateTimeToDays(ScanTime.addSecs(120 * (i + 1))));
    return files;
}

void DbSeriesDataBase::Scan(const QStringList &labels)
{
    Scan(labels, ScanTime);
}

void DbSeriesDataBase::Scan(const QStringList &labels, const QDateTime &from)
{
    QByteArray scans = "; Simulation\r\n";
    for (int i = 0; i < labels.size(); ++i) {
        // Time and date come from the same value, so scans running past midnight get the next
        // day's date. With the default start the second label is written as 10:05:00 and
        // 15/12/2026.
        const QDateTime scanned = from.addSecs(300 * i);
        scans += QStringLiteral("%1,1,%2,%3\r\n")
                     .arg(labels[i], scanned.toString(QStringLiteral("HH:mm:ss")),
                          scanned.toString(QStringLiteral("dd/MM/yyyy")))
                     .toUtf8();
    }
    Scanner.WriteDataFile(QStringLiteral("Barcodes/Barcodes-O.txt"), scans);
}

const TSyncList &DbSeriesTest::Write()
{
    // The pass is taken from the series' selection, so the series must be open before this is
    // called.
    Run(QStringLiteral("UPDATE Pass SET Operator = 1 WHERE Id = %1").arg(Series->Selection().Items(ePass)));
    return Series->Synchronisierung(Progress);
}

TNode *DbSeriesTest::NodeOf(const QString &typeName, int id)
{
    // Both the type name and the id are compared, because records of different tables can share an
    // id.
    return FindLoading(Series->TreeAgent().Nodes()->Root(), [&](TNode &node) {
        return node.NodeType()->Name() == typeName && node.DataID() == id;
    });
}

QList<int> DbSeriesTest::ChildIds(TNode *node, const QString &typeName)
{
    QList<int> ids;
    node->Expanding();
    if (TChildren *children = node->Children())
        for (TNode *child : children->Nodes()) {
            // Only nodes without a record are searched further. A node of another type that has a
            // record ends the search there, so records nested below it are not listed.
            if (child->NodeType()->Name() == typeName)
                ids << child->DataID();
            else if (!child->HasData())
                ids << ChildIds(child, typeName);
        }
    return ids;
}
