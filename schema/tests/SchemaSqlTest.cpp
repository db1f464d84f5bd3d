/*
 * Checks the SQL text generated for a small in-memory schema against literal expected strings, for
 * several database systems. The helpers in the unnamed namespace build fields, indexes, foreign
 * keys, columns and joins, and a fresh TSample gives a test its tables, to which the test adds
 * what it needs. The tests go from the bottom up: names, types and values from the TSchemaSql
 * generators, line breaking in TSqlText, the SELECT of a view from TSchemaSqlCommand, and whole
 * scripts from TSchemaCreateSql. No database is opened, and the commands to execute are only
 * collected in a list. Line breaks are part of the expected texts, so a change to the wrapping
 * shows up in many places.
 */
#include "schema/Schema.CreateSql.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.SqlCommand.h"
#include "testsupport/Caught.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

const TDataBase AllSystems[] = {dbUnknown, dbAccess, dbSQLite, dbMSSQL, dbMySQL, dbOracle};

// The size matters for string fields, where the script writes it behind the type name: ftString
// with 20 becomes VARCHAR(20) in MySQL. It stays 0 for types that need no length.
TSchemaField *AddField(TSchemaTable *table, const QString &name, TFieldType type, int size = 0)
{
    TSchemaField *field = TSchemaField::Create(name, table);
    field->FieldType = type;
    field->FieldSize = size;
    return field;
}

// The order of the pairs is the column order of the index: Customer without options followed by
// BodyType with ioDescendend gives (`Customer`,`BodyType` DESC). An index field takes the name of
// the field it refers to.
TSchemaIndex *AddIndex(TSchemaTable *table, const QString &name, TSchemaIndexOptions options,
                       const std::vector<std::pair<TSchemaField *, TSchemaIndexFieldOptions>> &fields)
{
    TSchemaIndex *index = TSchemaIndex::Create(name, table);
    index->Options = options;
    for (const auto &[field, fieldOptions] : fields) {
        TSchemaIndexField *indexField = TSchemaIndexField::Create(field->Name(), index);
        indexField->Field = field;
        indexField->Options = fieldOptions;
    }
    return index;
}

// The key is created in the table of the referencing field, so field is the n side and target the
// key field on the 1 side. Swapping them would put the constraint into the wrong table.
TSchemaForeign *AddForeign(const QString &name, TSchemaField *field, TSchemaField *target,
                           TSchemaForeignAction onDelete = faCascade)
{
    TSchemaForeign *foreign = TSchemaForeign::Create(name, field->Table());
    foreign->Field = field;
    foreign->Target = target;
    foreign->Delete = onDelete;
    return foreign;
}

// Without a name the column is called like its field. A caller that wants its own name in the SQL
// text, as in COUNT(*) AS "Bodies", also sets Alias on the returned column.
TSchemaColumn *AddColumn(TSchemaView *view, TSchemaField *field, const QString &name = {})
{
    TSchemaColumn *column = TSchemaColumn::Create(name.isEmpty() ? field->Name() : name, view);
    column->SetField(field);
    return column;
}

// Joins appear in the FROM clause in the order of these calls. The left field should therefore
// belong to a table that is already part of the view or of an earlier join.
TSchemaJoin *AddJoin(TSchemaView *view, TSchemaField *left, TSchemaField *right)
{
    TSchemaJoin *join = TSchemaJoin::Create(QString(), view);
    join->LeftField = left;
    join->RightField = right;
    return join;
}

// Customer 1-n Body n-1 BodyType, Unit with a Boolean; the names of the result database.
struct TSample
{
    // Members are initialized in the order of their declaration and the later ones use the earlier
    // ones, so the schema has to stay first and a table has to stand above its fields. The plain
    // pointers are not deleted here; they refer to objects created under this schema.
    std::unique_ptr<TSchema> Schema = TSchema::Create(QStringLiteral("Sample"));
    TSchemaTable *Customer = TSchemaTable::Create(QStringLiteral("Customer"), Schema.get());
    TSchemaField *CustomerId = AddField(Customer, QStringLiteral("Id"), ftAutoInc);
    TSchemaField *CustomerLabel = AddField(Customer, QStringLiteral("Label"), ftString, 40);
    TSchemaTable *BodyType = TSchemaTable::Create(QStringLiteral("BodyType"), Schema.get());
    TSchemaField *BodyTypeId = AddField(BodyType, QStringLiteral("Id"), ftAutoInc);
    TSchemaField *BodyTypeLabel = AddField(BodyType, QStringLiteral("Label"), ftString, 40);
    TSchemaTable *Body = TSchemaTable::Create(QStringLiteral("Body"), Schema.get());
    TSchemaField *BodyId = AddField(Body, QStringLiteral("Id"), ftAutoInc);
    TSchemaField *BodyCustomer = AddField(Body, QStringLiteral("Customer"), ftInteger);
    // The underscore keeps this field apart from the table member BodyType; the name in the schema
    // has none.
    TSchemaField *BodyType_ = AddField(Body, QStringLiteral("BodyType"), ftInteger);
    TSchemaField *BodyActive = AddField(Body, QStringLiteral("Active"), ftBoolean);
    TSchemaTable *Unit = TSchemaTable::Create(QStringLiteral("Unit"), Schema.get());
    TSchemaField *UnitId = AddField(Unit, QStringLiteral("Id"), ftAutoInc);
    TSchemaField *UnitBody = AddField(Unit, QStringLiteral("Body"), ftInteger);
};

