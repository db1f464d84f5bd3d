// The table data of a result database with 100,000 results on SQLite: the export into a table-data
// document (rows into the schema's stock, the stock into the document, the document into a file) against
// libxml2's text writer writing the same rows from a plain QSqlQuery into a file; the import (the file
// checked, then its rows streamed into the emptied tables with new keys, in one transaction) against
// prepared INSERTs of the same rows, the tables emptied first, in one transaction. Beside the times, how
// far the resident size rises during one import, the program's and one through the schema's stock (the
// whole document read into example rows first), against the file's size.

#include "AnchorTiming.h"
#include "BenchFixture.h"

#include "dbaccess/Db.CreateDatabase.h"
#include "dbaccess/Db.DataImport.h"
#include "dbaccess/Db.DataStock.h"
#include "dbaccess/Db.DataXml.h"
#include "schema/Schema.Traverse.h"
#include "schema/Schema.XmlBuild.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <libxml/xmlwriter.h>
#include <malloc.h>

#include <functional>

namespace {

constexpr int Results = 100000;
constexpr int Passes = 1000;

struct TStockBench
{
    QTemporaryDir Folder;
    std::unique_ptr<TSchema> Schema;
    std::unique_ptr<TAdoConnection> Connection;
    // The data tables in the order of storing (parents first).
    std::vector<TSchemaTable *> Tables;

    TStockBench()
    {
        TXmlToSchema toSchema;
        // The result database's description from the source tree: the bench needs its tables, not the
        // result database's code.
        toSchema.Reader().LoadFromFile(QStringLiteral(MORV_RESULT_SCHEMA));
        Schema = toSchema.BuildSchema();
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stock"));
        database.setDatabaseName(Folder.filePath(QStringLiteral("Results.db")));
        database.open();
        Connection = std::make_unique<TAdoConnection>(database, dbSQLite);
        CreateDatabase(*Connection, *Schema, QStringLiteral("Results"));
        database.transaction();
        const QDateTime time(QDate(2026, 12, 15), QTime(10, 0));
        Insert("Customer", {{"Label", QStringLiteral("Kunde")}});
        Insert("Project", {{"Customer", 1}, {"Label", QStringLiteral("Projekt")}, {"Trade", 2}});
        Insert("BodyType", {{"Label", QStringLiteral("Typ")}});
        Insert("Body", {{"Project", 1}, {"BodyType", 1}, {"Label", QStringLiteral("Wagen")}});
        Insert("Location", {{"BodyType", 1}, {"Label", QStringLiteral("Tür")}});
        Insert("UnitType", {{"Label", QStringLiteral("Schiebetür")}});
        Insert("Unit", {{"Body", 1}, {"Location", 1}, {"UnitType", 1}, {"Label", QStringLiteral("Tür 1")}});
        Insert("Inspection", {{"Project", 1}, {"Label", QStringLiteral("Prüfung")}});
        Insert("Point", {{"Inspection", 1}, {"Label", QStringLiteral("Mitte")}});
        Insert("Box", {{"Type", 1}, {"SerialNumber", 1234}});
        Insert("Sensor", {{"Type", 1}, {"SerialNumber", 5678}});
        Insert("App", {{"Label", QStringLiteral("Morvellant 1.0")}});
        for (int pass = 0; pass < Passes; ++pass)
            Insert("Pass", {{"Time", time.addSecs(pass * 60)},
                            {"Comment", QStringLiteral("Durchgang %1").arg(pass)}});
        for (int result = 0; result < Results; ++result) {
            Insert("Result", {{"Pass", result % Passes + 1},
                              {"Unit", 1},
                              {"Point", 1},
                              {"Box", 1},
                              {"Sensor", 1},
                              {"App", 1},
                              {"Label", QStringLiteral("Ergebnis %1").arg(result)},
                              {"Comment", QStringLiteral("Schließkraft im Rahmen")},
                              {"Evaluation", result % 7 != 0},
                              {"BlockNumber", result / 100},
                              {"MeasNumber", result % 100},
                              {"ReedValue", result % 3}});
        }
        database.commit();
        struct TOrder : TSchemaVisitor
        {
            using TSchemaVisitor::Visit;
            std::vector<TSchemaTable *> *Tables;
            void Visit(TSchemaTable &table) override
            {
                if (table.TableClass != tcLookup && table.TableClass != tcHeader)
                    Tables->push_back(&table);
            }
        } order;
        order.Tables = &Tables;
        order.Options = {NoVisitFieldDefs, NoVisitRecords, NoVisitExamples, NoVisitProps};
        TSchemaTraceDepth(Schema.get(), &order).Execute();
    }

