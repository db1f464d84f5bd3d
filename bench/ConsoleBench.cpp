// The console's first page of a table: typing "SELECT * FROM Item" and running it until the grid has
// painted its first rows, for 1,000 and for 100,000 rows of a SQLite file. The grid fetches rows a page
// at a time, and the data set under it reads them from the database only as the grid asks; the count
// the console shows comes from the server. The larger table should cost at most twice the smaller.

#include "dbaccess/Db.Connection.h"
#include "dbaccess/Db.SchemaDataSet.h"
#include "dbwindows/DBGridsX.h"
#include "dbwindows/Data.ConsoleForm.h"
#include "schema/Schema.Schema.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString Filled(QTemporaryDir &folder, int rows)
{
    const QString file = folder.filePath(QStringLiteral("Console%1.sqlite").arg(rows));
    const QString name = QStringLiteral("fill");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(file);
        database.open();
        TAdoConnection connection(database, dbSQLite);
        connection.Execute(
            QStringLiteral("CREATE TABLE Item (Id INTEGER PRIMARY KEY, Label TEXT, Value REAL)"));
        connection.Execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows) "
                           "INSERT INTO Item (Id, Label, Value) SELECT i, 'Eintrag ' || i, i * 0.5 FROM n"),
            {{QStringLiteral("rows"), rows}});
    }
    QSqlDatabase::removeDatabase(name);
    return file;
}

void BM_ConsoleFirstPage(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir folder;
    const QString file = Filled(folder, rows);
    const QString name = QStringLiteral("console");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(file);
        database.open();
        TAdoConnection connection(database, dbSQLite);
        std::unique_ptr<TSchema> schema = TSchema::Create(QStringLiteral("Bench"));
        TFormConsole form;
        form.SetConsole(std::make_unique<TSchemaConsole>(*schema, form, connection));
        form.resize(900, 520);
        form.show();
        QApplication::processEvents();
        int shown = 0;
        for (auto _ : state) {
            form.SqlText()->setPlainText(QStringLiteral("SELECT * FROM Item"));
            form.Console()->OpenSQL();
            form.DBGrid()->viewport()->repaint();
            QApplication::processEvents();
            shown = form.DBGrid()->model()->rowCount();
            state.PauseTiming();
            form.ShowDataSet(nullptr);
            form.Console()->DataSet().Close();
            QApplication::processEvents();
            state.ResumeTiming();
        }
        state.counters["rows"] = rows;
        // The rows the grid had fetched for its first page.
        state.counters["shown"] = shown;
    }
    QSqlDatabase::removeDatabase(name);
}
BENCHMARK(BM_ConsoleFirstPage)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
