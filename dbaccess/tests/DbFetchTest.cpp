/*
 * Runs a query with more rows than two reads fetch and checks how much of it a data set has read
 * at each step. SetUp fills the table and prepares DataSet without opening it, so each test
 * chooses when reading starts. The tests then move the cursor, write, run other commands or close
 * the connection, and compare FetchedCount, AllFetched and the records with what should have
 * happened. Walk and Ids give the actual and the expected identifiers, which shows lost, doubled
 * or misplaced records at once.
 */
#include "DbTestSupport.h"

#include "dbaccess/Db.DataSet.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

namespace {

// Customers 1 .. Count ("C1" ...) on each system: more than two reads of rows.
class Fetch : public testing::TestWithParam<TTestSystem>
{
protected:
    // Two full reads leave 77 rows over, so the last read is a partial one and the end does not
    // fall on the edge of a read.
    static constexpr int Count = 2 * TADODataSet::FetchRows + 77;

    void SetUp() override
    {
        Database = OpenTestDatabase(GetParam());
        // The skip leaves SetUp at once and the test body is not run, but TearDown still is, with
        // DataSet null.
        if (!Database.Connection)
            GTEST_SKIP() << Database.Skipped.toStdString();
        CreateCustomers(Connection(), *Customers.Schema, Database.Name);
        QSqlDatabase database = Connection().Database();
        // One transaction around all the inserts, which spares a commit for each row.
        database.transaction();
        // CreateCustomers has already made the first three. The insert gives no Id: the database
        // numbers the rows, and the tests rely on the customer with Id i having the label "Ci".
        for (int i = 4; i <= Count; ++i)
            Connection().Run(InsertSql(Connection(), QStringLiteral("Customer"),
                                       {{QStringLiteral("Master"), 1},
                                        {QStringLiteral("Position"), i},
                                        {QStringLiteral("Label"), QStringLiteral("C%1").arg(i)}}),
                             {{QStringLiteral("Master"), 1},
                              {QStringLiteral("Position"), i},
                              {QStringLiteral("Label"), QStringLiteral("C%1").arg(i)}},
                             true);
        database.commit();
        DataSet = std::make_unique<TADODataSet>(Connection(), QStringLiteral("X"));
        // The order by Id ties positions to identifiers: the record at index n, counted from 0,
        // has the Id n + 1 as long as nothing is deleted.
        DataSet->CommandText = QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                                   .arg(Quoted("Id"), Quoted("Label"), Quoted("Customer"));
    }
    // The data set goes while its connection still stands. After a skipped SetUp there is nothing
    // to drop.
    void TearDown() override { DataSet.reset(); }

    TAdoConnection &Connection() { return *Database.Connection; }
    QString Quoted(const char *name) { return Connection().Sql().QuoteName(QString::fromLatin1(name)); }
    void SetLabel(int id, const QString &label)
    {
        Connection().Execute(QStringLiteral("UPDATE %1 SET %2 = :l WHERE %3 = :id")
                                 .arg(Quoted("Customer"), Quoted("Label"), Quoted("Id")),
                             {{QStringLiteral("l"), label}, {QStringLiteral("id"), id}});
    }
    // The identifiers from the first record to the end, the cursor walking.
    std::vector<int> Walk()
    {
        // GetLocation gives the Id of the current record. Walking to Eof makes the data set read
        // whatever is still outstanding, so a check that rows are unread must come before a call
        // of this.
        std::vector<int> ids;
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
            ids.push_back(DataSet->GetLocation());
        return ids;
    }
    // Both ends are included: Ids(2, Count) is what remains once the first customer is deleted.
    static std::vector<int> Ids(int from, int to)
    {
        std::vector<int> ids;
        for (int id = from; id <= to; ++id)
            ids.push_back(id);
        return ids;
    }

    TCustomerSchema Customers = CustomerSchema();
    TTestDatabase Database;
    std::unique_ptr<TADODataSet> DataSet;
};

} // namespace

