/*
 * Turns schema columns, views and query parameters into the type descriptions that list entries
 * are built from. InitParameter lays down the common defaults; GetParameter and the Add methods
 * overwrite what they know better, and the Add methods register the result in the given set.
 * GetSchemaParam stands apart: it starts from an empty TTypeParam and chooses the editor from the
 * parameter's data type.
 */
#include "dbtree/DbTree.SchemaListUtils.h"

#include "dbtree/DbTree.SchemaUtils.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.Tables.h"
#include "schema/Schema.ViewItems.h"

#include <QCoreApplication>

namespace {

// The context string and the source texts together form the translation key; changing either one
// loses the existing translations.
QString Tr(const char *text)
{
    return QCoreApplication::translate("DbTree.SchemaListUtils", text);
}

// Caption and hint are translated here, so callers pass the untranslated literals; the name is
// taken over as it is. The edit type stays etString from InitParameter.
TEntryType *AddFixed(TEntryTypeSet &typeSet, int typeID, TGroupIndex group, const char *name,
                     const char *caption, const char *hint, TGender gender)
{
    TTypeParam params = TSchemaListUtils::InitParameter(typeID, group);
    params.Name = QString::fromLatin1(name);
    params.Caption = Tr(caption);
    params.Hint = Tr(hint);
    params.Gender = gender;
    return TEntryType::Add(typeSet, params);
}

} // namespace

TEditType TSchemaListUtils::GetEditType(const TSchemaColumn *column)
{
    // The key test comes first: an integer key column yields etPrimary, not etInteger.
    if (column->FieldStdClass() == sfcPrimary)
        return etPrimary;
    switch (column->FieldType()) {
    case ftString:
        return etString;
    case ftInteger:
        return etInteger;
    case ftBoolean:
        return etBool;
    case ftFloat:
        return etDouble;
    case ftDateTime:
        return etDate;
    case ftBlob:
        return etBinary;
    case ftMemo:
        return etMemo;
    // Column types not listed, such as ftSmallint, get no editor here, though GetSchemaParam maps
    // that one to etInteger.
    default:
        return etNone;
    }
}

// The text colour is read from WindowTextColor on each call, while the error and warning colours
// are fixed red and grey.
TTypeParam TSchemaListUtils::InitParameter(int typeID, TGroupIndex group)
{
    TTypeParam params;
    params.TypeID = typeID;
    params.Group = group;
    params.EditType = etString;
    params.FormatStr.clear();
    params.Color = WindowTextColor();
    params.ErrorColor = QColor(255, 0, 0);
    params.WarningColor = QColor(128, 128, 128);
    return params;
}

TTypeParam TSchemaListUtils::GetParameter(const TSchemaColumn *column, TGroupIndex group)
{
    // The column's field class serves as type id, so two columns of the same class in one group
    // get the same id.
    TTypeParam params = InitParameter(GetColumnFieldClass(column), group);
    params.FieldClass = column->FieldStdClass();
    params.Name = column->FieldName();
    // Replaces the etString default, even by etNone for a column type without an editor.
    params.EditType = GetEditType(column);
    params.Caption = column->Caption();
    params.CaptPlu = column->Plural();
    params.Hint = column->Hint();
    params.Help = column->Help();
    params.Gender = column->Gender();
    // A column may have no field, and a field no number part; default, precision, unit and prefix
    // then keep their initial values.
    if (const TSchemaField *field = column->Field()) {
        params.Default = field->DefaultValue;
        if (const TSchemaNumber *number = field->Number.get()) {
            params.Precision = number->Precision;
            params.PhysUnit = number->PhysUnit;
            params.Prefix = number->Prefix;
        }
    }
    return params;
}

TEntryType *TSchemaListUtils::AddDbNameType(TEntryTypeSet &typeSet, int typeID, TGroupIndex group)
{
    return AddFixed(typeSet, typeID, group, "Name", "Name", "Name der Datenbank", genMAL);
}

TEntryType *TSchemaListUtils::AddDatabaseType(TEntryTypeSet &typeSet, int typeID, TGroupIndex group)
{
    return AddFixed(typeSet, typeID, group, "DataBase", "Datenbank", "Datenbank-Typ", genFEM);
}

