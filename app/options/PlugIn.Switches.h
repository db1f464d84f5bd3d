#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// One of the program's plug-ins as the options dialog and the plug-in list show it.
struct TPlugInSwitch
{
    QString Name;
    QString Description;
    // "n.a." until its library was read.
    QString Version;
    bool Active = false;
    // Its library lies beside the program; one that does not can be neither switched on nor shown as
    // a choice.
    bool Installed = true;
};

// The program's plug-ins as the shell's windows see them: listed in the host's order and switched by
// position. The host implements it and outlives the windows. Main thread only.
class IPlugInSwitches
{
public:
    virtual ~IPlugInSwitches() = default;
    virtual QList<TPlugInSwitch> PlugInSwitches() const = 0;
    // Loads or unloads the plug-in at the position and stores its switch ("Active"); a library that
    // fails to load leaves it off. A plug-in that is not installed is not switched on.
    virtual void SetPlugInActive(int index, bool active) = 0;
    // One bit per plug-in, set while it is active: a change tells that the plug-ins' menus are stale.
    virtual std::uint32_t Activations() const = 0;
};
