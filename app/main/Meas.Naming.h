#pragma once

#include "measurement/Measure.Main.h"

// The naming of the program's uploads: a DDE client's object name and serial number from the items of
// the program's DDE form (nothing while there is none). The program hosts no plug-in that hands over
// data items, so the plug-in side answers as for a missing plug-in. Main thread only.
class TMeasNaming : public IMeasNaming
{
public:
    int PlugInInfo(int id, TWhatObject what) override;
    QString PlugInData(int id, TWhatObject what) override;
    void PlugInEvent(TPiEvent event, int info) override;
    // The first line of the item; an item that holds text is emptied so that its clients see it.
    QString TakeDdeItem(const QString &item) override;
};
