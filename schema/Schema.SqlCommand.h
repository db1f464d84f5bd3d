#pragma once

#include "schema/Schema.ViewSql.h"

#include <vector>

// The SELECT text of a schema view in the dialect of a database system: columns, joins, conditions,
// groups, orders and the row limit. One object builds any number of commands one after another; its
// table lists are only emptied per command.

class TSchemaView;
class TSchemaTable;
class TSchemaField;
class TSchemaColumn;
class TSchemaCondition;

class TSchemaSqlCommand : public TSchemaViewSql
{
public:
    // An ordered list of distinct tables.
    class TItemList
    {
    public:
        // Appends a table that is not in the list yet; false when it was.
        bool NotInList(TSchemaTable *table);
        void Clear() { FItems.clear(); }
        int Count() const { return int(FItems.size()); }
        const std::vector<TSchemaTable *> &Items() const { return FItems; }

    private:
        std::vector<TSchemaTable *> FItems;
    };

    using TSchemaViewSql::TSchemaViewSql;

    // The SELECT text of view; the view's columns, joins and conditions name their fields.
    QString Command(const TSchemaView &view);
    // A field qualified by its table while the view touches more than one table.
    QString ItemName(const TSchemaItem &item) const override;

private:
    void FillTableList(const TSchemaView &view);
    QString SelectClause(const TSchemaView &view);
    QString FromClause(const TSchemaView &view);
    QString JoinClause(const TSchemaView &view) const;
    QString WhereClause(const TSchemaView &view) const;
    QString ColumnText(const TSchemaColumn &column) const;
    QString FunctionText(const TSchemaColumn &column) const;
    QString ConcatPart(const TSchemaView &view, const QString &name) const;
    QString ConditionText(const TSchemaCondition &condition) const;
    QString FieldName(const TSchemaField *field) const;
    // The table and field always qualified.
    QString QualifiedName(const TSchemaField *field) const;

    TItemList FTableList;
    TItemList FFromList;
    TItemList FSelectList;
};
