/*
 * Opens the same data sets again and again while parameters, rows and table definitions change,
 * and checks that nothing of an earlier opening shows through. CustomersOf builds the data set,
 * and Reopened runs one round: close, set the master, open, read the labels. ReadingTransaction
 * adds a trace on the SQLite connection that counts questions for the schema version, and a second
 * connection that alters the table from outside. The tests at the end work on SQLite alone and
 * cover a reopened connection and a query that fails midway.
 */
#include "DbTestSupport.h"

#include "dbaccess/Db.ConnectNames.h"
#include "dbaccess/Db.DataSet.h"

#include <QSqlDriver>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A data set opened again and again keeps its prepared SELECT and its fields where the system allows;
// each system must read what the database holds at every opening. Customers C1 .. C3 of master 1,
// D4 and D5 of master 2.
class KeptStatement : public testing::TestWithParam<TTestSystem>
{
protected:
    void SetUp() override
    {
        Database = OpenTestDatabase(GetParam());
        if (!Database.Connection)
            GTEST_SKIP() << Database.Skipped.toStdString();
        CreateCustomers(Connection(), *Customers.Schema, Database.Name);
        // Numbered by the database after the three customers already there, so D4 has the Id 4 and
        // D5 the Id 5. The edit test looks for Id 5 directly.
        for (int i = 4; i <= 5; ++i)
            Connection().Execute(InsertSql(Connection(), QStringLiteral("Customer"),
                                           {{QStringLiteral("Master"), 2},
                                            {QStringLiteral("Position"), i},
                                            {QStringLiteral("Label"), QStringLiteral("D%1").arg(i)}}),
                                 {{QStringLiteral("Master"), 2},
                                  {QStringLiteral("Position"), i},
                                  {QStringLiteral("Label"), QStringLiteral("D%1").arg(i)}});
    }

    TAdoConnection &Connection() { return *Database.Connection; }
    QString Quoted(const char *name) { return Connection().Sql().QuoteName(QString::fromLatin1(name)); }
    // Every column of the customers of a master, as data sets below a master read them.
    std::unique_ptr<TADODataSet> CustomersOf(const QString &name)
    {
        auto dataSet = std::make_unique<TADODataSet>(Connection(), name);
        // The star makes the columns depend on the table as it is at the opening, which the tests
        // of changed schemas need. The parameter has to be set before Open.
        dataSet->CommandText = QStringLiteral("SELECT * FROM %1 WHERE %2 = :pMaster ORDER BY %3")
                                   .arg(Quoted("Customer"), Quoted("Master"), Quoted("Id"));
        dataSet->UniqueTable = QStringLiteral("Customer");
        return dataSet;
    }
    static QStringList Labels(TADODataSet &dataSet)
    {
        QStringList labels;
        // Looked up on each call, as the column may stand elsewhere once the table has been
        // altered or made anew.
        const int label = dataSet.FieldIndex(QStringLiteral("Label"));
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            labels << dataSet.Value(label).toString();
        return labels;
    }
    static QStringList Reopened(TADODataSet &dataSet, int master)
    {
        // The new master takes effect with the Open after it. The first round closes a data set
        // that was not open yet, which does no harm. The data set is left open, at its end.
        dataSet.Close();
        dataSet.SetParamValue(QStringLiteral("pMaster"), master);
        dataSet.Open();
        return Labels(dataSet);
    }
    void AddColumns(TAdoConnection &connection)
    {
        // The default puts 7 into the rows that exist already, so a value of 7 proves that the new
        // column itself was read. The five columns become nine, with Extra4 at index 8.
        for (const char *column : {"Extra1", "Extra2", "Extra3", "Extra4"})
            connection.Execute(QStringLiteral("ALTER TABLE %1 ADD %2 INTEGER DEFAULT 7")
                                   .arg(Quoted("Customer"), Quoted(column)));
    }

    TCustomerSchema Customers = CustomerSchema();
    TTestDatabase Database;
};

