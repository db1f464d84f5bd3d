/*
 * Creates, links, visits and removes views and the items in them. A Create function builds the
 * object and hands it to a list of its owner; for a view, FSource picks which of the schema's four
 * lists that is, and Remove uses the same source to find it again. Columns also share FStdColumns
 * with their view: SetField fills it, Remove empties it and FindColumn reads it. Tracing visits a
 * view first, then its items, then its properties.
 */
#include "schema/Schema.ViewItems.h"

#include "schema/Schema.Schema.h"
#include "schema/Schema.Visitor.h"

#include <QCoreApplication>

using SchemaListDetail::Adopt;
using SchemaListDetail::RemoveFrom;

TSchemaViewItem::TSchemaViewItem(const QString &name, TSchemaView *view)
    : TSchemaItem(name, view), FView(view)
{}

TSchemaViewObject::TSchemaViewObject(const QString &name, TSchemaView *view)
    : TSchemaObject(name, view), FView(view)
{}

// Column

TSchemaColumn *TSchemaColumn::Create(const QString &name, TSchemaView *view)
{
    return Adopt(std::unique_ptr<TSchemaColumn>(new TSchemaColumn(name, view)), view->FColumns, view);
}

void TSchemaColumn::Remove()
{
    TSchemaView *view = View();
    // The slots hold plain pointers, so they are emptied before the column leaves the list;
    // FindColumn would otherwise still return it.
    for (TSchemaColumn *&entry : view->FStdColumns) {
        if (entry == this)
            entry = nullptr;
    }
    RemoveFrom(view->FColumns, this);
}

void TSchemaColumn::Accept(TSchemaVisitor &visitor)
{
    visitor.Visit(*this);
}

void TSchemaColumn::Trace(TSchemaVisitor &visitor)
{
    // The visitor may remove the column during Accept; the watch tells whether it still exists
    // before its properties are traced.
    const TSchemaItemWatch watch(*this);
    Accept(visitor);
    if (watch.Alive())
        TraceProperties(visitor);
}

void TSchemaColumn::SetField(TSchemaField *field)
{
    // ReplaceDelegate is given the old field, so it runs before FField is overwritten.
    ReplaceDelegate(FField, field);
    FField = field;
    // FieldClass prefers ColumnClass, so a ColumnClass meant to decide the slot must be set before
    // this call; assigning it later leaves FStdColumns as it is.
    const TSchemaStdFieldClass stdClass = Schema()->StdClassOf(FieldClass());
    if (stdClass != sfcNone && !View()->FStdColumns[stdClass])
        View()->FStdColumns[stdClass] = this;
}

QString TSchemaColumn::FieldName() const
{
    return Alias || !FField ? Name() : FField->Name();
}

TSchemaFieldClass *TSchemaColumn::FieldClass() const
{
    if (ColumnClass)
        return ColumnClass;
    return FField ? FField->FieldClass() : nullptr;
}

TSchemaStdFieldClass TSchemaColumn::FieldStdClass() const
{
    return Schema()->StdClassOf(FieldClass());
}

TFieldType TSchemaColumn::FieldType() const
{
    // The count is tested first because it has its own type: counting an ftString column yields
    // ftInteger even with ColumnType set, while aggMax keeps the column's type.
    if (Aggregate == aggCount)
        return ftInteger;
    if (ColumnType != ftUnknown)
        return ColumnType;
    return FField ? TSchemaField::DataType(FField) : ftUnknown;
}

// Joins, parameters, conditions, groups, orders

#define MORV_VIEW_ITEM(T, slot)                                                                              \
    T *T::Create(const QString &name, TSchemaView *view)                                                     \
    {                                                                                                        \
        return Adopt(std::unique_ptr<T>(new T(name, view)), view->slot, view);                               \
    }                                                                                                        \
    void T::Remove()                                                                                         \
    {                                                                                                        \
        RemoveFrom(View()->slot, this);                                                                      \
    }                                                                                                        \
    void T::Accept(TSchemaVisitor &visitor)                                                                  \
    {                                                                                                        \
        visitor.Visit(*this);                                                                                \
    }

