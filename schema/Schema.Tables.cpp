/*
 * Creates, removes and traverses tables and the items they hold. Each Create hands the new object
 * to the list of its owner, which then owns it, and Remove takes it out of that same list. Index
 * fields and values also remove their index or row when they were the last one in it. Trace shows
 * an item to the visitor first and goes on to its contents only if the item still exists, because
 * a visitor may remove what it visits. Fields and lookup tables also set a delegate, the object
 * that texts such as the entity can come from.
 */
#include "schema/Schema.Tables.h"

#include "schema/Schema.Schema.h"
#include "schema/Schema.Visitor.h"

#include <QCoreApplication>

using SchemaListDetail::Adopt;
using SchemaListDetail::RemoveFrom;

TSchemaSchemaObject::TSchemaSchemaObject(const QString &name, TSchema *schema) : TSchemaObject(name, schema)
{}

TSchemaTableItem::TSchemaTableItem(const QString &name, TSchemaTable *table)
    : TSchemaItem(name, table), FTable(table)
{}

TSchemaTableObject::TSchemaTableObject(const QString &name, TSchemaTable *table)
    : TSchemaObject(name, table), FTable(table)
{}

// Field

TSchemaField *TSchemaField::Create(const QString &name, TSchemaTable *table)
{
    // The constructor is private, so std::make_unique cannot reach it and the object is created
    // here with new. Adopt takes over ownership; the returned pointer is only a reference for the
    // caller. The other Create methods work the same way.
    return Adopt(std::unique_ptr<TSchemaField>(new TSchemaField(name, table)), table->FFields, table);
}

void TSchemaField::Remove()
{
    RemoveFrom(Table()->FFields, this);
}

void TSchemaField::Accept(TSchemaVisitor &visitor)
{
    visitor.Visit(*this);
}

void TSchemaField::Trace(TSchemaVisitor &visitor)
{
    // The watch must exist before Accept, as it reports whether the visitor removed this field.
    // After a removal no member may be touched any more.
    const TSchemaItemWatch watch(*this);
    Accept(visitor);
    if (watch.Alive())
        TraceProperties(visitor);
}

void TSchemaField::SetFieldClass(TSchemaFieldClass *fieldClass)
{
    // ReplaceDelegate needs the old class as well as the new one, so it runs before the member is
    // overwritten. SetLookup keeps the same order.
    ReplaceDelegate(FFieldClass, fieldClass);
    FFieldClass = fieldClass;
}

void TSchemaField::SetLookup(TSchemaLookup *lookup)
{
    ReplaceDelegate(FLookup, lookup);
    FLookup = lookup;
}

void TSchemaField::SetForeign(TSchemaForeign *foreign)
{
    FForeign = foreign;
    // Target has to be set on the foreign key before it is passed in; otherwise the field gets no
    // delegate from it.
    if (foreign && foreign->Target)
        SetDelegate(foreign->Target->Table());
}

QString TSchemaField::FullName() const
{
    return Table()->Name() + QLatin1Char('.') + Name();
}

// The schema knows which class object stands for a standard role, so the field only hands over its
// own class for comparison.
bool TSchemaField::IsStdClass(TSchemaStdFieldClass stdClass) const
{
    return Schema()->IsStdClass(FFieldClass, stdClass);
}

// The field must not be null here, unlike in the shorthands that follow.
TFieldType TSchemaField::DataType(const TSchemaField *field)
{
    return field->FieldType == ftAutoInc ? ftInteger : field->FieldType;
}

// The null test comes first, so this and the shorthands below can take the result of a search
// directly, even when nothing was found.
bool IsPrimary(const TSchemaField *field)
{
    return field && field->IsStdClass(sfcPrimary);
}

bool IsMaster(const TSchemaField *field)
{
    return field && field->IsStdClass(sfcMaster);
}

bool IsOrder(const TSchemaField *field)
{
    return field && field->IsStdClass(sfcOrder);
}

bool IsActive(const TSchemaField *field)
{
    return field && field->IsStdClass(sfcActive);
}

bool IsLabel(const TSchemaField *field)
{
    return field && field->IsStdClass(sfcLabel);
}

bool IsForeign(const TSchemaField *field)
{
    return field && field->Schema()->IsStdClassIn(field->FieldClass(), {sfcMaster, sfcType, sfcLink});
}

