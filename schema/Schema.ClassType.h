#pragma once

#include "foundation/base/Global.h"
#include "schema/Schema.Types.h"

#include <QString>

// The class information of the schema item classes: element name, plural, German caption with its
// grammatical gender and naming rule, the parent class and the class of the owner. Every item class
// has one TSchemaClass (its ClassType()); the schema factory and the XML layer work with these as the
// item classes of the model.

// The class information record.
struct TClassInfo
{
    QString Name;
    QString Plural;
    QString Caption;
    TGender Gender = genNEU;
    TUnique Unique = uniNo;
};

// How a class finds the class of its owner.
MORV_ENUM(TOwnerRule, orNone, orFixed, orDataRow, orObject);

// One item class. Instances are constants of the model (see Schema.ClassType.cpp); compare them by
// address.
class TSchemaClass
{
public:
    // Name, plural, caption: UTF-8 constants; an empty plural is Name followed by "s". A class without
    // class information (the abstract condition) has an empty name.
    const char *FName;
    const char *FPlural;
    const char *FCaption;
    TGender FGender;
    TUnique FUnique;
    const TSchemaClass *FParent;
    TOwnerRule FOwnerRule;
    const TSchemaClass *FOwner;

    TClassInfo Info() const;
    bool InheritsFrom(const TSchemaClass &other) const;
    // The class of the owner; nullptr for the schema. A value answers the data-row class created or
    // accepted last, a property item the class of the object it was last seen with.
    const TSchemaClass *OwnerClass() const;
    // True when itemClass may own items of this class: the owner class itself; for a property item any
    // object class, for a value any data-row class.
    bool IsOwnerClass(const TSchemaClass &itemClass) const;
};

// The values shared by all instances that OwnerClass reads. Set by the data rows and objects.
void NoteDataRowClass(const TSchemaClass &rowClass);
void NotePropertyOwnerClass(const TSchemaClass &objectClass);
const TSchemaClass &LastDataRowClass();

// The classes of the model.
namespace SchemaClass {
extern const TSchemaClass Item, Object, PropItem, TableItem, TableObject, IndexItem, DataItem, Data,
    SchemaObject, ViewItem, Condition, ViewObject, LookupObject, Field, Foreign, IndexField, Index, Value,
    Record, Example, Table, Column, Join, Parameter, Where, Group, Having, Order, View, FieldClass, Enum,
    Lookup, HelpObject, Schema;
} // namespace SchemaClass

TClassInfo ClassInfoOf(const TSchemaClass &itemClass);
QString ClassItemName(const TSchemaClass &itemClass);
QString ClassItemPlural(const TSchemaClass &itemClass);
// "Das Feld", "Der Index", "Die Tabelle".
QString DefiniteCaption(const TSchemaClass &itemClass);
// "Ein Feld", "Ein Index", "Eine Tabelle".
QString IndefiniteCaption(const TSchemaClass &itemClass);
