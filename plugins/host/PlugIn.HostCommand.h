#pragma once

#include "foundation/base/ClassesX.IntObject.h"
#include "plugins/interface/RForms.Types.h"

#include <functional>

class QWidget;

// The host services a plug-in calls back: its dialogs shown inside the program, the save dialog, the
// program folder and the database connection for error reports. Main thread only.
class THostBasic : public TNoRefCountIntObject, public IHostCommand
{
public:
    // mainForm: the window the dialogs are centred on; nullptr centres them on the screen.
    explicit THostBasic(QWidget *mainForm = nullptr) : FMainForm(mainForm) {}

    // Creates the dialog from "<resInst>/<className>.ui", registers it with the form manager under the
    // class name and runs it modally; afterwards (also after a failure) the form goes and the name is
    // removed.
    TPiResult<std::int32_t> ExecDialog(const QString &className, const QString &resInst,
                                       IRemoteClient *client) override;
    TPiResult<bool> ExecSaveDlg(const QString &title, std::uint8_t format, QString &fileName) override;
    TPiResult<QString> GetAppPath() override;
    // Handed to the program's error report when there is one.
    TPiStatus SetConnection(const QSqlDatabase &connection) override;

private:
    QWidget *FMainForm;
};

// The host object of the program: the measuring window's commands and the rebuilding of the main
// window's plug-in menus come from what the program binds.
class THostCommand : public THostBasic
{
public:
    // A command (1 start with info, 2 save) to the open measuring window; its answer, 0 when refused.
    using TCommandTarget = std::function<int(int command, int info)>;

    using THostBasic::THostBasic;

    // Set by the measuring window while it is open; empty when none is.
    void SetCommandTarget(TCommandTarget target) { FCommandTarget = std::move(target); }
    void SetOnUpdateMenu(std::function<void()> handler) { FOnUpdateMenu = std::move(handler); }

    // cmdStartMeas and cmdSaveMeas to the measuring window; false without one, for any other command
    // and when the window answers 0.
    TPiResult<bool> ExecCmd(TCommand value, std::int32_t info) override;
    TPiStatus UpdateMenu() override;

private:
    TCommandTarget FCommandTarget;
    std::function<void()> FOnUpdateMenu;
};