    void Insert(const char *table, std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        QStringList columns;
        QStringList placeholders;
        TSqlParams params;
        for (const auto &[name, value] : values) {
            columns << Quoted(QString::fromLatin1(name));
            placeholders << QStringLiteral(":") + QString::fromLatin1(name);
            params.emplace_back(QString::fromLatin1(name), value);
        }
        Connection->Run(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(Quoted(QString::fromLatin1(table)), columns.join(u','), placeholders.join(u',')),
            params, true);
    }
    QString Quoted(const QString &name) const { return Connection->Sql().QuoteName(name); }
    QString File() const { return Folder.filePath(QStringLiteral("Daten.xml")); }
};

TStockBench &Bench()
{
    return BenchFixture<TStockBench>();
}

void Export(TStockBench &bench)
{
    TSchemaGetDataStock fetch(*bench.Schema, *bench.Connection);
    fetch.Execute();
    TSchemaToXml toXml;
    toXml.SetVisitor(std::make_unique<TVisitSchemaDataToXml>(toXml));
    toXml.WriteXmlDoc(*bench.Schema);
    toXml.Writer().SaveToFile(bench.File());
}

const xmlChar *Xml(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

// The same rows in the same elements, written by libxml2's text writer straight from the queries.
void WriteWithTextWriter(TStockBench &bench, const QString &file)
{
    xmlTextWriterPtr writer = xmlNewTextWriterFilename(file.toUtf8().constData(), 0);
    xmlTextWriterStartDocument(writer, nullptr, "UTF-8", nullptr);
    xmlTextWriterStartElement(writer, Xml("Schema"));
    xmlTextWriterWriteAttribute(writer, Xml("Name"), Xml("MorvelData"));
    xmlTextWriterWriteAttribute(writer, Xml("Version"), Xml("26"));
    for (const TSchemaTable *table : bench.Schema->Tables()) {
        if (table->TableClass == tcLookup || table->TableClass == tcHeader)
            continue;
        QSqlQuery query(bench.Connection->Database());
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT * FROM ") + bench.Quoted(table->Name()));
        const QSqlRecord record = query.record();
        std::vector<QByteArray> names;
        std::vector<bool> blobs;
        for (int i = 0; i < record.count(); ++i) {
            names.push_back(record.fieldName(i).toUtf8());
            blobs.push_back(table->Fields().Find(record.fieldName(i))->FieldType == ftBlob);
        }
        bool opened = false;
        while (query.next()) {
            if (!opened) {
                xmlTextWriterStartElement(writer, Xml("Table"));
                xmlTextWriterWriteAttribute(writer, Xml("Name"), Xml(table->Name().toUtf8().constData()));
                opened = true;
            }
            xmlTextWriterStartElement(writer, Xml("Example"));
            for (int i = 0; i < int(names.size()); ++i) {
                const QVariant value = query.value(i);
                if (value.isNull())
                    continue;
                const QByteArray text = blobs[std::size_t(i)] ? Base64Lines(value.toByteArray()).toLatin1()
                                                              : value.toString().toUtf8();
                xmlTextWriterStartElement(writer, Xml("Value"));
                xmlTextWriterWriteAttribute(writer, Xml("Name"), Xml(names[std::size_t(i)].constData()));
                xmlTextWriterWriteAttribute(writer, Xml("Value"), Xml(text.constData()));
                xmlTextWriterEndElement(writer);
            }
            xmlTextWriterEndElement(writer);
        }
        if (opened)
            xmlTextWriterEndElement(writer);
    }
    xmlTextWriterEndDocument(writer);
    xmlFreeTextWriter(writer);
}

void BM_ExportTableData(benchmark::State &state)
{
    TStockBench &bench = Bench();
    const QString anchorFile = bench.Folder.filePath(QStringLiteral("Anker.xml"));
    TimeAgainstAnchor(
        state, [&] { Export(bench); }, [&] { WriteWithTextWriter(bench, anchorFile); });
    state.counters["MB"] = double(QFileInfo(bench.File()).size()) / 1e6;
}

// Every row of every data table, with its INSERT of all columns, as the source holds them.
struct TTableRows
{
    QString Delete;
    QString Insert;
    std::vector<QVariantList> Rows;
};

std::vector<TTableRows> ReadRows(TStockBench &bench)
{
    std::vector<TTableRows> tables;
    for (const TSchemaTable *table : bench.Tables) {
        TTableRows rows;
        rows.Delete = QStringLiteral("DELETE FROM ") + bench.Quoted(table->Name());
        QSqlQuery query(bench.Connection->Database());
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT * FROM ") + bench.Quoted(table->Name()));
        const QSqlRecord record = query.record();
        QStringList columns;
        QStringList placeholders;
        for (int i = 0; i < record.count(); ++i) {
            columns << bench.Quoted(record.fieldName(i));
            placeholders << QStringLiteral("?");
        }
        rows.Insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(bench.Quoted(table->Name()), columns.join(u','), placeholders.join(u','));
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < record.count(); ++i)
                row << query.value(i);
            rows.Rows.push_back(row);
        }
        tables.push_back(std::move(rows));
    }
    return tables;
}

