/*
 * Derives foreign keys and indexes from a table's fields and orders both by field position.
 * TSchemaCompletion drives it as a visitor: a visited field gets its missing key and index, a
 * visited key or index takes its order number from its field, and Sort relies on those numbers, so
 * it has to run after the visits. Completing the same table twice adds nothing.
 */
#include "schema/Schema.AutoExpand.h"

TSchemaField *TSchemaAuto::ReferredKey(const TSchemaField *field)
{
    if (!IsForeign(field))
        return nullptr;
    const TSchemaTable *table = field->Schema()->FindTable(field->Name());
    if (!table)
        return nullptr;
    TSchemaField *first = table->Fields().First();
    if (!IsPrimary(first) || TSchemaField::DataType(first) != field->FieldType)
        return nullptr;
    return first;
}

void TSchemaAutoExpand::AutoForeign(TSchemaField *field) const
{
    TSchemaField *target = ReferredKey(field);
    if (!target)
        return;
    TSchemaTable *table = field->Table();
    // Keys are matched by field, not by name, so a key defined by hand also stops the automatic
    // one.
    for (const TSchemaForeign *foreign : table->Foreigns()) {
        if (foreign->Field == field)
            return;
    }
    TSchemaForeign *foreign = TSchemaForeign::Create(table->Name() + field->Name(), table);
    foreign->Auto = true;
    foreign->Field = field;
    foreign->Target = target;
    // A NOT NULL field cannot be emptied when the referred row is deleted, so its own row goes
    // too; a nullable field is set to null and its row stays.
    foreign->Delete = field->NotNull ? faCascade : faSetNull;
    foreign->Update = faNoAction;
    field->SetForeign(foreign);
}

void TSchemaAutoExpand::AutoIndex(TSchemaField *field) const
{
    TSchemaTable *table = field->Table();
    for (const TSchemaIndex *index : table->Indices()) {
        for (const TSchemaIndexField *indexField : index->IndexFields()) {
            // The position does not matter: a field that is only second in a compound index gets
            // no index of its own.
            if (indexField->Field == field)
                return;
        }
    }
    TSchemaIndexOptions options;
    TSchemaIndexFieldOptions fieldOptions;
    // Tested first, so a primary key that also refers to another table becomes primary and unique,
    // without ioIgnoreNull.
    if (IsPrimary(field)) {
        options = {ixPrimary, ixUnique};
    } else if (ReferredKey(field)) {
        if (!field->NotNull)
            fieldOptions = {ioIgnoreNull};
    } else if (!IsOrder(field) && !IsActive(field) && !field->Lookup()) {
        return;
    }
    TSchemaIndex *index = TSchemaIndex::Create(field->Name(), table);
    index->Auto = true;
    TSchemaIndexField *indexField = TSchemaIndexField::Create(field->Name(), index);
    indexField->Field = field;
    indexField->Options = fieldOptions;
    index->Options = options;
}

TSchemaCompletion::TSchemaCompletion()
{
    Options = {NoVisitRecords, NoVisitExamples, NoVisitValues,  NoVisitViews,
               NoVisitClasses, NoVisitLookups,  NoVisitObjects, NoVisitProps};
}

void TSchemaCompletion::Visit(TSchemaField &field)
{
    FExpand.AutoForeign(&field);
    FExpand.AutoIndex(&field);
}

void TSchemaCompletion::Visit(TSchemaForeign &foreign)
{
    foreign.SetOrder(foreign.Field ? foreign.Field->Pos() : -1);
}

void TSchemaCompletion::Visit(TSchemaIndex &index)
{
    const TSchemaIndexField *first = index.IndexFields().First();
    index.SetOrder(first && first->Field ? first->Field->Pos() : -1);
}

void TSchemaCompletion::Sort(TSchemaTable *table)
{
    if (table->Foreigns().List())
        table->Foreigns().List()->Sort();
    if (table->Indices().List())
        table->Indices().List()->Sort();
}
