/*
 * Prepares folders for the account "nobody" and supplies the environment and the setpriv arguments
 * to run a program as that user. The constructor either completes the user or records a reason in
 * FUnavailable, so callers check Unavailable() before using anything else.
 */
#include "testsupport/UnprivilegedUser.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets the mode explicitly because mkpath is subject to the umask. A folder that exists is
// adjusted too, but only the last folder of the path gets the owner and mode.
bool MakeFolder(const QString &path, uid_t uid, gid_t gid, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return QDir().mkpath(path) && ::chown(name.constData(), uid, gid) == 0 &&
           ::chmod(name.constData(), mode) == 0;
}

} // namespace

TUnprivilegedUser::TUnprivilegedUser()
{
    // The chain records the first obstacle only. On the early return FUid and FGid stay 0, which
    // is root, so they must not be used then.
    const passwd *account = ::getpwnam("nobody");
    if (::geteuid() != 0)
        FUnavailable = QStringLiteral("only root can act as another user");
    else if (!account || account->pw_uid == 0)
        FUnavailable = QStringLiteral("no account \"nobody\"");
    else if (QStandardPaths::findExecutable(Program()).isEmpty())
        FUnavailable = QStringLiteral("no setpriv");
    else if (!FRoot.isValid())
        FUnavailable = QStringLiteral("no temporary folder");
    if (!FUnavailable.isEmpty())
        return;
    FUid = account->pw_uid;
    FGid = account->pw_gid;
    // Every folder up to the temporary one is open to other users; the temporary one is made so.
    ::chmod(QFile::encodeName(FRoot.path()).constData(), 0755);
    // After the first failure the remaining folders are skipped, and the user counts as
    // unavailable.
    bool made = MakeFolder(Home(), FUid, FGid, 0700) &&
                MakeFolder(FRoot.filePath(QStringLiteral("runtime")), FUid, FGid, 0700);
    for (const char *sub : {".config", ".local/share", ".cache"})
        made = made && MakeFolder(Home(QString::fromLatin1(sub)), FUid, FGid, 0700);
    if (!made)
        FUnavailable = QStringLiteral("the user's folders cannot be made");
}

TUnprivilegedUser::~TUnprivilegedUser()
{
    // Root removes what the user left, whoever owns it.
    FRoot.remove();
}

QString TUnprivilegedUser::Home(const QString &sub) const
{
    // cleanPath drops the trailing slash of an empty sub, so Home() ends in "home" and not in
    // "home/".
    return QDir::cleanPath(FRoot.filePath(QStringLiteral("home/") + sub));
}

QString TUnprivilegedUser::RootFolder(const QString &name) const
{
    const QString path = FRoot.filePath(name);
    MakeFolder(path, 0, 0, 0755);
    return path;
}

QString TUnprivilegedUser::OwnFolder(const QString &name) const
{
    const QString path = FRoot.filePath(name);
    MakeFolder(path, FUid, FGid, 0755);
    return path;
}

// Starts from the process's own variables, so that PATH and the like survive. The folders named
// here are the ones the constructor made, and the two lists must stay in step.
QProcessEnvironment TUnprivilegedUser::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("MORV_HKCU_DIR"));
    environment.insert(QStringLiteral("HOME"), Home());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), Home(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), Home(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRoot.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("USER"), QStringLiteral("nobody"));
    environment.insert(QStringLiteral("LOGNAME"), QStringLiteral("nobody"));
    return environment;
}

QStringList TUnprivilegedUser::Arguments(const QString &program, const QStringList &arguments) const
{
    // setpriv reads its own options up to the program name; what follows belongs to the program.
    return QStringList{QStringLiteral("--reuid=%1").arg(FUid), QStringLiteral("--regid=%1").arg(FGid),
                       QStringLiteral("--clear-groups"), program} +
           arguments;
}