// Foreign key

TSchemaForeign *TSchemaForeign::Create(const QString &name, TSchemaTable *table)
{
    return Adopt(std::unique_ptr<TSchemaForeign>(new TSchemaForeign(name, table)), table->FForeigns, table);
}

void TSchemaForeign::Remove()
{
    RemoveFrom(Table()->FForeigns, this);
}

void TSchemaForeign::Accept(TSchemaVisitor &visitor)
{
    visitor.Visit(*this);
}

// Index and index fields

TSchemaIndexItem::TSchemaIndexItem(const QString &name, TSchemaIndex *index)
    : TSchemaItem(name, index), FIndex(index)
{}

TSchemaIndexField *TSchemaIndexField::Create(const QString &name, TSchemaIndex *index)
{
    return Adopt(std::unique_ptr<TSchemaIndexField>(new TSchemaIndexField(name, index)), index->FIndexFields,
                 index);
}

void TSchemaIndexField::Remove()
{
    // The index is read before the removal, because this object may no longer exist after it.
    TSchemaIndex *index = Index();
    RemoveFrom(index->FIndexFields, this);
    // The list pointer is null once the last field has gone, which is the sign that the index is
    // empty and has to go too. TSchemaValue::Remove uses the same test for its row.
    if (!index->FIndexFields)
        index->Remove();
}

void TSchemaIndexField::Accept(TSchemaVisitor &visitor)
{
    visitor.Visit(*this);
}

TSchemaIndex *TSchemaIndex::Create(const QString &name, TSchemaTable *table)
{
    return Adopt(std::unique_ptr<TSchemaIndex>(new TSchemaIndex(name, table)), table->FIndices, table);
}

TSchemaIndex::~TSchemaIndex() = default;

void TSchemaIndex::Remove()
{
    RemoveFrom(Table()->FIndices, this);
}

void TSchemaIndex::Accept(TSchemaVisitor &visitor)
{
    visitor.Visit(*this);
}

void TSchemaIndex::Trace(TSchemaVisitor &visitor)
{
    const TSchemaItemWatch watch(*this);
    Accept(visitor);
    if (watch.Alive())
        IndexFields().Trace(visitor);
}

// Compares field pointers, not names. With a foreign key on CustomerId, an index on CustomerId
// alone qualifies; one on CustomerId and OrderDate does not, since it serves more than the key.
bool TSchemaIndex::IsForeignIndex() const
{
    if (IndexFields().Count() != 1)
        return false;
    const TSchemaField *field = IndexFields().At(0)->Field;
    for (int i = 0; i < Table()->Foreigns().Count(); ++i) {
        if (Table()->Foreigns().At(i)->Field == field)
            return true;
    }
    return false;
}

// Data rows and values

TSchemaData::TSchemaData(TSchemaTable *table) : TSchemaTableItem(QString(), table)
{}

// Defined here, where TSchemaValue is a complete type; in the header the row class comes before
// it.
TSchemaData::~TSchemaData() = default;

void TSchemaData::Trace(TSchemaVisitor &visitor)
{
    const TSchemaItemWatch watch(*this);
    Accept(visitor);
    // Without values the visitor still sees the row itself; NoVisitValues leaves out only its
    // contents.
    if (watch.Alive() && !visitor.Has(NoVisitValues))
        Values().Trace(visitor);
}

TSchemaRecord *TSchemaRecord::Create(TSchemaTable *table)
{
    TSchemaRecord *record =
        Adopt(std::unique_ptr<TSchemaRecord>(new TSchemaRecord(table)), table->FRecords, table);
    // The starting number is taken after Adopt, because the row has its place only once it is in
    // the list. SetIndex can give it another number later without moving it.
    record->SetIndex(record->Pos());
    NoteDataRowClass(ClassType());
    return record;
}

void TSchemaRecord::Remove()
{
    RemoveFrom(Table()->FRecords, this);
}

void TSchemaRecord::Accept(TSchemaVisitor &visitor)
{
    // The row class is noted before the visitor runs, so it already applies during Visit.
    NoteDataRowClass(ClassType());
    visitor.Visit(*this);
}

