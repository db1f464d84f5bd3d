/*
 * Runs TSeriesModel against a filled database, once on SQLite and once on MariaDB. Some tests
 * store a pass through StorePass, load its files from disk again and ask the model which pass they
 * belong to. Others change rows with plain SQL and compare what the model and its data sets then
 * read, including what it remembers between calls. The fixture's SetUp must have created the owner
 * list before sample files are loaded.
 */
#include "dbtree/DbSeries.Model.h"

#include "database/Data.Main.h"
#include "series/Series.Results.h"
#include "series/tests/PassTestSupport.h"
#include "series/tests/SeriesSample.h"

#include <gtest/gtest.h>

namespace {

// The pass tests' database with a second rule "Zweite" of the project that uses no location, and two
// sample files stored as a pass at the points U1/P1 and U1/P2.
class SeriesModelTest : public PassDataBase, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the database is made on top of it. GTEST_SKIP
        // returns from SetUp at once, yet TearDown still runs, so its steps must also work when
        // the lines below were not reached.
        PassDataBase::SetUp();
        if (!MakeDataBase(GetParam()))
            GTEST_SKIP() << MariaDbSkipped().toStdString();
        Run(QStringLiteral(
            "INSERT INTO Inspection (Id, Project, Label, Position) VALUES (2, 1, 'Zweite', 2)"));
        // Rule 1 gets a known position, guideline and document, which the tests on order and rule
        // information compare with. The guideline is stored as the number of its enum value.
        Run(QStringLiteral("UPDATE Inspection SET Position = 1, Guideline = %1, Document = 'Weg.html' "
                           "WHERE Id = 1")
                .arg(int(richtBahn)));
        TSyncItem::CreateOwnerList();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the files are closed while the owner list still exists, and the
        // base fixture goes last.
        Files.Close();
        TSyncItem::FreeOwnerList();
        PassDataBase::TearDown();
    }

    // Stores two sample files (blocks 21 and 22) as a new pass; answers the pass.
    int StorePass()
    {
        TLocationPoint points(GetDataBaseSystem(), ltdPoint);
        points.Open(Selection);
        // The loop number sets both block and measurement: i = 2 writes m2.qzdx with block 22 and
        // measurement 2. ResultOf relies on the same offset of 20.
        for (int i = 1; i <= 2; ++i)
            Files.Add(TSyncItem::CreateAndLoad(
                SaveSample(Folder.Path(QStringLiteral("m%1.qzdx").arg(i)), {.Block = 20 + i, .MessNum = i})));
        TPassData pass(GetDataBaseSystem(), ltdPass);
        pass.SetNewPass(Selection);
        // The operator is written directly into the row that SetNewPass made, so the pass is set
        // again from Selection before the results are stored with it.
        Run(QStringLiteral("UPDATE Pass SET Operator = 1 WHERE Id = %1").arg(pass.PassId()));
        pass.SetPass(Selection);
        TResultsData(GetDataBaseSystem())
            .SetResults(points, pass, Files, Selection, SeriesRule(richtKfz1, 0), {});
        pass.FinishNewPass();
        return pass.PassId();
    }

    // The file number counts from 1, as in StorePass, so file 2 is looked up as block 22.
    int ResultOf(int file)
    {
        return Scalar(QStringLiteral("SELECT Id FROM Result WHERE BlockNumber = %1").arg(20 + file)).toInt();
    }

    // The file on disk, loaded anew.
    PSyncItem Reload(const QString &path) { return TSyncItem::CreateAndLoad(path); }

    TDataMain Main;
    TSeriesModel Model{GetDataBaseSystem()};
    TSampleFolder Folder;
    TSyncList Files;
};

