#pragma once

#include "foundation/base/ClassesX.IntObject.h"
#include "plugins/interface/RForms.Types.h"
#include "rurudov/Communications.h"
#include "rurudov/Rurudov.Main.h"

// The client of the option dialog "TRurudovDlg": fills the dialog's controls from working copies of the
// settings and the port's parameters when it is created and reads them back when it goes with a
// positive modal result (OK, Yes, Continue, All, Yes to all). The page shown last is remembered while
// the library is loaded. Main thread only.
class TOptDialog : public TNoRefCountIntObject, public IRemoteClient
{
public:
    TOptDialog(const TConfig &config, const TCommParam &param) : Config(config), Param(param) {}

    TConfig Config;
    TCommParam Param;

    TPiStatus EventOnCreate(const QString &compName, const QString &className, IRemoteHost *host) override;
    TPiStatus EventOnDestroy(const QString &compName, const QString &className, IRemoteHost *host) override;
    TPiStatus EventOnClose(const QString &compName, const QString &className, IRemoteHost *host,
                           bool &canClose) override;
    TPiStatus EventOnClick(const QString &compName, const QString &className, IRemoteHost *host) override;
    // "ComboBoxRegel" enables "NumEditAnzahl" exactly for the rule filtCount.
    TPiStatus EventOnChange(const QString &compName, const QString &className, IRemoteHost *host) override;

private:
    void FillPorts(IRemoteHost &host) const;
    void ReadPorts(IRemoteHost &host);
};
