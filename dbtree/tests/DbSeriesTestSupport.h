#pragma once

#include "dbtree/DbSeries.MainSync.h"
#include "series/scan/tests/ScanStandIns.h"
#include "series/tests/PassTestSupport.h"
#include "series/tests/SeriesSample.h"

#include <QDateTime>
#include <QStringList>
#include <QTreeView>

#include <memory>

class TNode;

// Counts what a run shows of its progress.
class TCountingProgress : public IProgress
{
public:
    void ProgressStart(int max) override { Max = max; }
    void ProgressStep() override { ++Steps; }
    void ProgressDone() override { Done = true; }

    int Max = -1;
    int Steps = 0;
    bool Done = false;
};

// The pass tests' database whose rule is of the sample's standard and whose points are of its first two
// point types, ready for a database series: scanners are looked for in a stand-in system, deletions are
// confirmed. On SQLite or MariaDB.
class DbSeriesDataBase : public PassDataBase
{
protected:
    // False when the database could not be made (the test is skipped then).
    bool MakeSeriesDataBase(bool mariaDb);
    void TearDown() override;

    // count sample files (blocks 21, 22 ...) measured at the points in turn from 10:02 on, two minutes
    // apart, loaded as a series' list.
    TSyncList Files(int count);
    // The scans of the labels from 10:00 on (or from), five minutes apart, as the simulated scanner keeps
    // them.
    void Scan(const QStringList &labels);
    void Scan(const QStringList &labels, const QDateTime &from);

    const QDateTime ScanTime{QDate(2026, 12, 15), QTime(10, 0)};
    TScanStandIn Scanner;
    TSampleFolder Folder;

private:
    int FSubscription = 0;
};

// A series on the series database with the tree, the property list and both lists in views; on SQLite or
// MariaDB by the parameter.
class DbSeriesTest : public DbSeriesDataBase, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Gives the prepared pass its operator and writes the series.
    const TSyncList &Write();
    // The tree's node of the type whose record has that id, loading children on the way; nullptr for none.
    TNode *NodeOf(const QString &typeName, int id);
    // The ids of the records of the type's nodes below node, in its categories too.
    QList<int> ChildIds(TNode *node, const QString &typeName);

    TCountingProgress Progress;
    // The views outlive the series, whose agents hold their adapters.
    QTreeView TreeView;
    QTreeView PropView;
    QTreeView PointsView;
    QTreeView MessView;
    std::unique_ptr<TSeriesMainSync> Series;
};
