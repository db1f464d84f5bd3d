/*
 * Carries out what plug-ins ask of the program: a modal dialog, the save dialog, the program
 * folder, the error log's connection and the measuring commands. Each body runs as a lambda inside
 * PlugInCall, whose return value takes the outcome back to the plug-in. Commands and menu updates
 * go to handlers the program has bound, and without a handler they do nothing.
 */
#include "plugins/host/PlugIn.HostCommand.h"

#include "foundation/base/Global.h"
#include "foundation/diagnostics/ErrorLog.h"
#include "foundation/diagnostics/ExceptionHook.h"
#include "plugins/host/RForms.h"
#include "ui/controls/FormManager.h"
#include "uicore/dialogs/Messaging.Dialogs.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>

TPiResult<std::int32_t> THostBasic::ExecDialog(const QString &className, const QString &resInst,
                                               IRemoteClient *client)
{
    return PlugInCall([&]() -> std::int32_t {
        TFormManager *manager = TFormManager::Instance();
        if (!manager)
            throw EPlugInError(QStringLiteral("Kein Formular-Manager vorhanden"));
        auto *form = TRemoteForm::CreateRemote(resInst, FMainForm, client, className);
        TFormLook *look = nullptr;
        // Captures look by reference and so acts on its value at exit: until AddForm has returned,
        // the form is deleted directly; afterwards it goes through its look and the manager's
        // entry.
        const auto cleanUp = qScopeGuard([&] {
            if (look) {
                look->DestroyForm();
                manager->RemoveForm(className);
            } else {
                delete form;
            }
        });
        look = &manager->AddForm(className, form, false);
        look->SetModal(true);
        const QRect area =
            FMainForm ? FMainForm->frameGeometry() : QGuiApplication::primaryScreen()->availableGeometry();
        // An area of 1000 x 800 at (0, 0) and a form of 400 x 300 give (499, 399) - (199, 149) =
        // (300, 250).
        form->move(area.center() - form->rect().center());
        const TModalResult result = look->Start(FMainForm, QString());
        // The form still exists here, as the guard destroys it only when the lambda is left.
        form->RemoteDestroy();
        return std::int32_t(result);
    });
}

TPiResult<bool> THostBasic::ExecSaveDlg(const QString &title, std::uint8_t format, QString &fileName)
{
    return PlugInCall([&] { return TMessageDlg::SaveAs(title, fileName, TFileFormat(format)); });
}

TPiResult<QString> THostBasic::GetAppPath()
{
    return PlugInCall([] { return ProgramFolder(); });
}

TPiStatus THostBasic::SetConnection(const QSqlDatabase &connection)
{
    return PlugInCall([&] {
        if (TErrorLog *log = GlobalErrorLog())
            log->SetConnection(connection, QString());
    });
}

TPiResult<bool> THostCommand::ExecCmd(TCommand value, std::int32_t info)
{
    return PlugInCall([&] {
        if (!FCommandTarget)
            return false;
        switch (value) {
        case cmdStartMeas:
            return FCommandTarget(1, info) != 0;
        case cmdSaveMeas:
            return FCommandTarget(2, 0) != 0;
        default:
            return false;
        }
    });
}

TPiStatus THostCommand::UpdateMenu()
{
    // The handler is tested first because calling an empty std::function throws.
    return PlugInCall([this] {
        if (FOnUpdateMenu)
            FOnUpdateMenu();
    });
}
