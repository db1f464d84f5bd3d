#include "DbTestSupport.h"

#include "dbaccess/Db.CreateDatabase.h"
#include "dbaccess/Db.SchemaDataSet.h"
#include "foundation/logging/Logging.Factories.h"
#include "schema/Schema.CreateSql.h"
#include "schema/Schema.Schema.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// One row of the table with a value in every field that must have one; nothing for tables whose
// required fields name other tables.
std::optional<TSqlParams> RequiredRow(const TSchemaTable &table)
{
    TSqlParams row;
    for (TSchemaField *field : table.Fields()) {
        if (!field->NotNull || field->FieldType == ftAutoInc || !field->DefaultValue.isNull())
            continue;
        if (field->Foreign())
            return std::nullopt;
        row.emplace_back(field->Name(), SampleValue(*field));
    }
    return row;
}

class SchemaEndToEnd : public testing::TestWithParam<TTestSystem>
{
protected:
    void SetUp() override
    {
        Created = CreateMorvelDatabase(GetParam());
        if (!Database.Connection)
            GTEST_SKIP() << Database.Skipped.toStdString();
    }

    TAdoConnection &Connection() { return *Database.Connection; }
    QStringList Tables(const QString &type)
    {
        if (Connection().DataBase() == dbSQLite) {
            return Column(
                Connection(),
                QStringLiteral(
                    "SELECT name FROM sqlite_master WHERE type = :type AND name NOT LIKE 'sqlite%'"),
                {{QStringLiteral("type"), type.toLower()}});
        }
        return Column(
            Connection(),
            QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = :db AND "
                           "table_type = :type"),
            {{QStringLiteral("db"), Database.Name},
             {QStringLiteral("type"), type == QLatin1String("TABLE") ? QStringLiteral("BASE TABLE") : type}});
    }

    // The first field of each index of the table, as the database reports them.
    QStringList LeadingIndexFields(const QString &table)
    {
        if (Connection().DataBase() == dbSQLite) {
            return Column(Connection(),
                          QStringLiteral("SELECT info.name FROM pragma_index_list(:table) AS list, "
                                         "pragma_index_info(list.name) AS info WHERE info.seqno = 0"),
                          {{QStringLiteral("table"), table}});
        }
        return Column(
            Connection(),
            QStringLiteral("SELECT column_name FROM information_schema.statistics WHERE table_schema "
                           "= :db AND table_name = :table AND seq_in_index = 1"),
            {{QStringLiteral("db"), Database.Name}, {QStringLiteral("table"), table}});
    }

    TMorvelDatabase Created;
    TTestDatabase &Database = Created.Database;
    std::unique_ptr<TSchema> &Schema = Created.Schema;
    QStringList &Failures = Created.Failures;
};

} // namespace

TEST_P(SchemaEndToEnd, TheScriptCreatesTheTablesTheHeaderAndTheUniqueKeys)
{
    EXPECT_EQ(Failures.join(u'\n').toStdString(), "");
    EXPECT_EQ(Connection().DataBase(),
              GetParam() == TTestSystem::SQLite || GetParam() == TTestSystem::OdbcSQLite ? dbSQLite
                                                                                         : dbMySQL);
    EXPECT_EQ(Tables(QStringLiteral("TABLE")).size(), Schema->Tables().Count() + Schema->LUTs().Count());
    EXPECT_EQ(Schema->Tables().Count(), 22);
    EXPECT_EQ(Tables(QStringLiteral("VIEW")), QStringList());
    EXPECT_EQ(Column(Connection(), QStringLiteral("SELECT %1 FROM %2")
                                       .arg(Connection().Sql().QuoteName(QStringLiteral("Signature")),
                                            Connection().Sql().QuoteName(QStringLiteral("Properties")))),
              QStringList{QStringLiteral("MorvelData")});
    EXPECT_EQ(Column(Connection(), QStringLiteral("SELECT %1 FROM %2")
                                       .arg(Connection().Sql().QuoteName(QStringLiteral("SchemaVersion")),
                                            Connection().Sql().QuoteName(QStringLiteral("Properties")))),
              QStringList{QStringLiteral("26")});

    // Every unique key of a table that a row can be written to alone refuses a second equal row.
    QStringList refused;
    for (TSchemaTable *table : Schema->Tables()) {
        const std::vector<TSchemaIndex *> indexes = table->Indices().Snapshot();
        const bool unique = std::any_of(indexes.begin(), indexes.end(), [](TSchemaIndex *index) {
            return index->Options.contains(ixUnique);
        });
        const std::optional<TSqlParams> row = RequiredRow(*table);
        if (!unique || !row || row->empty() || table->TableClass == tcHeader)
            continue;
        const QString sql = InsertSql(Connection(), table->Name(), *row);
        Connection().Execute(sql, *row);
        try {
            Connection().Execute(sql, *row);
        } catch (const EDatabase &) {
            refused << table->Name();
        }
    }
    EXPECT_TRUE(refused.contains(QStringLiteral("Box"))) << refused.join(u',').toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("Sensor")));
    EXPECT_TRUE(refused.contains(QStringLiteral("App")));
}

