/*
 * Runs outside programs to their end and makes the gdbus calls out of such runs. RunToEnd turns a
 * process into an exit code and its text, and Gdbus puts the call's fixed arguments before the
 * caller's. ReadCall folds both results into one string, from which ControlText and ControlNumber
 * cut what a control shows. The processes inherit the test's environment, so the TRunningProgram
 * that sets the bus address there must be created first.
 */
#include "program/tests/RemoteCalls.h"

#include "program/tests/RunningProgram.h"
#include "testsupport/WaitFor.h"

#include <QProcess>

#include <cmath>

namespace {
const QString Bus = QStringLiteral("com.quarnetix.Morvellant.Remote");
} // namespace

TRun RunToEnd(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    TRun run;
    // On a timeout or a failed start Code keeps its -1, so callers that test for 0 see a failure.
    if (process.waitForFinished(TRunningProgram::Patience))
        run.Code = process.exitCode();
    run.Out = QString::fromUtf8(process.readAll());
    return run;
}

bool WaitForRemote()
{
    return WaitFor(
        [] {
            return RunToEnd(QStringLiteral("gdbus"),
                            {QStringLiteral("introspect"), QStringLiteral("--session"),
                             QStringLiteral("--dest"), Bus, QStringLiteral("--object-path"),
                             QStringLiteral("/Remote")})
                       .Code == 0;
        },
        TRunningProgram::Patience);
}

TRun Gdbus(const QString &method, const QStringList &arguments)
{
    return RunToEnd(QStringLiteral("gdbus"),
                    QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                Bus, QStringLiteral("--object-path"), QStringLiteral("/Remote"),
                                QStringLiteral("--method"),
                                QStringLiteral("com.quarnetix.Remote.") + method} +
                        arguments);
}

std::string ReadCall(const QString &method, const QStringList &arguments)
{
    const TRun run = Gdbus(method, arguments);
    return (run.Code == 0 ? run.Out.trimmed() : QStringLiteral("<failed> ") + run.Out).toStdString();
}

QString ControlText(const QString &form, const QString &control)
{
    const QString answer = QString::fromStdString(ReadCall(QStringLiteral("GetControl"), {form, control}));
    // From (<'12,5'>,) the first cut leaves 12,5'>,) and the second 12,5. Without a <' in the
    // answer the result is empty, which ControlNumber turns into NaN.
    return answer.section(QStringLiteral("<'"), 1).section(QStringLiteral("'>"), 0, 0);
}

double ControlNumber(const QString &form, const QString &control)
{
    bool ok = false;
    const double value = ControlText(form, control).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? value : std::nan("");
}

// Nothing is escaped here, so the result matches gdbus's output only for texts without single
// quotes and backslashes.
std::string TextAnswer(const QString &text)
{
    return QStringLiteral("(<'%1'>,)").arg(text).toStdString();
}
