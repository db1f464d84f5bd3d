// The measuring program: the start-up decides whether this process runs and loads the options, then
// the program's parts are put together and the main window runs until it is closed.
#include "app/main/Startup.h"
#include "app/main/TerminationSignal.h"
#include "foundation/diagnostics/ErrorLog.h"
#include "program/Program.h"
#include "templateproc/browser/BrowserUtils.Engine.h"
#include "ui/dialogs/ExceptionDialog.h"
#include "ui/dialogs/StartupKeys.h"

int main(int argc, char **argv)
{
    // The note and certificate windows show their documents in the web engine, which reads its switches
    // when the application object is made: it shares its graphics contexts only when asked to then, and
    // for root (a service account or a container) its sandbox would end the program when the first
    // document shows.
    PrepareHeadlessEngine();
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
    TProgram program(*startup.Options(), QApplication::arguments());
    QObject::connect(&termination, &TTerminationSignal::Requested, &program.Form(), &TFormMain::RequestClose);
    program.Form().show();
    return QApplication::exec();
}
