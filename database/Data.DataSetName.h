#pragma once

#include "database/Data.DataSets.h"

// The display name of one record of any entity: its label, for a pass its time, else its id.
class TDataSetName : public TDataSetList<TSchemaDataSet>
{
public:
    using TDataSetList::TDataSetList;

    // The caption of the record with the id primary; empty when it does not exist.
    QString Caption(TEntity entity, int primary);

protected:
    TSchemaDataSet *CreateEntityDataSet(TEntity entity) override;
};