// As std::string, so that a failure shows the text.
std::string ViewSql(TDataBase dataBase, const TSchemaView &view)
{
    // A new command for each call, so a test can extend its view and ask again without text left
    // over from the previous statement.
    TSchemaSqlCommand command(dataBase);
    return command.Command(view).toStdString();
}

// Comparing one joined text instead of two lists lets a failure show which lines differ, not
// merely that the lists do.
std::string Lines(const QStringList &lines)
{
    return lines.join(u'\n').toStdString();
}

} // namespace

// Besides the quotes, the index names differ. SQLite keeps index names unique within the whole
// database, so the table name goes in front: Pass on Unit becomes "UnitPass". SQL Server names the
// primary key after the table, Customer plus Primary, and does not use the index's own name Id.
// For dbUnknown the names stay bare.
TEST(SchemaSql, NamesAreQuotedAsEachSystemQuotesThem)
{
    TSample sample;
    TSchemaIndex *pass = AddIndex(sample.Unit, QStringLiteral("Pass"), {}, {{sample.UnitBody, {}}});
    TSchemaIndex *primary =
        AddIndex(sample.Customer, QStringLiteral("Id"), {ixPrimary}, {{sample.CustomerId, {}}});
    const struct
    {
        TDataBase System;
        const char *Unit;
        const char *PassIndex;
        const char *PrimaryIndex;
    } cases[] = {
        {dbUnknown, "Unit", "Pass", "Id"},
        {dbAccess, "[Unit]", "[Pass]", "[Id]"},
        {dbSQLite, "\"Unit\"", "\"UnitPass\"", "\"CustomerId\""},
        {dbMSSQL, "[Unit]", "[Pass]", "[CustomerPrimary]"},
        {dbMySQL, "`Unit`", "`Pass`", "`Id`"},
        {dbOracle, "\"Unit\"", "\"Pass\"", "\"Id\""},
    };
    for (const auto &each : cases) {
        const auto sql = TSchemaSql::CreateScriptGenerator(each.System);
        // All cases run through the same lines, so a failure needs the number of the system to be
        // traced to its row.
        SCOPED_TRACE(int(each.System));
        EXPECT_EQ(sql->DataBase(), each.System);
        EXPECT_EQ(sql->ItemName(*sample.Unit), QLatin1String(each.Unit));
        EXPECT_EQ(sql->IndexName(*pass), QLatin1String(each.PassIndex));
        EXPECT_EQ(sql->PrimIndexName(*primary), QLatin1String(each.PrimaryIndex));
    }
}