// The parameter goes to MakeDataBase, and the generator turns it into a readable suffix of the
// test name.
INSTANTIATE_TEST_SUITE_P(Databases, SeriesModelTest, testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDb" : "SQLite"; });

TEST_P(SeriesModelTest, SynchronisedFilesFindTheirPassAndSelectItsWholePath)
{
    const int pass = StorePass();
    ASSERT_GT(pass, 0);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Loading from disk shows that what was saved in the file is enough to find the pass; the
        // item held in Files is not asked. The index counts from 0 and ResultOf from 1, hence i +
        // 1 below.
        PSyncItem file = Reload(Files[i]->WorkFileName());
        EXPECT_EQ(Model.FindFilePass(*file->SyncFile()), pass);

        TSelectPath selection;
        EXPECT_EQ(Model.PassFromFile(*file->SyncFile(), selection), pass);
        EXPECT_EQ(selection.Entity, ePass);
        EXPECT_EQ(selection.Items(ePass), pass);
        EXPECT_EQ(selection.Items(eResult), ResultOf(i + 1));
        // Both files lie under the same body, rule, project and customer, each with Id 1; only the
        // result differs between them.
        for (TEntity entity : {eBody, eInspection, eProject, eCustomer})
            EXPECT_EQ(selection.Items(entity), 1) << entity;
    }
}

