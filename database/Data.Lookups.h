#pragma once

#include "database/Data.DataSets.h"

// The lookup tables of a connected result database brought in line with the program's schema. Main
// thread only.

class TLutDataSet : public TSchemaDataSet
{
public:
    using TSchemaDataSet::TSchemaDataSet;
};

class TLutDataSets : public TDataSetsOf<TLutDataSet>
{
public:
    using TDataSetsOf<TLutDataSet>::TDataSetsOf;

    // Brings the lookup tables of guidelines and point types in line with the schema, row by row in the
    // order of the lookup's values: a missing row is added with the value's index as id, a row whose text
    // differs gets the schema's text, as a new database gets it (the caption where the lookup stores
    // captions, else the value's name). The other lookup tables stay untouched. Run after every connect
    // (ltdConnect); database errors pass on.
    static void SyncLUTs(TDataSystem &system);

private:
    void SyncLUT(TLookupType lookupType);
};