TEST_P(Fetch, OpeningReadsTheFirstRowsAndCountsTheRestWithoutReadingThem)
{
    DataSet->Open();
    // Systems that cannot keep a result open beside other commands read it whole.
    ASSERT_TRUE(Connection().KeepsOpenResults());
    EXPECT_EQ(DataSet->FetchedCount(), TADODataSet::FetchRows);
    EXPECT_FALSE(DataSet->AllFetched());
    EXPECT_EQ(DataSet->GetCaption(), QStringLiteral("[1]"));
    EXPECT_EQ(DataSet->GetRecordCount(), Count);
    EXPECT_EQ(DataSet->FetchedCount(), TADODataSet::FetchRows);

    // Values of records not yet read are read up to them, not to the end.
    EXPECT_EQ(DataSet->ValueAt(TADODataSet::FetchRows + 5, 1).toString(),
              QStringLiteral("C%1").arg(TADODataSet::FetchRows + 6));
    // The index FetchRows + 5 lies in the second portion, and reading goes by whole portions, so
    // exactly two have been read. The cursor has not moved for it.
    EXPECT_EQ(DataSet->FetchedCount(), 2 * TADODataSet::FetchRows);
    EXPECT_EQ(DataSet->RecNo(), 0);

    // A small result is read whole at opening, leaving nothing open.
    TADODataSet few(Connection(), QStringLiteral("F"));
    few.CommandText = DataSet->CommandText;
    // The condition has to go in front of the ORDER BY. Ten rows are fewer than one read fetches,
    // so the end is met during opening.
    few.CommandText.replace(QStringLiteral(" ORDER BY"),
                            QStringLiteral(" WHERE %1 <= 10 ORDER BY").arg(Quoted("Id")));
    few.Open();
    EXPECT_TRUE(few.AllFetched());
    EXPECT_EQ(few.GetRecordCount(), 10);
}

