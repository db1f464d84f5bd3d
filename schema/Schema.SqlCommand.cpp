/*
 * Builds the SELECT text of a schema view clause by clause, while the dialect behind Sql() spells
 * names, row limits, Boolean tests and concatenations. Command first collects the tables the view
 * touches in FTableList, and the names built after that depend on it, because a field carries its
 * table only when the list holds more than one. The FROM part comes either from the tables of the
 * columns or from the chain of joins, not from both. WHERE and HAVING share one routine for their
 * conditions. The table lists are members that are emptied before each use, so an object works on
 * one command at a time.
 */
#include "schema/Schema.SqlCommand.h"

#include "schema/Schema.Schema.h"

#include <algorithm>

namespace {

QString AggregatePattern(TSchemaAggregate aggregate)
{
    switch (aggregate) {
    case aggCount:
        return QStringLiteral("COUNT(*)");
    case aggSum:
        return QStringLiteral("SUM(%1)");
    case aggAvg:
        return QStringLiteral("AVG(%1)");
    case aggMax:
        return QStringLiteral("MAX(%1)");
    case aggMin:
        return QStringLiteral("MIN(%1)");
    case aggFirst:
        return QStringLiteral("FIRST(%1)");
    case aggLast:
        return QStringLiteral("LAST(%1)");
    case aggNone:
        break;
    }
    return QStringLiteral("%1");
}

// COUNT(*) has no place for a column, and QString::arg warns when its placeholder is missing, so
// such a pattern is returned as it is. With aggSum and the text Price the result is SUM(Price);
// with aggNone it is Price alone.
QString Filled(TSchemaAggregate aggregate, const QString &text)
{
    const QString pattern = AggregatePattern(aggregate);
    return pattern.contains(QLatin1String("%1")) ? pattern.arg(text) : pattern;
}

// The enumerator's value is the index into the table, so the words must stay in the order of
// TSchemaCompare, and a new enumerator needs its word at the same place. JoinWord depends on
// TSchemaJoinType in the same way.
QString CompareWord(TSchemaCompare compare)
{
    static const char *const words[] = {"=", "<", ">", "<=", ">=", "AND", "OR", "IN"};
    return QString::fromLatin1(words[compare]);
}

QString JoinWord(TSchemaJoinType joinType)
{
    static const char *const words[] = {"INNER", "OUTER", "LEFT", "RIGHT", "CROSS"};
    return QString::fromLatin1(words[joinType]);
}

// A parameter without a value becomes a named placeholder with a leading colon; one with a value
// is written into the text itself.
QString ParameterText(const TSchemaParameter *parameter)
{
    if (parameter->Value.isNull())
        return QStringLiteral(":") + TSchemaViewSql::ParameterName(parameter);
    return parameter->Value.toString();
}

} // namespace

// The search keeps the order of first appearance, which becomes the order of the tables behind
// FROM. Callers also use the result as a test for the first occurrence of a table.
bool TSchemaSqlCommand::TItemList::NotInList(TSchemaTable *table)
{
    if (std::find(FItems.begin(), FItems.end(), table) != FItems.end())
        return false;
    FItems.push_back(table);
    return true;
}

// Depends on FTableList, so FillTableList must have run for the same view. QualifiedName asks the
// dialect directly and not this method, which keeps the two from calling each other without end.
QString TSchemaSqlCommand::ItemName(const TSchemaItem &item) const
{
    const auto *field = dynamic_cast<const TSchemaField *>(&item);
    if (field && FTableList.Count() > 1)
        return QualifiedName(field);
    return TSchemaViewSql::ItemName(item);
}

QString TSchemaSqlCommand::FieldName(const TSchemaField *field) const
{
    return ItemName(*field);
}

QString TSchemaSqlCommand::QualifiedName(const TSchemaField *field) const
{
    return Sql().ItemName(*field->Table()) + u'.' + Sql().ItemName(*field);
}

// Conditions, groups and orders count as well as columns, since a field used only there can also
// make an unqualified name ambiguous. Calculated columns are left out because they are not read
// from the database. The fields of joins, conditions, groups and orders must be set.
void TSchemaSqlCommand::FillTableList(const TSchemaView &view)
{
    FTableList.Clear();
    for (TSchemaColumn *column : view.Columns()) {
        if (!column->Calculated && column->Field())
            FTableList.NotInList(column->Field()->Table());
    }
    for (TSchemaJoin *join : view.Joins()) {
        FTableList.NotInList(join->LeftField->Table());
        FTableList.NotInList(join->RightField->Table());
    }
    for (TSchemaWhere *where : view.Wheres())
        FTableList.NotInList(where->Field->Table());
    for (TSchemaHaving *having : view.Havings())
        FTableList.NotInList(having->Field->Table());
    for (TSchemaGroup *group : view.Groups())
        FTableList.NotInList(group->Field->Table());
    for (TSchemaOrder *order : view.Orders())
        FTableList.NotInList(order->Field->Table());
}

