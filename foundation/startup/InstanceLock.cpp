#include "foundation/startup/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString TInstanceLock::FileOf(const QString &name)
{
    // Percent-encoding leaves no "/" and no leading ".", so every name stays a plain file name.
    const QString safe = QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArray(), QByteArray(".")));
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/') + safe +
           QStringLiteral(".lock");
}

std::unique_ptr<TInstanceLock> TInstanceLock::Take(const QString &name, TResult &result)
{
    const QString fileName = FileOf(name);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    const int descriptor =
        ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        result = ilFailed;
        return nullptr;
    }
    int locked;
    do
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        result = errno == EWOULDBLOCK ? ilExists : ilFailed;
        ::close(descriptor);
        return nullptr;
    }
    result = ilTaken;
    return std::unique_ptr<TInstanceLock>(new TInstanceLock(name, descriptor));
}

TInstanceLock::~TInstanceLock()
{
    // Closing the only descriptor of the open file releases the lock; the file stays, so that no
    // other process ever locks a file that is about to vanish.
    ::close(FDescriptor);
}
