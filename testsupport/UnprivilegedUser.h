#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

// A user who is not root, for tests of what an ordinary user of the machine can do: the account "nobody"
// with a home, configuration, data, cache and runtime folder of its own in a temporary folder, beside
// folders of root's that it may read but not change (where root keeps what the machine shares). Only a test
// process that runs as root can act as that user; Unavailable() says why it cannot.
class TUnprivilegedUser
{
public:
    TUnprivilegedUser();
    ~TUnprivilegedUser();
    TUnprivilegedUser(const TUnprivilegedUser &) = delete;
    TUnprivilegedUser &operator=(const TUnprivilegedUser &) = delete;

    // Empty when the user can be acted as; otherwise the reason (the test is skipped with it).
    QString Unavailable() const { return FUnavailable; }
    uid_t Uid() const { return FUid; }
    // The user's own folder of that name below his home ("", ".config", ".local/share" ...).
    QString Home(const QString &sub = QString()) const;
    // A folder of root's of that name, made when missing: the user may enter and read it, not write it.
    QString RootFolder(const QString &name) const;
    // A folder the user owns, made when missing (files the test hands him, files he writes for it).
    QString OwnFolder(const QString &name) const;

    // This process's environment with the user's own folders (HOME, the XDG folders); the test's user hive
    // folder is dropped, so that the user's hive lies in his configuration folder, as without tests.
    QProcessEnvironment Environment() const;
    // The command that runs the program with the arguments as the user: setpriv with his user and group
    // and none of root's groups.
    static QString Program() { return QStringLiteral("setpriv"); }
    QStringList Arguments(const QString &program, const QStringList &arguments) const;

private:
    QTemporaryDir FRoot;
    uid_t FUid = 0;
    gid_t FGid = 0;
    QString FUnavailable;
};
