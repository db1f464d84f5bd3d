#pragma once

#include "schema/Schema.Schema.h"
#include "schema/Schema.Visitor.h"

// Automatic completion of a schema: the foreign keys and indexes that follow from the field classes, and
// the order of keys and indexes by their fields.

// The rules for automatic keys (stateless).
class TSchemaAuto
{
public:
    virtual ~TSchemaAuto() = default;
    // The primary-key field of the table that field refers to: field is of a master, type or link class,
    // a table (lookup tables included) is named like it, and that table's first field is a primary key
    // of field's type. nullptr when the field refers to no table.
    static TSchemaField *ReferredKey(const TSchemaField *field);
};

class TSchemaAutoExpand : public TSchemaAuto
{
public:
    // A foreign key "<table><field>" for a field that refers to another table and starts no key yet.
    void AutoForeign(TSchemaField *field) const;
    // An index named like the field for a primary key, a referring field, an order or active field and a
    // field with a lookup, unless an index holds the field already.
    void AutoIndex(TSchemaField *field) const;
};

// Completes the tables: automatic keys and indexes per field, then the order of keys and indexes.
class TSchemaCompletion : public TSchemaVisitor
{
public:
    using TSchemaVisitor::Visit;
    TSchemaCompletion();

    void Visit(TSchemaField &field) override;
    // The Pos of its field.
    void Visit(TSchemaForeign &foreign) override;
    // The Pos of the field of its first index field (-1 without).
    void Visit(TSchemaIndex &index) override;
    // Foreign keys and indexes of table by Order.
    void Sort(TSchemaTable *table);

private:
    TSchemaAutoExpand FExpand;
};
