/*
 * Creates, walks and empties the tree below a schema. Objects are created straight into their
 * owning list, and the caller gets a plain pointer that is good only until the object is removed
 * or the tree is freed. Trace hands an object to the visitor, then its children and properties,
 * and checks in between whether the visitor has removed it. FStdClasses is a side table of plain
 * pointers into the class list, so creating, removing and freeing classes must keep it in step.
 */
#include "schema/Schema.Schema.h"

#include "schema/Schema.EnumStrings.h"
#include "schema/Schema.Visitor.h"

using SchemaListDetail::Adopt;
using SchemaListDetail::RemoveFrom;

// Field class

TSchemaFieldClass *TSchemaFieldClass::Create(const QString &name, TSchema *schema)
{
    TSchemaFieldClass *fieldClass = Adopt(
        std::unique_ptr<TSchemaFieldClass>(new TSchemaFieldClass(name, schema)), schema->FClasses, schema);
    schema->RegisterStdClass(fieldClass);
    return fieldClass;
}

void TSchemaFieldClass::Remove()
{
    TSchema *schema = Schema();
    // The standard-class table does not own its entries, so the pointer is cleared before the
    // class leaves its list. The slot then stays empty until another class with a matching name is
    // registered.
    for (TSchemaFieldClass *&entry : schema->FStdClasses) {
        if (entry == this)
            entry = nullptr;
    }
    RemoveFrom(schema->FClasses, this);
}

void TSchemaFieldClass::Accept(TSchemaVisitor &visitor)
{
    visitor.Visit(*this);
}

void TSchemaFieldClass::Trace(TSchemaVisitor &visitor)
{
    // The visitor may remove this class during Accept. The watch is a local set up beforehand, so
    // it can still be asked afterwards without touching members of an object that is gone.
    const TSchemaItemWatch watch(*this);
    Accept(visitor);
    if (watch.Alive())
        TraceProperties(visitor);
}

// Lookup and its values

TSchemaLookupObject::TSchemaLookupObject(const QString &name, TSchemaLookup *lookup)
    : TSchemaObject(name, lookup), FLookup(lookup)
{}

TSchemaEnum *TSchemaEnum::Create(const QString &name, TSchemaLookup *lookup)
{
    // Read before Adopt, since afterwards the new value would itself be the last. Numbering
    // continues from the last value's Index, not from the count: after values 0, 1 and 5 the next
    // one gets 6.
    const TSchemaEnum *last = lookup->Enums().Last();
    const int index = last ? last->Index + 1 : 0;
    TSchemaEnum *value =
        Adopt(std::unique_ptr<TSchemaEnum>(new TSchemaEnum(name, lookup)), lookup->FEnums, lookup);
    value->Index = index;
    return value;
}

void TSchemaEnum::Remove()
{
    // Fetched first, because this value must not be used once it has been taken out of the list.
    TSchemaLookup *lookup = Lookup();
    RemoveFrom(lookup->FEnums, this);
    // The list pointer is null once the last value has gone, and a lookup without values is then
    // removed as well.
    if (!lookup->FEnums)
        lookup->Remove();
}

void TSchemaEnum::Accept(TSchemaVisitor &visitor)
{
    visitor.Visit(*this);
}

void TSchemaEnum::Trace(TSchemaVisitor &visitor)
{
    const TSchemaItemWatch watch(*this);
    Accept(visitor);
    if (watch.Alive())
        TraceProperties(visitor);
}

TSchemaLookup *TSchemaLookup::Create(const QString &name, TSchema *schema)
{
    return Adopt(std::unique_ptr<TSchemaLookup>(new TSchemaLookup(name, schema)), schema->FLookups, schema);
}

TSchemaLookup::~TSchemaLookup() = default;

void TSchemaLookup::Remove()
{
    RemoveFrom(Schema()->FLookups, this);
}

void TSchemaLookup::Accept(TSchemaVisitor &visitor)
{
    visitor.Visit(*this);
}

void TSchemaLookup::Trace(TSchemaVisitor &visitor)
{
    const TSchemaItemWatch watch(*this);
    Accept(visitor);
    if (watch.Alive())
        Enums().Trace(visitor);
    // Asked a second time because tracing the values can end the lookup too: removing its last
    // value removes the lookup.
    if (watch.Alive())
        TraceProperties(visitor);
}

// Help object

TSchemaHelpObject *TSchemaHelpObject::Create(const QString &name, TSchema *schema)
{
    return Adopt(std::unique_ptr<TSchemaHelpObject>(new TSchemaHelpObject(name, schema)), schema->FObjects,
                 schema);
}

void TSchemaHelpObject::Remove()
{
    RemoveFrom(Schema()->FObjects, this);
}

void TSchemaHelpObject::Accept(TSchemaVisitor &visitor)
{
    visitor.Visit(*this);
}

// Schema

TSchema::TSchema(const QString &name) : TSchemaObject(name, nullptr)
{
    // The base constructor had no owner to take a schema from. The text getters read
    // FSchema->AutoTitle, so it has to be set before any of them is called.
    FSchema = this;
}