// Only the character that closes a name can end it, so that is the one to double. With brackets
// this is the right one: a]b becomes [a]]b].
TEST(SchemaSql, AQuoteInsideANameIsDoubledSoTheNameCannotEndEarly)
{
    EXPECT_EQ(TSchemaSqlMySql().QuoteName(QStringLiteral("a`b")), QStringLiteral("`a``b`"));
    EXPECT_EQ(TSchemaSqlSQLite().QuoteName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(TSchemaSqlMsSql().QuoteName(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
}

// Access has one switch for the whole index, so it may be written only if all fields of the index
// ignore nulls; with one such field out of two the filter stays empty. SQL Server filters by
// condition and gets one for each ignoring field, joined by AND. The SQLite generator returns no
// filter even if both fields ask for it.
TEST(SchemaSql, IndexFiltersFollowTheIgnoreNullOptions)
{
    TSample sample;
    TSchemaIndex *all = AddIndex(sample.Body, QStringLiteral("All"), {ixUnique},
                                 {{sample.BodyCustomer, {ioIgnoreNull}}, {sample.BodyType_, {ioIgnoreNull}}});
    TSchemaIndex *one = AddIndex(sample.Body, QStringLiteral("One"), {ixUnique},
                                 {{sample.BodyCustomer, {ioIgnoreNull}}, {sample.BodyType_, {}}});
    TSchemaSqlAccess access;
    EXPECT_EQ(access.IndexFilter(*all), QStringLiteral(" WITH IGNORE NULL"));
    EXPECT_EQ(access.IndexFilter(*one), QString());
    TSchemaSqlMsSql msSql;
    EXPECT_EQ(msSql.IndexFilter(*all),
              QStringLiteral(" WHERE Customer IS NOT NULL AND BodyType IS NOT NULL"));
    EXPECT_EQ(msSql.IndexFilter(*one), QStringLiteral(" WHERE Customer IS NOT NULL"));
    EXPECT_EQ(TSchemaSqlSQLite().IndexFilter(*all), QString());
}

// A row limit has three possible places: behind SELECT (TOP), among the conditions (ROWNUM) or at
// the end (LIMIT). A system fills at most one of them and returns empty texts for the others, so a
// statement can ask for all three and append what it gets. Access and MySQL take a Boolean
// expression as a condition by itself, the others compare it with 0.
TEST(SchemaSql, ConcatenationLimitsAndBooleanTestsPerSystem)
{
    const QStringList items{QStringLiteral("a"), QStringLiteral("b")};
    const struct
    {
        TDataBase System;
        const char *Concat;
        const char *Top;
        const char *Where;
        const char *Bottom;
        const char *IsTrue;
    } cases[] = {
        {dbUnknown, "a + b", "", "", "", "(x != 0)"},
        {dbAccess, "a + b", "TOP 1", "", "", "x"},
        {dbSQLite, "a + b", "", "", "", "(x != 0)"},
        {dbMSSQL, "a + b", "TOP 1", "", "", "(x != 0)"},
        {dbMySQL, "CONCAT(a,b)", "", "", "LIMIT 1", "x"},
        {dbOracle, "a || b", "", "ROWNUM <= 1", "", "(x != 0)"},
    };
    for (const auto &each : cases) {
        const auto sql = TSchemaSql::CreateScriptGenerator(each.System);
        SCOPED_TRACE(int(each.System));
        EXPECT_EQ(sql->Concat(items), QLatin1String(each.Concat));
        EXPECT_EQ(sql->TopLimit(1), QLatin1String(each.Top));
        EXPECT_EQ(sql->WhereLimit(1), QLatin1String(each.Where));
        EXPECT_EQ(sql->BottomLimit(1), QLatin1String(each.Bottom));
        EXPECT_EQ(sql->IsTrue(QStringLiteral("x")), QLatin1String(each.IsTrue));
    }
}

TEST(SchemaSql, TypeNamesPerSystemWithKeysThatWork)
{
    // A plain string type comes without its length, which the table script adds from FieldSize.
    // Names such as NUMBER(1,0), CHAR(38) or VARCHAR2(4000) already contain their size.
    const struct
    {
        TDataBase System;
        TFieldType Type;
        const char *Name;
    } cases[] = {
        {dbAccess, ftString, "TEXT"},
        {dbMSSQL, ftString, "NVARCHAR"},
        {dbOracle, ftString, "VARCHAR2"},
        {dbSQLite, ftBoolean, "TINYINT"},
        {dbOracle, ftBoolean, "NUMBER(1,0)"},
        {dbMSSQL, ftFloat, "FLOAT(53)"},
        {dbSQLite, ftDateTime, "NUMERIC"},
        // A row-id alias, so new rows get keys.
        {dbSQLite, ftAutoInc, "INTEGER PRIMARY KEY AUTOINCREMENT"},
        {dbMySQL, ftAutoInc, "INTEGER AUTO_INCREMENT"},
        {dbMSSQL, ftAutoInc, "INT IDENTITY"},
        // Oracle has neither DATETIME nor IDENTITY.
        {dbOracle, ftDateTime, "DATE"},
        {dbOracle, ftAutoInc, "INTEGER GENERATED BY DEFAULT AS IDENTITY"},
        {dbAccess, ftBlob, "LONGBINARY"},
        {dbMSSQL, ftBytes, "VARBINARY(MAX)"},
        {dbOracle, ftWideString, "VARCHAR2(4000)"},
        {dbMSSQL, ftFixedWideChar, "NVARCHAR"},
        {dbMySQL, ftGuid, "CHAR(38)"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.Name);
        EXPECT_EQ(TSchemaSql::CreateScriptGenerator(each.System)->FieldTypeStr(each.Type),
                  QLatin1String(each.Name));
    }
    // A type without an SQL name ends in an exception, so no script is written with a gap where
    // the type belongs. The whole message is compared, so a change to its wording has to be made
    // here too.
    const ESchema error = Caught<ESchema>([] { TSchemaSqlSQLite().FieldTypeStr(ftCurrency); });
    EXPECT_STREQ(error.what(), "SQL-Name für Feld-Fyp \"Currency\" nicht definiert");
}

TEST(SchemaSql, ValuesForSqlTextsPerSystem)
{
    // SQLite stores Booleans as numbers, so true becomes 1, and the German words for yes and no
    // are understood as well, in the upper and lower case shown here. MySQL knows the literal true
    // and keeps the value as it is.
    EXPECT_EQ(TSchemaSqlSQLite().FieldValue(true, ftBoolean), QVariant(1));
    EXPECT_EQ(TSchemaSqlSQLite().FieldValue(QStringLiteral("Ja"), ftBoolean), QVariant(1));
    EXPECT_EQ(TSchemaSqlSQLite().FieldValue(QStringLiteral("nein"), ftBoolean), QVariant(0));
    EXPECT_EQ(TSchemaSqlMySql().FieldValue(true, ftBoolean), QVariant(true));
    // The time separator stays ':' whatever the user's locale writes.
    const QLocale before;
    // Finnish writes times with a dot, as in 5.06, so a separator taken from the default locale
    // would fail the comparisons below.
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
    const QDateTime moment(QDate(2026, 3, 4), QTime(5, 6));
    EXPECT_EQ(TSchemaSqlSQLite().FieldValue(moment, ftDateTime),
              QVariant(QStringLiteral("2026-03-04 05:06")));
    // SQL Server gets the date without hyphens, since it reads 20260304 the same way under any
    // language setting, while the order of day and month in a hyphenated date with a time can
    // depend on it.
    EXPECT_EQ(TSchemaSqlMsSql().FieldValue(moment, ftDateTime), QVariant(QStringLiteral("20260304 05:06")));
    EXPECT_EQ(TSchemaSqlMsSql().FieldValue(moment.date(), ftDate), QVariant(QStringLiteral("20260304")));
    // The default locale belongs to the whole process and has to be put back for the tests that
    // follow. EXPECT_ macros go on after a failure, so this line is reached; an ASSERT_ above it
    // would leave the function with Finnish still set.
    QLocale::setDefault(before);
}

TEST(SchemaSql, AppendBreaksLongTextsAfterTheComma)
{
    // The text starts with the keyword alone. The first Append puts only a blank behind it, and
    // the separator comes in from the second item on.
    TSqlText text(QStringLiteral("SELECT"));
    QStringList names;
    for (int i = 0; i < 30; ++i) {
        // Padding the number to four digits makes each name exactly 8 characters long, which the
        // length check below relies on.
        names << QStringLiteral("Name%1").arg(i, 4, 10, QLatin1Char('0'));
        text.Append(sepComma, names.last());
    }
    const QStringList lines = text.Text.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("SELECT Name0000, Name0001")));
    QStringList joined;
    // With names of 8 characters the lengths are fixed: the first line holds SELECT and nine
    // names, 96 characters with the last comma, and a tenth name would make it 105. The following
    // full lines hold ten names in 99 characters. That makes 9 + 10 + 10 + 1 names on four lines.
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 100) << i;
        if (i + 1 < lines.size()) {
            EXPECT_TRUE(lines[i].endsWith(u',')) << i;
        }
        if (i > 0) {
            EXPECT_TRUE(lines[i].startsWith(QStringLiteral("Name"))) << i;
            // Another name would have taken the line beyond 100 characters.
            EXPECT_GT(lines[i - 1].size() + 1 + 8, 100) << i;
        }
        joined << lines[i];
    }
    // Putting a blank back at each break must give the unbroken list again: a break replaces
    // exactly one blank, and no name is lost or repeated.
    EXPECT_EQ(joined.join(u' '), QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")));

    TSqlText where(QStringLiteral("WHERE"));
    where.Append(sepAnd, QString(60, u'a'));
    where.Append(sepAnd, QString(60, u'b'));
    // With sepAnd the break comes before the separator, so the new line starts with AND, whereas a
    // comma stays at the end of the old line. WHERE and the first item take 66 characters, and "
    // AND " with the second would need 65 more.
    EXPECT_EQ(where.Text,
              QStringLiteral("WHERE ") + QString(60, u'a') + QStringLiteral("\r\nAND ") + QString(60, u'b'));
    // The length counts the current line only: 4 for "AND " and 60 for the item. Counting the
    // whole text would make the next item break too early.
    EXPECT_EQ(where.LineLength, 64);
}