TEST_P(Fetch, EveryWayToTheEndReadsTheRestOnce)
{
    const struct
    {
        const char *Way;
        std::function<void(TADODataSet &)> Go;
    } ways[] = {
        {"MoveTo", [](TADODataSet &dataSet) { dataSet.MoveTo(Count - 1); }},
        {"Locate",
         [](TADODataSet &dataSet) { ASSERT_TRUE(dataSet.Locate({QStringLiteral("Id")}, {Count})); }},
        {"SetLocation", [](TADODataSet &dataSet) { dataSet.SetLocation(Count); }},
        {"HasLocation",
         [](TADODataSet &dataSet) {
             // HasLocation is followed by a move because the common checks below expect the cursor
             // on the last record. A failed ASSERT leaves only this lambda, and the checks after
             // it still run.
             ASSERT_TRUE(dataSet.HasLocation(Count));
             dataSet.MoveTo(Count - 1);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Way);
        // Opening again puts the data set back to its first portion, so no way profits from the
        // rows an earlier one has read.
        DataSet->Close();
        DataSet->Open();
        way.Go(*DataSet);
        EXPECT_EQ(DataSet->RecNo(), Count - 1);
        EXPECT_EQ(DataSet->GetFieldValue(QStringLiteral("Label")).toString(),
                  QStringLiteral("C%1").arg(Count));
        DataSet->Next();
        EXPECT_TRUE(DataSet->Eof());
        // Past the last record the query's end is known.
        EXPECT_TRUE(DataSet->AllFetched());
        EXPECT_EQ(DataSet->GetRecordCount(), Count);
        EXPECT_EQ(Walk(), Ids(1, Count));
    }
    // Beyond the end the cursor stops at it.
    DataSet->Close();
    DataSet->Open();
    // The cursor ends at index Count, one past the last record at Count - 1, however far the
    // target lies beyond.
    DataSet->MoveTo(Count + 100);
    EXPECT_TRUE(DataSet->Eof());
    EXPECT_EQ(DataSet->RecNo(), Count);
}

TEST_P(Fetch, TheRecordsStayThoseOfTheQueryWhenItRan)
{
    DataSet->Open();
    // With everything read already the update could not reach the records anyway, and the test
    // would show nothing.
    ASSERT_FALSE(DataSet->AllFetched());
    // Another command on the connection changes a record not yet read and adds one: the data set reads
    // its rest before, so it holds neither change.
    SetLabel(Count, QStringLiteral("changed"));
    EXPECT_TRUE(DataSet->AllFetched());
    Connection().Execute(
        InsertSql(Connection(), QStringLiteral("Customer"),
                  {{QStringLiteral("Master"), 1}, {QStringLiteral("Label"), QStringLiteral("new")}}),
        {{QStringLiteral("Master"), 1}, {QStringLiteral("Label"), QStringLiteral("new")}});
    EXPECT_EQ(DataSet->GetRecordCount(), Count);
    DataSet->MoveTo(Count - 1);
    EXPECT_EQ(DataSet->GetFieldValue(QStringLiteral("Label")).toString(), QStringLiteral("C%1").arg(Count));
    // Only running the query again brings in the changes. The new customer has the highest Id, so
    // the changed one is still found at Count - 1.
    DataSet->Requery();
    EXPECT_EQ(DataSet->GetRecordCount(), Count + 1);
    DataSet->MoveTo(Count - 1);
    EXPECT_EQ(DataSet->GetFieldValue(QStringLiteral("Label")).toString(), QStringLiteral("changed"));
}

TEST_P(Fetch, WritingThroughTheDataSetKeepsEveryRecordOnce)
{
    DataSet->UniqueTable = QStringLiteral("Customer");
    const struct
    {
        const char *Write;
        std::function<void(TADODataSet &)> Run;
        std::vector<int> Ids;
    } writes[] = {
        {"Edit",
         [](TADODataSet &dataSet) {
             // Index 2 is the customer with Id 3. The edit leaves the identifiers as they were,
             // while the deletion below removes Id 1 from the front.
             dataSet.MoveTo(2);
             dataSet.Edit();
             dataSet.SetFieldValue(QStringLiteral("Label"), QStringLiteral("E3"));
             dataSet.Post();
         },
         Ids(1, Count)},
        {"Delete",
         [](TADODataSet &dataSet) {
             dataSet.MoveTo(0);
             dataSet.Delete();
         },
         Ids(2, Count)},
    };
    for (const auto &write : writes) {
        SCOPED_TRACE(write.Write);
        DataSet->Close();
        DataSet->Open();
        // The write must meet a result that is still partly unread, as that is where a record
        // could get lost or be read twice.
        ASSERT_FALSE(DataSet->AllFetched());
        write.Run(*DataSet);
        EXPECT_EQ(Walk(), write.Ids);
        EXPECT_EQ(DataSet->GetRecordCount(), int(write.Ids.size()));
    }
    // A new record at the end comes after every record read.
    DataSet->Close();
    DataSet->Open();
    DataSet->Append();
    DataSet->SetFieldValue(QStringLiteral("Label"), QStringLiteral("A"));
    DataSet->Post();
    // The deletion above is still in the database, so the query gave Count - 1 records. The
    // appended one makes Count and stands at index Count - 1.
    EXPECT_EQ(DataSet->RecNo(), Count - 1);
    EXPECT_EQ(DataSet->GetRecordCount(), Count);
}

TEST_P(Fetch, ClosingTheConnectionKeepsTheRecords)
{
    DataSet->Open();
    ASSERT_FALSE(DataSet->AllFetched());
    // Closing has to fetch the outstanding rows first, as they cannot be read once the connection
    // is gone.
    Connection().Close();
    EXPECT_TRUE(DataSet->AllFetched());
    EXPECT_EQ(DataSet->GetRecordCount(), Count);
    EXPECT_EQ(Walk(), Ids(1, Count));
}

INSTANTIATE_TEST_SUITE_P(Systems, Fetch,
                         testing::Values(TTestSystem::SQLite, TTestSystem::MariaDB, TTestSystem::OdbcSQLite,
                                         TTestSystem::OdbcMariaDB),
                         [](const testing::TestParamInfo<TTestSystem> &info) {
                             return SystemName(info.param);
                         });

// SQLite steps its rows one by one, so a failure can come after the first rows: it is not taken for the
// end of the records.
TEST(FetchFailure, AnErrorAfterTheFirstRowsIsReportedNotTakenForTheEnd)
{
    TTestDatabase database = OpenTestDatabase(TTestSystem::SQLite);
    TADODataSet dataSet(*database.Connection, QStringLiteral("X"));
    // abs of the smallest integer overflows: row 301 fails.
    dataSet.CommandText =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                       "SELECT i, CASE WHEN i > 300 THEN abs(-9223372036854775807 - 1) ELSE i END FROM n");
    // Opening succeeds because the failing row lies beyond the first portion.
    dataSet.Open();
    EXPECT_EQ(dataSet.FetchedCount(), TADODataSet::FetchRows);
    EXPECT_THROW(dataSet.MoveTo(999), EDatabase);
    EXPECT_TRUE(dataSet.AllFetched());
    // The 300 rows before the failure are kept, and the data set counts as read to its end, so it
    // does not go on fetching from the failed query.
    EXPECT_EQ(dataSet.FetchedCount(), 300);
}