std::unique_ptr<TSchema> TSchema::Create(const QString &name)
{
    return std::unique_ptr<TSchema>(new TSchema(name));
}

TSchema::~TSchema()
{
    FreeTree();
}

void TSchema::FreeTree()
{
    // References between the lists point forwards and backwards; no destructor follows them, so the
    // order only mirrors how the tree was built.
    FTables.reset();
    FViews.reset();
    FTableViews.reset();
    FGenericViews.reset();
    // Cleared together with the classes it points to, because after Remove the schema lives on and
    // can still be asked for its standard classes.
    FStdClasses.fill(nullptr);
    FClasses.reset();
    FLookups.reset();
    FLUTs.reset();
    FLutViews.reset();
    FObjects.reset();
}

// Display texts, version numbers and AutoTitle are kept; only the lists and the properties go.
void TSchema::Remove()
{
    FreeTree();
    ClearProperties();
}

void TSchema::Accept(TSchemaVisitor &visitor)
{
    visitor.Visit(*this);
}

// Tables, lookup tables, views, classes, lookups and help objects are visited unless a NoVisit
// flag excludes them, while table views and generic views need a flag to be included. Remove only
// empties a schema, so no watch is needed here.
void TSchema::Trace(TSchemaVisitor &visitor)
{
    Accept(visitor);
    const bool lutsFirst = visitor.Has(VisitLUTsFirst);
    // VisitLUTsFirst only moves the lookup tables ahead of the tables; this condition and the
    // later one exclude each other, so they are never traced twice.
    if (lutsFirst && !visitor.Has(NoVisitLUTs))
        LUTs().Trace(visitor);
    if (!visitor.Has(NoVisitTables))
        Tables().Trace(visitor);
    if (!lutsFirst && !visitor.Has(NoVisitLUTs))
        LUTs().Trace(visitor);
    if (!visitor.Has(NoVisitViews))
        Views().Trace(visitor);
    if (visitor.Has(VisitTableViews))
        TableViews().Trace(visitor);
    if (visitor.Has(VisitGenericViews))
        GenericViews().Trace(visitor);
    if (!visitor.Has(NoVisitClasses))
        Classes().Trace(visitor);
    if (!visitor.Has(NoVisitLookups))
        Lookups().Trace(visitor);
    if (!visitor.Has(NoVisitObjects))
        Objects().Trace(visitor);
    TraceProperties(visitor);
}

TSchemaTable *TSchema::FindTable(const QString &name) const
{
    if (TSchemaTable *table = Tables().Find(name))
        return table;
    return LUTs().Find(name);
}

TSchemaField *TSchema::FindField(const QString &tableDotField) const
{
    // Splits at the first dot: "Kunde.Name" has it at 5, giving table "Kunde" and field "Name",
    // while "A.B.C" asks table "A" for field "B.C". The test below turns away a missing dot (-1),
    // a leading one (0) and a trailing one.
    const qsizetype dot = tableDotField.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == tableDotField.size() - 1)
        return nullptr;
    const TSchemaTable *table = Tables().Find(tableDotField.left(dot));
    return table ? table->Fields().Find(tableDotField.mid(dot + 1)) : nullptr;
}

TSchemaFieldClass *TSchema::FindClass(TSchemaStdFieldClass stdClass) const
{
    // sfcNone stands for no class and must not be used as an index into the table.
    return stdClass == sfcNone ? nullptr : FStdClasses[stdClass];
}

void TSchema::RegisterStdClass(TSchemaFieldClass *fieldClass)
{
    const TSchemaStdFieldClass stdClass = TSchemaStdFieldClassStrings::Decode(fieldClass->Name());
    // The first class registered for a role keeps it; later ones with the same name are ordinary
    // classes.
    if (stdClass != sfcNone && !FStdClasses[stdClass])
        FStdClasses[stdClass] = fieldClass;
}

bool TSchema::IsStdClass(const TSchemaFieldClass *fieldClass, TSchemaStdFieldClass stdClass) const
{
    // Compares the object, not its name. Without the null test, nullptr would match a role whose
    // slot is empty.
    return fieldClass && stdClass != sfcNone && FStdClasses[stdClass] == fieldClass;
}

bool TSchema::IsStdClassIn(const TSchemaFieldClass *fieldClass, TSchemaStdFieldClasses stdClasses) const
{
    return StdClassOf(fieldClass) != sfcNone && stdClasses.contains(StdClassOf(fieldClass));
}

TSchemaStdFieldClass TSchema::StdClassOf(const TSchemaFieldClass *fieldClass) const
{
    // A null pointer would otherwise be found in the first empty slot and reported as that role.
    if (!fieldClass)
        return sfcNone;
    for (int i = sfcPrimary; i < int(FStdClasses.size()); ++i) {
        if (FStdClasses[std::size_t(i)] == fieldClass)
            return TSchemaStdFieldClass(i);
    }
    return sfcNone;
}
