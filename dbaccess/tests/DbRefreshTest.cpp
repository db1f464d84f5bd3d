#include "DbTestSupport.h"

#include "dbaccess/Db.SchemaDataSet.h"

#include <gtest/gtest.h>

namespace {

// The customers on each system, and a second connection that changes them as another user would.
class Refresh : public testing::TestWithParam<TTestSystem>
{
protected:
    void SetUp() override
    {
        Fresh();
        if (!Database.Connection)
            GTEST_SKIP() << Database.Skipped.toStdString();
    }
    // A new database with the three customers.
    void Fresh()
    {
        Database = {};
        Database = OpenTestDatabase(GetParam());
        if (Database.Connection)
            CreateCustomers(Connection(), *Customers.Schema, Database.Name);
    }

    TAdoConnection &Connection() { return *Database.Connection; }
    QString Quoted(const char *name) { return Connection().Sql().QuoteName(QString::fromLatin1(name)); }
    void Run(const QString &sql, const TSqlParams &params = {}) { Connection().Execute(sql, params); }
    void SetLabel(int id, const QString &label)
    {
        Run(QStringLiteral("UPDATE %1 SET %2 = :l WHERE %3 = :id")
                .arg(Quoted("Customer"), Quoted("Label"), Quoted("Id")),
            {{QStringLiteral("l"), label}, {QStringLiteral("id"), id}});
    }
    static QStringList Captions(TSchemaAdoDataSet &dataSet)
    {
        QStringList captions;
        const int recNo = dataSet.RecNo();
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            captions << dataSet.GetCaption();
        dataSet.MoveTo(recNo);
        return captions;
    }

    TCustomerSchema Customers = CustomerSchema();
    TTestDatabase Database;
};

} // namespace

TEST_P(Refresh, EachModeReadsWhatItSays)
{
    const struct
    {
        TRefreshMode Mode;
        // Another user deletes the current record C2 instead of C3.
        bool DeleteCurrent;
        QStringList Captions;
        QString Current;
    } cases[] = {
        // Everything again in the query's order; the cursor keeps its record number.
        {rmRequery, false, {"D4", "A1", "A2"}, "A1"},
        {rmRequery, true, {"D4", "A1", "C3"}, "A1"},
        // The current record's values only.
        {rmResyncOne, false, {"C1", "A2", "C3"}, "A2"},
        {rmResyncOne, true, {"C1", "C3"}, "C3"},
        // The values of every record held; new records stay out, removed ones leave.
        {rmInherited, false, {"A1", "A2"}, "A2"},
        {rmInherited, true, {"A1", "C3"}, "C3"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << int(each.Mode) << ", current deleted " << each.DeleteCurrent);
        Fresh();
        TSchemaAdoDataSet dataSet(Connection(), QStringLiteral("X"));
        dataSet.SetView(Customers.View);
        dataSet.RefreshMode = each.Mode;
        dataSet.Open();
        dataSet.SetLocation(2);
        ASSERT_EQ(dataSet.RecNo(), 1);

        SetLabel(1, QStringLiteral("A1"));
        if (!each.DeleteCurrent)
            SetLabel(2, QStringLiteral("A2"));
        Run(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(Quoted("Customer"), Quoted("Id")),
            {{QStringLiteral("id"), each.DeleteCurrent ? 2 : 3}});
        Run(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (1, 0, 'D4')")
                .arg(Quoted("Customer"), Quoted("Master"), Quoted("Position"), Quoted("Label")));

        dataSet.Refresh();
        EXPECT_EQ(dataSet.GetCaption(), each.Current);
        EXPECT_EQ(Captions(dataSet), each.Captions);
        EXPECT_EQ(dataSet.GetRecordCount(), each.Captions.size());
    }
}

TEST_P(Refresh, APendingEditIsPostedFirstAndResyncingNeedsTheIdentifier)
{
    TSchemaAdoDataSet dataSet(Connection(), QStringLiteral("X"));
    dataSet.SetView(Customers.View);
    dataSet.RefreshMode = rmResyncOne;
    dataSet.Open();
    dataSet.SetLocation(3);
    dataSet.Edit();
    dataSet.SetFieldValue(QStringLiteral("Label"), QStringLiteral("E3"));
    dataSet.Refresh();
    EXPECT_FALSE(dataSet.IsEditing());
    EXPECT_EQ(dataSet.GetCaption(), QStringLiteral("E3"));
    EXPECT_EQ(Captions(dataSet), (QStringList{"C1", "C2", "E3"}));

    for (const TRefreshMode mode : {rmResyncOne, rmInherited}) {
        TADODataSet withoutKey(Connection(), QStringLiteral("K"));
        withoutKey.CommandText = QStringLiteral("SELECT %1 FROM %2").arg(Quoted("Label"), Quoted("Customer"));
        withoutKey.RefreshMode = mode;
        withoutKey.Open();
        EXPECT_THROW(withoutKey.Refresh(), EDatabase);
        EXPECT_EQ(withoutKey.GetRecordCount(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, Refresh,
                         testing::Values(TTestSystem::SQLite, TTestSystem::MariaDB, TTestSystem::OdbcSQLite,
                                         TTestSystem::OdbcMariaDB),
                         [](const testing::TestParamInfo<TTestSystem> &info) {
                             return SystemName(info.param);
                         });
