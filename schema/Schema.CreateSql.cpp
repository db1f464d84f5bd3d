/*
 * Turns a schema model into a database creation script by visiting it. The parts of a table go
 * into separate line lists, and FinishTable joins these into the script when the next table begins
 * or the walk ends, so a table's definition, indexes and seed rows stay together. View statements
 * are gathered apart and appended last, because a view can be created only after the tables it
 * reads. Commands cuts the finished script into single statements and caches them for ExecuteDDL,
 * so BuildScript has to run first.
 */
#include "schema/Schema.CreateSql.h"

#include "schema/Schema.Schema.h"

namespace {

// Trailing blanks, commas and semicolons.
QString TrimLineEnd(QString line)
{
    // FinishTable relies on this to remove the separator behind the last line of a table, so "  Id
    // INTEGER," becomes "  Id INTEGER".
    while (!line.isEmpty() && (line.back() == u' ' || line.back() == u',' || line.back() == u';'))
        line.chop(1);
    return line;
}

// The index only serves a foreign key into a lookup table. Its few fixed rows are never deleted, so nothing
// searches by the key, and the index would bear the lookup table's name (Point + Type = PointType).
bool ServesLookup(const TSchemaIndex &index)
{
    // Only the first key field is compared, so the index must have at least one field.
    const TSchemaField *field = index.IndexFields().At(0)->Field;
    for (const TSchemaForeign *foreign : index.Table()->Foreigns()) {
        if (foreign->Field == field && foreign->Target && foreign->Target->Table()->IsLUT())
            return true;
    }
    return false;
}

} // namespace

TSchemaCreateSql::TSchemaCreateSql(const QString &dbName, TDataBase dataBase, TSchemaVistitOptions options)
    : FSchemaSql(TSchemaSql::CreateScriptGenerator(dataBase)), FCommand(dataBase), FDbName(dbName)
{
    // Foreign keys are written inside CREATE TABLE, so the lookup tables they refer to have to be
    // created first.
    Options = options + TSchemaVistitOptions{VisitLUTsFirst, NoVisitClasses, NoVisitLookups, NoVisitObjects,
                                             NoVisitProps};
}

TSchemaCreateSql::~TSchemaCreateSql() = default;

const QStringList &TSchemaCreateSql::BuildScript(TSchema &schema, bool blankLines)
{
    // Dropping the cached commands makes Commands split the new script. The line lists are cleared
    // as well, because a build that ended in an exception may have left lines in them.
    FExecList.clear();
    FExecListBuilt = false;
    FBlankLines = blankLines;
    for (QStringList *list :
         {&FSchemaScript, &FTableScript, &FConstrScript, &FIndexScript, &FValueScript, &FViewScript})
        list->clear();
    schema.Trace(*this);
    // No further table visit follows the last table, so it is closed here, before the views are
    // appended.
    FinishTable();
    FSchemaScript += FViewScript;
    return FSchemaScript;
}

const QStringList &TSchemaCreateSql::Commands()
{
    if (!FExecListBuilt) {
        const QString text = FSchemaScript.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        // A command ends at a semicolon directly followed by a line break; a semicolon within a
        // line does not split. With blank lines, "A;", "" and "B;" give the pieces "A", a line
        // break plus "B", and an empty rest, which become the two commands "A" and "B".
        for (const QString &piece : text.split(QStringLiteral(";\r\n"))) {
            QString command = piece;
            while (command.startsWith(QStringLiteral("\r\n")))
                command.remove(0, 2);
            while (command.endsWith(QStringLiteral("\r\n")))
                command.chop(2);
            if (!command.isEmpty())
                FExecList << command;
        }
        FExecListBuilt = true;
    }
    return FExecList;
}

int TSchemaCreateSql::CommandCount()
{
    return int(Commands().size());
}

void TSchemaCreateSql::ExecuteDDL(const TExecCommand &execCommand)
{
    for (const QString &command : Commands())
        execCommand(command);
}

void TSchemaCreateSql::Visit(TSchema &)
{
    FSchemaScript += FSchemaSql->BuildSchema(FDbName);
}

void TSchemaCreateSql::Visit(TSchemaTable &table)
{
    // Closes the table before this one; the bracket opened below stays open until the next
    // FinishTable.
    FinishTable();
    FTableScript << QStringLiteral("CREATE TABLE %1 (").arg(FSchemaSql->ItemName(table));
}

void TSchemaCreateSql::Visit(TSchemaField &field)
{
    QString line =
        QStringLiteral("  %1 %2").arg(FSchemaSql->ItemName(field), FSchemaSql->FieldTypeStr(field.FieldType));
    if (field.FieldType == ftString || field.FieldType == ftFixedChar)
        line += QStringLiteral("(%1)").arg(field.FieldSize);
    if (field.NotNull && field.FieldType != ftAutoInc)
        line += QStringLiteral(" NOT NULL");
    // Only a null variant leaves the clause out; a default of 0 or false is written.
    if (!field.DefaultValue.isNull())
        line += QStringLiteral(" DEFAULT ") + Literal(field.DefaultValue, field.FieldType);
    FTableScript << line + u',';
}

