#include "series/Series.FileMove.h"

#include "foundation/base/Global.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Series.FileMove", text);
}

[[noreturn]] void RaiseMoveError(const QString &source, const QString &target, int error)
{
    throw EMorvellant(tr("Die Datei \"%1\" konnte nicht nach \"%2\" verschoben werden: %3")
                          .arg(source, target, QString::fromLocal8Bit(std::strerror(error))));
}

// Closes the descriptor when the scope ends.
class TFd
{
public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int Get() const { return FFd; }
    // Closes now and answers the error of close (0 when none): a deferred write error shows here.
    int Close() { return ::close(std::exchange(FFd, -1)) == 0 ? 0 : errno; }

private:
    int FFd;
};

// Writes all of count bytes; false with errno set on failure.
bool WriteAll(int fd, const char *data, ssize_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(fd, data, size_t(count));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        count -= written;
    }
    return true;
}

// Copies source into a new file target (O_EXCL: an existing target is never touched) and flushes it;
// the error number, 0 on success. A failure removes the partial copy.
int CopyExclusive(const QByteArray &source, const QByteArray &target)
{
    TFd in(::open(source.constData(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        return errno;
    struct stat info
    {
    };
    if (::fstat(in.Get(), &info) != 0)
        return errno;
    TFd out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777));
    if (out.Get() < 0)
        return errno;
    int error = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        if (!WriteAll(out.Get(), buffer, got)) {
            error = errno;
            break;
        }
    }
    if (error == 0 && ::fsync(out.Get()) != 0)
        error = errno;
    const int closeError = out.Close();
    if (error == 0)
        error = closeError;
    if (error != 0)
        ::unlink(target.constData());
    return error;
}

// Makes the new directory entry durable before the source goes.
void SyncFolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    TFd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
}

} // namespace

void MoveFileNoReplace(const QString &source, const QString &target)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    // rename() would replace an existing target; RENAME_NOREPLACE refuses it in the same step.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the flag: a hard link is made only where no entry exists. One without
        // hard links (EPERM) gets the copy below.
        if (::link(from.constData(), to.constData()) == 0) {
            if (::unlink(from.constData()) == 0)
                return;
            error = errno;
            ::unlink(to.constData());
            RaiseMoveError(source, target, error);
        }
        error = errno == EPERM ? EXDEV : errno;
    }
    if (error != EXDEV)
        RaiseMoveError(source, target, error);
    error = CopyExclusive(from, to);
    if (error != 0)
        RaiseMoveError(source, target, error);
    SyncFolderOf(to);
    if (::unlink(from.constData()) != 0) {
        // The source stays: the copy goes again, so that the file is not there twice.
        error = errno;
        ::unlink(to.constData());
        RaiseMoveError(source, target, error);
    }
}
