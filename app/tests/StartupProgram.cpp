// A stand-in for the measuring program's start: runs the start-up and, when this process may run,
// reports its instance and keeps running until its standard input closes.
//
// With "-Record" it records one exception in the program-wide error report first.
// With "-Save=<file>" it saves an ini file of 2 MB there instead and reports "SAVED" or "SAVE ERROR
// <message>" (exit code 0 either way).
//
// Output: "RUNNING <instance number> <service name> <debug flag ordinals, comma-separated>" or "NAME IN USE"
// (exit code 3) or "REFUSED" (exit code 4), or for a failed start what the exception dialog would show
// (exit code 5): "FAILED <message>", then "DETAILS <line>" for each line of its details.
#include "app/main/Startup.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "foundation/diagnostics/ErrorLog.h"
#include "foundation/diagnostics/ExceptionHook.h"
#include "foundation/registry/IniFilesX.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SetApplicationExceptionHandler([](const std::exception_ptr &error) {
        const TExceptionTexts texts = ExceptionDialogTexts(QString(), error);
        const QStringList message = texts.Message.split(QLatin1Char('\n'));
        std::printf("FAILED %s\n", qPrintable(message.first()));
        for (const QString &line : message.mid(1))
            std::printf("CAUSE %s\n", qPrintable(line));
        for (const QString &line : texts.Details.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            std::printf("DETAILS %s\n", qPrintable(line));
        std::fflush(stdout);
    });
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
    if (instance == TStartup::inFailed)
        return 5;
    for (const QString &argument : app.arguments()) {
        if (!argument.startsWith(QLatin1String("-Save=")))
            continue;
        try {
            TIniFileX ini(argument.mid(6));
            ini.WriteString(QStringLiteral("Gross"), QStringLiteral("Text"),
                            QString(2 << 20, QLatin1Char('x')));
            ini.UpdateFile();
            std::puts("SAVED");
        } catch (const Exception &e) {
            std::printf("SAVE ERROR %s\n", e.what());
        }
        return 0;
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