TEST_P(KeptStatement, EveryOpeningReadsTheRowsOfItsMasterWithItsFieldsBound)
{
    const std::unique_ptr<TADODataSet> dataSet = CustomersOf(QStringLiteral("Customer"));
    // Master 3 has no customers: the empty result between the filled ones shows that it neither
    // keeps the rows before it nor spoils the openings after it.
    const struct
    {
        int Master;
        QStringList Labels;
    } cases[] = {
        {1, {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")}},
        {2, {QStringLiteral("D4"), QStringLiteral("D5")}},
        {3, {}},
        {1, {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")}},
        {2, {QStringLiteral("D4"), QStringLiteral("D5")}},
    };
    for (const auto &[master, labels] : cases) {
        SCOPED_TRACE(master);
        EXPECT_EQ(Reopened(*dataSet, master), labels);
        EXPECT_EQ(dataSet->IdentField(), 0);
        // The fields must not pile up from one opening to the next.
        EXPECT_EQ(dataSet->Fields().size(), 5u);
    }
    // An edit after a reopening writes the record it is on.
    Reopened(*dataSet, 2);
    // The second record of master 2, which is D5. The label is then read by a query of its own, so
    // the check sees the database and not the data set's memory.
    dataSet->MoveTo(1);
    dataSet->Edit();
    dataSet->SetValue(dataSet->FieldIndex(QStringLiteral("Label")), QStringLiteral("D5*"));
    dataSet->Post();
    EXPECT_EQ(Column(Connection(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 5")
                                       .arg(Quoted("Label"), Quoted("Customer"), Quoted("Id"))),
              QStringList{QStringLiteral("D5*")});
    EXPECT_EQ(Reopened(*dataSet, 2), (QStringList{QStringLiteral("D4"), QStringLiteral("D5*")}));
}

TEST_P(KeptStatement, AChangedSchemaIsReadWithItsNewColumns)
{
    const std::unique_ptr<TADODataSet> dataSet = CustomersOf(QStringLiteral("Customer"));
    // This opening prepares the statement while the table still has five columns. Without it there
    // would be nothing outdated to reuse.
    ASSERT_EQ(Reopened(*dataSet, 1).size(), 3);
    // Columns added after the statement was prepared: a statement prepared before would meet more
    // columns than it was made for.
    AddColumns(Connection());
    EXPECT_EQ(Reopened(*dataSet, 1),
              (QStringList{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")}));
    ASSERT_EQ(dataSet->Fields().size(), 9u);
    EXPECT_EQ(dataSet->Fields()[8].Name, QStringLiteral("Extra4"));
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        EXPECT_EQ(dataSet->Value(8).toInt(), 7);

    // A table made anew under the same name with other columns: nothing of the old one is read.
    Connection().Execute(QStringLiteral("DROP TABLE %1").arg(Quoted("Customer")));
    // Three columns in place of nine, and below a single row whose Id and label did not occur
    // before, so anything left from the old table would stand out.
    Connection().Execute(QStringLiteral("CREATE TABLE %1 (%2 INTEGER, %3 INTEGER, %4 VARCHAR(20))")
                             .arg(Quoted("Customer"), Quoted("Id"), Quoted("Master"), Quoted("Label")));
    Connection().Execute(QStringLiteral("INSERT INTO %1 VALUES (9, 1, 'N9')").arg(Quoted("Customer")));
    EXPECT_EQ(Reopened(*dataSet, 1), QStringList{QStringLiteral("N9")});
    ASSERT_EQ(dataSet->Fields().size(), 3u);
    EXPECT_EQ(dataSet->Fields()[2].Name, QStringLiteral("Label"));
    dataSet->First();
    // The new table declares no key, yet the record is still located by its Id.
    EXPECT_EQ(dataSet->GetLocation(), 9);
}

TEST_P(KeptStatement, DataSetsOfOneCommandReadSideBySide)
{
    const std::unique_ptr<TADODataSet> first = CustomersOf(QStringLiteral("Customer"));
    const std::unique_ptr<TADODataSet> second = CustomersOf(QStringLiteral("Customer"));
    // The second round runs with what the first one left prepared. Here the two data sets have the
    // same command text but different masters.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        first->SetParamValue(QStringLiteral("pMaster"), 1);
        first->Open();
        // The second data set opens while the first is still open and its labels are unread. If
        // both ran on one statement, this would replace the rows of master 1 that the next check
        // expects.
        EXPECT_EQ(Reopened(*second, 2), (QStringList{QStringLiteral("D4"), QStringLiteral("D5")}));
        EXPECT_EQ(Labels(*first),
                  (QStringList{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")}));
        first->Close();
    }
    // One of them goes: the other keeps reading.
    EXPECT_EQ(Reopened(*second, 1).size(), 3);
}

TEST_P(KeptStatement, AFailedWriteLeavesTheNextWriteOfTheSameStatementWorking)
{
    // The UNIQUE column lets a repeated name fail in the database, at Post, and not earlier.
    Connection().Execute(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(20) NOT NULL UNIQUE)")
                             .arg(Quoted("Named"), Quoted("Name")));
    TADODataSet named(Connection(), QStringLiteral("Named"));
    named.CommandText = QStringLiteral("SELECT %1 FROM %2").arg(Quoted("Name"), Quoted("Named"));
    named.UniqueTable = QStringLiteral("Named");
    named.Open();
    // Every call writes with the same INSERT and another value, so a statement left unusable by a
    // failure would show at the next name.
    const auto add = [&](const char *name) {
        named.Append();
        named.SetValue(0, QString::fromLatin1(name));
        named.Post();
    };
    add("A");
    EXPECT_THROW(add("A"), EDatabase);
    // The refused record is still being edited after the failed Post and has to be given up before
    // the next one is appended.
    named.Cancel();
    add("B");
    EXPECT_THROW(add("B"), EDatabase);
    named.Cancel();
    add("C");
    // Exactly one row for each name: the two refused writes left nothing behind.
    EXPECT_EQ(Column(Connection(),
                     QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(Quoted("Name"), Quoted("Named"))),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

// Where a transaction only reads, no connection can change the schema under it: SQLite asks for the
// schema version once per such transaction instead of before every opening. Every other case asks.
class ReadingTransaction : public KeptStatement
{
protected:
    void SetUp() override
    {
        KeptStatement::SetUp();
        // A skip in the base class leaves only the base SetUp, so it has to be asked for again
        // before touching the connection. The trace starts after the table is filled, so those
        // statements are not counted.
        if (!IsSkipped())
            sqlite3_trace_v2(Handle(), SQLITE_TRACE_STMT, &Traced, this);
    }
    void TearDown() override
    {
        // The trace holds a pointer to this fixture and must end before the fixture does. The
        // connection is null after a skip, and TearDown runs even then.
        if (Database.Connection)
            sqlite3_trace_v2(Handle(), 0, nullptr, nullptr);
    }

    sqlite3 *Handle()
    {
        // The driver's handle is a QVariant that contains the sqlite3 pointer, so data() gives the
        // address of that pointer and it takes one more step to reach it. This holds for Qt's
        // SQLite driver only.
        return *static_cast<sqlite3 *const *>(Connection().Database().driver()->handle().data());
    }
    static int Traced(unsigned, void *context, void *statement, void *)
    {
        // For this kind of trace the third argument is the statement about to run. Its text must
        // match exactly, and the comparison adds 1 or 0 to the count.
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        static_cast<ReadingTransaction *>(context)->SchemaQueries +=
            qstrcmp(sql, "PRAGMA schema_version") == 0;
        return 0;
    }
    void Begin() { ASSERT_TRUE(Connection().Database().transaction()); }
    void Commit() { ASSERT_TRUE(Connection().Database().commit()); }
    // A second connection to the same database file, under a name of its own. The file is taken
    // from the first connection, so both see one schema.
    std::unique_ptr<TAdoConnection> Other()
    {
        TConnectInfo info;
        info.ConnectType = {adoProvSQLite, dbSQLite};
        info.Source = Connection().Database().databaseName();
        return TAdoConnection::Connect(info, QStringLiteral("other"));
    }

    int SchemaQueries = 0;
};

TEST_P(ReadingTransaction, AsksForTheSchemaVersionOnce)
{
    const std::unique_ptr<TADODataSet> dataSet = CustomersOf(QStringLiteral("Customer"));
    Begin();
    EXPECT_EQ(Reopened(*dataSet, 1).size(), 3);
    EXPECT_EQ(Reopened(*dataSet, 2), (QStringList{QStringLiteral("D4"), QStringLiteral("D5")}));
    EXPECT_EQ(Reopened(*dataSet, 1).size(), 3);
    // Three openings, one question: the answer to the first serves the rest of the transaction.
    EXPECT_EQ(SchemaQueries, 1);
    Commit();
    // Outside a transaction another connection may change the schema between any two statements.
    EXPECT_EQ(Reopened(*dataSet, 2).size(), 2);
    EXPECT_EQ(Reopened(*dataSet, 2).size(), 2);
    // One question from the transaction and one for each of the two openings after it.
    EXPECT_EQ(SchemaQueries, 3);
}

// Another connection changes the schema between two transactions; in the second one a statement of its
// own may have read before the data set opens.
TEST_P(ReadingTransaction, AChangeBetweenTransactionsIsReadWithItsNewColumns)
{
    // Both rounds use the same database, so the second starts with the column the first one added.
    // That is why the new column has another name each time and the number of fields is taken
    // anew: 5 grows to 6, then 6 to 7.
    for (const bool readBefore : {false, true}) {
        SCOPED_TRACE(readBefore);
        const std::unique_ptr<TADODataSet> dataSet = CustomersOf(QStringLiteral("Customer"));
        Begin();
        ASSERT_EQ(Reopened(*dataSet, 1).size(), 3);
        const std::size_t fields = dataSet->Fields().size();
        // Closing and committing end this connection's reading before the other one alters the
        // table.
        dataSet->Close();
        Commit();
        {
            // The inner block closes the other connection before the next transaction begins.
            const std::unique_ptr<TAdoConnection> other = Other();
            other->Execute(QStringLiteral("ALTER TABLE %1 ADD %2 INTEGER DEFAULT 7")
                               .arg(Quoted("Customer"), readBefore ? Quoted("Late") : Quoted("Early")));
        }
        Begin();
        if (readBefore) {
            // Reads before the data set opens, so the transaction has already seen the changed
            // schema by then. The data set must still notice that its own statement is older. The
            // five rows are C1 to C3, D4 and D5.
            EXPECT_EQ(Column(Connection(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(Quoted("Customer"))),
                      QStringList{QStringLiteral("5")});
        }
        EXPECT_EQ(Reopened(*dataSet, 1).size(), 3);
        ASSERT_EQ(dataSet->Fields().size(), fields + 1);
        dataSet->First();
        // An added column comes last, so its index is the former number of fields.
        EXPECT_EQ(dataSet->Value(int(fields)).toInt(), 7);
        dataSet->Close();
        Commit();
    }
}

TEST_P(ReadingTransaction, ATransactionThatChangesTheSchemaReadsItsNewColumns)
{
    const std::unique_ptr<TADODataSet> dataSet = CustomersOf(QStringLiteral("Customer"));
    Begin();
    ASSERT_EQ(Reopened(*dataSet, 1).size(), 3);
    // The change comes from within, after the version has been asked for once in this transaction.
    // That answer must no longer count at the next opening.
    AddColumns(Connection());
    EXPECT_EQ(Reopened(*dataSet, 1).size(), 3);
    ASSERT_EQ(dataSet->Fields().size(), 9u);
    dataSet->First();
    EXPECT_EQ(dataSet->Value(8).toInt(), 7);
    dataSet->Close();
    // Takes the four columns back. The data set is closed first, so no result is open across the
    // rollback.
    ASSERT_TRUE(Connection().Database().rollback());
}

// Bound to SQLite, as the trace needs a sqlite3 handle. The tests written for KeptStatement are
// not repeated here, since they belong to their own suite despite the inheritance.
INSTANTIATE_TEST_SUITE_P(SQLite, ReadingTransaction, testing::Values(TTestSystem::SQLite),
                         [](const testing::TestParamInfo<TTestSystem> &info) {
                             return SystemName(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Systems, KeptStatement,
                         testing::Values(TTestSystem::SQLite, TTestSystem::MariaDB, TTestSystem::OdbcSQLite,
                                         TTestSystem::OdbcMariaDB),
                         [](const testing::TestParamInfo<TTestSystem> &info) {
                             return SystemName(info.param);
                         });

TEST(KeptStatementSQLite, AnotherConnectionsSchemaChangeIsNoticed)
{
    TTestDatabase database = OpenTestDatabase(TTestSystem::SQLite);
    TCustomerSchema customers = CustomerSchema();
    CreateCustomers(*database.Connection, *customers.Schema, database.Name);
    TADODataSet dataSet(*database.Connection, QStringLiteral("Customer"));
    dataSet.CommandText = QStringLiteral("SELECT * FROM \"Customer\" ORDER BY \"Id\"");
    // One opening and closing leaves the data set with a statement prepared for the five original
    // columns.
    dataSet.Open();
    dataSet.Close();

    TConnectInfo info;
    info.ConnectType = {adoProvSQLite, dbSQLite};
    info.Source = database.Connection->Database().databaseName();
    {
        // Closed at the end of the block, so the columns are in place and the other connection is
        // gone when the data set opens again.
        const std::unique_ptr<TAdoConnection> other = TAdoConnection::Connect(info, QStringLiteral("other"));
        for (const char *column : {"Extra1", "Extra2", "Extra3", "Extra4"})
            other->Execute(QStringLiteral("ALTER TABLE \"Customer\" ADD \"%1\" INTEGER DEFAULT 7")
                               .arg(QString::fromLatin1(column)));
    }
    dataSet.Open();
    ASSERT_EQ(dataSet.Fields().size(), 9u);
    EXPECT_EQ(dataSet.Value(8).toInt(), 7);
    EXPECT_EQ(dataSet.Value(dataSet.FieldIndex(QStringLiteral("Label"))).toString(), QStringLiteral("C1"));
    dataSet.Close();

    // Closed and opened again, the connection prepares its statements anew.
    database.Connection->Close();
    database.Connection->Open(info, QStringLiteral("again"));
    dataSet.Open();
    EXPECT_EQ(dataSet.GetRecordCount(), 3);
    EXPECT_EQ(dataSet.Value(8).toInt(), 7);
}

// A SELECT whose run failed after its first rows is read again from its start at the next opening.
TEST(KeptStatementSQLite, ARunThatFailedIsRunAgainFromTheStart)
{
    TTestDatabase database = OpenTestDatabase(TTestSystem::SQLite);
    TADODataSet dataSet(*database.Connection, QStringLiteral("X"));
    // abs of the smallest integer overflows: row 301 fails.
    dataSet.CommandText =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                       "SELECT i, CASE WHEN i > 300 THEN abs(-9223372036854775807 - 1) ELSE i END FROM n");
    // The second and third rounds open after a failed run, which is the case in question.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        dataSet.Open();
        EXPECT_EQ(dataSet.FetchedCount(), TADODataSet::FetchRows);
        // A run continued from where it failed would not begin with 1.
        EXPECT_EQ(dataSet.Value(0).toInt(), 1);
        EXPECT_THROW(dataSet.MoveTo(999), EDatabase);
        // The same 300 rows before the failure in each round: none missing, and none left over
        // from the round before.
        EXPECT_EQ(dataSet.FetchedCount(), 300);
        dataSet.Close();
    }
}

} // namespace
