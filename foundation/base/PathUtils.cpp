#include "foundation/base/PathUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

const QChar Separator = QLatin1Char('/');

// Index of the dot that starts the extension of the file name; -1 when the name has none.
qsizetype ExtensionDot(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > path.lastIndexOf(Separator) ? dot : -1;
}

// A local date and the seconds of its day in the stored form: whole days since 1899-12-30 and the
// seconds in two-second steps; 0 outside the years 1980 to 2107.
double DateAndSecondsToDays(const QDate &date, int seconds)
{
    if (date.year() < 1980 || date.year() > 2107)
        return 0;
    return double(QDate(1899, 12, 30).daysTo(date)) + seconds / 2 * 2 / 86400.0;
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

constexpr unsigned StatxWanted =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME;

// Seconds since 1970 (UTC) as FileTimeToDays counts them. localtime_r takes the time zone as the
// process last read it (Qt reads it again before each of its own conversions) instead of looking at
// the time zone file on every call.
double SecondsToDays(std::int64_t seconds)
{
    const auto time = static_cast<time_t>(seconds);
    struct tm local = {};
    if (!localtime_r(&time, &local))
        return 0;
    const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return DateAndSecondsToDays(date, local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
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
    const QTime clock = local.time();
    return DateAndSecondsToDays(local.date(), clock.hour() * 3600 + clock.minute() * 60 + clock.second());
}

bool GetFileTimes(const QString &path, TFileProperties &properties)
{
    const QString name = QFileInfo(path).fileName();
    QString target = path;
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        const std::optional<QFileInfo> match = FirstMatch(path);
        if (!match)
            return false;
        target = match->filePath();
    }
    // Asked of the system directly: every load of a measurement asks this, and Qt's file information
    // costs twice the system calls and looks at the time zone file for each of the three times.
    const QByteArray native = QFile::encodeName(target);
    struct statx entry = {};
    if (statx(AT_FDCWD, native.constData(), AT_SYMLINK_NOFOLLOW, StatxWanted, &entry) != 0)
        return false;
    const bool link = S_ISLNK(entry.stx_mode);
    // A link stands for its target; a link whose target is missing has no times, size or rights.
    bool present = true;
    if (link)
        present = statx(AT_FDCWD, native.constData(), 0, StatxWanted, &entry) == 0;
    const bool dir = present && S_ISDIR(entry.stx_mode);
    std::uint32_t attributes = 0;
    if (dir)
        attributes |= faDirectory;
    // The owner's write bit stands for the read-only attribute: access rights alone would never
    // show it to a process that may write everything (root).
    if (!present || access(native.constData(), W_OK) != 0 || (entry.stx_mode & S_IWUSR) == 0)
        attributes |= faReadOnly;
    if (QFileInfo(target).fileName().startsWith(QLatin1Char('.')))
        attributes |= faHidden;
    if (link)
        attributes |= faSymLink;
    properties.Attributes = attributes ? attributes : faNormal;
    properties.CreationTime =
        present && (entry.stx_mask & STATX_BTIME) != 0 ? SecondsToDays(entry.stx_btime.tv_sec) : 0;
    properties.WriteTime = present ? SecondsToDays(entry.stx_mtime.tv_sec) : 0;
    properties.LastAccessTime = present ? SecondsToDays(entry.stx_atime.tv_sec) : 0;
    properties.FileSize = present && !dir ? static_cast<std::int64_t>(entry.stx_size) : 0;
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