// An empty result means that the caller omits the clause. faTryCascade becomes CASCADE only where
// the target system can take several cascades, otherwise it is dropped.
QString TSchemaCreateSql::ActionWord(TSchemaForeignAction action) const
{
    switch (action) {
    case faCascade:
        return QStringLiteral("CASCADE");
    case faTryCascade:
        return FSchemaSql->CanMultiCascade() ? QStringLiteral("CASCADE") : QString();
    case faSetNull:
        return QStringLiteral("SET NULL");
    case faSetDefault:
        return QStringLiteral("SET DEFAULT");
    case faNoAction:
        break;
    }
    return {};
}

void TSchemaCreateSql::Visit(TSchemaForeign &foreign)
{
    // Field and Target must both be set; TSchemaNameResolver removes foreign keys that lack
    // either.
    QString line =
        QStringLiteral("  CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
            .arg(FSchemaSql->ItemName(foreign), FSchemaSql->ItemName(*foreign.Field),
                 FSchemaSql->ItemName(*foreign.Target->Table()), FSchemaSql->ItemName(*foreign.Target));
    const QString onDelete = ActionWord(foreign.Delete);
    if (!onDelete.isEmpty())
        line += QStringLiteral(" ON DELETE ") + onDelete;
    const QString onUpdate = ActionWord(foreign.Update);
    if (!onUpdate.isEmpty())
        line += QStringLiteral(" ON UPDATE ") + onUpdate;
    FConstrScript << line + u',';
}

void TSchemaCreateSql::Visit(TSchemaIndex &index)
{
    if (index.Options.contains(ixPrimary)) {
        const TSchemaIndexField *key = index.IndexFields().First();
        // Where the key's type already declares it the primary key, a second declaration is an error.
        if (FSchemaSql->AutoIncIsKey() && index.IndexFields().Count() == 1 && key->Field &&
            key->Field->FieldType == ftAutoInc)
            return;
        // Prepending puts the primary key before the foreign keys, whatever order the items are
        // visited in.
        FConstrScript.prepend(QStringLiteral("  CONSTRAINT %1 PRIMARY KEY (%2),")
                                  .arg(FSchemaSql->PrimIndexName(index), FSchemaSql->ItemName(index)));
        return;
    }
    if (index.IsForeignIndex() && (!FSchemaSql->HasForeignIndex() || ServesLookup(index)))
        return;
    QStringList fields;
    for (TSchemaIndexField *indexField : index.IndexFields()) {
        fields << FSchemaSql->ItemName(*indexField->Field) +
                      (indexField->Options.contains(ioDescendend) ? QStringLiteral(" DESC") : QString());
    }
    FIndexScript << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)%5;")
                        .arg(index.Options.contains(ixUnique) ? QStringLiteral("UNIQUE ") : QString(),
                             FSchemaSql->IndexName(index), FSchemaSql->ItemName(*index.Table()),
                             fields.join(u','), FSchemaSql->IndexFilter(index));
}

void TSchemaCreateSql::Visit(TSchemaRecord &record)
{
    QStringList names;
    QStringList values;
    for (TSchemaValue *value : record.Values()) {
        names << FSchemaSql->ItemName(*value->Field);
        values << Literal(value->Value, value->Field->FieldType);
    }
    // The table is quoted as in its CREATE TABLE, or systems that fold unquoted names miss it.
    FValueScript << QStringLiteral("INSERT INTO %1 (%2)")
                        .arg(FSchemaSql->ItemName(*record.Table()), names.join(QStringLiteral(", ")));
    // The two lines form one command, because only the second ends in a semicolon.
    FValueScript << QStringLiteral("  VALUES (%1);").arg(values.join(QStringLiteral(", ")));
}

void TSchemaCreateSql::Visit(TSchemaView &view)
{
    if (FBlankLines)
        FViewScript << QString();
    FViewScript << QStringLiteral("CREATE VIEW %1 AS ").arg(FSchemaSql->ItemName(view)) +
                       FCommand.Command(view) + u';';
}

void TSchemaCreateSql::FinishTable()
{
    // No table is open before the first one, so that call does nothing.
    if (FTableScript.isEmpty())
        return;
    if (FBlankLines && !FSchemaScript.isEmpty())
        FSchemaScript << QString();
    FTableScript += FConstrScript;
    // The last line, be it a field or a constraint, loses its comma and takes the closing bracket:
    // "  Name TEXT," becomes "  Name TEXT);" when the table suffix is empty.
    FTableScript.last() =
        QStringLiteral("%1)%2;").arg(TrimLineEnd(FTableScript.last()), FSchemaSql->TableSuffix());
    FSchemaScript += FTableScript;
    FSchemaScript += FIndexScript;
    FSchemaScript += FValueScript;
    for (QStringList *list : {&FTableScript, &FConstrScript, &FIndexScript, &FValueScript})
        list->clear();
}

QString TSchemaCreateSql::Literal(const QVariant &value, TFieldType fieldType) const
{
    const QVariant literal = FSchemaSql->FieldValue(value, fieldType);
    // Whether quotes are needed depends on the type FieldValue returns, not on the field type. A
    // text such as O'Brien becomes 'O''Brien', while other values are written bare.
    if (literal.typeId() == QMetaType::QString) {
        QString text = literal.toString();
        text.replace(u'\'', QStringLiteral("''"));
        return u'\'' + text + u'\'';
    }
    return literal.toString();
}
