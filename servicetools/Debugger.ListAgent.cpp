/*
 * Wraps a set agent: the constructor builds the column types, lets the caller attach entries and
 * view and then locks editing if asked, while loading and field refreshes are handed straight on
 * to the agent.
 */
#include "servicetools/Debugger.ListAgent.h"

#include "uicore/mvc/MVC.Agents.h"

TDebugListAgent::TDebugListAgent(int entity, const TBuildTypes &buildTypes, const TFactoryCall &factoryCall,
                                 bool editable)
    : FAgent(std::make_unique<TSetAgent>(nullptr, entity))
{
    buildTypes(*FAgent->TypeBase());
    factoryCall(*FAgent);
    // The entries come from factoryCall, so this has to follow it.
    if (!editable)
        FAgent->Entries()->SetCanEdit({});
}

TDebugListAgent::~TDebugListAgent() = default;

IListAdapter *TDebugListAgent::Adapter() const
{
    return FAgent->Adapter();
}

void TDebugListAgent::Load(IDataSet &dataSet)
{
    FAgent->Load(&dataSet, 0);
}

void TDebugListAgent::UpdateField(int dataID, const QString &fieldName)
{
    FAgent->UpdateData(dataID, fieldName);
}
