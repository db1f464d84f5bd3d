/*
 * Reads and replaces files in places that several users can reach, and checks who controls the
 * folders leading there. CheckSharedFolder walks a path up to the root, once as written and once
 * with links resolved. ReadSharedFile opens the file first and then judges the opened descriptor,
 * while WriteSharedFile fills a temporary file and renames it over the target. Neither of these
 * two looks at the folders, so a caller who depends on them runs CheckSharedFolder beforehand.
 * Failures are raised as ESharedFile with the reason in the text.
 */
#include "foundation/base/SharedFiles.h"

#include "foundation/base/DeviceWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("SharedFiles", text);
}

QByteArray Native(const QString &fileName)
{
    return QFile::encodeName(fileName);
}

// The user's login name, or the number when the system knows no name for it.
QString UserName(uid_t user)
{
    passwd entry{};
    passwd *found = nullptr;
    std::vector<char> buffer(4096);
    // An entry too long for the buffer makes the call fail and gives the number as well; the name
    // only serves messages.
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(user);
}

[[noreturn]] void RaiseOtherOwner(const QString &name, uid_t owner)
{
    throw ESharedFile(Tr("\"%1\" gehört dem Benutzer %2, weder root noch dem Benutzer dieses Programms")
                          .arg(name, UserName(owner)));
}

// Every part of path from the end up to "/", without following a link in the last part of each.
void CheckChain(const QString &path)
{
    // Path must be absolute: "/a/b" is checked as "/a/b", "/a" and "/", where the loop ends. A
    // relative path would never arrive at "/".
    for (QString current = path;; current = QFileInfo(current).path()) {
        struct stat info
        {
        };
        if (::lstat(Native(current).constData(), &info) != 0)
            throw ESharedFile(
                Tr("Der Ordner \"%1\" kann nicht geprüft werden: %2").arg(current, qt_error_string(errno)));
        if (!IsTrustedOwner(info.st_uid))
            RaiseOtherOwner(current, info.st_uid);
        // Mode 1777 passes, while 0777 and 0775 raise. In a writable folder without the sticky
        // bit, others could rename or replace entries they do not own. Links are left out, as
        // their own mode bits carry no meaning.
        if (S_ISDIR(info.st_mode) && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 &&
            (info.st_mode & S_ISVTX) == 0)
            throw ESharedFile(
                Tr("Den Ordner \"%1\" dürfen andere Benutzer beschreiben, ohne dass das Sticky-Bit "
                   "(chmod +t) ihre Dateien voreinander schützt")
                    .arg(current));
        if (current == QLatin1String("/"))
            return;
    }
}

// Closes the descriptor on every way out of ReadSharedFile, raised errors included; not copyable,
// so that it is closed only once.
class TDescriptor
{
public:
    explicit TDescriptor(int descriptor) : FDescriptor(descriptor) {}
    ~TDescriptor() { ::close(FDescriptor); }
    TDescriptor(const TDescriptor &) = delete;
    TDescriptor &operator=(const TDescriptor &) = delete;
    int Get() const { return FDescriptor; }

private:
    int FDescriptor;
};

// The error number comes as an argument, read before the calls that build the message can change
// errno.
[[noreturn]] void RaiseUnreadable(const QString &fileName, int error)
{
    throw ESharedFile(Tr("\"%1\" kann nicht gelesen werden: %2").arg(fileName, qt_error_string(error)));
}

[[noreturn]] void RaiseTooLarge(const QString &fileName, qint64 maxSize)
{
    throw ESharedFile(Tr("\"%1\" ist größer als %2 Bytes").arg(fileName).arg(maxSize));
}