TEST(SchemaSqlCommand, OneTableUnqualifiedAJoinQualifiesEveryField)
{
    TSample sample;
    TSchemaView *view = TSchemaView::Create(QStringLiteral("Bodies"), sample.Schema.get());
    AddColumn(view, sample.BodyId);
    AddColumn(view, sample.BodyCustomer);
    EXPECT_EQ(ViewSql(dbSQLite, *view), std::string("SELECT \"Id\", \"Customer\" FROM \"Body\""));

    AddColumn(view, sample.CustomerLabel);
    AddJoin(view, sample.BodyCustomer, sample.CustomerId);
    // The second table brings the table name to the Body fields too, not only to the new column,
    // since both tables have a field Id. The line breaks before FROM because the column list is 57
    // characters long and the FROM part, added as one piece, has another 72.
    EXPECT_EQ(
        ViewSql(dbSQLite, *view),
        std::string("SELECT \"Body\".\"Id\", \"Body\".\"Customer\", \"Customer\".\"Label\"\r\nFROM \"Body\" "
                    "INNER JOIN \"Customer\" ON \"Body\".\"Customer\" = \"Customer\".\"Id\""));
}

TEST(SchemaSqlCommand, SelectAllOfOneTableOnceAndNestedJoins)
{
    TSample sample;
    TSchemaView *view = TSchemaView::Create(QStringLiteral("Units"), sample.Schema.get());
    // Two columns with SelectAll on the same table must give a single star. Their names All1 and
    // All2 do not appear in the statement.
    AddColumn(view, sample.UnitId, QStringLiteral("All1"))->SelectAll = true;
    AddColumn(view, sample.UnitBody, QStringLiteral("All2"))->SelectAll = true;
    EXPECT_EQ(ViewSql(dbMySQL, *view), std::string("SELECT * FROM `Unit`"));

    // This column lies two steps away from Unit, so Body has to be joined first. Body then serves
    // as the left side of both the Customer and the BodyType join.
    AddColumn(view, sample.BodyTypeLabel);
    AddJoin(view, sample.UnitBody, sample.BodyId);
    AddJoin(view, sample.BodyCustomer, sample.CustomerId);
    AddJoin(view, sample.BodyType_, sample.BodyTypeId);
    // The star is now limited to its table, `Unit`.*, as it would otherwise include the columns of
    // the joined tables. Three joins get two pairs of parentheses, one around each join except the
    // last, the form that Access requires for nested joins. Customer is joined although no column
    // of it is selected, because an inner join also decides which rows remain.
    EXPECT_EQ(
        ViewSql(dbMySQL, *view),
        std::string("SELECT `Unit`.*, `BodyType`.`Label`\r\nFROM ((`Unit` INNER JOIN `Body` ON "
                    "`Unit`.`Body` = `Body`.`Id`)\r\nINNER JOIN `Customer` ON `Body`.`Customer` = "
                    "`Customer`.`Id`)\r\nINNER JOIN `BodyType` ON `Body`.`BodyType` = `BodyType`.`Id`"));
}

