#pragma once

#include "plugins/interface/PlugIn.Types.h"

class QWidget;

// The dialog of a plug-in shown inside the host: the host offers the shown dialog as IRemoteHost, the
// plug-in receives its events as IRemoteClient. Part of the binary contract of PlugIn.Types (operation
// order, results instead of exceptions). Main thread only.

// The message kinds and buttons of IRemoteHost::MessageDialog.
enum TPiMsgDlgType : std::uint8_t
{
    pmtWarning,
    pmtError,
    pmtInformation,
    pmtConfirmation,
    pmtCustom
};
// Bits of the button set, in this order: yes, no, OK, cancel, abort, retry, ignore, all, no to all,
// yes to all, help, close.
using TPiMsgDlgButtons = std::uint16_t;
enum TPiMsgDlgButton : std::uint16_t
{
    pmbYes = 0x1,
    pmbNo = 0x2,
    pmbOK = 0x4,
    pmbCancel = 0x8,
    pmbAbort = 0x10,
    pmbRetry = 0x20,
    pmbIgnore = 0x40,
    pmbAll = 0x80,
    pmbNoToAll = 0x100,
    pmbYesToAll = 0x200,
    pmbHelp = 0x400,
    pmbClose = 0x800
};

// The shown dialog. Every operation with a component name finds that control in the dialog (through
// frames, panels and tab pages) and fails for an empty name, an unknown one or a control whose class
// does not have the property.
class IRemoteHost
{
public:
    virtual TPiResult<QString> GetTextProp(const QString &compName) = 0;
    virtual TPiStatus SetTextProp(const QString &compName, const QString &value) = 0;
    // The lines of a list, separated by line breaks.
    virtual TPiResult<QString> GetItemsProp(const QString &compName) = 0;
    virtual TPiStatus SetItemsProp(const QString &compName, const QString &value) = 0;
    virtual TPiResult<bool> GetCheckedProp(const QString &compName) = 0;
    virtual TPiStatus SetCheckedProp(const QString &compName, bool value) = 0;
    // The value of a numeric edit, the item index of a list, combo box or radio group, the tab index of
    // a page control.
    virtual TPiResult<std::int32_t> GetNumProp(const QString &compName) = 0;
    virtual TPiStatus SetNumProp(const QString &compName, std::int32_t value) = 0;
    virtual TPiResult<double> GetRealProp(const QString &compName) = 0;
    virtual TPiStatus SetRealProp(const QString &compName, double value) = 0;
    virtual TPiStatus SetEnable(const QString &compName, bool value) = 0;
    // For a tab page only its tab.
    virtual TPiStatus SetVisible(const QString &compName, bool value) = 0;
    virtual TPiStatus SetHintProp(const QString &compName, const QString &value) = 0;
    virtual TPiResult<std::int32_t> GetModalResult() = 0;
    virtual TPiStatus SetModalResult(std::int32_t value) = 0;
    virtual TPiResult<QWidget *> GetFormHandle() = 0;
    // Shows msg with the kind and buttons, centred; answers the modal result of the button pressed.
    virtual TPiResult<std::int32_t> MessageDialog(const QString &msg, TPiMsgDlgType dlgType,
                                                  TPiMsgDlgButtons buttons) = 0;

protected:
    ~IRemoteHost() = default;
};

// The events of a plug-in dialog, each with the name and class name of the component that raised it
// ("TRemoteForm" for the dialog's own events) and the dialog.
class IRemoteClient
{
public:
    // Once, when the dialog and its controls are there.
    virtual TPiStatus EventOnCreate(const QString &compName, const QString &className, IRemoteHost *host) = 0;
    // Once, when the dialog goes; its modal result is still readable.
    virtual TPiStatus EventOnDestroy(const QString &compName, const QString &className,
                                     IRemoteHost *host) = 0;
    // Whether the dialog may close; false in canClose keeps it open.
    virtual TPiStatus EventOnClose(const QString &compName, const QString &className, IRemoteHost *host,
                                   bool &canClose) = 0;
    virtual TPiStatus EventOnClick(const QString &compName, const QString &className, IRemoteHost *host) = 0;
    virtual TPiStatus EventOnChange(const QString &compName, const QString &className, IRemoteHost *host) = 0;

protected:
    ~IRemoteClient() = default;
};
