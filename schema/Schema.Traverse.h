#pragma once

#include "schema/Schema.Schema.h"
#include "schema/Schema.Visitor.h"

#include <QHash>

// Hands the tables of a schema to another visitor in link-depth order: every table after the tables its
// foreign keys refer to (lookup tables only when a key reaches them). Writers of table data use it so
// that referenced rows exist first.
class TSchemaTraceDepth : public TSchemaVisitor
{
public:
    using TSchemaVisitor::Visit;
    // inner is not owned; it traces each table under its own options.
    TSchemaTraceDepth(TSchema *schema, TSchemaVisitor *inner);

    // Raises ESchema naming the tables when foreign keys form a cycle.
    void Execute();

    void Visit(TSchema &schema) override;
    void Visit(TSchemaTable &table) override;

private:
    MORV_NESTED_ENUM(TMark, tmNone, tmInProgress, tmHandled);

    TSchema *FSchema;
    TSchemaVisitor *FInner;
    QHash<const TSchemaTable *, TMark> FMarks;
    QStringList FChain;
};