QString TSchemaSqlCommand::Command(const TSchemaView &view)
{
    // Has to come first: every clause below asks for field names, and these are qualified or not
    // by the number of tables found here.
    FillTableList(view);
    TSqlText command;
    command.Append(sepBlank, SelectClause(view));
    // One of these two is empty: FromClause returns nothing when the view has joins, JoinClause
    // nothing when it has none.
    command.Append(sepBlank, FromClause(view));
    command.Append(sepBlank, JoinClause(view));
    command.Append(sepBlank, WhereClause(view));

    TSqlText group(QStringLiteral("GROUP BY"));
    for (TSchemaGroup *item : view.Groups())
        group.Append(sepComma, FieldName(item->Field));
    // The text already holds its keyword before any item is added, so the count of the groups
    // decides and not whether the text is empty. HAVING and ORDER BY follow the same pattern.
    if (view.Groups().Count())
        command.Append(sepBlank, group.Text);

    TSqlText having(QStringLiteral("HAVING"));
    for (TSchemaHaving *item : view.Havings())
        having.Append(sepAnd, ConditionText(*item));
    if (view.Havings().Count())
        command.Append(sepBlank, having.Text);

    TSqlText order(QStringLiteral("ORDER BY"));
    for (TSchemaOrder *item : view.Orders())
        order.Append(sepComma, FieldName(item->Field) + (item->Invers ? QStringLiteral(" DESC") : QString()));
    if (view.Orders().Count())
        command.Append(sepBlank, order.Text);

    // The limit is offered to the dialect in three places: behind SELECT, as a WHERE condition and
    // here at the end. Each system fills the place its syntax knows.
    if (view.Limit > 0)
        command.Append(sepBlank, Sql().BottomLimit(view.Limit));
    return command.Text;
}

QString TSchemaSqlCommand::SelectClause(const TSchemaView &view)
{
    TSqlText select(QStringLiteral("SELECT"));
    if (view.Limit > 0)
        select.Append(sepBlank, Sql().TopLimit(view.Limit));
    FSelectList.Clear();
    for (TSchemaColumn *column : view.Columns()) {
        // A masked column is not selected, yet its table still counts in FillTableList and
        // FromClause. A column with neither field nor function has nothing to select.
        if ((!column->Field() && column->Function_ == functNone) || column->Calculated || column->Masked)
            continue;
        // FSelectList holds only tables already selected in full, so a second all-fields column of
        // the same table is dropped. Single columns of that table are not affected.
        if (column->SelectAll && !FSelectList.NotInList(column->Field()->Table()))
            continue;
        select.Append(sepComma, ColumnText(*column));
    }
    return select.Text;
}

QString TSchemaSqlCommand::ColumnText(const TSchemaColumn &column) const
{
    QString text;
    if (column.SelectAll) {
        // With several tables the star is bound to its own table, as in Person.*; a bare star
        // would bring in the columns of all of them.
        text = Filled(column.Aggregate, FTableList.Count() > 1
                                            ? Sql().ItemName(*column.Field()->Table()) + QStringLiteral(".*")
                                            : QStringLiteral("*"));
    } else if (column.Function_ != functNone) {
        text = FunctionText(column);
    } else {
        // The field is present here, because SelectClause passes over columns that have neither a
        // field nor a function.
        text = Filled(column.Aggregate, FieldName(column.Field()));
    }
    if (column.Alias)
        text += QStringLiteral(" AS ") + Sql().ItemName(column);
    return text;
}

QString TSchemaSqlCommand::FunctionText(const TSchemaColumn &column) const
{
    switch (column.Function_) {
    case functConst:
        return column.FieldType() == ftString ? QStringLiteral("\"%1\"").arg(column.Value.toString())
                                              : column.Value.toString();
    case functCast: {
        const QString name = column.Field() ? FieldName(column.Field()) : QString();
        return column.FieldType() == ftString ? QStringLiteral("STR(%1)").arg(name) : name;
    }
    case functConcat: {
        // The value is a list of names separated by commas. "LastName, FirstName" gives two parts,
        // and trimming removes the blank before FirstName so that the lookup finds it.
        QStringList parts;
        for (const QString &part : column.Value.toString().split(u','))
            parts << ConcatPart(*column.View(), part.trimmed());
        return Sql().Concat(parts);
    }
    case functNone:
        break;
    }
    return column.Field() ? FieldName(column.Field()) : QString();
}