// A master's rows are found through an index on every system: the script makes it where the system
// does not make it with the foreign key.
TEST_P(SchemaEndToEnd, EveryMasterFieldLeadsAnIndex)
{
    QStringList missing;
    for (TSchemaTable *table : Schema->Tables()) {
        const QStringList leading = LeadingIndexFields(table->Name());
        for (TSchemaForeign *foreign : table->Foreigns()) {
            if (IsMaster(foreign->Field) && !leading.contains(foreign->Field->Name(), Qt::CaseInsensitive))
                missing << foreign->Field->FullName();
        }
    }
    EXPECT_EQ(missing.join(u',').toStdString(), "");
}

TEST_P(SchemaEndToEnd, EveryDeclaredViewPreparesAndRuns)
{
    ASSERT_EQ(Failures.join(u'\n').toStdString(), "");
    EXPECT_EQ(Schema->Views().Count(), 20);
    TSchemaSqlCommand command(Connection().DataBase());
    for (TSchemaView *view : Schema->Views()) {
        TADODataSet dataSet(Connection(), view->Name());
        dataSet.CommandText = command.Command(*view);
        for (TSchemaParameter *parameter : view->Parameters())
            dataSet.SetParamValue(TSchemaViewSql::ParameterName(parameter), 1);
        EXPECT_NO_THROW(dataSet.Open())
            << view->Name().toStdString() << ": " << dataSet.CommandText.toStdString();
        EXPECT_EQ(dataSet.GetRecordCount(), 0) << view->Name().toStdString();
    }
}