TEST(SchemaSqlCommand, RowLimitPerSystem)
{
    TSample sample;
    TSchemaView *view = TSchemaView::Create(QStringLiteral("First"), sample.Schema.get());
    AddColumn(view, sample.CustomerLabel);
    // One limit on the view ends up in the place its system uses. For SQLite it leaves no trace in
    // the text, so the statement itself returns all rows.
    view->Limit = 1;
    const std::pair<TDataBase, const char *> cases[] = {
        {dbAccess, "SELECT TOP 1 [Label] FROM [Customer]"},
        {dbMSSQL, "SELECT TOP 1 [Label] FROM [Customer]"},
        {dbOracle, "SELECT \"Label\" FROM \"Customer\" WHERE (ROWNUM <= 1)"},
        {dbMySQL, "SELECT `Label` FROM `Customer` LIMIT 1"},
        {dbSQLite, "SELECT \"Label\" FROM \"Customer\""},
    };
    for (const auto &[system, expected] : cases)
        EXPECT_EQ(ViewSql(system, *view), expected);
}

TEST(SchemaSqlCommand, ConditionsOnBooleansAndParameters)
{
    TSample sample;
    TSchemaView *view = TSchemaView::Create(QStringLiteral("Active"), sample.Schema.get());
    AddColumn(view, sample.BodyId);
    TSchemaWhere *active = TSchemaWhere::Create(QString(), view);
    // Without a parameter the condition is the Boolean field itself, written as the system tests
    // for true.
    active->Field = sample.BodyActive;
    EXPECT_EQ(ViewSql(dbSQLite, *view), std::string("SELECT \"Id\" FROM \"Body\" WHERE (\"Active\" != 0)"));
    EXPECT_EQ(ViewSql(dbAccess, *view), std::string("SELECT [Id] FROM [Body] WHERE [Active]"));

    TSchemaParameter *all = TSchemaParameter::Create(QStringLiteral("Active"), view);
    // With coOR the parameter works as a switch and is not compared with the field: false leaves
    // only active rows, true lets all rows through.
    active->Parameter = all;
    active->Compare = coOR;
    EXPECT_EQ(ViewSql(dbMSSQL, *view),
              std::string("SELECT [Id] FROM [Body] WHERE (([Active] != 0) OR (:pActive != 0))"));

    TSchemaParameter *customer = TSchemaParameter::Create(QStringLiteral("Customer"), view);
    // A parameter with a value is written into the text as that value, here 1. Active has none and
    // stays a placeholder, its name prefixed with p: :pActive.
    customer->Value = 1;
    TSchemaWhere *byCustomer = TSchemaWhere::Create(QString(), view);
    // Compare is left at its default, which comes out as an equals sign. The conditions are joined
    // by AND, so the OR pair needs its own parentheses: AND binds tighter and would otherwise take
    // only :pActive with it.
    byCustomer->Field = sample.BodyCustomer;
    byCustomer->Parameter = customer;
    EXPECT_EQ(ViewSql(dbMySQL, *view),
              std::string("SELECT `Id` FROM `Body` WHERE (`Active` OR :pActive) AND (`Customer` = 1)"));
}