// The program's import: the file checked, then streamed into the emptied tables.
void Import(TStockBench &bench)
{
    TSchemaImportDataStock import(*bench.Schema, *bench.Connection, bench.File());
    import.Execute();
}

// The whole document read into the schema's stock first, then stored from there.
void ImportThroughStock(TStockBench &bench)
{
    TVisitSchemaDataFromXml(*bench.Schema).LoadFromFile(bench.File());
    TSchemaSetDataStock store(*bench.Schema, *bench.Connection);
    store.Execute();
    for (TSchemaTable *table : bench.Tables)
        table->ClearExamples();
}

// A field of /proc/self/status in megabytes ("VmHWM", "VmRSS").
double StatusMB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').front().toDouble() / 1024;
    }
    return 0;
}

// How far the resident size rises above where it stood while work runs: the heap given back first and
// the peak of the process reset (clear_refs 5), so that earlier runs do not hide it.
double PeakRiseMB(const std::function<void()> &work)
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const double before = StatusMB("VmRSS");
    work();
    return StatusMB("VmHWM") - before;
}

void InsertPrepared(TStockBench &bench, const std::vector<TTableRows> &tables)
{
    QSqlDatabase database = bench.Connection->Database();
    database.transaction();
    for (auto table = tables.rbegin(); table != tables.rend(); ++table)
        QSqlQuery(database).exec(table->Delete);
    for (const TTableRows &table : tables) {
        QSqlQuery insert(database);
        insert.prepare(table.Insert);
        for (const QVariantList &row : table.Rows) {
            for (int i = 0; i < row.size(); ++i)
                insert.bindValue(i, row[i]);
            insert.exec();
        }
    }
    database.commit();
}

void BM_ImportTableData(benchmark::State &state)
{
    TStockBench &bench = Bench();
    Export(bench);
    const std::vector<TTableRows> tables = ReadRows(bench);
    TimeAgainstAnchor(
        state, [&] { Import(bench); }, [&] { InsertPrepared(bench, tables); });
    state.counters["MB"] = double(QFileInfo(bench.File()).size()) / 1e6;
    state.counters["PeakMB"] = PeakRiseMB([&] { Import(bench); });
    state.counters["StockPeakMB"] = PeakRiseMB([&] { ImportThroughStock(bench); });
}

BENCHMARK(BM_ExportTableData)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportTableData)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
