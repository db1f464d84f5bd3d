/*
 * Supplies the pieces of SQL that differ between databases: quoted names, type names, literal
 * formats, row limits, index filters and concatenation. CreateScriptGenerator picks the generator
 * for a database; the base class holds the general answers, often an empty text, and the dialects
 * override what they write differently. Shared methods such as FieldTypeStr and FieldValue call
 * the virtual TypeNames and DateFormat, so a dialect usually changes a table or a format and not
 * the logic.
 */
#include "schema/Schema.Sql.h"

#include "foundation/base/TextUtils.h"
#include "schema/Schema.EnumStrings.h"
#include "schema/Schema.Tables.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

QString Enclosed(const QString &name, QChar open, QChar close)
{
    // Only the closing character is doubled, since it alone could end the name early: a]b in
    // square brackets becomes [a]]b].
    QString inner = name;
    inner.replace(close, QString(2, close));
    return open + inner + close;
}

// The index fields carrying IgnoreNull, by their plain names.
QStringList IgnoreNullFields(const TSchemaIndex &index)
{
    QStringList names;
    for (TSchemaIndexField *field : index.IndexFields()) {
        // An index field with a resolved field uses that field's name, otherwise its own.
        if (field->Options.contains(ioIgnoreNull))
            names << (field->Field ? field->Field->Name() : field->Name());
    }
    return names;
}

bool ToBool(const QVariant &value)
{
    // Text needs its own case because a word such as "true" converts to the number 0. Other types
    // count as true when not 0, so 2 is true and a null value is false.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return TextToBool(value.toString());
    default:
        return value.toDouble() != 0;
    }
}

} // namespace

TSchemaSql::~TSchemaSql() = default;

std::unique_ptr<TSchemaSql> TSchemaSql::CreateScriptGenerator(TDataBase dataBase)
{
    // Without a default case, compilers that check enum switches can report a database added
    // later. Until it has a case, it gets the general generator below, as dbUnknown does.
    switch (dataBase) {
    case dbAccess:
        return std::make_unique<TSchemaSqlAccess>();
    case dbSQLite:
        return std::make_unique<TSchemaSqlSQLite>();
    case dbMSSQL:
        return std::make_unique<TSchemaSqlMsSql>();
    case dbMySQL:
        return std::make_unique<TSchemaSqlMySql>();
    case dbOracle:
        return std::make_unique<TSchemaSqlOracle>();
    case dbUnknown:
        break;
    }
    return std::make_unique<TSchemaSql>();
}

QString TSchemaSql::ItemText(const TSchemaItem &item)
{
    return item.Name();
}

QStringList TSchemaSql::BuildSchema(const QString &) const
{
    return {};
}

QString TSchemaSql::IndexName(const TSchemaIndex &index) const
{
    return ItemName(index);
}

QString TSchemaSql::PrimIndexName(const TSchemaIndex &index) const
{
    return ItemName(index);
}

// The three limit methods stand for the places where a row limit can go in a query. Access and MS
// SQL fill this one with TOP, Oracle uses a condition in WhereLimit and MySQL a closing LIMIT in
// BottomLimit; the places a dialect does not use stay empty.
QString TSchemaSql::TopLimit(int) const
{
    return {};
}

QString TSchemaSql::WhereLimit(int) const
{
    return {};
}

QString TSchemaSql::BottomLimit(int) const
{
    return {};
}

const TSchemaSql::TTypeNames &TSchemaSql::TypeNames() const
{
    // The position carries the meaning, and every dialect's table must keep this order: string,
    // integer, boolean, float, date with time, auto-increment, blob, memo, GUID. A swapped pair
    // would still compile and give columns the wrong type.
    static const TTypeNames names{"VARCHAR",          "INTEGER", "BIT",  "DOUBLE",          "DATETIME",
                                  "INTEGER IDENTITY", "BLOB",    "TEXT", "UNIQUEIDENTIFIER"};
    return names;
}

QString TSchemaSql::FieldTypeStr(TFieldType fieldType) const
{
    // The virtual call lets one switch serve all dialects: ftMemo reads slot 7, which is "NTEXT"
    // for MS SQL and "VARCHAR2(4000)" for Oracle.
    const TTypeNames &names = TypeNames();
    switch (fieldType) {
    case ftString:
    case ftFixedWideChar:
        return QString::fromLatin1(names[0]);
    case ftInteger:
        return QString::fromLatin1(names[1]);
    case ftBoolean:
        return QString::fromLatin1(names[2]);
    case ftFloat:
        return QString::fromLatin1(names[3]);
    case ftDateTime:
        return QString::fromLatin1(names[4]);
    case ftAutoInc:
        return QString::fromLatin1(names[5]);
    case ftBlob:
    case ftBytes:
        return QString::fromLatin1(names[6]);
    case ftMemo:
    case ftWideString:
        return QString::fromLatin1(names[7]);
    case ftGuid:
        return QString::fromLatin1(names[8]);
    // A type without a slot raises an error, so that no script is written with a column type
    // missing.
    default:
        throw ESchema(
            QCoreApplication::translate("Schema.Sql", "SQL-Name für Feld-Fyp \"%1\" nicht definiert")
                .arg(TSchemaFieldTypeStrings::AsString(fieldType)));
    }
}

