// A stand-in for the measuring program's start: runs the start-up and, when this process may run,
// reports its instance and keeps running until its standard input closes.
//
// With "-Record" it records one exception in the program-wide error report first.
//
// Output: "RUNNING <instance number> <service name> <debug flag ordinals, comma-separated>" or "NAME IN USE"
// (exit code 3) or "REFUSED" (exit code 4).
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "foundation/diagnostics/ErrorLog.h"
#include "foundation/diagnostics/ExceptionHook.h"
#include "foundation/startup/Startup.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TStartup startup;
    const auto instance =
        startup.Run([](const QString &appId, const QString &fileName,
                       int maxCount) { return std::make_unique<TErrorLog>(appId, fileName, maxCount); },
                    StartupKeysFromCommandLine(app.arguments()));
    if (instance == TStartup::inNameInUse) {
        std::puts("NAME IN USE");
        return 3;
    }
    if (instance == TStartup::inRefused) {
        std::puts("REFUSED");
        return 4;
    }
    if (app.arguments().contains(QStringLiteral("-Record")))
        RecordException(std::make_exception_ptr(EMorvellant(QStringLiteral("aufgezeichnet"))));
    QStringList flags;
    DebugFlags().forEach([&flags](TDebugFlag flag) { flags << QString::number(int(flag)); });
    std::printf("RUNNING %d %s %s\n", InstanceNumber.load(), qPrintable(startup.ServiceName()),
                qPrintable(flags.join(QLatin1Char(','))));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