// Each line defines Create, Remove and Accept for one item class. The second argument must be the
// TSchemaView member that holds this class, since Create adds to it and Remove takes from it; the
// class also has to be a friend of TSchemaView to reach it.
MORV_VIEW_ITEM(TSchemaJoin, FJoins)
MORV_VIEW_ITEM(TSchemaParameter, FParameters)
MORV_VIEW_ITEM(TSchemaWhere, FWheres)
MORV_VIEW_ITEM(TSchemaHaving, FHavings)
MORV_VIEW_ITEM(TSchemaGroup, FGroups)
MORV_VIEW_ITEM(TSchemaOrder, FOrders)
#undef MORV_VIEW_ITEM

// View

TSchemaView::TSchemaView(const QString &name, TSchema *schema, TSchemaViewSource source)
    : TSchemaSchemaObject(name, schema), FSource(source)
{}

TSchemaView::~TSchemaView() = default;

TSchemaView *TSchemaView::AddTo(std::unique_ptr<TSchemaView> view, TSchema *schema)
{
    switch (view->FSource) {
    case vsTable:
        return Adopt(std::move(view), schema->FTableViews, schema);
    case vsLookup:
        return Adopt(std::move(view), schema->FLutViews, schema);
    case vsGeneric:
        return Adopt(std::move(view), schema->FGenericViews, schema);
    case vsNative:
        // Native views leave the switch and go into FViews below.
        break;
    }
    return Adopt(std::move(view), schema->FViews, schema);
}

TSchemaView *TSchemaView::Create(const QString &name, TSchema *schema)
{
    // Only native views are checked here: CreateTable and CreateLookup give a view the very name
    // of its table.
    if (schema->FindTable(name))
        throw ESchema(QCoreApplication::translate("Schema.ViewItems",
                                                  "der Name der Sicht \"%1\" existiert bereits als Tabelle")
                          .arg(name));
    return AddTo(std::unique_ptr<TSchemaView>(new TSchemaView(name, schema, vsNative)), schema);
}

TSchemaView *TSchemaView::CreateTable(TSchemaTable *table, TSchema *schema)
{
    std::unique_ptr<TSchemaView> view(new TSchemaView(table->Name(), schema, vsTable));
    view->SetDelegate(table);
    return AddTo(std::move(view), schema);
}

TSchemaView *TSchemaView::CreateLookup(TSchemaTable *lut, TSchema *schema)
{
    std::unique_ptr<TSchemaView> view(new TSchemaView(lut->Name(), schema, vsLookup));
    view->SetDelegate(lut);
    return AddTo(std::move(view), schema);
}

TSchemaView *TSchemaView::CreateGeneric(const QString &name, TSchemaView *base, TSchema *schema)
{
    std::unique_ptr<TSchemaView> view(new TSchemaView(name, schema, vsGeneric));
    view->SetDelegate(base);
    return AddTo(std::move(view), schema);
}

void TSchemaView::Remove()
{
    TSchema *schema = Schema();
    // Must choose the same lists as AddTo, or the view would be looked for in a list that does not
    // hold it.
    switch (FSource) {
    case vsTable:
        RemoveFrom(schema->FTableViews, this);
        return;
    case vsLookup:
        RemoveFrom(schema->FLutViews, this);
        return;
    case vsGeneric:
        RemoveFrom(schema->FGenericViews, this);
        return;
    case vsNative:
        break;
    }
    RemoveFrom(schema->FViews, this);
}

void TSchemaView::Accept(TSchemaVisitor &visitor)
{
    visitor.Visit(*this);
}

void TSchemaView::Trace(TSchemaVisitor &visitor)
{
    const TSchemaItemWatch watch(*this);
    Accept(visitor);
    // A visitor that answers ViewNotFound after Accept is shown neither the items nor the
    // properties of this view.
    if (!watch.Alive() || visitor.ViewNotFound())
        return;
    Columns().Trace(visitor);
    Joins().Trace(visitor);
    Parameters().Trace(visitor);
    Wheres().Trace(visitor);
    Groups().Trace(visitor);
    Havings().Trace(visitor);
    Orders().Trace(visitor);
    if (watch.Alive())
        TraceProperties(visitor);
}

void TSchemaView::SetUnique(TSchemaTable *table)
{
    // As in TSchemaColumn::SetField, the old table is passed on before it is overwritten.
    ReplaceDelegate(FUnique, table);
    FUnique = table;
}

TSchemaColumn *TSchemaView::FindColumn(TSchemaStdFieldClass stdClass) const
{
    // SetField never enters a column for sfcNone, so that class is answered without touching the
    // array.
    return stdClass == sfcNone ? nullptr : FStdColumns[stdClass];
}
