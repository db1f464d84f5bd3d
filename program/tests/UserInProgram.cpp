#include "program/tests/UserInProgram.h"

#include <QFile>

QProcess &StartWithUser(TRunningProgram &program, const TUserSteps &steps)
{
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    qputenv("LD_PRELOAD", MORV_USER_PROBE);
    qputenv("MORV_USER_PROBE_LOG", steps.Log.toUtf8());
    qputenv("MORV_USER_PROBE_OPEN", steps.ToOpen.join(QLatin1Char('\n')).toUtf8());
    qputenv("MORV_USER_PROBE_SAVE", steps.SaveAs.toUtf8());
    // The sanitizer runtime would insist on coming before the preloaded library. The library's single-shot
    // calls that are still pending when the program ends keep a guard of Qt's each, which the leak checker
    // would count against the program.
    qputenv("ASAN_OPTIONS", asan + ":verify_asan_link_order=0:detect_leaks=0");
    QProcess &instance = program.Start(QStringList{QStringLiteral("-SafeStart")} + steps.Arguments);
    for (const char *name :
         {"LD_PRELOAD", "MORV_USER_PROBE_LOG", "MORV_USER_PROBE_OPEN", "MORV_USER_PROBE_SAVE"})
        qunsetenv(name);
    qputenv("ASAN_OPTIONS", asan);
    return instance;
}

QStringList UserLines(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