TEntryType *TSchemaListUtils::AddSourceType(TEntryTypeSet &typeSet, int typeID, TGroupIndex group)
{
    return AddFixed(typeSet, typeID, group, "Source", "Quelle", "Quelle von Datenbank", genFEM);
}

// Shares its German caption with AddDatabaseType but not its hint or gender; the name "Catalog"
// tells the two entries apart.
TEntryType *TSchemaListUtils::AddCatalogType(TEntryTypeSet &typeSet, int typeID, TGroupIndex group)
{
    return AddFixed(typeSet, typeID, group, "Catalog", "Datenbank", "Name der Datenbank", genNEU);
}

TEntryType *TSchemaListUtils::AddDbmsNameType(TEntryTypeSet &typeSet, int typeID, TGroupIndex group)
{
    return AddFixed(typeSet, typeID, group, "DBMS-Name", "Datenbank-Typ", "Datenbank Management Sytem",
                    genNEU);
}

TEntryType *TSchemaListUtils::AddDbmsVersType(TEntryTypeSet &typeSet, int typeID, TGroupIndex group)
{
    return AddFixed(typeSet, typeID, group, "DBMS-Vers", "DB-Version", "DBMS-Version", genNEU);
}

TEntryType *TSchemaListUtils::AddSourceType(TEntryTypeSet &typeSet, const TSchemaView *view,
                                            TGroupIndex group)
{
    // The id is derived from the view, unlike in the overload above, where the caller chooses it.
    TTypeParam params = InitParameter(TSchemaTreeUtils::ViewTypeID(view), group);
    params.Name = view->Name();
    // The view's name is both the entry's name and its default value.
    params.Default = view->Name();
    params.Caption = Tr("Datenquelle");
    params.Hint = view->Hint();
    params.Help = view->Help();
    params.Gender = view->Gender();
    return TEntryType::Add(typeSet, params);
}

TEntryType *TSchemaListUtils::AddEntityType(TEntryTypeSet &typeSet, const TSchemaView *view,
                                            TGroupIndex group)
{
    // Uses the same id derivation as the data source entry, so for one view both entries carry the
    // same type id and differ by name.
    TTypeParam params = InitParameter(TSchemaTreeUtils::ViewTypeID(view), group);
    params.Name = QStringLiteral("Entity");
    const TSchemaTable *table = GetEntityTable(view->Schema(), GetViewEntity(view));
    // A view whose entity has no table gives an empty default instead of failing.
    params.Default = table ? table->Name() : QString();
    params.Caption = Tr("Entität");
    params.Hint = view->Hint();
    params.Help = view->Help();
    params.Gender = genFEM;
    return TEntryType::Add(typeSet, params);
}

TTypeParam TSchemaListUtils::GetSchemaParam(const TSchemaParameter *parameter)
{
    // InitParameter is not used, so type id, group and colours keep what TTypeParam itself starts
    // with.
    TTypeParam params;
    // A parameter named Active becomes pActive, the form in which the node data sets address it;
    // the caption stays without the prefix.
    params.Name = QStringLiteral("p") + parameter->Name();
    params.Caption = parameter->Name();
    params.HideEmpty = true;
    switch (parameter->DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
        params.EditType = etString;
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftShortint:
    case ftByte:
        params.EditType = etInteger;
        // Only integers and booleans get a starting value, 1 and true; text, floating-point, date,
        // time, binary and memo parameters start without one.
        params.Default = 1;
        break;
    case ftBoolean:
        params.EditType = etBool;
        params.Default = true;
        break;
    case ftFloat:
    case ftExtended:
    case ftSingle:
        params.EditType = etDouble;
        break;
    case ftDate:
    case ftDateTime:
    case ftTimeStamp:
    case ftTimeStampOffset:
        params.EditType = etDate;
        break;
    case ftTime:
        params.EditType = etTime;
        break;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftTypedBinary:
        params.EditType = etBinary;
        break;
    case ftMemo:
    case ftWideMemo:
        params.EditType = etMemo;
        break;
    // For other data types the edit type remains the one TTypeParam starts with.
    default:
        break;
    }
    return params;
}
