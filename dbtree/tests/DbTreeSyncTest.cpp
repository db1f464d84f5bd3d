/*
 * Checks which nodes TTreeAgentSync puts under rules and bodies, and which path it selects by
 * itself, on SQLite and on MariaDB. SetUp adds a second body type with a body and a stored pass to
 * the test database. Each test sets OnHasLoc before it hands the agent to Load, because the answer
 * shapes the tree, and then reads the nodes through Find and Children.
 */
#include "dbtree/DbTree.AgentSync.h"
#include "dbtree/tests/DbTreeTestSupport.h"
#include "uicore/mvc/MVC.Tree.h"

class DbTreeSyncTest : public DbTreeTest, public testing::WithParamInterface<bool>
{
protected:
    // The rows can be added only after MakeDataBase has succeeded. Without MariaDB, GTEST_SKIP
    // returns from here, so neither the inserts nor the test body run.
    void SetUp() override
    {
        DbTreeTest::SetUp();
        if (!MakeDataBase(GetParam()))
            GTEST_SKIP() << MariaDbSkipped().toStdString();
        // A body of a type whose locations the rule does not use, and a pass of the first body.
        for (const char *sql : {
                 "INSERT INTO BodyType (Id, Label) VALUES (2, 'Bus')",
                 "INSERT INTO Body (Id, Project, BodyType, Label) VALUES (2, 1, 2, 'Bus 1')",
                 "INSERT INTO Pass (Id, Time, Active) VALUES (1, '2024-05-06 07:08:09', 1)",
                 "INSERT INTO Result (Id, Pass, Unit, Point) VALUES (1, 1, 1, 1)",
             })
            Run(QString::fromUtf8(sql));
    }
};

INSTANTIATE_TEST_SUITE_P(Databases, DbTreeSyncTest, testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDb" : "SQLite"; });

TEST_P(DbTreeSyncTest, RuleListsTheBodiesOfItsLocationsOrWithoutLocationsAllOfItsProject)
{
    for (const bool hasLocations : {true, false}) {
        // Load takes the agent over, so each answer needs a fresh one.
        auto agent = std::make_unique<TTreeAgentSync>(*Main);
        QList<int> asked;
        agent->OnHasLoc = [&asked, hasLocations](int id) {
            asked << id;
            return hasLocations;
        };
        Load(std::move(agent));
        TNode *inspection = Find(QStringLiteral("Inspection"), QStringLiteral("Prüfung"));
        ASSERT_NE(inspection, nullptr);
        // Bus 1 has body type 2, of which the rule uses no location. It drops out when the rule
        // has locations and shows up when the project alone decides.
        const QStringList expected =
            hasLocations ? QStringList{QStringLiteral("Body Wagen 1")}
                         : QStringList{QStringLiteral("Body Wagen 1"), QStringLiteral("Body Bus 1")};
        EXPECT_EQ(Children(inspection), expected) << "locations " << hasLocations;
        // Asks for contains and not for equality, as the agent may ask for a rule more than once.
        EXPECT_TRUE(asked.contains(1));
    }
}

TEST_P(DbTreeSyncTest, BodyListsThePassesOfItsRule)
{
    auto agent = std::make_unique<TTreeAgentSync>(*Main);
    agent->OnHasLoc = [](int) { return true; };
    Load(std::move(agent));
    TNode *body = Find(QStringLiteral("Body"), QStringLiteral("Wagen 1"));
    ASSERT_NE(body, nullptr);
    const QStringList passes = Children(body);
    ASSERT_EQ(passes.size(), 1);
    // Children puts the type's name before the text. Of the time only the year is checked, which
    // leaves its format open.
    EXPECT_TRUE(passes[0].startsWith(QStringLiteral("Pass "))) << passes[0].toStdString();
    EXPECT_TRUE(passes[0].contains(QStringLiteral("2024"))) << passes[0].toStdString();
}

TEST_P(DbTreeSyncTest, SingleChainsSelectTheRuleAndSwitchingSkipsHiddenLevels)
{
    auto agent = std::make_unique<TTreeAgentSync>(*Main);
    agent->OnHasLoc = [](int) { return true; };
    Load(std::move(agent));
    ASSERT_NE(Find(QStringLiteral("Body"), QStringLiteral("Wagen 1")), nullptr);
    TNodePath selection;
    // With a single customer, project and rule there is nothing to choose, so the path is filled
    // down to the rule.
    ASSERT_TRUE(Agent->AutoSelection(selection));
    EXPECT_EQ(selection.Items(eCustomer), 1);
    EXPECT_EQ(selection.Items(eProject), 1);
    EXPECT_EQ(selection.Items(eInspection), 1);
    // A second rule breaks the chain above the rules.
    Run(QStringLiteral("INSERT INTO Inspection (Id, Project, Label) VALUES (2, 1, 'Zweite')"));
    // The row came in by SQL past the agent, so the tree has to be loaded again to show it.
    Agent->LoadTree();
    ASSERT_NE(Find(QStringLiteral("Inspection"), QStringLiteral("Zweite")), nullptr);
    // A fresh path, so that the 0 below proves that a refused selection leaves the path untouched.
    TNodePath unchanged;
    EXPECT_FALSE(Agent->AutoSelection(unchanged));
    EXPECT_EQ(unchanged.Items(eCustomer), 0);
}
