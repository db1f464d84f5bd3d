/*
 * Builds a view from parts of another one: CloneView creates the new view, and the Add functions
 * put columns, conditions and orderings into it that refer to the same fields as the source's
 * columns. A column the source lacks travels through as nullptr and creates nothing, so callers
 * can ask for standard columns without checking first.
 */
#include "schema/Schema.CopyFactory.h"

TSchemaView *TSchemaCopyFactory::CloneView(const QString &name, TSchemaView *base)
{
    TSchemaView *view = TSchemaView::CreateGeneric(name, base, base->Schema());
    view->SetUnique(base->Unique());
    // The options are set anew instead of being taken from base; only the uniqueness is carried
    // over.
    view->Options = {voCanUpdate};
    return view;
}

TSchemaColumn *TSchemaCopyFactory::AddColumn(const TSchemaColumn *column, TSchemaView *target)
{
    if (!column)
        return nullptr;
    TSchemaColumn *copy = TSchemaColumn::Create(column->Name(), target);
    copy->SetField(column->Field());
    return copy;
}

TSchemaColumn *TSchemaCopyFactory::AddColumn(TSchemaStdFieldClass stdClass, const TSchemaView *source,
                                             TSchemaView *target)
{
    return AddColumn(source->FindColumn(stdClass), target);
}

void TSchemaCopyFactory::AddColumns(const std::vector<TSchemaColumn *> &columns, TSchemaView *target)
{
    // The result is used at once, so the vector must not contain null entries. SelectAll is set
    // only on this path, not for columns copied by standard class.
    for (const TSchemaColumn *column : columns)
        AddColumn(column, target)->SelectAll = true;
}

void TSchemaCopyFactory::AddColumns(TSchemaStdFieldClasses classes, const TSchemaView *source,
                                    TSchemaView *target)
{
    // Columns are added in enumeration order, whatever order the caller named them in. The loop
    // ends at sfcLabel, so a class declared after it would be skipped.
    for (int i = sfcNone; i <= sfcLabel; ++i) {
        const auto stdClass = TSchemaStdFieldClass(i);
        if (classes.contains(stdClass))
            AddColumn(stdClass, source, target);
    }
}

void TSchemaCopyFactory::AddColumns(const TSchemaView *source, TSchemaView *target)
{
    AddColumns(source->Columns().Snapshot(), target);
}

namespace {

TSchemaWhere *EqualTo(const TSchemaColumn *column, TSchemaView *target)
{
    if (!column)
        return nullptr;
    TSchemaWhere *where = TSchemaWhere::Create(column->Name(), target);
    where->Field = column->Field();
    where->Compare = coEQ;
    return where;
}

} // namespace

TSchemaWhere *TSchemaCopyFactory::AddWhere(TSchemaStdFieldClass stdClass, const TSchemaView *source,
                                           TSchemaView *target)
{
    // The condition gets a field and coEQ but no parameter here; the overloads with a compare
    // argument create one.
    return EqualTo(source->FindColumn(stdClass), target);
}

TSchemaWhere *TSchemaCopyFactory::AddWhere(TSchemaStdFieldClass stdClass, TSchemaCompare compare,
                                           const TSchemaView *source, TSchemaView *target)
{
    return AddWhere(source->FindColumn(stdClass), compare, target);
}

TSchemaWhere *TSchemaCopyFactory::AddWhere(const TSchemaColumn *column, TSchemaCompare compare,
                                           TSchemaView *target)
{
    TSchemaWhere *where = EqualTo(column, target);
    if (!where)
        return nullptr;
    // The parameter takes the condition's name and its field's type, or ftUnknown when the column
    // has no field.
    TSchemaParameter *parameter = TSchemaParameter::Create(where->Name(), target);
    parameter->DataType = where->Field ? where->Field->FieldType : ftUnknown;
    where->Parameter = parameter;
    where->Compare = compare;
    return where;
}

TSchemaOrder *TSchemaCopyFactory::AddOrder(const TSchemaColumn *column, TSchemaView *target)
{
    if (!column)
        return nullptr;
    TSchemaOrder *order = TSchemaOrder::Create(column->Name(), target);
    order->Field = column->Field();
    return order;
}

TSchemaOrder *TSchemaCopyFactory::AddOrder(const TSchemaView *source, TSchemaView *target)
{
    return AddOrder(source->FindColumn(sfcOrder), target);
}
