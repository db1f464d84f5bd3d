#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus daemon of the test's own, on a socket of its own: a session bus as a user's session has it
// (only this user gets in), or one that lets every user of the machine in and lets them call and own
// anything, as a bus configured for a shared session does. Ended with the object.
class TPrivateBus
{
public:
    enum class TUsers
    {
        Own,
        Every
    };

    explicit TPrivateBus(TUsers users = TUsers::Own);
    ~TPrivateBus();
    TPrivateBus(const TPrivateBus &) = delete;
    TPrivateBus &operator=(const TPrivateBus &) = delete;

    // Where clients connect; empty when the daemon did not start.
    const QString &Address() const { return FAddress; }

private:
    QTemporaryDir FFolder;
    QProcess FDaemon;
    QString FAddress;
};
