#pragma once

#include "measurement/Measure.Main.h"
#include "plugins/interface/PlugIn.Types.h"

class TFormDDE;

// The data items and events of the program's plug-ins, as the plug-in host answers them: 0, an empty
// text and nothing for a plug-in that is missing or off. Main thread only.
class IPlugInData
{
public:
    virtual ~IPlugInData() = default;
    virtual int GetInfo(int id, TWhatObject what) = 0;
    virtual QString GetData(int id, TWhatObject what) = 0;
    // To every active plug-in.
    virtual void HandleEvent(TPiEvent event, int info) = 0;
};

// The naming of the program's uploads: the data items of the program's plug-ins (none while no host is
// set) and a DDE client's object name and serial number from the items of the program's DDE form
// (nothing while none is set). Main thread only.
class TMeasNaming : public IMeasNaming
{
public:
    // The plug-in host; it outlives this object. nullptr answers as for missing plug-ins.
    void SetPlugIns(IPlugInData *plugIns) { FPlugIns = plugIns; }
    // The program's DDE form; unset (nullptr) before it goes.
    void SetFormDDE(const TFormDDE *form) { FFormDDE = form; }
    // The items of the first plug-in that has data lines; the second is asked when the first has none.
    std::optional<TPlugInNames> PlugInNames() override;
    // The event piUpload to every active plug-in.
    void UploadStored() override;
    // The first line of the item; an item that holds text is emptied so that its clients see it.
    QString TakeDdeItem(const QString &item) override;

private:
    IPlugInData *FPlugIns = nullptr;
    const TFormDDE *FFormDDE = nullptr;
};
