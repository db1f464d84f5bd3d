#pragma once

#include <QString>

#include <functional>
#include <memory>

class IDataSet;
class IListAdapter;
class TEntryTypeBase;
class TSetAgent;

// One of the debugger's lists about a box's stored measurements: the agent that shows a cursor's
// records in a view. It stands apart from the firmware's data types because the agents' header names an
// enumerator of its own "dtNone" as those types do. Main thread.
class TDebugListAgent
{
public:
    // Fills the agent's own type base with the list's columns.
    using TBuildTypes = std::function<void(TEntryTypeBase &typeBase)>;
    // Gives the agent its entries and its view.
    using TFactoryCall = std::function<void(TSetAgent &agent)>;

    // The agent of entity, its columns built, handed to factoryCall, its entries editable or read-only.
    TDebugListAgent(int entity, const TBuildTypes &buildTypes, const TFactoryCall &factoryCall,
                    bool editable);
    ~TDebugListAgent();
    TDebugListAgent(const TDebugListAgent &) = delete;
    TDebugListAgent &operator=(const TDebugListAgent &) = delete;

    TSetAgent &Agent() const { return *FAgent; }
    IListAdapter *Adapter() const;
    // Shows every record of the data set.
    void Load(IDataSet &dataSet);
    // Shows the field of the record again as the data set holds it now.
    void UpdateField(int dataID, const QString &fieldName);

private:
    std::unique_ptr<TSetAgent> FAgent;
};