TEST_P(SeriesModelTest, AFileThatIsNoLongerItsResultFindsNoPass)
{
    const int pass = StorePass();
    const int result = ResultOf(1);
    struct Case
    {
        const char *name;
        TSampleFile spec;
        int expected;
    };
    // The first case matches the stored result, and the next five each change one property of it,
    // so a failure points to the property that was ignored. The last case leaves out both the mode
    // and the result number.
    const Case cases[] = {
        {"the stored result itself",
         {.Block = 21, .MessNum = 1, .SyncMode = smDataBase, .DataSet = result},
         pass},
        {"another block", {.Block = 31, .MessNum = 1, .SyncMode = smDataBase, .DataSet = result}, 0},
        {"another measurement", {.Block = 21, .MessNum = 7, .SyncMode = smDataBase, .DataSet = result}, 0},
        {"synchronised in a file series",
         {.Block = 21, .MessNum = 1, .SyncMode = smExpress, .DataSet = result},
         0},
        {"withdrawn from the database",
         {.Block = 21, .MessNum = 1, .SyncMode = smUnSync, .DataSet = result},
         0},
        {"a result that does not exist",
         {.Block = 21, .MessNum = 1, .SyncMode = smDataBase, .DataSet = 999},
         0},
        {"never synchronised", {.Block = 21, .MessNum = 1}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PSyncItem file = Reload(SaveSample(Folder.Path(QStringLiteral("x.qzdx")), c.spec));
        EXPECT_EQ(Model.FindFilePass(*file->SyncFile()), c.expected);

        TSelectPath selection;
        selection.Entity = eBody;
        // Pass 5 is a marker that shows what is overwritten. For block 31 the pass goes from 5 to
        // 0 while the level stays eBody; for the matching file both the pass and the level change.
        selection.SetItems(ePass, 5);
        EXPECT_EQ(Model.PassFromFile(*file->SyncFile(), selection), c.expected);
        EXPECT_EQ(selection.Items(ePass), c.expected);
        EXPECT_EQ(selection.Entity, c.expected ? ePass : eBody) << "no pass leaves the level selected";
    }
}

TEST_P(SeriesModelTest, ABodyListsItsActiveRulesInOrderAndSelectsTheFirst)
{
    struct Case
    {
        const char *name;
        std::vector<const char *> sql;
        std::vector<int> expected;
    };
    // The cases build on each other in one database, so their order matters. The second gives rule
    // 2 a location and position 0, ahead of rule 1 at position 1; the third switches rule 2 off;
    // the fourth also switches off rule 1, which leaves none.
    const Case cases[] = {
        {"one rule", {}, {1}},
        {"two rules, the second first in order",
         {"INSERT INTO Used (Id, Inspection, Location) VALUES (3, 2, 1)",
          "UPDATE Inspection SET Position = 0 WHERE Id = 2"},
         {2, 1}},
        {"the inactive rule left out", {"UPDATE Inspection SET Active = 0 WHERE Id = 2"}, {1}},
        {"no rule", {"UPDATE Inspection SET Active = 0 WHERE Id = 1"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *sql : c.sql)
            Run(QString::fromLatin1(sql));
        TSelectPath selection;
        selection.SetItems(eBody, 1);
        // The 7 is a marker: a body with rules replaces it with the first one found, while an
        // empty list leaves it and fills in neither project nor customer.
        selection.SetItems(eInspection, 7);
        EXPECT_EQ(Model.DataSets().InspectionsFromBody(selection), c.expected);
        EXPECT_EQ(selection.Items(eInspection), c.expected.empty() ? 7 : c.expected.front());
        EXPECT_EQ(selection.Items(eProject), c.expected.empty() ? 0 : 1);
        EXPECT_EQ(selection.Items(eCustomer), c.expected.empty() ? 0 : 1);
    }
}

TEST_P(SeriesModelTest, RuleInformationIsReadOncePerRule)
{
    // A rule number without a row gives no value at all, unlike an existing rule without a
    // guideline, which gives richtNil.
    EXPECT_EQ(Model.GetInspectInfo(0), std::nullopt);
    EXPECT_EQ(Model.GetInspectInfo(99), std::nullopt);
    EXPECT_EQ(Model.GetInspectInfo(1), (TInspectInfo{1, richtBahn, QStringLiteral("Weg.html")}));
    EXPECT_TRUE(Model.InspectHasLocations(1));
    EXPECT_FALSE(Model.InspectHasLocations(2));
    EXPECT_FALSE(Model.InspectHasLocations(0));

    // Changed behind the model's back: the rule read last is remembered, another one read anew.
    Run(QStringLiteral("UPDATE Inspection SET Guideline = %1, Document = NULL").arg(int(richtKfz1)));
    Run(QStringLiteral("INSERT INTO Used (Id, Inspection, Location) VALUES (3, 2, 1)"));
    // The order of these calls is the test. Information and locations are remembered separately:
    // asking for the locations of 1, 2 and 0 did not displace the information on rule 1, and
    // asking for 0 did not displace the locations of rule 2. Only after rule 1 is asked does rule
    // 2 show its new location.
    EXPECT_EQ(Model.GetInspectInfo(1)->Richtl, richtBahn);
    EXPECT_FALSE(Model.InspectHasLocations(2));
    EXPECT_TRUE(Model.InspectHasLocations(1));
    EXPECT_TRUE(Model.InspectHasLocations(2)) << "another rule than the last asks again";
    EXPECT_EQ(Model.GetInspectInfo(2), (TInspectInfo{2, richtKfz1, QString()}));
    // Asking for rule 2 has displaced rule 1, so the changed guideline and the emptied document
    // show up now.
    EXPECT_EQ(Model.GetInspectInfo(1), (TInspectInfo{1, richtKfz1, QString()}));
}

TEST_P(SeriesModelTest, ARuleWithoutStandardHasNone)
{
    // The fixture inserts rule 2 without a Guideline, so the missing column value has to come back
    // as richtNil.
    EXPECT_EQ(Model.GetInspectInfo(2)->Richtl, richtNil);
}

TEST_P(SeriesModelTest, OptionsAreKeptInTheGlobalProperties)
{
    EXPECT_EQ(Model.DataSets().GetOptions(), TROptions());
    Model.DataSets().SetOptions({roNoChart, roAverage, roNoRuleError});
    // The set is stored as one number with a bit per option, here 97. The literal bits pin the
    // stored form, so renumbering the options fails here even if writing and reading still agree.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Options FROM Properties")).toInt(), 1 | 32 | 64);
    EXPECT_EQ(Model.DataSets().GetOptions(), (TROptions{roNoRuleError, roNoChart, roAverage}));
    Model.DataSets().SetOptions({});
    EXPECT_EQ(Model.DataSets().GetOptions(), TROptions());
}

} // namespace
