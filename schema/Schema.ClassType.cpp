/*
 * Defines the constant table of schema item classes and answers questions about them: names,
 * captions with their German article, ancestry and owner. The entries point to each other by
 * address, parent links forming a tree with Item at its root, so a class test is a pointer
 * comparison. Values and properties have no fixed owner; for them OwnerClass returns whatever the
 * two Note functions recorded last, which makes its answer depend on earlier calls, while
 * IsOwnerClass depends on the table alone.
 */
#include "schema/Schema.ClassType.h"

#include <QCoreApplication>

namespace SchemaClass {
// Marks the caption for the translation tools but leaves the plain literal, which a constant
// initializer needs. The translation itself happens in Info, whose context string has to stay
// equal to this one or the lookup finds nothing.
#define MORV_CAPTION(text) QT_TRANSLATE_NOOP("Schema.ClassType", text)
// clang-format off
constinit const TSchemaClass Item{"Element", "", MORV_CAPTION("Element"), genNEU, uniNo, nullptr, orNone, nullptr};
constinit const TSchemaClass Object{"Object", "", MORV_CAPTION("Objekt"), genNEU, uniNo, &Item, orNone, nullptr};
constinit const TSchemaClass PropItem{"Property", "Properties", MORV_CAPTION("Property"), genFEM, uniYes, &Item, orObject, nullptr};
// Table is defined further down; its address can be used here because the header declares it
// extern. As constinit demands constant initialization, these links are in place before any
// dynamic initializer in another source file runs.
constinit const TSchemaClass TableItem{"", "", "", genNEU, uniNo, &Item, orFixed, &Table};
constinit const TSchemaClass TableObject{"", "", "", genNEU, uniNo, &Object, orFixed, &Table};
constinit const TSchemaClass IndexItem{"", "", "", genNEU, uniNo, &Item, orFixed, &Index};
constinit const TSchemaClass DataItem{"", "", "", genNEU, uniNo, &Item, orDataRow, nullptr};
constinit const TSchemaClass Data{"", "", "", genNEU, uniNo, &TableItem, orFixed, &Table};
constinit const TSchemaClass SchemaObject{"", "", "", genNEU, uniNo, &Object, orFixed, &Schema};
constinit const TSchemaClass ViewItem{"", "", "", genNEU, uniNo, &Item, orFixed, &View};
constinit const TSchemaClass Condition{"", "", "", genNEU, uniNo, &ViewItem, orFixed, &View};
constinit const TSchemaClass ViewObject{"", "", "", genNEU, uniNo, &Object, orFixed, &View};
constinit const TSchemaClass LookupObject{"", "", "", genNEU, uniNo, &Object, orFixed, &Lookup};
constinit const TSchemaClass Field{"Field", "", MORV_CAPTION("Feld"), genNEU, uniStrict, &TableObject, orFixed, &Table};
constinit const TSchemaClass Foreign{"Foreign", "", MORV_CAPTION("Fremdschlüssel"), genMAL, uniAuto, &TableItem, orFixed, &Table};
constinit const TSchemaClass IndexField{"IxField", "", MORV_CAPTION("Index-Feld"), genNEU, uniStrict, &IndexItem, orFixed, &Index};
constinit const TSchemaClass Index{"Index", "Indices", MORV_CAPTION("Index"), genMAL, uniAuto, &TableItem, orFixed, &Table};
// The owner rule is repeated from DataItem because it is not inherited: OwnerClass and
// IsOwnerClass read the entry's own rule and do not go up to the parent.
constinit const TSchemaClass Value{"Value", "", MORV_CAPTION("Wert"), genMAL, uniStrict, &DataItem, orDataRow, nullptr};
constinit const TSchemaClass Record{"Record", "", MORV_CAPTION("Datensatz"), genMAL, uniNo, &Data, orFixed, &Table};
constinit const TSchemaClass Example{"Example", "", MORV_CAPTION("Beispiel"), genNEU, uniNo, &Data, orFixed, &Table};
constinit const TSchemaClass Table{"Table", "", MORV_CAPTION("Tabelle"), genFEM, uniStrict, &SchemaObject, orFixed, &Schema};
constinit const TSchemaClass Column{"Column", "", MORV_CAPTION("Spalte"), genFEM, uniStrict, &ViewObject, orFixed, &View};
constinit const TSchemaClass Join{"Join", "", MORV_CAPTION("Join"), genNEU, uniNo, &ViewItem, orFixed, &View};
constinit const TSchemaClass Parameter{"Parameter", "", MORV_CAPTION("Parameter"), genMAL, uniStrict, &ViewItem, orFixed, &View};
constinit const TSchemaClass Where{"Where", "", MORV_CAPTION("Bedingung"), genFEM, uniNo, &Condition, orFixed, &View};
constinit const TSchemaClass Group{"Group", "", MORV_CAPTION("Gruppe"), genFEM, uniNo, &ViewItem, orFixed, &View};
constinit const TSchemaClass Having{"Having", "", MORV_CAPTION("Having-Klausel"), genFEM, uniNo, &Condition, orFixed, &View};
constinit const TSchemaClass Order{"Order", "", MORV_CAPTION("Ordnung-Klausel"), genFEM, uniNo, &ViewItem, orFixed, &View};
constinit const TSchemaClass View{"View", "", MORV_CAPTION("Sicht"), genFEM, uniStrict, &SchemaObject, orFixed, &Schema};
constinit const TSchemaClass FieldClass{"Class", "Classes", MORV_CAPTION("Feld-Klasse"), genFEM, uniStrict, &SchemaObject, orFixed, &Schema};
constinit const TSchemaClass Enum{"Enum", "", MORV_CAPTION("Enumeration"), genFEM, uniStrict, &LookupObject, orFixed, &Lookup};
constinit const TSchemaClass Lookup{"Lookup", "", MORV_CAPTION("Lookup"), genNEU, uniStrict, &SchemaObject, orFixed, &Schema};
// Shares the element name "Object" with the abstract Object above, so a name alone does not
// identify a class.
constinit const TSchemaClass HelpObject{"Object", "", MORV_CAPTION("Objekt"), genNEU, uniStrict, &SchemaObject, orFixed, &Schema};
constinit const TSchemaClass Schema{"Schema", "Schemata", MORV_CAPTION("Datenbankschema"), genMAL, uniStrict, &Object, orNone, nullptr};
// clang-format on
#undef MORV_CAPTION
} // namespace SchemaClass

