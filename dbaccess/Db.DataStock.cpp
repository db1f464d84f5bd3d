#include "dbaccess/Db.DataStock.h"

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
    if (type == ftBoolean) {
        // MySQL's BIT(1) arrives as the one raw byte, which as a text would always read as true.
        const QByteArray bytes =
            value.typeId() == QMetaType::QByteArray || value.typeId() == QMetaType::QString
                ? value.toByteArray()
                : QByteArray();
        if (bytes.size() == 1 && uchar(bytes[0]) < uchar('0'))
            return bytes[0] != 0;
        return value.toBool();
    }
    if (IsTime(type) && value.typeId() == QMetaType::QString) {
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

bool TSchemaDataStock::HoldsData(const TSchemaTable &table)
{
    return table.TableClass != tcLookup && table.TableClass != tcHeader;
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
        TSchemaExample *example = TSchemaExample::Create(&table);
        for (int column = 0; column < int(fields.size()); ++column) {
            const QVariant raw = query.value(column);
            if (raw.isNull())
                continue;
            TSchemaField *field = fields[std::size_t(column)];
            QVariant value = FieldValue(raw, *field);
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

void TSchemaSetDataStock::Visit(TSchemaTable &table)
{
    if (HoldsData(table))
        FOrder.push_back(&table);
}

void TSchemaSetDataStock::Execute()
{
    Records = 0;
    FOrder.clear();
    FNewKeys.clear();
    FTracer->Execute();
    InTransaction(FConnection, [&] {
        for (auto table = FOrder.rbegin(); table != FOrder.rend(); ++table)
            FConnection.Execute(QStringLiteral("DELETE FROM ") + TableName(**table));
    });
    for (TSchemaTable *table : FOrder) {
        if (table->Examples().Count())
            InTransaction(FConnection, [&] { Store(*table); });
    }
}

void TSchemaSetDataStock::Store(TSchemaTable &table)
{
    const TSchemaSql &sql = FConnection.Sql();
    const std::vector<TSchemaField *> fields = table.Fields().Snapshot();
    // The new keys of the stored table that a field refers to; nullptr: its values are written as
    // they are.
    std::vector<const TNewKeys *> references(fields.size(), nullptr);
    QStringList placeholders;
    for (int i = 0; i < int(fields.size()); ++i) {
        placeholders << QStringLiteral("v%1").arg(i);
        const TSchemaForeign *foreign = fields[std::size_t(i)]->Foreign();
        if (foreign && foreign->Target && HoldsData(*foreign->Target->Table()))
            references[std::size_t(i)] = &FNewKeys[foreign->Target->Table()];
    }
    TNewKeys &newKeys = FNewKeys[&table];
    newKeys.reserve(table.Examples().Count());
    // The INSERT of each combination of written fields (null values are left to the default).
    QHash<QList<int>, QString> inserts;
    QList<int> written;
    TSqlParams params;
    int row = 0;
    for (TSchemaExample *example : table.Examples()) {
        ++row;
        written.clear();
        params.clear();
        TSchemaValue *first = example->Values().Count() ? example->Values().At(0) : nullptr;
        QVariant firstWritten;
        for (TSchemaValue *value : example->Values()) {
            const auto found = std::find(fields.begin(), fields.end(), value->Field);
            if (found == fields.end())
                throw EDatabase(Tr("Der Wert \"%1\" in Zeile %2 gehört zu keinem Feld der Tabelle \"%3\"")
                                    .arg(value->Name())
                                    .arg(row)
                                    .arg(table.Name()));
            const int field = int(found - fields.begin());
            if (value->Field->FieldType == ftAutoInc || value->Value.isNull())
                continue;
            QVariant stored = value->Value;
            if (const TNewKeys *keys = references[std::size_t(field)]) {
                const auto target = keys->constFind(stored.toLongLong());
                if (target == keys->constEnd())
                    throw EDatabase(
                        Tr("Der Wert %1 von %2 in Zeile %3 verweist auf keine Zeile der Tabelle \"%4\"")
                            .arg(stored.toString(), value->Field->FullName())
                            .arg(row)
                            .arg(value->Field->Foreign()->Target->Table()->Name()));
                stored = target.value();
            }
            if (value == first)
                firstWritten = stored;
            written.append(field);
            params.emplace_back(placeholders[field], std::move(stored));
        }
        auto insert = inserts.find(written);
        if (insert == inserts.end()) {
            QStringList columns;
            QStringList values;
            for (const int field : written) {
                columns << sql.ItemName(*fields[std::size_t(field)]);
                values << u':' + placeholders[field];
            }
            QString text = QStringLiteral("INSERT INTO %1 ").arg(TableName(table));
            if (columns.isEmpty())
                text += FConnection.DataBase() == dbMySQL ? QStringLiteral("() VALUES ()")
                                                          : QStringLiteral("DEFAULT VALUES");
            else
                text += QStringLiteral("(%1) VALUES (%2)")
                            .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
            insert = inserts.insert(written, text);
        }
        QSqlQuery &query = FConnection.Run(insert.value(), params, true);
        ++Records;
        if (!first)
            continue;
        const QVariant newKey =
            first->Field->FieldType == ftAutoInc ? FConnection.LastInsertId(query) : firstWritten;
        const QVariant oldKey = first->Value;
        example->SetIndex(oldKey.toInt());
        first->Value = newKey;
        newKeys.insert(oldKey.toLongLong(), newKey);
    }
}