[[noreturn]] void RaiseUnwritable(const QString &fileName, const QString &reason)
{
    throw ESharedFile(Tr("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(fileName, reason));
}

} // namespace

bool IsTrustedOwner(uid_t owner)
{
    // The effective user counts, since that is the identity the kernel uses for file access.
    return owner == 0 || owner == ::geteuid();
}

void CheckSharedFolder(const QString &folder)
{
    const QString lexical = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    CheckChain(lexical);
    // A trusted link on the way may lead through folders of others: the real path is checked too.
    const QString real = QFileInfo(lexical).canonicalFilePath();
    // CheckChain also accepts a link whose target is gone, because lstat looks at the link itself;
    // the real path is then empty.
    if (real.isEmpty())
        throw ESharedFile(
            Tr("Der Ordner \"%1\" kann nicht geprüft werden: %2").arg(lexical, qt_error_string(ENOENT)));
    if (real != lexical)
        CheckChain(real);
}

std::optional<QByteArray> ReadSharedFile(const QString &fileName, qint64 maxSize, TSharedFileOwner owner)
{
    const QByteArray path = Native(fileName);
    // O_NONBLOCK keeps open from waiting for a writer when the name is a pipe, and O_NOCTTY keeps
    // a terminal from becoming the controlling one. Both kinds are turned down by the S_ISREG test
    // below.
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (owner == soAnyUser) {
        flags |= O_NOFOLLOW;
    } else {
        // Links are allowed in this mode, but open would follow them silently, so the owner of the
        // link is looked at beforehand. A missing file is no error and gives nullopt.
        struct stat link
        {
        };
        if (::lstat(path.constData(), &link) != 0) {
            if (errno == ENOENT)
                return std::nullopt;
            RaiseUnreadable(fileName, errno);
        }
        if (S_ISLNK(link.st_mode) && !IsTrustedOwner(link.st_uid))
            throw ESharedFile(
                Tr("\"%1\" ist eine symbolische Verknüpfung des Benutzers %2 und wird nicht verfolgt")
                    .arg(fileName, UserName(link.st_uid)));
    }
    const int opened = ::open(path.constData(), flags);
    if (opened < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        // With O_NOFOLLOW, open reports a link in the last part of the path as ELOOP.
        if (errno == ELOOP && owner == soAnyUser)
            throw ESharedFile(
                Tr("\"%1\" ist eine symbolische Verknüpfung und wird nicht geöffnet").arg(fileName));
        RaiseUnreadable(fileName, errno);
    }
    const TDescriptor descriptor(opened);
    struct stat info
    {
    };
    // Asked of the descriptor and not of the name, so the answers hold for the very file that is
    // read, even if the name is given to another one meanwhile.
    if (::fstat(descriptor.Get(), &info) != 0)
        RaiseUnreadable(fileName, errno);
    if (!S_ISREG(info.st_mode))
        throw ESharedFile(Tr("\"%1\" ist keine gewöhnliche Datei").arg(fileName));
    if (owner == soTrustedUser) {
        if (!IsTrustedOwner(info.st_uid))
            RaiseOtherOwner(fileName, info.st_uid);
        if ((info.st_mode & S_IWOTH) != 0)
            throw ESharedFile(Tr("\"%1\" darf jeder Benutzer ändern").arg(fileName));
    }
    if (info.st_size > maxSize)
        RaiseTooLarge(fileName, maxSize);
    // The file may grow while it is read: reading stops one byte beyond the limit.
    QByteArray data(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        // The buffer starts one byte larger than the file, so it fills up only when the file has
        // grown. With a limit of 100 and a file of 10 bytes it goes 11, 22, 44, 88, 101; once 101
        // bytes are read, the limit is exceeded.
        if (size == data.size()) {
            if (size > maxSize)
                RaiseTooLarge(fileName, maxSize);
            data.resize(std::min<qsizetype>(size * 2, qsizetype(maxSize) + 1));
        }
        const ssize_t count = ::read(descriptor.Get(), data.data() + size, std::size_t(data.size() - size));
        // A signal interrupted the call before it read anything, so it is repeated.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            RaiseUnreadable(fileName, errno);
        if (count == 0)
            break;
        size += count;
    }
    data.truncate(size);
    return data;
}

void WriteSharedFile(const QString &fileName, const QByteArray &data)
{
    // The temporary file is made new (O_EXCL) under a name nobody can guess; renaming it replaces the
    // name's entry itself, whatever that was.
    QTemporaryFile file(fileName + QStringLiteral(".XXXXXX"));
    // The temporary name extends the target's, which puts both in one folder and lets rename swap
    // them in a single step.
    if (!file.open())
        RaiseUnwritable(fileName, file.errorString());
    // Written past the temporary file's buffer, whose failed flush would not say why.
    QFile out;
    if (!out.open(file.handle(), QIODevice::WriteOnly | QIODevice::Unbuffered,
                  QFileDevice::DontCloseHandle) ||
        !WriteAll(out, data))
        RaiseUnwritable(fileName, out.errorString());
    // QTemporaryFile creates its file for the owner alone, so reading is opened to everyone here.
    // The data is forced to disk before the rename, so that the name does not come to stand for
    // content not yet stored.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH) != 0 || ::fsync(file.handle()) != 0)
        RaiseUnwritable(fileName, qt_error_string(errno));
    if (::rename(Native(file.fileName()).constData(), Native(fileName).constData()) != 0)
        RaiseUnwritable(fileName, qt_error_string(errno));
    // Errors raised earlier leave removal switched on, and the destructor deletes the temporary
    // file. After the rename nothing is left to remove.
    file.setAutoRemove(false);
}