TEST(SchemaSqlCommand, FunctionsAggregatesGroupsAndOrders)
{
    TSample sample;
    TSchemaView *view = TSchemaView::Create(QStringLiteral("Counts"), sample.Schema.get());
    AddColumn(view, sample.BodyCustomer);
    // The field gives the column its table, but the count is written as COUNT(*), not as a count
    // of "Id".
    TSchemaColumn *count = AddColumn(view, sample.BodyId, QStringLiteral("Bodies"));
    count->Aggregate = aggCount;
    count->Alias = true;
    // Created directly because AddColumn needs a field, and this column is computed from its
    // Value.
    TSchemaColumn *name = TSchemaColumn::Create(QStringLiteral("Name"), view);
    name->Function_ = functConcat;
    // The arguments are field names separated by commas, with or without a table. Body.Active
    // comes out as plain "Active", as the statement has only one table.
    name->Value = QStringLiteral("Customer, Body.Active, Nothing");
    name->Alias = true;
    // Groups and orders are identified by their field, so the name can stay empty.
    TSchemaGroup::Create(QString(), view)->Field = sample.BodyCustomer;
    TSchemaOrder *order = TSchemaOrder::Create(QString(), view);
    order->Field = sample.BodyCustomer;
    order->Invers = true;
    EXPECT_EQ(
        ViewSql(dbOracle, *view),
        std::string("SELECT \"Customer\", COUNT(*) AS \"Bodies\", \"Customer\" || \"Active\" ||  AS \"Name\" "
                    "FROM \"Body\"\r\nGROUP BY \"Customer\" ORDER BY \"Customer\" DESC"));
}

