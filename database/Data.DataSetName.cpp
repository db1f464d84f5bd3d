/*
 * Fetches the caption of a single record. Caption binds the id on the entity's data set and reads
 * one record; CreateEntityDataSet decides which columns that record carries, and the data set's
 * GetCaption turns them into text.
 */
#include "database/Data.DataSetName.h"

#include "resultdb/Data.Schema.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.Tables.h"

TSchemaDataSet *TDataSetName::CreateEntityDataSet(TEntity entity)
{
    TSchemaViewFactory::TSelection select = TSchemaViewFactory::Select(sfcPrimary);
    // Tested before the label, so a pass gets the time selection even if its view has a label
    // column.
    if (entity == ePass)
        select = Select(fcTime);
    else if (FindColumnByClass(GetEntityView(&Schema(), entity), fcLabel))
        select = TSchemaViewFactory::Select(sfcLabel);
    return CreateViewDataSet(
        entity, QStringLiteral("Name"),
        TSchemaViewFactory::Build(select, lmNone, TSchemaViewFactory::Where(smSingle, asAll)));
}

QString TDataSetName::Caption(TEntity entity, int primary)
{
    TSchemaDataSet *dataSet = GetDataSet(entity);
    dataSet->SetRequest(QStringLiteral("Label"));
    QString caption;
    dataSet->SetParameter(sfcPrimary, primary);
    dataSet->GetSingleRecord([&](TSchemaDataSet &record) { caption = record.GetCaption(); });
    return caption;
}
