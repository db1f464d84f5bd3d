#pragma once

#include "schema/Schema.Schema.h"

#include <vector>

// Primitives that copy columns, conditions and orders from one view into another. A copied column has
// the source column's name and field and nothing else of it; a copied condition or order is named like
// the column it was made from. Each answers nullptr (or nothing) for what is missing.
class TSchemaCopyFactory
{
public:
    // A generic view name on base, identifying base's unique table, updatable.
    static TSchemaView *CloneView(const QString &name, TSchemaView *base);
    static TSchemaColumn *AddColumn(const TSchemaColumn *column, TSchemaView *target);
    // The source's standard column of that class.
    static TSchemaColumn *AddColumn(TSchemaStdFieldClass stdClass, const TSchemaView *source,
                                    TSchemaView *target);
    // Every column of columns, marked SelectAll.
    static void AddColumns(const std::vector<TSchemaColumn *> &columns, TSchemaView *target);
    // The standard columns of the classes in ordinal order.
    static void AddColumns(TSchemaStdFieldClasses classes, const TSchemaView *source, TSchemaView *target);
    // All columns of source.
    static void AddColumns(const TSchemaView *source, TSchemaView *target);
    // A condition coEQ on the source's standard column of that class, without parameter.
    static TSchemaWhere *AddWhere(TSchemaStdFieldClass stdClass, const TSchemaView *source,
                                  TSchemaView *target);
    // The same with compare and a parameter named like the condition, of the field's type, value Null.
    static TSchemaWhere *AddWhere(TSchemaStdFieldClass stdClass, TSchemaCompare compare,
                                  const TSchemaView *source, TSchemaView *target);
    // The same on the column's field, for a column of any class.
    static TSchemaWhere *AddWhere(const TSchemaColumn *column, TSchemaCompare compare, TSchemaView *target);
    // An ascending order on the column's field.
    static TSchemaOrder *AddOrder(const TSchemaColumn *column, TSchemaView *target);
    // An order on the source's order column.
    static TSchemaOrder *AddOrder(const TSchemaView *source, TSchemaView *target);
};