TEST(SchemaCreateSql, TableWithKeysIndexesDefaultsAndRows)
{
    TSample sample;
    AddIndex(sample.Body, QStringLiteral("Id"), {ixPrimary}, {{sample.BodyId, {}}});
    // The same action gives different texts: MySQL writes ON DELETE CASCADE, while the SQL Server
    // line checked below ends after the referenced key.
    AddForeign(QStringLiteral("BodyCustomer"), sample.BodyCustomer, sample.CustomerId, faTryCascade);
    AddForeign(QStringLiteral("BodyBodyType"), sample.BodyType_, sample.BodyTypeId, faSetNull);
    AddIndex(sample.Body, QStringLiteral("Name"), {ixUnique},
             {{sample.BodyCustomer, {}}, {sample.BodyType_, {ioDescendend}}});
    // Serves a foreign key only: MySQL makes it with the key, SQLite needs it in the script.
    AddIndex(sample.Body, QStringLiteral("Customer"), {}, {{sample.BodyCustomer, {}}});
    // Default values are held as text and converted by the type of the field: "true" becomes true
    // in MySQL and 1 in SQL Server and SQLite. A string default is quoted, with the quote inside
    // it doubled.
    sample.BodyActive->DefaultValue = QStringLiteral("true");
    sample.BodyActive->NotNull = true;
    TSchemaField *note = AddField(sample.Body, QStringLiteral("Note"), ftString, 20);
    note->DefaultValue = QStringLiteral("O'Brien");
    // The row has a value for Note only, so the INSERT names just that column and leaves the
    // others to their defaults.
    TSchemaRecord *row = TSchemaRecord::Create(sample.Body);
    TSchemaValue *value = TSchemaValue::Create(QStringLiteral("Note"), row);
    value->Field = note;
    value->Value = QStringLiteral("it's");

    // From here on sample.Schema is null, and the schema is reached through this pointer. The
    // tables and fields themselves do not move.
    const std::unique_ptr<TSchema> schema = std::move(sample.Schema);

    TSchemaCreateSql mySql(QStringLiteral("db"), dbMySQL, {NoVisitViews});
    // With false the script has no blank lines between commands, so the positions used below hold.
    const QStringList script = mySql.BuildScript(*schema, false);
    EXPECT_EQ(script.mid(0, 3), (QStringList{"CREATE DATABASE `db` CHARACTER SET utf8mb4;", "USE `db`;",
                                             "CREATE TABLE `Customer` ("}));
    // indexOf compares whole lines and returns -1 without a match. The test stops then, since
    // mid() would deliver unrelated lines.
    const qsizetype body = script.indexOf(QStringLiteral("CREATE TABLE `Body` ("));
    ASSERT_GT(body, 0);
    // Twelve list items: six lines from CREATE TABLE to Note, three constraints, the index and two
    // lines for the row. The ENGINE line belongs to the item of the last constraint. No index on
    // `Customer` alone may appear between `Name` and the INSERT.
    EXPECT_EQ(
        Lines(script.mid(body, 12)),
        Lines(QStringList{"CREATE TABLE `Body` (", "  `Id` INTEGER AUTO_INCREMENT,", "  `Customer` INTEGER,",
                          "  `BodyType` INTEGER,", "  `Active` BIT NOT NULL DEFAULT true,",
                          "  `Note` VARCHAR(20) DEFAULT 'O''Brien',", "  CONSTRAINT `Id` PRIMARY KEY (`Id`),",
                          "  CONSTRAINT `BodyCustomer` FOREIGN KEY (`Customer`) REFERENCES `Customer` (`Id`) "
                          "ON DELETE CASCADE,",
                          "  CONSTRAINT `BodyBodyType` FOREIGN KEY (`BodyType`) REFERENCES `BodyType` (`Id`) "
                          "ON DELETE SET NULL)\r\n"
                          "  ENGINE=InnoDB;",
                          "CREATE UNIQUE INDEX `Name` ON `Body` (`Customer`,`BodyType` DESC);",
                          "INSERT INTO `Body` (`Note`)", "  VALUES ('it''s');"}));
    // Database, USE, four tables, the index and the row.
    EXPECT_EQ(mySql.CommandCount(), 8);
    QStringList commands;
    // Hands out the commands of the script built before, one call for each. The lines of a command
    // are joined by a line break, and the closing semicolon is dropped.
    mySql.ExecuteDDL([&](const QString &command) { commands << command; });
    EXPECT_EQ(commands.size(), 8);
    // Positions 0 and 1 are the database and USE, and 2 to 4 the tables up to Body. The index and
    // the row of a table follow directly after it, before the next table.
    EXPECT_EQ(commands[5],
              QStringLiteral("CREATE UNIQUE INDEX `Name` ON `Body` (`Customer`,`BodyType` DESC)"));
    EXPECT_EQ(commands[6], QStringLiteral("INSERT INTO `Body` (`Note`)\r\n  VALUES ('it''s')"));

    TSchemaCreateSql msSql(QStringLiteral("db"), dbMSSQL, {NoVisitViews});
    const QStringList msScript = msSql.BuildScript(*schema, false);
    EXPECT_TRUE(msScript.contains(QStringLiteral(
        "  CONSTRAINT [BodyCustomer] FOREIGN KEY ([Customer]) REFERENCES [Customer] ([Id]),")));
    EXPECT_TRUE(msScript.contains(QStringLiteral("  [Active] BIT NOT NULL DEFAULT 1,")));

    // SQLite: the key is declared by its type, and a second PRIMARY KEY would be refused.
    TSchemaCreateSql sqlite(QStringLiteral("db"), dbSQLite, {NoVisitViews});
    const QStringList sqliteScript = sqlite.BuildScript(*schema, true);
    EXPECT_TRUE(sqliteScript.contains(QStringLiteral("  \"Id\" INTEGER PRIMARY KEY AUTOINCREMENT,")));
    // The opening parenthesis makes the difference: it occurs in a key constraint, but not in the
    // column type PRIMARY KEY AUTOINCREMENT.
    EXPECT_FALSE(sqliteScript.join(u'\n').contains(QStringLiteral("PRIMARY KEY (")));
    EXPECT_TRUE(sqliteScript.contains(QStringLiteral("  \"Active\" TINYINT NOT NULL DEFAULT 1,")));
    // This name is the table Body plus the index Customer. That it equals the name of the foreign
    // key is a coincidence.
    EXPECT_TRUE(
        sqliteScript.contains(QStringLiteral("CREATE INDEX \"BodyCustomer\" ON \"Body\" (\"Customer\");")))
        << Lines(sqliteScript);
}

