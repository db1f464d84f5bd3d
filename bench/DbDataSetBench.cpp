// A schema data set against Qt Sql on its own: opening and walking a view of 100,000 rows against a
// forward-only QSqlQuery over the same SELECT, and posting 10,000 edits against the same UPDATE run one
// by one through a prepared QSqlQuery. SQLite, and MariaDB beside it (a server of the process, as the tests
// start one).

#include "AnchorTiming.h"
#include "BenchFixture.h"

#include "dbaccess/Db.SchemaDataSet.h"
#include "schema/Schema.CreateSql.h"
#include "schema/Schema.Schema.h"
#include "testsupport/MariaDbServer.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <map>

namespace {

// Must not be smaller than Edits, since PostEdits moves to the positions 0 to Edits - 1 and
// updates the Ids 1 to Edits.
constexpr int Rows = 100000;
constexpr int Edits = 10000;

// One table with the standard fields and a number, and its table view.
struct TBenchSchema
{
    // Table and View are plain pointers to objects created with this schema as their parent, so
    // they are used only while the schema lives.
    std::unique_ptr<TSchema> Schema = TSchema::Create(QStringLiteral("Bench"));
    TSchemaTable *Table = nullptr;
    TSchemaView *View = nullptr;

    TBenchSchema()
    {
        // The field classes come first because the loop below looks them up by name when it
        // assigns them to the fields.
        for (const char *name : {"Primary", "Master", "Order", "Label"})
            TSchemaFieldClass::Create(QString::fromLatin1(name), Schema.get());
        Table = TSchemaTable::Create(QStringLiteral("Item"), Schema.get());
        const std::pair<const char *, TFieldType> fields[] = {{"Id", ftAutoInc},
                                                              {"Master", ftInteger},
                                                              {"Position", ftInteger},
                                                              {"Label", ftString},
                                                              {"Value", ftFloat}};
        // Runs parallel to fields by index: Position, at index 2, gets the class "Order", and the
        // null entry leaves Value without a class.
        const char *classes[] = {"Primary", "Master", "Order", "Label", nullptr};
        View = TSchemaView::CreateTable(Table, Schema.get());
        View->SetUnique(Table);
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            TSchemaField *field = TSchemaField::Create(QString::fromLatin1(fields[i].first), Table);
            field->FieldType = fields[i].second;
            field->FieldSize = 50;
            if (classes[i])
                field->SetFieldClass(Schema->Classes().Find(QString::fromLatin1(classes[i])));
            // Each field gets a view column of the same name in the same pass, so the view shows
            // the five fields in the order of the array.
            TSchemaColumn::Create(field->Name(), View)->SetField(field);
        }
        TSchemaIndex *key = TSchemaIndex::Create(QStringLiteral("Id"), Table);
        key->Options = {ixPrimary};
        // The key refers to the field object itself, so this lookup has to follow the loop that
        // creates "Id".
        TSchemaIndexField::Create(QStringLiteral("Id"), key)->Field =
            Table->Fields().Find(QStringLiteral("Id"));
    }
};

// The table of the schema, filled with Rows rows, on a connection of the system.
struct TBenchDatabase
{
    TBenchSchema Schema;
    // Declared before Connection and therefore destroyed after it: the folder with the SQLite file
    // outlasts the connection object.
    QTemporaryDir Folder;
    // Stays null when the MariaDB server could not be started; both benchmarks test it before they
    // use anything else here.
    std::unique_ptr<TAdoConnection> Connection;

    explicit TBenchDatabase(TDataBase system)
    {
        QSqlDatabase database;
        if (system == dbSQLite) {
            database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-sqlite"));
            database.setDatabaseName(Folder.filePath(QStringLiteral("bench.db")));
            database.open();
        } else {
            TMariaDbServer *server = nullptr;
            try {
                server = TMariaDbServer::Instance();
            } catch (const std::exception &) {
                // the benchmark is skipped with the reason in Error()
            }
            if (!server)
                return;
            server->AddConnection(QStringLiteral("bench-mariadb"), QString());
            database = QSqlDatabase::database(QStringLiteral("bench-mariadb"));
        }
        Connection = std::make_unique<TAdoConnection>(database, system);
        TSchemaCreateSql create(QStringLiteral("bench"), system, {});
        create.BuildScript(*Schema.Schema, false);
        create.ExecuteDDL([&](const QString &command) { Connection->Execute(command); });
        // One transaction holds all the inserts; otherwise each of the 100,000 rows would be
        // committed on its own, which is very slow on SQLite.
        database.transaction();
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (:m, :p, :l, :v)")
                .arg(Quoted("Item"), Quoted("Master"), Quoted("Position"), Quoted("Label"), Quoted("Value"));
        // Id is left to the database, which numbers the fresh table from 1, so row i gets Id i +
        // 1. For i = 250 the row holds Master 50, Position 250, Label "Item 250" and Value 125.
        for (int i = 0; i < Rows; ++i) {
            Connection->Run(insert,
                            {{QStringLiteral("m"), i % 100},
                             {QStringLiteral("p"), i},
                             {QStringLiteral("l"), QStringLiteral("Item %1").arg(i)},
                             {QStringLiteral("v"), i * 0.5}},
                            true);
        }
        database.commit();
    }
    // Quotes by the rules of the connection's system, so it may be called only once Connection is
    // set.
    QString Quoted(const char *name) const { return Connection->Sql().QuoteName(QString::fromLatin1(name)); }
};