namespace {
// Until a Note function is called, a value reports Record as its owner and a property reports
// Schema.
const TSchemaClass *s_dataRowClass = &SchemaClass::Record;
const TSchemaClass *s_propertyOwnerClass = &SchemaClass::Schema;
} // namespace

void NoteDataRowClass(const TSchemaClass &rowClass)
{
    // Only the address is kept, so the argument must outlive later queries, as the constants of
    // the model do.
    s_dataRowClass = &rowClass;
}

void NotePropertyOwnerClass(const TSchemaClass &objectClass)
{
    s_propertyOwnerClass = &objectClass;
}

const TSchemaClass &LastDataRowClass()
{
    return *s_dataRowClass;
}

TClassInfo TSchemaClass::Info() const
{
    TClassInfo info;
    // A class with an empty name, such as TableItem, yields the default record: empty texts,
    // genNEU and uniNo, whatever its entry says.
    if (!*FName)
        return info;
    info.Name = QString::fromUtf8(FName);
    // "Field" becomes "Fields", while "Index" brings its own "Indices" because the added "s" would
    // give "Indexs".
    info.Plural = *FPlural ? QString::fromUtf8(FPlural) : info.Name + QLatin1Char('s');
    info.Caption = QCoreApplication::translate("Schema.ClassType", FCaption);
    info.Gender = FGender;
    info.Unique = FUnique;
    return info;
}

bool TSchemaClass::InheritsFrom(const TSchemaClass &other) const
{
    // Starts at the class itself, so a class inherits from itself. Field passes TableObject and
    // Object and ends at Item, whose parent is null.
    for (const TSchemaClass *c = this; c; c = c->FParent) {
        if (c == &other)
            return true;
    }
    return false;
}

const TSchemaClass *TSchemaClass::OwnerClass() const
{
    switch (FOwnerRule) {
    case orFixed:
        return FOwner;
    case orDataRow:
        return s_dataRowClass;
    case orObject:
        return s_propertyOwnerClass;
    case orNone:
        break;
    }
    return nullptr;
}

bool TSchemaClass::IsOwnerClass(const TSchemaClass &itemClass) const
{
    // The flexible rules accept descendants: a value may belong to Record or Example, as both
    // derive from Data, and a property may belong to Field but not to Index, whose line runs
    // through TableItem to Item without meeting Object. The fixed rule wants exactly the owner
    // class; a class derived from it is refused.
    switch (FOwnerRule) {
    case orObject:
        return itemClass.InheritsFrom(SchemaClass::Object);
    case orDataRow:
        return itemClass.InheritsFrom(SchemaClass::Data);
    case orFixed:
        return &itemClass == FOwner;
    case orNone:
        break;
    }
    return false;
}

TClassInfo ClassInfoOf(const TSchemaClass &itemClass)
{
    return itemClass.Info();
}

QString ClassItemName(const TSchemaClass &itemClass)
{
    return itemClass.Info().Name;
}

QString ClassItemPlural(const TSchemaClass &itemClass)
{
    return itemClass.Info().Plural;
}

QString DefiniteCaption(const TSchemaClass &itemClass)
{
    const TClassInfo info = itemClass.Info();
    // The article pattern is translated with %1 still in it, so a translation can place the
    // caption freely. Neuter leaves the switch and takes the last return, as does a class without
    // a name, which gives "Das " and no caption.
    switch (info.Gender) {
    case genMAL:
        return QCoreApplication::translate("Schema.ClassType", "Der %1").arg(info.Caption);
    case genFEM:
        return QCoreApplication::translate("Schema.ClassType", "Die %1").arg(info.Caption);
    case genNEU:
        break;
    }
    return QCoreApplication::translate("Schema.ClassType", "Das %1").arg(info.Caption);
}

QString IndefiniteCaption(const TSchemaClass &itemClass)
{
    const TClassInfo info = itemClass.Info();
    // Masculine and neuter share "Ein" in German, so only the feminine needs a case of its own.
    if (info.Gender == genFEM)
        return QCoreApplication::translate("Schema.ClassType", "Eine %1").arg(info.Caption);
    return QCoreApplication::translate("Schema.ClassType", "Ein %1").arg(info.Caption);
}
