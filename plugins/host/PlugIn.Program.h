#pragma once

#include "app/main/Meas.Naming.h"
#include "app/main/PlugIn.Menus.h"
#include "app/options/PlugIn.Switches.h"
#include "boxwindows/BoxWindows.h"
#include "plugins/host/PlugIn.HostCommand.h"
#include "plugins/host/PlugIn.List.h"

// The program's plug-in host: the host object and the list with the three plug-ins the program knows
// ("Rurudov" 1, "Ranvik" 2, "QZDB" 4), whose libraries lie in folder. It answers the main window's
// menus, the measurement's data items and the measuring window's duties. The list goes before the
// host object it was given. Main thread only.
class TProgramPlugIns : public IPlugInMenuHost, public IPlugInSwitches, public IPlugInData, public IBoxPlugIns
{
public:
    // mainForm: where the plug-ins' dialogs are centred.
    TProgramPlugIns(const QString &folder, QWidget *mainForm);
    ~TProgramPlugIns() override;

    TPlugInList &List() { return FList; }
    THostCommand &Host() { return FHost; }

    QList<TPlugInState> PlugInStates() const override;
    bool GetMenu(int id, int index, TPlugInMenuItem &item) const override;
    void HandleMenu(int id, int tag) override;
    void UpdateMenu(int id, int tag) override;
    void SwitchLanguage(quint32 locale) override;

    QList<TPlugInSwitch> PlugInSwitches() const override;
    void SetPlugInActive(int index, bool active) override;
    std::uint32_t Activations() const override;

    int GetInfo(int id, TWhatObject what) override;
    QString GetData(int id, TWhatObject what) override;
    void HandleEvent(TPiEvent event, int info) override;

    bool Connect(int id, int mode) override;
    void Disconnect(int id, int mode) override;
    void SetCommandTarget(TCommandTarget target) override;
    bool Exist(int id) const override;
    bool SetData(int id, TWhatAction action, TWhatObject what, const QString &data) override;

private:
    THostCommand FHost;
    TPlugInList FList;
};

// A plug-in's short-cut (key code with 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt) as a key sequence; empty
// for 0 and for keys without a counterpart.
QKeySequence PlugInShortCut(std::uint16_t shortCut);
