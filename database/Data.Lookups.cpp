/*
 * Compares the schema's seed rows of two lookup tables with the rows in the connected database and
 * writes only where they differ. SyncLUTs picks the tables; SyncLUT works through one of them,
 * opening the same data set anew for each seed id.
 */
#include "database/Data.Lookups.h"

#include "resultdb/Data.Types.h"
#include "schema/Schema.Schema.h"

void TLutDataSets::SyncLUTs(TDataSystem &system)
{
    // The group owns the data sets SyncLUT creates and frees them at the end of this scope, also
    // when a database error passes through.
    TLutDataSets dataSets(system, ltdConnect);
    for (int kind = lutTrade; kind <= lutAttachType; ++kind) {
        const auto lookupType = TLookupType(kind);
        if (lookupType == lutGuideline || lookupType == lutPointType)
            dataSets.SyncLUT(lookupType);
    }
}

void TLutDataSets::SyncLUT(TLookupType lookupType)
{
    TSchema &schema = Schema();
    const TSchemaLookup *lookup = GetSchemaLookup(&schema, lookupType);
    const TSchemaTable *lut = schema.LUTs().Find(lookup->Name());
    TSchemaView *view = System().ViewFactory().BuildView(
        QStringLiteral("Sync"), GetLookupView(&schema, lookupType),
        TSchemaViewFactory::Build(TSchemaViewFactory::Select({sfcPrimary, sfcLabel}), {},
                                  TSchemaViewFactory::Where(smSingle, asAll)));
    TLutDataSet *dataSet = CreateDataSet(view);
    dataSet->SetName(lookup->Name());
    // The lookup table's seed rows hold each value's id and text as a new database gets them.
    for (const TSchemaRecord *record : lut->Records()) {
        const int id = record->Index();
        const QString text = record->Values().Last()->Value.toString();
        dataSet->OpenWithId(id);
        // The fields are known once the data set is open.
        const int idField = dataSet->FieldIndex(lut->Fields().First()->Name());
        const int textField = dataSet->FieldIndex(lut->Fields().Last()->Name());
        // A row whose text matches enters neither Append nor Edit and stays unwritten; the other
        // two cases share the Post below. Ids without a seed row are never opened, so extra rows
        // in the table remain.
        if (dataSet->GetRecordCount() == 0) {
            dataSet->Append();
            dataSet->SetValue(idField, id);
        } else if (dataSet->Value(textField).toString() != text) {
            dataSet->Edit();
        }
        if (dataSet->CanPost()) {
            dataSet->SetValue(textField, text);
            dataSet->Post();
        }
        dataSet->Close();
    }
}