QString TSchemaSql::DateFormat() const
{
    return QStringLiteral("yyyy-MM-dd");
}

// Booleans become true/false or 1/0 depending on HasBoolean, and dates become text in the
// dialect's format without quotes. Everything else passes through unchanged. A null boolean comes
// out as false, an invalid date as an empty text.
QVariant TSchemaSql::FieldValue(const QVariant &value, TFieldType fieldType) const
{
    switch (fieldType) {
    case ftBoolean: {
        const bool flag = ToBool(value);
        return HasBoolean() ? QVariant(flag) : QVariant(flag ? 1 : 0);
    }
    case ftDate:
        return value.toDate().toString(DateFormat());
    // Seconds are dropped: 14:07:30 on 5 March 2024 becomes "2024-03-05 14:07", or "20240305
    // 14:07" with the MS SQL date format.
    case ftDateTime:
        // The time separator is always ':', whatever the user's locale says: SQL reads no other.
        return value.toDateTime().toString(DateFormat() + QStringLiteral(" HH:mm"));
    default:
        return value;
    }
}

QString TSchemaSql::IndexFilter(const TSchemaIndex &) const
{
    return {};
}

QString TSchemaSql::TableSuffix() const
{
    return {};
}

QString TSchemaSql::Concat(const QStringList &items) const
{
    return items.join(QStringLiteral(" + "));
}

QString TSchemaSql::IsTrue(const QString &value) const
{
    // Without a boolean type a bare column is no condition, so "Aktiv" becomes "(Aktiv != 0)". The
    // parentheses keep it one operand when it is combined with others.
    return HasBoolean() ? value : QStringLiteral("(%1 != 0)").arg(value);
}

// Access

QString TSchemaSqlAccess::QuoteName(const QString &name) const
{
    return Enclosed(name, u'[', u']');
}

QString TSchemaSqlAccess::TopLimit(int count) const
{
    return QStringLiteral("TOP %1").arg(count);
}

QString TSchemaSqlAccess::IndexFilter(const TSchemaIndex &index) const
{
    // The clause applies to the index as a whole, so it is written only if every field carries the
    // option: with two of three fields marked, 2 == 3 fails and no filter is written.
    return IgnoreNullFields(index).count() == index.IndexFields().Count()
               ? QStringLiteral(" WITH IGNORE NULL")
               : QString();
}

const TSchemaSql::TTypeNames &TSchemaSqlAccess::TypeNames() const
{
    static const TTypeNames names{"TEXT",       "INTEGER",  "BIT",
                                  "DOUBLE",     "DATETIME", "INTEGER IDENTITY",
                                  "LONGBINARY", "TEXT",     "UNIQUEIDENTIFIER"};
    return names;
}

// SQLite

QString TSchemaSqlSQLite::QuoteName(const QString &name) const
{
    return Enclosed(name, u'"', u'"');
}

QString TSchemaSqlSQLite::IndexName(const TSchemaIndex &index) const
{
    // SQLite keeps index names unique per database, not per table. With the table name in front,
    // index "ByName" of "Orders" becomes "OrdersByName" and does not collide with a "ByName"
    // elsewhere.
    return QuoteName(index.Table()->Name() + index.Name());
}

const TSchemaSql::TTypeNames &TSchemaSqlSQLite::TypeNames() const
{
    // "INTEGER IDENTITY" would be no alias of the row id, and new keys would stay Null.
    static const TTypeNames names{"TEXT",   "INTEGER", "TINYINT",
                                  "DOUBLE", "NUMERIC", "INTEGER PRIMARY KEY AUTOINCREMENT",
                                  "BLOB",   "TEXT",    "UNIQUEIDENTIFIER"};
    return names;
}

// MySQL

QStringList TSchemaSqlMySql::BuildSchema(const QString &name) const
{
    // utf8mb4: ucs2 would lose every character outside the Basic Multilingual Plane.
    return {QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4;").arg(QuoteName(name)),
            QStringLiteral("USE %1;").arg(QuoteName(name))};
}

