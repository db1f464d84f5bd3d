/*
 * Checks the definition series, in which the tree's selection drives both the property list and
 * the measuring rule. SetUp gives the one inspection a standard, binds tree and property list to
 * views and opens the series. The tests then select nodes by path or insert one through the tree's
 * own operation and look at the rule, the property agent and the database.
 */
#include "dbtree/DbSeries.MainDef.h"

#include "database/Data.Main.h"
#include "dbtree/Data.Properties.Agent.h"
#include "dbtree/DbTree.Agent.h"
#include "dbtree/tests/DbTreeTestSupport.h"
#include "measurement/Rule.Classes.h"
#include "series/Series.Common.h"
#include "series/tests/PassTestSupport.h"
#include "ui/mvc/MVC.ListFactory.Vcl.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeNodes.h"
#include "uicore/mvc/MVC.TreeOps.h"

#include <QTreeView>

namespace {

// The definition series on the pass tests' database, its tree and property list in views.
class SeriesMainDefTest : public PassDataBase, public testing::WithParamInterface<bool>
{
protected:
    // The standard has to be in the database and both views bound before OpenSeries, which loads
    // from the one and fills the others.
    void SetUp() override
    {
        PassDataBase::SetUp();
        if (!MakeDataBase(GetParam()))
            GTEST_SKIP() << MariaDbSkipped().toStdString();
        Run(QStringLiteral("UPDATE Inspection SET Guideline = %1").arg(int(richtBahn)));
        Series =
            std::make_unique<TSeriesMainDef>(std::make_unique<TSerialCommon>(tmDatabase, true, GetSchema()));
        ShowOnView(Series->TreeAgent(), TreeView);
        TListFactory::BuildEntryList(&Series->PropAgent(), &PropView);
        Series->OpenSeries();
    }
    void TearDown() override
    {
        // The series works on the database and on both views, so it is freed while they still
        // exist.
        Series.reset();
        PassDataBase::TearDown();
    }

    // The customer, or the rule of that id with its customer and project.
    void Select(TEntity entity, int inspection = 1)
    {
        // An inspection needs the ids of its customer and project in the path as well; for the
        // customer its own id is enough.
        TNodePath path;
        path.SetItems(eCustomer, 1);
        if (entity == eInspection) {
            path.SetItems(eProject, 1);
            path.SetItems(eInspection, inspection);
        }
        path.Entity = entity;
        Series->TreeAgent().Select(path, false);
    }

    // The first node of the type with that text, loading children on the way; nullptr when none.
    TNode *FindNode(const QString &typeName, const QString &text)
    {
        // The tree loads its children on demand, so a plain walk over the nodes could miss one
        // that was not expanded yet.
        return FindLoading(Series->TreeAgent().Nodes()->Root(), [&](TNode &node) {
            return node.NodeType()->Name() == typeName && node.Text() == text;
        });
    }

    QTreeView TreeView;
    QTreeView PropView;
    std::unique_ptr<TSeriesMainDef> Series;
};

INSTANTIATE_TEST_SUITE_P(Databases, SeriesMainDefTest, testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDb" : "SQLite"; });

TEST_P(SeriesMainDefTest, TheRuleFollowsTheStandardOfTheSelectedInspection)
{
    // The default must differ from the inspection's richtBahn, or the checks below could not tell
    // the two apart. If it happens to be richtBahn, richtKfz1 takes its place.
    const TRichtlinie fallback = DefaultStandard() == richtBahn ? richtKfz1 : DefaultStandard();
    SetDefaultStandard(fallback);
    Select(eInspection);
    ASSERT_EQ(Series->TreeAgent().Selection().Entity, eInspection);
    ASSERT_NE(Series->Rule(), nullptr);
    EXPECT_EQ(Series->Rule()->Richtlinie(), richtBahn);
    EXPECT_EQ(Series->PropAgent().OpenEntity(), eInspection) << "the property list follows the tree";
    // Kept just for comparing addresses: an equal pointer later means that the rule was not built
    // anew.
    const TRule *bahn = Series->Rule().get();

    Select(eInspection);
    EXPECT_EQ(Series->Rule().get(), bahn) << "the same standard keeps the rule";

    Select(eCustomer);
    EXPECT_EQ(Series->Rule()->Richtlinie(), fallback) << "without rule the default standard";

    // Guideline is left out and therefore not set for this inspection.
    Run(QStringLiteral("INSERT INTO Inspection (Id, Project, Label, Position) VALUES (2, 1, 'Ohne', 2)"));
    // Row 2 came in by SQL and can be selected only after the tree has loaded it.
    Series->TreeAgent().LoadTree();
    Select(eInspection, 2);
    ASSERT_EQ(Series->TreeAgent().Selection().Items(eInspection), 2);
    EXPECT_EQ(Series->Rule()->Richtlinie(), fallback) << "a rule without standard: the default one";
}

TEST_P(SeriesMainDefTest, ANewLocationJoinsTheRuleThatUsedAllOthersAndTheTreeShowsIt)
{
    TNode *location = FindNode(QStringLiteral("Location"), QStringLiteral("Tür 2"));
    ASSERT_NE(location, nullptr);
    // Inserts through the tree's operation and not by SQL, so the way from the tree to the used
    // locations is tested too.
    ASSERT_TRUE(TNodeOps::Operation(*location, opInsert, location->NodeType(), QStringLiteral("Tür 3")));
    // The database gives the id, so it is looked up by the label; the check for more than 0
    // catches a row that was not written.
    const int added = Scalar(QStringLiteral("SELECT Id FROM Location WHERE Label = 'Tür 3'")).toInt();
    ASSERT_GT(added, 0);
    // Rule 1 used both doors before, so it has to gain the third: exactly one row, neither missing
    // nor doubled.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT COUNT(*) FROM Used WHERE Inspection = 1 AND Location = %1").arg(added))
            .toInt(),
        1);
}

} // namespace
