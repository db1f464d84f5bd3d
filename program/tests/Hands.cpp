/*
 * Passes a test's steps to the library preloaded into the program through a shared file, one line
 * a step, and waits for the answers in its ".done" sibling. Steps and answers are matched by
 * position alone, so FCount has to follow the lines written.
 */
#include "program/tests/Hands.h"

#include "testsupport/WaitFor.h"

#include <QFile>

namespace {

QStringList Lines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

THands::THands(TRunningProgram &program) : FSteps(program.FilePath(QStringLiteral("hands.txt")))
{
    program.SetVariable(QStringLiteral("LD_PRELOAD"), QStringLiteral(MORV_HANDS_PROBE));
    program.SetVariable(QStringLiteral("MORV_HANDS"), FSteps);
    // The sanitizer runtime would insist on coming before the preloaded library.
    program.SetVariable(QStringLiteral("ASAN_OPTIONS"),
                        qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
}

QString THands::Do(const QStringList &step)
{
    QFile file(FSteps);
    if (!file.open(QIODevice::Append))
        return QStringLiteral("error: the steps cannot be written");
    // The library takes up a line once its newline is there.
    file.write((step.join(u'\t') + u'\n').toUtf8());
    file.close();
    // Counted even if no answer comes in time, so a late one is not taken for the next step's.
    ++FCount;
    QStringList answers;
    if (!WaitFor([&] { return (answers = Lines(FSteps + QStringLiteral(".done"))).size() >= FCount; },
                 TRunningProgram::Patience))
        return QStringLiteral("error: no answer to ") + step.join(u' ');
    return answers[FCount - 1];
}

QList<QStringList> THands::Look(const QString &window, const QString &control)
{
    // The number of the coming step gives each look a file of its own.
    const QString file = FSteps + QStringLiteral(".look%1").arg(FCount + 1);
    const QString answer = Do({QStringLiteral("look"), window, control, file});
    if (answer != QLatin1String("ok"))
        return {{answer}};
    QList<QStringList> lines;
    for (const QString &line : Lines(file))
        lines << line.split(u'\t');
    return lines;
}