TSchemaExample *TSchemaExample::Create(TSchemaTable *table)
{
    TSchemaExample *example =
        Adopt(std::unique_ptr<TSchemaExample>(new TSchemaExample(table)), table->FExamples, table);
    example->SetIndex(example->Pos());
    NoteDataRowClass(ClassType());
    return example;
}

void TSchemaExample::Remove()
{
    RemoveFrom(Table()->FExamples, this);
}

void TSchemaExample::Accept(TSchemaVisitor &visitor)
{
    NoteDataRowClass(ClassType());
    visitor.Visit(*this);
}

TSchemaDataItem::TSchemaDataItem(const QString &name, TSchemaData *data)
    : TSchemaItem(name, data), FData(data)
{}

TSchemaValue *TSchemaValue::Create(const QString &name, TSchemaData *data)
{
    return Adopt(std::unique_ptr<TSchemaValue>(new TSchemaValue(name, data)), data->FValues, data);
}

void TSchemaValue::Remove()
{
    TSchemaData *data = Data();
    RemoveFrom(data->FValues, this);
    if (!data->FValues)
        data->Remove();
}

void TSchemaValue::Accept(TSchemaVisitor &visitor)
{
    visitor.Visit(*this);
}

// Table

TSchemaTable *TSchemaTable::Create(const QString &name, TSchema *schema)
{
    return Adopt(std::unique_ptr<TSchemaTable>(new TSchemaTable(name, schema)), schema->FTables, schema);
}

TSchemaTable *TSchemaTable::CreateLUT(const QString &name, TSchema *schema, TSchemaLookup *lookup)
{
    // The check stands before the table is built, so a name clash leaves the schema unchanged.
    if (schema->Tables().Find(name))
        throw ESchema(QCoreApplication::translate("Schema.Tables",
                                                  "der Name der LUT \"%1\" existiert bereits als Tabelle")
                          .arg(name));
    std::unique_ptr<TSchemaTable> table(new TSchemaTable(name, schema));
    // Set before the table enters FLUTs, because Remove picks the list by this value. TableClass
    // must not change between tcLookup and another class while the table is in a list, or Remove
    // would search the wrong one.
    table->TableClass = tcLookup;
    table->SetDelegate(lookup);
    return Adopt(std::move(table), schema->FLUTs, schema);
}

TSchemaTable::~TSchemaTable() = default;

void TSchemaTable::Remove()
{
    TSchema *schema = Schema();
    RemoveFrom(IsLUT() ? schema->FLUTs : schema->FTables, this);
}

void TSchemaTable::Accept(TSchemaVisitor &visitor)
{
    visitor.Visit(*this);
}

void TSchemaTable::Trace(TSchemaVisitor &visitor)
{
    const TSchemaItemWatch watch(*this);
    Accept(visitor);
    // Besides a removed table, a visitor that reports TableNotFound after its visit also ends the
    // traversal here, before any contents are shown.
    if (!watch.Alive() || visitor.TableNotFound())
        return;
    if (!visitor.Has(NoVisitFieldDefs)) {
        // Fields come first, so a visitor has already seen this table's fields when the foreign
        // keys and indexes that refer to them follow.
        Fields().Trace(visitor);
        Foreigns().Trace(visitor);
        Indices().Trace(visitor);
    }
    if (!visitor.Has(NoVisitRecords))
        Records().Trace(visitor);
    if (!visitor.Has(NoVisitExamples))
        Examples().Trace(visitor);
    // Asked again because tracing the contents has run visitor code since the first check.
    if (watch.Alive())
        TraceProperties(visitor);
}

QString TSchemaTable::GetEntity() const
{
    // The inherited method already looks at the own text and the delegate, so the name is only the
    // last resort and an entity is shown even for a table without either.
    const QString entity = TSchemaObject::GetEntity();
    return entity.isEmpty() ? Name() : entity;
}

TSchemaField *TSchemaTable::FindField(const TSchemaFieldClass *fieldClass) const
{
    // Without this test a null class would match the first field that has no class at all.
    if (!fieldClass)
        return nullptr;
    for (int i = 0; i < Fields().Count(); ++i) {
        if (Fields().At(i)->FieldClass() == fieldClass)
            return Fields().At(i);
    }
    return nullptr;
}
