#pragma once

#include <QString>

#include <memory>
#include <sys/types.h>

// A MariaDB server of the test process's own, for tests that need a real server: Debian's mariadbd in
// a temporary data folder on a private socket, without networking, with the test account "morv" that
// may do everything. The first test process of the machine builds a clean data folder once (a few
// seconds); every process then copies it and starts in well under a second, so tests run in parallel
// without meeting. The server stops when the process ends, also when it dies (the kernel sends the
// server SIGTERM then).
class TMariaDbServer
{
public:
    ~TMariaDbServer();
    TMariaDbServer(const TMariaDbServer &) = delete;
    TMariaDbServer &operator=(const TMariaDbServer &) = delete;

    // The process's server, started on first use; nullptr with the reason in Error() when mariadb-server
    // is not installed. A server that is installed but does not start raises (std::runtime_error, its
    // reason also in Error()), so that the tests needing it fail rather than skip; the next call tries again.
    static TMariaDbServer *Instance();
    static QString Error();

    QString Socket() const { return FFolder + QStringLiteral("/s"); }
    static QString User() { return QStringLiteral("morv"); }
    static QString Password() { return QStringLiteral("morv-Test-1"); }
    // A database name not used before in this server ("t1", "t2" ...); the database is not created.
    QString NewDatabaseName();
    // Opens a QMYSQL connection of that name as the test account, on database (may be empty).
    void AddConnection(const QString &connectionName, const QString &database) const;

private:
    TMariaDbServer() = default;
    void Start();

    QString FFolder;
    pid_t FPid = 0;
    int FNames = 0;
};
