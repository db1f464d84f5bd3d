#include "templateproc/rules/Zep.Shell.h"

#include "templateproc/core/base/Zep.Errors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>

#include <algorithm>

#include <signal.h>
#include <unistd.h>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Shell", text);
}

bool HasFolderPart(const QString &fileName)
{
    return fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char(':'));
}

// A name with a scheme of at least two letters is a URL; a bare file name or a path is a local file.
QUrl UrlOf(const QString &name)
{
    const QUrl url(name);
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QDir::cleanPath(QDir::current().absoluteFilePath(name)));
}

// How often a running program's caller is asked whether the run goes on.
constexpr int IdleSliceMs = 100;

// The process group of a started program, ended with everything still in it when the object goes. The
// group's number stays taken while any of its processes lives, so no other process can have it.
class TProcessGroup
{
public:
    explicit TProcessGroup(qint64 leader) : FLeader(pid_t(leader)) {}
    ~TProcessGroup() { End(); }
    TProcessGroup(const TProcessGroup &) = delete;
    TProcessGroup &operator=(const TProcessGroup &) = delete;

    void End() const
    {
        if (FLeader > 0)
            ::kill(-FLeader, SIGKILL);
    }

private:
    pid_t FLeader;
};

// The output of a program up to a limit of bytes, cut before a character that the limit would split.
class TCappedOutput
{
public:
    explicit TCappedOutput(qint64 limit) : FLimit(std::max<qint64>(limit, 0)) {}

    void Add(const QByteArray &bytes)
    {
        const qint64 room = FLimit - FKept.size();
        if (bytes.size() <= room) {
            FKept += bytes;
            return;
        }
        qsizetype cut = qsizetype(room);
        // Back to the first byte of the character that the limit would split (UTF-8 continuation bytes
        // are 10xxxxxx).
        while (cut > 0 && cut < bytes.size() && (quint8(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        FKept += bytes.left(cut);
        FDropped += bytes.size() - cut;
        FLimit = FKept.size();
    }
    const QByteArray &Kept() const { return FKept; }
    qint64 Dropped() const { return FDropped; }

private:
    qint64 FLimit;
    QByteArray FKept;
    qint64 FDropped = 0;
};

} // namespace

QString ExePathFile(const QString &fileName)
{
    if (HasFolderPart(fileName))
        return fileName;
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
}

bool ShellOpen(const QString &fileName)
{
    return QDesktopServices::openUrl(UrlOf(ExePathFile(fileName)));
}

TCommandResult RunCommand(const QString &application, const QString &commandLine,
                          const TCommandLimits &limits, const std::function<void()> &idle)
{
    QStringList arguments = QProcess::splitCommand(commandLine);
    QString program = application;
    if (program.isEmpty() && !arguments.isEmpty())
        program = arguments.takeFirst();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // A group of its own, so that the programs it starts in turn can be ended with it.
    process.setChildProcessModifier([] { setpgid(0, 0); });
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw EZelError(
            Tr("Das Programm \"%1\" kann nicht gestartet werden: %2").arg(program, process.errorString()));
    const TProcessGroup group(process.processId());
    // The output is read as it comes so that a program never blocks on a full pipe, and decoded only
    // when complete, so that no character is split between two reads; beyond the limit it is read and
    // dropped.
    TCappedOutput output(limits.OutputLimit);
    QObject::connect(&process, &QProcess::readyRead, [&] { output.Add(process.readAll()); });
    QDeadlineTimer deadline(limits.TimeoutMs);
    const auto slice = [&] {
        const qint64 remaining = deadline.remainingTime();
        return int(remaining < 0 ? IdleSliceMs : std::min<qint64>(IdleSliceMs, remaining));
    };
    while (!process.waitForFinished(slice())) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            break;
        if (!idle)
            continue;
        try {
            idle();
        } catch (...) {
            group.End();
            process.waitForFinished(-1);
            throw;
        }
    }
    if (process.state() != QProcess::NotRunning) {
        group.End();
        process.waitForFinished(-1);
        throw EZelError(
            Tr("Das Programm \"%1\" wurde nach %2 ms abgebrochen").arg(program).arg(limits.TimeoutMs));
    }
    output.Add(process.readAll());
    return {program, process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(output.Kept()), output.Dropped()};
}
