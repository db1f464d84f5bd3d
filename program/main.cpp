// The measuring program: the start-up decides whether this process runs and loads the options, then
// the main window opens with the box windows bound to their names and runs until it is closed.
#include "app/Box.Service.h"
#include "app/Main.Form.h"
#include "app/Startup.h"
#include "app/TerminationSignal.h"
#include "box/service/Sensor.Service.h"
#include "box/transport/Sensor.BleLink.h"
#include "boxwindows/BoxWindows.h"
#include "foundation/diagnostics/ErrorLog.h"
#include "remote/Local.Form.h"
#include "servicetools/ServiceTools.h"
#include "ui/ExceptionDialog.h"
#include "ui/FormManager.h"
#include "ui/StartupKeys.h"

int main(int argc, char **argv)
{
    TExceptionApplication app(argc, argv);
    // No display name besides: the desktop would add it to every caption, which names the program already.
    QApplication::setApplicationName(QStringLiteral("Morvellant"));
    // Taken from the start on: a request to end that comes while the window is being made is carried
    // out once it has handled its command line.
    TTerminationSignal termination;
    TStartup startup;
    const TStartup::TInstance instance =
        startup.Run([](const QString &appId, const QString &fileName,
                       int maxCount) { return std::make_unique<TErrorLog>(appId, fileName, maxCount); },
                    StartupKeysFromKeyboard() | StartupKeysFromCommandLine(QApplication::arguments()));
    if (instance != TStartup::inRun)
        return instance == TStartup::inFailed ? 1 : 0;
    TBoxService boxes(*startup.Options(), CreateQtBleRadio());
    TFormMain form(*startup.Options(), QApplication::arguments());
    form.SetLocalizer(&TFormLocal::Localize);
    TBoxWindows boxWindows(*startup.Options(), form.Meas());
    TBoxWindows::RegisterForms(*TFormManager::Instance());
    RegisterServiceForms(*TFormManager::Instance());
    // The load action follows whether the main box keeps measurements.
    TSensorServer::Current().SetLoadVisible([&form](bool visible) { form.SetLoadVisible(visible); });
    TSensorServer::Current().PortCheck();
    QObject::connect(&termination, &TTerminationSignal::Requested, &form, &TFormMain::RequestClose);
    form.show();
    return QApplication::exec();
}
