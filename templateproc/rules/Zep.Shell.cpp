#include "templateproc/rules/Zep.Shell.h"

#include "templateproc/core/base/Zep.Errors.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>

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

TCommandResult RunCommand(const QString &application, const QString &commandLine, int timeoutMs)
{
    QStringList arguments = QProcess::splitCommand(commandLine);
    QString program = application;
    if (program.isEmpty() && !arguments.isEmpty())
        program = arguments.takeFirst();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw EZelError(
            Tr("Das Programm \"%1\" kann nicht gestartet werden: %2").arg(program, process.errorString()));
    // The output is read as it comes so that a program never blocks on a full pipe, and decoded only
    // when complete, so that no character is split between two reads.
    QByteArray output;
    QObject::connect(&process, &QProcess::readyRead, [&] { output += process.readAll(); });
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(-1);
        throw EZelError(Tr("Das Programm \"%1\" wurde nach %2 ms abgebrochen").arg(program).arg(timeoutMs));
    }
    output += process.readAll();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(output)};
}
