/*
 * Walks depth first along the foreign keys and passes a table to the inner visitor only after the
 * tables its keys point to.
 */
#include "schema/Schema.Traverse.h"

#include <QCoreApplication>

TSchemaTraceDepth::TSchemaTraceDepth(TSchema *schema, TSchemaVisitor *inner) : FSchema(schema), FInner(inner)
{
    Options = {NoVisitLUTs,    NoVisitFieldDefs, NoVisitRecords, NoVisitExamples, NoVisitViews,
               NoVisitClasses, NoVisitLookups,   NoVisitObjects, NoVisitProps};
}

void TSchemaTraceDepth::Execute()
{
    FSchema->Trace(*this);
}

void TSchemaTraceDepth::Visit(TSchema &schema)
{
    // Clearing here lets the object run again, even after a cycle error left marks and chain
    // half-filled.
    FMarks.clear();
    FChain.clear();
    schema.Accept(*FInner);
}

void TSchemaTraceDepth::Visit(TSchemaTable &table)
{
    const TMark mark = FMarks.value(&table, tmNone);
    if (mark == tmHandled)
        return;
    FChain << table.Name();
    // Keys from X to A, A to B and B to A give the chain X, A, B, A; cutting at the first A
    // reports A -> B -> A.
    if (mark == tmInProgress) {
        // Following the keys any further would never end.
        throw ESchema(
            QCoreApplication::translate("Schema.Traverse", "Die Fremdschlüssel bilden einen Zyklus: %1")
                .arg(FChain.mid(FChain.indexOf(table.Name())).join(QStringLiteral(" -> "))));
    }
    FMarks.insert(&table, tmInProgress);
    for (const TSchemaForeign *foreign : table.Foreigns()) {
        if (foreign->Target)
            Visit(*foreign->Target->Table());
    }
    table.Trace(*FInner);
    FMarks.insert(&table, tmHandled);
    FChain.removeLast();
}
