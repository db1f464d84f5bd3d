/*
 * Checks how the schema list helpers turn columns, query parameters, views and connection
 * properties into the entries of a property list. The column tests take their columns from the
 * global schema through PassColumn, while the query parameter test builds a small schema in
 * memory. Results are compared with fixed German texts, type ids, groups and edit types, so a
 * changed text in the schema or a renumbered type id shows up here. The tests share no state of
 * their own and depend on no order.
 */
#include "database/Data.Main.h"
#include "dbtree/DbTree.SchemaListUtils.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.ViewItems.h"

#include <gtest/gtest.h>

namespace {

// Compares the field names case-sensitively and stops at the first match. ADD_FAILURE marks the
// test as failed without ending it, so a caller that goes on has to expect nullptr.
const TSchemaColumn *PassColumn(const char *name)
{
    for (const TSchemaColumn *column : GetEntityView(&GetSchema(), ePass)->Columns())
        if (column->FieldName() == QLatin1String(name))
            return column;
    ADD_FAILURE() << "no column " << name;
    return nullptr;
}

TEST(SchemaListUtilsTest, EditKindFollowsKeyAndFieldType)
{
    // The key Id expects etPrimary and not a number type: being the key goes before the type of
    // the field. Comment and Report show that text columns part into memo and string.
    const struct
    {
        const char *Column;
        TEditType Edit;
    } cases[] = {{"Id", etPrimary},   {"Operator", etInteger}, {"Active", etBool},       {"Time", etDate},
                 {"Comment", etMemo}, {"Report", etString},    {"Temperature", etDouble}};
    for (const auto &c : cases) {
        const TSchemaColumn *column = PassColumn(c.Column);
        // Ends the test at a missing column, before GetEditType would be handed nullptr.
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(TSchemaListUtils::GetEditType(column), c.Edit) << c.Column;
    }
}

TEST(SchemaListUtilsTest, ParameterOfAColumnTakesItsClassTextsDefaultAndNumberFormat)
{
    // The second argument is the group and comes back unchanged, here as 2.
    const TTypeParam params = TSchemaListUtils::GetParameter(PassColumn("Temperature"), 2);
    // A column without a type id of its own gets fcUser; Time below has one and gets fcTime.
    EXPECT_EQ(params.TypeID, fcUser);
    EXPECT_EQ(params.Group, 2);
    EXPECT_EQ(params.Name, QStringLiteral("Temperature"));
    EXPECT_EQ(params.EditType, etDouble);
    EXPECT_EQ(params.Default.toDouble(), 25.0);
    EXPECT_EQ(params.Caption, QStringLiteral("Temperatur"));
    EXPECT_EQ(params.Hint, QStringLiteral("Temperatur bei Durchgang"));
    EXPECT_EQ(params.Precision, 3);
    EXPECT_EQ(params.PhysUnit, puCelsius);
    EXPECT_EQ(params.ErrorColor, QColor(255, 0, 0));
    EXPECT_EQ(params.WarningColor, QColor(128, 128, 128));
    // A type id of its own does not make a field special in its class: Time stays sfcNone, the key
    // Id becomes sfcPrimary.
    const TTypeParam time = TSchemaListUtils::GetParameter(PassColumn("Time"), 0);
    EXPECT_EQ(time.TypeID, fcTime);
    EXPECT_EQ(time.FieldClass, sfcNone);
    EXPECT_EQ(TSchemaListUtils::GetParameter(PassColumn("Id"), 0).FieldClass, sfcPrimary);
}

TEST(SchemaListUtilsTest, ConnectionRowsHaveTheirFixedNamesAndTexts)
{
    TEntryTypeSet typeSet(QStringLiteral("Connections"), 0);
    // The numbers are the type id and then the group: 15 and 4 for the catalog return as "|15|4|"
    // in its row.
    TSchemaListUtils::AddDbNameType(typeSet, 1, 1);
    TSchemaListUtils::AddDatabaseType(typeSet, 2, 1);
    TSchemaListUtils::AddSourceType(typeSet, 3, 1);
    TSchemaListUtils::AddCatalogType(typeSet, 15, 4);
    TSchemaListUtils::AddDbmsNameType(typeSet, 7, 4);
    TSchemaListUtils::AddDbmsVersType(typeSet, 13, 4);
    // One string for each entry lets a single comparison cover seven properties and also the order
    // in which the entries were added.
    QStringList rows;
    for (const auto &type : typeSet.Types()) {
        const TTypeParam &p = type->Params();
        // The three texts are filled in together; each later arg takes the lowest placeholder
        // left, so the order of the calls decides the columns: gender, type id, group, edit type.
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                    .arg(p.Name, p.Caption, p.Hint)
                    .arg(int(p.Gender))
                    .arg(p.TypeID)
                    .arg(p.Group)
                    .arg(int(p.EditType));
    }
    // Gender and edit type go through their enum constants and survive a renumbering, while type
    // ids and groups are pinned as numbers.
    EXPECT_EQ(
        rows,
        QStringList({
            QStringLiteral("Name|Name|Name der Datenbank|%1|1|1|%2").arg(int(genMAL)).arg(int(etString)),
            QStringLiteral("DataBase|Datenbank|Datenbank-Typ|%1|2|1|%2").arg(int(genFEM)).arg(int(etString)),
            QStringLiteral("Source|Quelle|Quelle von Datenbank|%1|3|1|%2")
                .arg(int(genFEM))
                .arg(int(etString)),
            QStringLiteral("Catalog|Datenbank|Name der Datenbank|%1|15|4|%2")
                .arg(int(genNEU))
                .arg(int(etString)),
            QStringLiteral("DBMS-Name|Datenbank-Typ|Datenbank Management Sytem|%1|7|4|%2")
                .arg(int(genNEU))
                .arg(int(etString)),
            QStringLiteral("DBMS-Vers|DB-Version|DBMS-Version|%1|13|4|%2")
                .arg(int(genNEU))
                .arg(int(etString)),
        }));
}

TEST(SchemaListUtilsTest, SourceAndEntityRowsNameTheView)
{
    TEntryTypeSet typeSet(QStringLiteral("Pass"), ePass);
    const TSchemaView *view = GetEntityView(&GetSchema(), ePass);
    // Given a view in place of a type id, the helper takes the id from the view's entity and uses
    // the view's name both as name and as default.
    const TTypeParam source = TSchemaListUtils::AddSourceType(typeSet, view, 4)->Params();
    const TTypeParam entity = TSchemaListUtils::AddEntityType(typeSet, view, 4)->Params();
    EXPECT_EQ(source.Name, view->Name());
    EXPECT_EQ(source.Default.toString(), view->Name());
    EXPECT_EQ(source.Caption, QStringLiteral("Datenquelle"));
    EXPECT_EQ(source.TypeID, ePass);
    EXPECT_EQ(entity.Name, QStringLiteral("Entity"));
    EXPECT_EQ(entity.Default.toString(), QStringLiteral("Pass"));
    EXPECT_EQ(entity.Caption, QStringLiteral("Entität"));
    EXPECT_EQ(entity.Gender, genFEM);
}

TEST(SchemaListUtilsTest, QueryParameterEntryByDataType)
{
    // The test holds just the schema in an owning pointer; view and parameters are created below
    // it and are not deleted here.
    std::unique_ptr<TSchema> schema = TSchema::Create(QStringLiteral("Params"));
    TSchemaView *view = TSchemaView::Create(QStringLiteral("Query"), schema.get());
    // Integer types default to 1 and booleans to true; the others have no default. A type without
    // an editor, such as ftGuid, ends as etNone.
    const struct
    {
        TFieldType Type;
        TEditType Edit;
        QVariant Default;
    } cases[] = {
        {ftString, etString, {}},      {ftFixedWideChar, etString, {}},
        {ftSmallint, etInteger, 1},    {ftAutoInc, etInteger, 1},
        {ftByte, etInteger, 1},        {ftBoolean, etBool, true},
        {ftExtended, etDouble, {}},    {ftSingle, etDouble, {}},
        {ftDate, etDate, {}},          {ftTimeStampOffset, etDate, {}},
        {ftTime, etTime, {}},          {ftVarBytes, etBinary, {}},
        {ftTypedBinary, etBinary, {}}, {ftWideMemo, etMemo, {}},
        {ftGuid, etNone, {}},
    };
    int number = 0;
    for (const auto &c : cases) {
        // Counting up first gives the names Wert1 to Wert15, so no two parameters of the view
        // collide. The third is expected as "pWert3" with the caption "Wert3": the prefix goes
        // into the name alone.
        TSchemaParameter *parameter = TSchemaParameter::Create(QStringLiteral("Wert%1").arg(++number), view);
        parameter->DataType = c.Type;
        const TTypeParam params = TSchemaListUtils::GetSchemaParam(parameter);
        EXPECT_EQ(params.Name, QStringLiteral("pWert%1").arg(number));
        EXPECT_EQ(params.Caption, QStringLiteral("Wert%1").arg(number));
        EXPECT_TRUE(params.HideEmpty);
        EXPECT_EQ(params.EditType, c.Edit) << "type " << int(c.Type);
        EXPECT_EQ(params.Default, c.Default) << "type " << int(c.Type);
    }
}

} // namespace