// A column of the view wins over a schema field of the same name. A function column is expanded in
// place, so a constant or a cast can be part of a concatenation. An unknown name yields an empty
// part.
QString TSchemaSqlCommand::ConcatPart(const TSchemaView &view, const QString &name) const
{
    if (const TSchemaColumn *column = view.Columns().Find(name)) {
        if (column->Function_ != functNone)
            return FunctionText(*column);
        return column->Field() ? FieldName(column->Field()) : QString();
    }
    if (const TSchemaField *field = view.Schema()->FindField(name))
        return FieldName(field);
    return {};
}

QString TSchemaSqlCommand::FromClause(const TSchemaView &view)
{
    if (view.Joins().Count())
        return {};
    TSqlText from(QStringLiteral("FROM"));
    FFromList.Clear();
    for (TSchemaColumn *column : view.Columns()) {
        if (!column->Calculated && column->Field() && FFromList.NotInList(column->Field()->Table()))
            from.Append(sepComma, Sql().ItemName(*column->Field()->Table()));
    }
    return FFromList.Count() ? from.Text : QString();
}

// Nests the joins from the left, one pair of parentheses per join except the last. Two joins give
// "FROM (A INNER JOIN B ON A.b = B.id) INNER JOIN C ON A.c = C.id". Only the first join's left
// table is written; later joins add just their right table, so their left table must already be in
// the chain. The order of the joins therefore matters.
QString TSchemaSqlCommand::JoinClause(const TSchemaView &view) const
{
    const int count = view.Joins().Count();
    if (!count)
        return {};
    TSqlText join;
    join.Append(sepNone, QStringLiteral("FROM ") + QString(count - 1, u'(') +
                             Sql().ItemName(*view.Joins().At(0)->LeftField->Table()));
    for (TSchemaJoin *item : view.Joins()) {
        const QString right = Sql().ItemName(*item->RightField->Table());
        if (item->JoinType == jtCross) {
            join.Append(sepComma, right + u')');
        } else {
            join.Append(sepBlank, QStringLiteral("%1 JOIN %2 ON %3 = %4)")
                                      .arg(JoinWord(item->JoinType), right, QualifiedName(item->LeftField),
                                           QualifiedName(item->RightField)));
        }
    }
    // Every join closed a parenthesis but only count - 1 were opened, so the last one is taken off
    // again.
    if (join.Text.endsWith(u')'))
        join.Text.chop(1);
    return join.Text;
}

QString TSchemaSqlCommand::WhereClause(const TSchemaView &view) const
{
    const QString limit = view.Limit > 0 ? Sql().WhereLimit(view.Limit) : QString();
    // A row limit alone is enough to need a WHERE clause, for a dialect that limits by condition.
    if (!view.Wheres().Count() && limit.isEmpty())
        return {};
    TSqlText where(QStringLiteral("WHERE"));
    for (TSchemaWhere *item : view.Wheres())
        where.Append(sepAnd, ConditionText(*item));
    if (!limit.isEmpty())
        where.Append(sepAnd, QStringLiteral("(%1)").arg(limit));
    return where.Text;
}

// Serves WHERE and HAVING. A field Age with the word ">" and the value 18 gives "(Age > 18)", and
// with aggSum "(SUM(Age) > 18)". The parentheses keep each comparison whole when the conditions
// are joined by AND.
QString TSchemaSqlCommand::ConditionText(const TSchemaCondition &condition) const
{
    const QString field = Filled(condition.Aggregate, FieldName(condition.Field));
    const bool isBoolean = condition.Field->FieldType == ftBoolean;
    if (isBoolean && !condition.Parameter)
        return Sql().IsTrue(field);
    if (!condition.Parameter)
        return field;
    const QString parameter = ParameterText(condition.Parameter);
    // AND and OR need a truth value on both sides, so field and parameter each go through the
    // dialect's Boolean test. Other comparisons of a Boolean field use the plain form below.
    if (isBoolean && (condition.Compare == coAND || condition.Compare == coOR))
        return QStringLiteral("(%1 %2 %3)")
            .arg(Sql().IsTrue(field), CompareWord(condition.Compare), Sql().IsTrue(parameter));
    // The arg call with several arguments fills all places in one pass, so a "%1" inside a value
    // is not replaced a second time.
    return QStringLiteral("(%1 %2 %3)").arg(field, CompareWord(condition.Compare), parameter);
}