QString TSchemaSqlMySql::QuoteName(const QString &name) const
{
    return Enclosed(name, u'`', u'`');
}

QString TSchemaSqlMySql::BottomLimit(int count) const
{
    return QStringLiteral("LIMIT %1").arg(count);
}

QString TSchemaSqlMySql::TableSuffix() const
{
    // InnoDB enforces foreign keys. The text starts with its own line break and indent, so it can
    // directly follow the table definition.
    return QStringLiteral("\r\n  ENGINE=InnoDB");
}

QString TSchemaSqlMySql::Concat(const QStringList &items) const
{
    // In MySQL "+" adds numbers and "||" is by default a logical OR, so joining text needs the
    // function.
    return QStringLiteral("CONCAT(%1)").arg(items.join(u','));
}

const TSchemaSql::TTypeNames &TSchemaSqlMySql::TypeNames() const
{
    // MySQL has no GUID column type, so the last slot is a fixed-length text.
    static const TTypeNames names{"VARCHAR", "INTEGER",  "BIT",
                                  "DOUBLE",  "DATETIME", "INTEGER AUTO_INCREMENT",
                                  "BLOB",    "TEXT",     "CHAR(38)"};
    return names;
}

// MS SQL

QStringList TSchemaSqlMsSql::BuildSchema(const QString &name) const
{
    // The order matters: the new database must exist before the last USE makes it the target of
    // the statements that follow.
    return {QStringLiteral("USE master;"), QStringLiteral("CREATE DATABASE %1;").arg(QuoteName(name)),
            QStringLiteral("USE %1;").arg(QuoteName(name))};
}

QString TSchemaSqlMsSql::QuoteName(const QString &name) const
{
    return Enclosed(name, u'[', u']');
}

QString TSchemaSqlMsSql::PrimIndexName(const TSchemaIndex &index) const
{
    // The index's own name is not used. Constraint names are unique within a database schema in
    // SQL Server, so the table name makes the difference, as in "OrdersPrimary".
    return QuoteName(index.Table()->Name() + QStringLiteral("Primary"));
}

QString TSchemaSqlMsSql::TopLimit(int count) const
{
    return QStringLiteral("TOP %1").arg(count);
}

QString TSchemaSqlMsSql::IndexFilter(const TSchemaIndex &index) const
{
    // Each round appends to the text so far: field A gives " WHERE A IS NOT NULL", and B then adds
    // " AND B IS NOT NULL". The leading space separates it from the statement before it. Unlike in
    // Access, some marked fields are enough; with none the filter stays empty.
    QString filter;
    for (const QString &name : IgnoreNullFields(index)) {
        filter = QStringLiteral("%1 %2 %3 IS NOT NULL")
                     .arg(filter, filter.isEmpty() ? QStringLiteral("WHERE") : QStringLiteral("AND"), name);
    }
    return filter;
}

const TSchemaSql::TTypeNames &TSchemaSqlMsSql::TypeNames() const
{
    static const TTypeNames names{"NVARCHAR",       "INT",      "BIT",
                                  "FLOAT(53)",      "DATETIME", "INT IDENTITY",
                                  "VARBINARY(MAX)", "NTEXT",    "UNIQUEIDENTIFIER"};
    return names;
}

QString TSchemaSqlMsSql::DateFormat() const
{
    // SQL Server reads this form the same under every language setting, while a DATETIME written
    // with hyphens can have day and month swapped.
    return QStringLiteral("yyyyMMdd");
}

// Oracle

QString TSchemaSqlOracle::QuoteName(const QString &name) const
{
    return Enclosed(name, u'"', u'"');
}

QString TSchemaSqlOracle::WhereLimit(int count) const
{
    // A bare condition without WHERE or AND. Oracle assigns ROWNUM before sorting, so beside an
    // ORDER BY in the same query it limits the rows before they are ordered.
    return QStringLiteral("ROWNUM <= %1").arg(count);
}

QString TSchemaSqlOracle::Concat(const QStringList &items) const
{
    // Oracle's "+" is arithmetic only and would try to convert the texts to numbers.
    return items.join(QStringLiteral(" || "));
}

const TSchemaSql::TTypeNames &TSchemaSqlOracle::TypeNames() const
{
    // Oracle knows neither DATETIME nor IDENTITY columns: DATE holds the time, and identity columns are
    // generated.
    static const TTypeNames names{"VARCHAR2", "INTEGER",        "NUMBER(1,0)",
                                  "FLOAT",    "DATE",           "INTEGER GENERATED BY DEFAULT AS IDENTITY",
                                  "BLOB",     "VARCHAR2(4000)", "CHAR(38)"};
    return names;
}
