#include "database/Data.System.h"

#include "database/Data.Lookups.h"

TDataSystem::TDataSystem(TSchema &schema)
    : FSchema(&schema), FSqlCommand(std::make_unique<TSchemaSqlCommand>(dbUnknown))
{}

TDataSystem::~TDataSystem() = default;

TDataBaseSystem::TDataBaseSystem(TSchema &schema) : TDataSystem(schema)
{}

void TDataBaseSystem::SetDataBase(TDataBase value)
{
    if (value == FDataBase && FSqlCommand)
        return;
    FDataBase = value;
    FSqlCommand = std::make_unique<TSchemaSqlCommand>(value);
}

// The lookup tables are taken as the creation script wrote them: nothing is brought in line yet.
void TDataBaseSystem::LoadLUTs()
{
    TLutDataSets::SyncLUTs(*this);
}