TEST_P(SchemaEndToEnd, ASchemaDataSetWritesRecordsAndTheLogShowsEveryCommand)
{
    ASSERT_EQ(Failures.join(u'\n').toStdString(), "");
    TLogFactoryData::Instance().CreateLog(targTextFile, true);
    DataLog::TLogVar::Handler()->SetLogTypes(TLogNames<TLogTypeDB>::AllSet());
    SetAdoLogConnection(&Connection());

    // Listed by position, so that a record moved to the front stays there.
    TSchemaView *customerView = Schema->TableViews().Find(QStringLiteral("Customer"));
    TSchemaOrder::Create(QString(), customerView)->Field =
        Schema->FindField(QStringLiteral("Customer.Position"));
    TSchemaAdoDataSet customers(Connection(), QStringLiteral("X"));
    customers.SetView(customerView);
    EXPECT_EQ(customers.Name(), QStringLiteral("Customer"));
    customers.Open();
    // Characters outside the Basic Multilingual Plane survive (utf8mb4 on MariaDB).
    const QString names[] = {QStringLiteral("Ärger GmbH 🚪"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
    std::vector<int> ids;
    for (const QString &name : names)
        ids.push_back(customers.AddCaption(name));
    EXPECT_GT(ids[0], 0);
    EXPECT_NE(ids[0], ids[1]);

    customers.Requery();
    customers.SetLocation(ids[0]);
    EXPECT_EQ(customers.GetCaption(), names[0]);
    customers.SetCaption(QStringLiteral("Alpha"));
    const auto order = [&] {
        customers.Close();
        customers.Open();
        QStringList captions;
        for (customers.First(); !customers.Eof(); customers.Next())
            captions << QStringLiteral("%1:%2").arg(customers.GetCaption()).arg(customers.GetOrder());
        return captions;
    };
    // A record added by caption comes first.
    EXPECT_EQ(order(), (QStringList{"Gamma:1", "Beta:2", "Alpha:3"}));
    customers.OrderFirst(ids[0]);
    EXPECT_EQ(order(), (QStringList{"Alpha:1", "Gamma:2", "Beta:3"}));

    TSchemaAdoDataSet projects(Connection(), QStringLiteral("P"));
    projects.SetView(Schema->TableViews().Find(QStringLiteral("Project")));
    projects.Open();
    for (const QString &name : {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}) {
        projects.Append();
        projects.SetMaster(ids[0]);
        projects.SetCaption(name);
        projects.SetOrder(projects.GetRecordCount() + 1);
        projects.Post();
    }
    projects.CopySet(ids[1]);
    projects.Requery();
    QStringList copies;
    for (projects.First(); !projects.Eof(); projects.Next())
        copies << QStringLiteral("%1/%2:%3")
                      .arg(projects.GetMaster() == ids[0] ? "a" : "b", projects.GetCaption())
                      .arg(projects.GetOrder());
    copies.sort();
    EXPECT_EQ(copies, (QStringList{"a/P1:1", "a/P2:2", "a/P3:3", "b/P1:1", "b/P2:2", "b/P3:3"}));

    projects.First();
    const int deleted = projects.GetLocation();
    projects.Delete();
    projects.Requery();
    EXPECT_FALSE(projects.HasLocation(deleted));
    EXPECT_EQ(projects.GetRecordCount(), 5);

    SetAdoLogConnection(nullptr);
    const QStringList log = WaitForDataLog(QStringLiteral("=> 5 Records"));
    const auto has = [&](const QString &text) {
        return std::any_of(log.begin(), log.end(), [&](const QString &line) { return line.contains(text); });
    };
    EXPECT_TRUE(has(QStringLiteral("INSERT INTO"))) << log.join(u'\n').toStdString();
    EXPECT_TRUE(has(QStringLiteral("UPDATE")));
    EXPECT_TRUE(has(QStringLiteral("DELETE FROM")));
    EXPECT_TRUE(has(QStringLiteral("pLabel = Alpha")));
    EXPECT_TRUE(has(QStringLiteral("=> 3 Records")));
    EXPECT_TRUE(has(QStringLiteral("AddNew 'Project' => 1 Records")));
    TLogFactoryData::Instance().CloseLog();
}

TEST(CreateDatabase, AnAccessDatabaseCannotBeCreatedHere)
{
    TTestDatabase database = OpenTestDatabase(TTestSystem::SQLite);
    TAdoConnection access(database.Connection->Database(), dbAccess);
    const std::unique_ptr<TSchema> schema = MorvelData();
    try {
        CreateDatabase(access, *schema, QStringLiteral("Results"));
        ADD_FAILURE() << "no error";
    } catch (const EDatabase &error) {
        EXPECT_STREQ(error.what(), "Access-Datenbanken können auf diesem System nicht angelegt werden");
    }
    // Nothing ran.
    EXPECT_EQ(database.Connection->Database().tables(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Systems, SchemaEndToEnd,
                         testing::Values(TTestSystem::SQLite, TTestSystem::MariaDB, TTestSystem::OdbcSQLite,
                                         TTestSystem::OdbcMariaDB),
                         [](const testing::TestParamInfo<TTestSystem> &info) {
                             return SystemName(info.param);
                         });
