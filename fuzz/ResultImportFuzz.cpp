// The replication window's "Daten Import" replaces the rows of the result database by those of a table-data
// document that another installation wrote or anyone edited. Any bytes imported into an SQLite database
// made from the schema, holding a few rows, must be refused or stored, never crash, leak or hang. A refused
// document leaves every table as it was, to the last value; an accepted one reads back: each table holds
// the document's rows in their order, each value as the document gave it, and each reference leads to the
// row that had the key it named.
#include "database/Data.SchemaLoader.h"
#include "dbaccess/Db.CreateDatabase.h"
#include "dbaccess/Db.DataImport.h"
#include "dbaccess/Db.DataStock.h"
#include "fuzz/FuzzEnvironment.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdint>
#include <map>
#include <memory>

namespace {

// The rows the database holds before each input: customers, a project of one of them, a box.
const QByteArray BaseRows = R"(<?xml version="1.0" encoding="UTF-8"?><Schema Name="MorvelData" Version="26">
  <Table Name="Customer">
    <Example><Value Name="Id" Value="5"/><Value Name="Label" Value="Alpha"/><Value Name="Active" Value="False"/></Example>
    <Example><Value Name="Id" Value="7"/><Value Name="Label" Value="Beta"/><Value Name="Logo" Value="AAEC"/></Example>
  </Table>
  <Table Name="Project">
    <Example><Value Name="Id" Value="3"/><Value Name="Customer" Value="7"/><Value Name="Label" Value="Tür"/><Value Name="Trade" Value="2"/></Example>
  </Table>
  <Table Name="Box">
    <Example><Value Name="Id" Value="1"/><Value Name="Type" Value="2"/><Value Name="SerialNumber" Value="10"/></Example>
  </Table></Schema>)";

bool HoldsData(const TSchemaTable &table)
{
    return table.TableClass != tcLookup && table.TableClass != tcHeader;
}

// The data table the field's values are keys of; nullptr for a field that refers to none.
const TSchemaTable *Referred(const TSchemaField &field)
{
    const TSchemaForeign *foreign = field.Foreign();
    return foreign && foreign->Target && HoldsData(*foreign->Target->Table()) ? foreign->Target->Table()
                                                                              : nullptr;
}

const TSchemaField *Key(const TSchemaTable &table)
{
    for (const TSchemaField *field : table.Fields())
        if (IsPrimary(field))
            return field;
    return nullptr;
}

// The document's rows by table, as the import reads them.
class TDocumentRows : public ITableDataRows
{
public:
    void Table(TSchemaTable &table) override { Rows[&table]; }
    void Row(TSchemaTable &table, const TTableDataRow &values, int) override
    {
        Rows[&table].push_back(values);
    }

    std::map<const TSchemaTable *, std::vector<TTableDataRow>> Rows;
};

struct TDatabase
{
    TDatabase()
    {
        Schema.Schema().AutoTitle = atNone;
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz"));
        database.setDatabaseName(FuzzWorkPath(QStringLiteral("Result.db")));
        FuzzCheck(database.open());
        Connection = std::make_unique<TAdoConnection>(database, dbUnknown);
        FuzzCheck(CreateDatabase(*Connection, Schema.Schema(), QStringLiteral("Result")).isEmpty());
        Base = FuzzWorkPath(QStringLiteral("Base.xml"));
        FuzzCheck(FuzzInputFile(Base, reinterpret_cast<const std::uint8_t *>(BaseRows.constData()),
                                std::size_t(BaseRows.size())));
        Restore();
    }

    void Restore()
    {
        TSchemaImportDataStock base(Schema.Schema(), *Connection, Base);
        base.Execute();
        FuzzCheck(base.Records == 4);
    }

    // Every table's rows in the order they were stored, each value as its text.
    QStringList Dump()
    {
        QStringList dump;
        const TSchemaSql &sql = Connection->Sql();
        const auto add = [&](const TSchemaTable &table) {
            QSqlQuery &query = Connection->Run(
                QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(sql.ItemName(table)), {}, false);
            while (query.next()) {
                QString row = table.Name();
                for (int column = 0; column < query.record().count(); ++column)
                    row += u'|' + query.value(column).toString();
                dump << row;
            }
            query.finish();
        };
        for (const TSchemaTable *table : Schema.Schema().Tables())
            add(*table);
        for (const TSchemaTable *table : Schema.Schema().LUTs())
            add(*table);
        return dump;
    }

    TSchemaLoader Schema;
    std::unique_ptr<TAdoConnection> Connection;
    QString Base;
};

TDatabase *Database = nullptr;

// The value of the field in the fetched row; Null when it has none.
QVariant ValueOf(const TSchemaExample &example, const TSchemaField *field)
{
    for (const TSchemaValue *value : example.Values())
        if (value->Field == field)
            return value->Value;
    return {};
}

// The accepted document's rows, as the database gives them back.
void CheckStored(const QString &fileName, int records)
{
    TSchema &schema = Database->Schema.Schema();
    TDocumentRows document;
    ReadTableData(schema, document, fileName);
    TSchemaGetDataStock fetch(schema, *Database->Connection);
    fetch.Execute();
    // The new key of each old one, by table.
    std::map<const TSchemaTable *, QHash<qint64, QVariant>> newKeys;
    int rows = 0;
    for (const TSchemaTable *table : schema.Tables()) {
        if (!HoldsData(*table))
            continue;
        const std::vector<TTableDataRow> &given = document.Rows[table];
        FuzzCheck(table->Examples().Count() == int(given.size()));
        rows += int(given.size());
        const TSchemaField *key = Key(*table);
        for (std::size_t i = 0; i < given.size(); ++i)
            for (const auto &[field, value] : given[i])
                if (field == key)
                    newKeys[table].insert(value.toLongLong(), ValueOf(*table->Examples().At(int(i)), key));
    }
    FuzzCheck(rows == records);
    for (const TSchemaTable *table : schema.Tables()) {
        if (!HoldsData(*table))
            continue;
        const std::vector<TTableDataRow> &given = document.Rows[table];
        for (std::size_t i = 0; i < given.size(); ++i) {
            const TSchemaExample &stored = *table->Examples().At(int(i));
            for (const auto &[field, value] : given[i]) {
                if (value.isNull() || field == Key(*table))
                    continue;
                const TSchemaTable *target = Referred(*field);
                const QVariant expected = target ? newKeys[target].value(value.toLongLong()) : value;
                FuzzCheck(ValueOf(stored, field) == expected);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzEnvironment();
    FuzzApplication();
    static TDatabase database;
    Database = &database;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString fileName = FuzzWorkPath(QStringLiteral("Daten.xml"));
    FuzzCheck(FuzzInputFile(fileName, data, size));
    const QStringList before = Database->Dump();
    TSchemaImportDataStock import(Database->Schema.Schema(), *Database->Connection, fileName);
    try {
        import.Execute();
    } catch (const Exception &) {
        FuzzCheck(Database->Dump() == before);
        return 0;
    }
    CheckStored(fileName, import.Records);
    Database->Restore();
    for (TSchemaTable *table : Database->Schema.Schema().Tables())
        table->ClearExamples();
    return 0;
}