TEST(SchemaCreateSql, AnIndexOfAForeignKeyAloneIsMadeWhereTheSystemDoesNotMakeIt)
{
    TSample sample;
    // Being made by CreateLUT is what sets this table apart from Customer: the index on a key into
    // it is left out even in SQLite, where the one on Customer is made.
    TSchemaTable *trade = TSchemaTable::CreateLUT(QStringLiteral("Trade"), sample.Schema.get(), nullptr);
    TSchemaField *tradeId = AddField(trade, QStringLiteral("Id"), ftInteger);
    TSchemaField *bodyTrade = AddField(sample.Body, QStringLiteral("Trade"), ftInteger);
    AddForeign(QStringLiteral("BodyCustomer"), sample.BodyCustomer, sample.CustomerId);
    AddForeign(QStringLiteral("BodyTrade"), bodyTrade, tradeId);
    AddIndex(sample.Body, QStringLiteral("Customer"), {}, {{sample.BodyCustomer, {}}});
    // A key into a lookup table: nothing searches by it.
    AddIndex(sample.Body, QStringLiteral("Trade"), {}, {{bodyTrade, {}}});
    // More than the key's field: made everywhere.
    AddIndex(sample.Body, QStringLiteral("Kind"), {}, {{sample.BodyCustomer, {}}, {bodyTrade, {}}});
    const struct
    {
        TDataBase DataBase;
        QStringList Indexes;
    } cases[] = {
        {dbSQLite,
         {"CREATE INDEX \"BodyCustomer\" ON \"Body\" (\"Customer\");",
          "CREATE INDEX \"BodyKind\" ON \"Body\" (\"Customer\",\"Trade\");"}},
        {dbMySQL, {"CREATE INDEX `Kind` ON `Body` (`Customer`,`Trade`);"}},
        {dbAccess, {"CREATE INDEX [Kind] ON [Body] ([Customer],[Trade]);"}},
    };
    for (const auto &c : cases) {
        TSchemaCreateSql create(QStringLiteral("db"), c.DataBase, {NoVisitViews});
        // The blanks on both sides pick the lines that create an index, whether unique or not, and
        // skip the rest of the script.
        const QStringList indexes =
            create.BuildScript(*sample.Schema, false).filter(QStringLiteral(" INDEX "));
        EXPECT_EQ(Lines(indexes), Lines(c.Indexes)) << int(c.DataBase);
    }
}

TEST(SchemaCreateSql, ViewsComeLastAndBlankLinesSeparate)
{
    TSample sample;
    TSchemaView *view = TSchemaView::Create(QStringLiteral("Names"), sample.Schema.get());
    AddColumn(view, sample.CustomerLabel);
    TSchemaCreateSql create(QStringLiteral("db"), dbSQLite, {});
    const QStringList script = create.BuildScript(*sample.Schema, true);
    EXPECT_EQ(script.last(), QStringLiteral("CREATE VIEW \"Names\" AS SELECT \"Label\" FROM \"Customer\";"));
    // Five commands, four tables and the view, have four blank lines between them and none at the
    // end. SQLite gets no commands for creating or choosing a database.
    EXPECT_EQ(script.count(QString()), 4);
    EXPECT_EQ(create.CommandCount(), 5);
    TSchemaCreateSql noViews(QStringLiteral("db"), dbSQLite, {NoVisitViews});
    // The lines of the four tables and nothing else.
    EXPECT_EQ(noViews.BuildScript(*sample.Schema, false).count(), 3 + 3 + 5 + 3);
}