// Builds the database of a system on first request and hands the same one to later benchmarks, so
// filling is paid once and edits stay in it. An entry whose server failed is kept too, with a null
// Connection, and is not tried again.
TBenchDatabase &Database(TDataBase system)
{
    auto &database = BenchFixture<std::map<TDataBase, std::unique_ptr<TBenchDatabase>>>()[system];
    if (!database)
        database = std::make_unique<TBenchDatabase>(system);
    return *database;
}

void OpenAndWalk(benchmark::State &state, TDataBase system)
{
    TBenchDatabase &database = Database(system);
    if (!database.Connection) {
        state.SkipWithError(TMariaDbServer::Error().toStdString().c_str());
        return;
    }
    TSchemaAdoDataSet dataSet(*database.Connection, QStringLiteral("Item"));
    dataSet.SetView(database.Schema.View);
    // Both sides add to this sum, which is handed to DoNotOptimize at the end so that the reads
    // can't be dropped as unused.
    double sum = 0;
    TimeAgainstAnchor(
        state,
        [&] {
            dataSet.Open();
            const int fields = int(dataSet.Fields().size());
            for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
                for (int i = 0; i < fields; ++i)
                    sum += dataSet.Value(i).toDouble();
            }
            dataSet.Close();
        },
        [&] {
            QSqlQuery query(database.Connection->Database());
            // Has to be set before exec; it lets the driver hand out rows one by one instead of
            // keeping them for moving back.
            query.setForwardOnly(true);
            query.exec(dataSet.CommandText);
            const int fields = query.record().count();
            while (query.next()) {
                for (int i = 0; i < fields; ++i)
                    sum += query.value(i).toDouble();
            }
        });
    benchmark::DoNotOptimize(sum);
}

void PostEdits(benchmark::State &state, TDataBase system)
{
    TBenchDatabase &database = Database(system);
    if (!database.Connection) {
        state.SkipWithError(TMariaDbServer::Error().toStdString().c_str());
        return;
    }
    // A handle to the same connection the data set works on, so the transactions below enclose its
    // posts as well as the plain updates.
    QSqlDatabase db = database.Connection->Database();
    TSchemaAdoDataSet dataSet(*database.Connection, QStringLiteral("Item"));
    dataSet.SetView(database.Schema.View);
    // Opened outside the timed part, so only moving, editing and posting are measured.
    dataSet.Open();
    const int label = dataSet.FieldIndex(QStringLiteral("Label"));
    // Counted up by both sides, so every pass writes new texts: "Edit 1.0" in one pass is followed
    // by "Edit 2.0" in the next, and no update repeats the value already stored.
    int round = 0;
    QSqlQuery update(db);
    // Prepared once before the timing; the passes only bind values and execute.
    update.prepare(QStringLiteral("UPDATE %1 SET %2 = :pLabel WHERE %3 = :kId")
                       .arg(database.Quoted("Item"), database.Quoted("Label"), database.Quoted("Id")));
    TimeAgainstAnchor(
        state,
        [&] {
            ++round;
            // Both sides commit once per pass, so the cost of the commit weighs equally on each.
            db.transaction();
            for (int i = 0; i < Edits; ++i) {
                // Here i is a position in the open data set, counted from 0, not an Id.
                dataSet.MoveTo(i);
                dataSet.Edit();
                dataSet.SetValue(label, QStringLiteral("Edit %1.%2").arg(round).arg(i));
                dataSet.Post();
            }
            db.commit();
        },
        [&] {
            ++round;
            db.transaction();
            for (int i = 0; i < Edits; ++i) {
                update.bindValue(QStringLiteral(":pLabel"), QStringLiteral("Edit %1.%2").arg(round).arg(i));
                // Ids start at 1, so i = 0 updates Id 1 and the last pass of the loop, i = 9999,
                // updates Id 10000.
                update.bindValue(QStringLiteral(":kId"), i + 1);
                update.exec();
            }
            db.commit();
        });
}

BENCHMARK_CAPTURE(OpenAndWalk, SQLite, dbSQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(PostEdits, SQLite, dbSQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(OpenAndWalk, MariaDB, dbMySQL)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(PostEdits, MariaDB, dbMySQL)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Qt loads its SQL drivers as plugins and expects an application object for that, so it is
    // created before any benchmark runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Called before the return, while the application object still exists, because the fixtures
    // hold database connections.
    EndBenchFixtures();
    return 0;
}
