/*
 * Moves the rows of the schema's tables from the database into schema examples and back. Reading
 * replaces a table's examples with its current rows. Writing first empties the tables, then
 * inserts rows table by table, all in one transaction where the driver has them. Inserted rows may
 * get other keys than they had, so FNewKeys maps old keys to new ones and StoreRow translates
 * references through it; a referred row must therefore be stored before the rows that point to it.
 * Prepare has to run first, as it gathers the table order and drops the last run's keys.
 */
#include "dbaccess/Db.DataStock.h"

#include "dbaccess/Db.BooleanValue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <functional>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Db.DataStock", text);
}

bool IsText(TFieldType type)
{
    return type == ftString || type == ftMemo || type == ftWideString || type == ftWideMemo ||
           type == ftFixedChar || type == ftFixedWideChar || type == ftFmtMemo || type == ftGuid;
}

bool IsTime(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

// The value of a column as the field's type has it; null for an empty text. Drivers hand some texts
// out as UTF-8 bytes, SQLite date-times as ISO texts and Booleans as numbers.
QVariant FieldValue(const QVariant &value, const TSchemaField &field)
{
    const TFieldType type = field.FieldType;
    if (IsText(type)) {
        const QString text = value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                                     : value.toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (type == ftBoolean)
        return BooleanValue(value);
    if (IsTime(type) && value.typeId() == QMetaType::QString) {
        // A text without a date, such as 10:20:30, does not parse and is passed on unchanged.
        const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        return time.isValid() ? QVariant(time) : value;
    }
    return value;
}

void RaiseIfFalse(bool done, const QSqlDatabase &database, const char *what)
{
    if (!done)
        throw EDatabase(Tr(what).arg(database.lastError().text()));
}

// Runs work in one transaction where the driver has them; a failure rolls back and passes on.
void InTransaction(TAdoConnection &connection, const std::function<void()> &work)
{
    QSqlDatabase database = connection.Database();
    if (!database.driver()->hasFeature(QSqlDriver::Transactions)) {
        work();
        return;
    }
    RaiseIfFalse(database.transaction(), database, "Die Transaktion lässt sich nicht beginnen: %1");
    try {
        work();
    } catch (...) {
        database.rollback();
        throw;
    }
    if (!database.commit()) {
        // The error text is read before the rollback, which may replace the connection's last
        // error.
        const QString error = database.lastError().text();
        database.rollback();
        throw EDatabase(Tr("Die Transaktion lässt sich nicht abschließen: %1").arg(error));
    }
}

} // namespace

// TSchemaDataStock ---------------------------------------------------------------------------------

TSchemaDataStock::TSchemaDataStock(TSchema &schema, TAdoConnection &connection)
    : FSchema(schema), FConnection(connection)
{
    Options = {NoVisitLUTs,  NoVisitFieldDefs, NoVisitRecords, NoVisitExamples, NoVisitValues,
               NoVisitViews, NoVisitClasses,   NoVisitLookups, NoVisitObjects,  NoVisitProps};
}

// Tables of the other two classes are neither read, emptied nor filled, and StoreRow writes
// references to them unchanged.
bool TSchemaDataStock::HoldsData(const TSchemaTable &table)
{
    return table.TableClass != tcLookup && table.TableClass != tcHeader;
}

const TSchemaTable *TSchemaDataStock::ReferredTable(const TSchemaField &field)
{
    const TSchemaForeign *foreign = field.Foreign();
    return foreign && foreign->Target && HoldsData(*foreign->Target->Table()) ? foreign->Target->Table()
                                                                              : nullptr;
}

const TSchemaField *TSchemaDataStock::KeyField(const TSchemaTable &table)
{
    for (const TSchemaField *field : table.Fields())
        if (IsPrimary(field))
            return field;
    return nullptr;
}

int TSchemaDataStock::PlaceOf(const TTableDataRow &values, const TSchemaField *field)
{
    const auto found = std::find_if(values.begin(), values.end(),
                                    [field](const auto &value) { return value.first == field; });
    return found == values.end() ? -1 : int(found - values.begin());
}

QString TSchemaDataStock::TableName(const TSchemaTable &table) const
{
    return FConnection.Sql().ItemName(table);
}

// TSchemaGetDataStock ------------------------------------------------------------------------------

void TSchemaGetDataStock::Execute()
{
    Records = 0;
    FSchema.Trace(*this);
}

void TSchemaGetDataStock::Visit(TSchemaTable &table)
{
    if (HoldsData(table))
        Fetch(table);
}

void TSchemaGetDataStock::Fetch(TSchemaTable &table)
{
    table.ClearExamples();
    const QString sql = QStringLiteral("SELECT * FROM ") + TableName(table);
    QSqlQuery &query = FConnection.Run(sql, {}, false);
    const QSqlRecord record = query.record();
    std::vector<TSchemaField *> fields;
    // fields runs parallel to the result columns, so fields[column] below belongs to
    // query.value(column). An undescribed column stops the read before the first row, with the old
    // examples already cleared.
    for (int column = 0; column < record.count(); ++column) {
        TSchemaField *field = table.Fields().Find(record.fieldName(column));
        if (!field) {
            query.finish();
            throw EDatabase(Tr("Die Spalte \"%1\" der Tabelle \"%2\" ist im Schema nicht beschrieben")
                                .arg(record.fieldName(column), table.Name()));
        }
        fields.push_back(field);
    }
    int count = 0;
    while (query.next()) {
        // Made before the values are looked at, so a row of Nulls still gives an example and is
        // counted.
        TSchemaExample *example = TSchemaExample::Create(&table);
        for (int column = 0; column < int(fields.size()); ++column) {
            const QVariant raw = query.value(column);
            if (raw.isNull())
                continue;
            TSchemaField *field = fields[std::size_t(column)];
            QVariant value = FieldValue(raw, *field);
            // Empty texts are skipped like Null; with no item in the example, StoreRow later
            // leaves the column out of its INSERT and the database sets its default.
            if (value.isNull())
                continue;
            TSchemaValue *item = TSchemaValue::Create(field->Name(), example);
            item->Field = field;
            item->Value = std::move(value);
        }
        ++count;
    }
    query.finish();
    FConnection.ReportRows(sql, {}, count);
    Records += count;
}

// TSchemaSetDataStock ------------------------------------------------------------------------------

TSchemaSetDataStock::TSchemaSetDataStock(TSchema &schema, TAdoConnection &connection)
    : TSchemaDataStock(schema, connection), FTracer(std::make_unique<TSchemaTraceDepth>(&schema, this))
{}

TSchemaSetDataStock::~TSchemaSetDataStock() = default;

// Called back by FTracer while Prepare runs. The order of these calls becomes the order of filling
// and, reversed, the order of emptying.
void TSchemaSetDataStock::Visit(TSchemaTable &table)
{
    if (HoldsData(table))
        FOrder.push_back(&table);
}

void TSchemaSetDataStock::Prepare()
{
    Records = 0;
    FOrder.clear();
    // The writers hold pointers into FNewKeys, so both are cleared together; a table's writer is
    // built again with its first row.
    FNewKeys.clear();
    FWriters.clear();
    FTracer->Execute();
}

void TSchemaSetDataStock::Execute()
{
    Prepare();
    Replace([&] {
        TTableDataRow values;
        for (TSchemaTable *table : FOrder) {
            const TSchemaField *keyField = KeyField(*table);
            int row = 0;
            for (TSchemaExample *example : table->Examples()) {
                values.clear();
                for (TSchemaValue *value : example->Values())
                    values.emplace_back(value->Field, value->Value);
                const QVariant newKey = StoreRow(*table, values, ++row);
                const int place = PlaceOf(values, keyField);
                if (place < 0)
                    continue;
                // values was copied one to one from the example, so the place fits both. The old
                // key goes into the index before the new one overwrites it: a row with key 7
                // stored as 3 ends with index 7 and value 3.
                TSchemaValue *key = example->Values().At(place);
                example->SetIndex(key->Value.toInt());
                key->Value = newKey;
            }
        }
    });
}

void TSchemaSetDataStock::Replace(const std::function<void()> &fill)
{
    const bool transactions = FConnection.Database().driver()->hasFeature(QSqlDriver::Transactions);
    try {
        InTransaction(FConnection, [&] {
            // Emptied in reverse filling order, so referring rows go before the rows they point
            // to.
            for (auto table = FOrder.rbegin(); table != FOrder.rend(); ++table)
                FConnection.Execute(QStringLiteral("DELETE FROM ") + TableName(**table));
            fill();
        });
    } catch (const EDatabase &error) {
        // With transactions the rollback has already been made and the error passes on as it is;
        // without them the finished deletes and inserts remain, and the text added below says so.
        if (transactions)
            throw;
        throw EDatabase(error.message() + u'\n' +
                        Tr("Die Datenbank kennt keine Transaktionen: ihre Tabellen bleiben teilweise geleert "
                           "und gefüllt."));
    }
}

TSchemaSetDataStock::TWriter &TSchemaSetDataStock::Writer(TSchemaTable &table)
{
    const auto found = FWriters.find(&table);
    if (found != FWriters.end())
        return found->second;
    TWriter &writer = FWriters[&table];
    writer.Fields = table.Fields().Snapshot();
    writer.Key = KeyField(table);
    writer.References.assign(writer.Fields.size(), nullptr);
    for (int i = 0; i < int(writer.Fields.size()); ++i) {
        writer.Placeholders << QStringLiteral("v%1").arg(i);
        // Indexing FNewKeys makes an empty map for a target without stored rows, and the pointer
        // sees keys added later. In a table that refers to itself, a row can thus point to rows
        // stored before it, but not to itself or a later one.
        if (const TSchemaTable *target = ReferredTable(*writer.Fields[std::size_t(i)]))
            writer.References[std::size_t(i)] = &FNewKeys[target];
    }
    return writer;
}

// Inserts one row and returns its new key, invalid when values holds no key. values carries the
// old keys; row serves the error messages.
QVariant TSchemaSetDataStock::StoreRow(TSchemaTable &table, const TTableDataRow &values, int row)
{
    const TSchemaSql &sql = FConnection.Sql();
    TWriter &writer = Writer(table);
    const std::vector<TSchemaField *> &fields = writer.Fields;
    writer.Written.clear();
    writer.Params.clear();
    QVariant keyWritten;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto &[valueField, value] = values[i];
        const auto found = std::find(fields.begin(), fields.end(), valueField);
        if (found == fields.end())
            throw EDatabase(Tr("Der Wert \"%1\" in Zeile %2 gehört zu keinem Feld der Tabelle \"%3\"")
                                .arg(valueField ? valueField->Name() : QString())
                                .arg(row)
                                .arg(table.Name()));
        const int field = int(found - fields.begin());
        // Left out of the INSERT: the database numbers the row itself, and a Null reference is not
        // looked up.
        if (valueField->FieldType == ftAutoInc || value.isNull())
            continue;
        QVariant stored = value;
        if (const TNewKeys *keys = writer.References[std::size_t(field)]) {
            // With 7 recorded as 3, a reference to 7 is written as 3. Zero is looked up like other
            // numbers, so an absent reference has to be Null.
            const auto target = keys->constFind(stored.toLongLong());
            if (target == keys->constEnd())
                throw EDatabase(
                    Tr("Der Wert %1 von %2 in Zeile %3 verweist auf keine Zeile der Tabelle \"%4\"")
                        .arg(stored.toString(), valueField->FullName())
                        .arg(row)
                        .arg(valueField->Foreign()->Target->Table()->Name()));
            stored = target.value();
        }
        // Taken after the translation, so a key that is itself a reference is recorded as it was
        // written.
        if (valueField == writer.Key)
            keyWritten = stored;
        writer.Written.append(field);
        writer.Params.emplace_back(writer.Placeholders[field], std::move(stored));
    }
    // One text is kept per combination of written fields: a row filling fields 1 and 3 uses :v1
    // and :v3, and the next row with the same fields reuses the text with new values.
    auto insert = writer.Inserts.find(writer.Written);
    if (insert == writer.Inserts.end()) {
        QStringList columns;
        QStringList placeholders;
        for (const int field : writer.Written) {
            columns << sql.ItemName(*fields[std::size_t(field)]);
            placeholders << u':' + writer.Placeholders[field];
        }
        QString text = QStringLiteral("INSERT INTO %1 ").arg(TableName(table));
        // A row without values to write still has to be inserted; MySQL does not know DEFAULT
        // VALUES and takes empty lists instead.
        if (columns.isEmpty())
            text += FConnection.DataBase() == dbMySQL ? QStringLiteral("() VALUES ()")
                                                      : QStringLiteral("DEFAULT VALUES");
        else
            text += QStringLiteral("(%1) VALUES (%2)")
                        .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
        insert = writer.Inserts.insert(writer.Written, text);
    }
    QSqlQuery &query = FConnection.Run(insert.value(), writer.Params, true);
    ++Records;
    const int key = PlaceOf(values, writer.Key);
    if (key < 0)
        return {};
    // A key numbered by the database is known after the INSERT, so it is asked for here; values
    // still holds the old key, under which later rows look the new one up.
    const QVariant newKey = writer.Key->FieldType == ftAutoInc ? FConnection.LastInsertId(query) : keyWritten;
    FNewKeys[&table].insert(values[std::size_t(key)].second.toLongLong(), newKey);
    return newKey;
}
