/*
 * Ties each shell window's registered name to a function that creates the window. Bind keeps a
 * look the manager already has and replaces just its form class, so the look's other settings
 * stay. No window is created here, and the plug-in host is asked for only when the options dialog
 * or the plug-in list opens, so registration can come before the host exists.
 */
#include "app/main/Shell.Forms.h"

#include "app/main/InfForm.h"
#include "app/main/Logging.Form.h"
#include "app/main/PlugIn.Form.h"
#include "app/main/StartForm.h"
#include "app/options/OptForm.h"
#include "app/paint/ExportFormat.Form.h"
#include "foundation/base/Global.h"
#include "ui/controls/FormManager.h"

namespace {

// The look registered under name, or a new one when the registry did not name it.
TFormLook &Bind(TFormManager &manager, const QString &name, TFormLook::TFormClass formClass)
{
    TFormLook *look = manager.TryFindLook(name);
    if (!look)
        return manager.AddForm(name, std::move(formClass), false);
    look->FormClass = std::move(formClass);
    return *look;
}

} // namespace

void RegisterShellForms(TFormManager &manager, TOptions &options,
                        const std::function<IPlugInSwitches *()> &plugIns)
{
    const struct
    {
        const char *Name;
        TLoggerType Logger;
    } loggers[] = {{"SenLogger", logSensor},
                   {"DdeLogger", logDDE},
                   {"XmlLogger", logFile},
                   {"DbLogger", logData},
                   {"RemLogger", logRemote}};
    // The log windows share one form class; the command is what tells their looks apart.
    for (const auto &logger : loggers)
        Bind(manager, QString::fromLatin1(logger.Name), TFormManager::FormClassOf<TFormLogging>())
            .SetCommand(TLoggerTypeStrings::AsString(logger.Logger));
    // The options are held by reference and have to outlive the registration. The function plugIns
    // is copied, because its default argument is a temporary that ends with the call.
    Bind(manager, QStringLiteral("Options"), [&options, plugIns](QWidget *owner) -> QWidget * {
        return new TFormOptions(options, plugIns ? plugIns() : nullptr, owner);
    });
    Bind(manager, QStringLiteral("ExpFormat"), TFormManager::FormClassOf<TFormExpFormat>());
    Bind(manager, QStringLiteral("Logo"), TFormManager::FormClassOf<TFormStart>());
    Bind(manager, QStringLiteral("Info"), TFormManager::FormClassOf<TFormInfo>());
    Bind(manager, QStringLiteral("Plugin"), [plugIns](QWidget *owner) -> QWidget * {
        // Calling an empty std::function would throw, hence the test first; without a host the
        // list opens with its header row alone.
        IPlugInSwitches *host = plugIns ? plugIns() : nullptr;
        return new TFormPlugIn(host ? host->PlugInSwitches() : QList<TPlugInSwitch>(), owner);
    });
}
