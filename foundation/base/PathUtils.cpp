#include "foundation/base/PathUtils.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

const QChar Separator = QLatin1Char('/');

// Index of the dot that starts the extension of the file name; -1 when the name has none.
qsizetype ExtensionDot(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > path.lastIndexOf(Separator) ? dot : -1;
}

std::optional<QFileInfo> FirstMatch(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) {
        if (info.exists() || info.isSymLink())
            return info;
        return std::nullopt;
    }
    const QFileInfoList matches = info.dir().entryInfoList(
        {name}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (matches.isEmpty())
        return std::nullopt;
    return matches.first();
}

} // namespace

QString ExtractBareFileName(const QString &path)
{
    const qsizetype start = path.lastIndexOf(Separator) + 1;
    const qsizetype dot = ExtensionDot(path);
    return path.mid(start, dot < 0 ? -1 : dot - start);
}

QString ExtractFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(Separator);
    if (slash < 0)
        return QString();
    return slash == 0 ? QString(Separator) : path.left(slash);
}

QString StripFileExt(const QString &path)
{
    const qsizetype dot = ExtensionDot(path);
    return dot < 0 ? path : path.left(dot);
}

bool IsRelativePath(const QString &path)
{
    return !path.startsWith(Separator);
}

bool ShortenPathHead(QString &path)
{
    const qsizetype slash = path.indexOf(Separator);
    if (slash >= 0) {
        path = QStringLiteral(".. ") + path.mid(slash + 1);
        return true;
    }
    if (path.startsWith(QStringLiteral(".. ")))
        path.remove(0, 3);
    return false;
}

double FileTimeToDays(const QDateTime &time)
{
    if (!time.isValid())
        return 0;
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    if (date.year() < 1980 || date.year() > 2107)
        return 0;
    const QTime clock = local.time();
    const int seconds = clock.hour() * 3600 + clock.minute() * 60 + clock.second() / 2 * 2;
    return double(QDate(1899, 12, 30).daysTo(date)) + seconds / 86400.0;
}

bool GetFileTimes(const QString &path, TFileProperties &properties)
{
    const std::optional<QFileInfo> match = FirstMatch(path);
    if (!match)
        return false;
    const QFileInfo &info = *match;
    std::uint32_t attributes = 0;
    if (info.isDir())
        attributes |= faDirectory;
    // The owner's write bit stands for the read-only attribute: access rights alone would never
    // show it to a process that may write everything (root). Only that bit is asked: all permissions
    // would cost a system call for each of the user's rights, on every load of a measurement.
    if (!info.isWritable() || !info.permission(QFileDevice::WriteOwner))
        attributes |= faReadOnly;
    if (info.fileName().startsWith(QLatin1Char('.')))
        attributes |= faHidden;
    if (info.isSymLink())
        attributes |= faSymLink;
    properties.Attributes = attributes ? attributes : faNormal;
    properties.CreationTime = FileTimeToDays(info.birthTime());
    properties.WriteTime = FileTimeToDays(info.lastModified());
    properties.LastAccessTime = FileTimeToDays(info.lastRead());
    properties.FileSize = info.isDir() ? 0 : info.size();
    return true;
}

bool IsFileEmpty(const QString &path)
{
    const std::optional<QFileInfo> match = FirstMatch(path);
    return match && !match->isDir() && match->size() == 0;
}

bool IsPlainFile(const QString &path)
{
    const std::optional<QFileInfo> match = FirstMatch(path);
    return match && !match->isDir();
}
