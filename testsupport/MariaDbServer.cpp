/*
 * Gives the test process its own MariaDB server by finding or building a template data folder
 * under /tmp, copying it to a fresh folder and running a forked mariadbd on the copy. Instance()
 * drives this through Start(), which returns only when the server answers on its socket and the
 * test account exists, so AddConnection() can log in at once. Failures travel as
 * std::runtime_error, and the destructor then ends the child and deletes the folder even after a
 * start that got only halfway.
 */
#include "testsupport/MariaDbServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString ServerProgram = QStringLiteral("/usr/sbin/mariadbd");
const QString InstallProgram = QStringLiteral("/usr/bin/mariadb-install-db");
// Written by Instance() when it returns nullptr or throws, and never cleared, so it means
// something only after such a result.
QString LastError;

// Small files: the server starts faster and a copy costs little.
QStringList SizeOptions()
{
    return {QStringLiteral("--innodb-buffer-pool-size=16M"), QStringLiteral("--innodb-log-file-size=4M")};
}

// mariadbd refuses to run as root unless it is told so by name, which matters in containers where
// the tests run as root.
QStringList UserOptions()
{
    return geteuid() == 0 ? QStringList{QStringLiteral("--user=root")} : QStringList{};
}

// Both output channels are merged, so that the exception carries whatever the program printed on
// failure. A program that cannot be started, or that runs longer than two minutes, also ends here
// as an error.
QString Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(
            (program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()))
                .toStdString());
    return QString::fromLocal8Bit(process.readAll());
}

// The clean data folder of this server version, built once per machine and user.
QString TemplateFolder()
{
    // The version is part of the name, so an upgraded server gets a new template. User 1000 and a
    // hash of 0x1a2b give /tmp/morv-mariadb-1000-1a2b; qHash gets no seed, so each process
    // computes the same name.
    const QString version = Run(ServerProgram, {QStringLiteral("--version")}).simplified();
    const QString folder =
        QStringLiteral("/tmp/morv-mariadb-%1-%2").arg(geteuid()).arg(qHash(version), 0, 16);
    // The final name appears only by the rename below, after the installation succeeded, so a
    // folder found here is complete.
    if (QFile::exists(folder + QStringLiteral("/mysql")))
        return folder;
    // The process id keeps parallel builders apart. The folder lies beside the final one, so the
    // rename stays within one file system and happens in a single step.
    const QString building = folder + QStringLiteral(".build-%1").arg(getpid());
    // A folder of temporary files of its own: a server starting removes the temporary tables it finds in
    // its folder, so two installations sharing /tmp failed on each other's.
    const QString temporary = building + QStringLiteral("-tmp");
    QDir(building).removeRecursively();
    QDir().mkpath(temporary);
    try {
        Run(InstallProgram,
            QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + building,
                        QStringLiteral("--tmpdir=") + temporary,
                        QStringLiteral("--auth-root-authentication-method=normal"),
                        QStringLiteral("--skip-test-db"), QStringLiteral("--skip-name-resolve")} +
                UserOptions() + SizeOptions());
    } catch (...) {
        QDir(building).removeRecursively();
        QDir(temporary).removeRecursively();
        throw;
    }
    QDir(temporary).removeRecursively();
    // Another process may have finished first; its folder is as good.
    if (::rename(QFile::encodeName(building).constData(), QFile::encodeName(folder).constData()) != 0)
        QDir(building).removeRecursively();
    return folder;
}

// The target must be new, because QFile::copy does not overwrite: a file already there raises, as
// does one that cannot be read.
void CopyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry :
         source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir())
            CopyFolder(entry.filePath(), target);
        else if (!QFile::copy(entry.filePath(), target))
            throw std::runtime_error(("cannot copy " + entry.filePath()).toStdString());
    }
}

} // namespace

TMariaDbServer *TMariaDbServer::Instance()
{
    // The initializer runs once. An exception leaves the static uninitialized, so the next call
    // runs it again, whereas the nullptr of a missing installation stays for the whole process.
    static std::unique_ptr<TMariaDbServer> server = []() -> std::unique_ptr<TMariaDbServer> {
        if (!QFile::exists(ServerProgram) || !QFile::exists(InstallProgram)) {
            LastError = QStringLiteral("mariadb-server is not installed");
            return nullptr;
        }
        // The constructor is private, which rules out make_unique. The pointer owns the object
        // before Start() runs, so an exception there runs the destructor.
        std::unique_ptr<TMariaDbServer> started(new TMariaDbServer);
        try {
            started->Start();
        } catch (const std::exception &error) {
            LastError = QString::fromStdString(error.what());
            throw;
        }
        return started;
    }();
    return server.get();
}

QString TMariaDbServer::Error()
{
    return LastError;
}

void TMariaDbServer::Start()
{
    const QString source = TemplateFolder();
    // mkdtemp writes the final name into this array, so it cannot be a literal pointer. The name
    // is short because a Unix socket path holds only about 100 bytes; Socket() comes to 22 here.
    char pattern[] = "/tmp/morv-mdb-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("cannot create the server folder");
    // Set before the copy, so that the destructor removes the folder if copying fails.
    FFolder = QString::fromLocal8Bit(pattern);
    CopyFolder(source, FFolder + QStringLiteral("/data"));

    QStringList arguments{QStringLiteral("--no-defaults"),
                          QStringLiteral("--datadir=") + FFolder + QStringLiteral("/data"),
                          QStringLiteral("--socket=") + Socket(),
                          QStringLiteral("--tmpdir=") + FFolder, // as for the installation
                          QStringLiteral("--skip-networking"),
                          QStringLiteral("--pid-file=") + FFolder + QStringLiteral("/pid"),
                          QStringLiteral("--log-error=") + FFolder + QStringLiteral("/error.log"),
                          QStringLiteral("--skip-log-bin")};
    arguments += UserOptions() + SizeOptions();
    // encoded owns the bytes that argv points into, so it must be filled before the pointers are
    // taken. All of it is built before the fork, since a child of a process with several threads
    // should not allocate memory before execv.
    std::vector<QByteArray> encoded{QFile::encodeName(ServerProgram)};
    for (const QString &argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t parent = getpid();
    FPid = fork();
    if (FPid == 0) {
        // The server goes with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would come any more; a changed
        // parent id shows that case.
        if (getppid() != parent)
            _exit(1);
        execv(argv[0], argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and static destructors
        // copied from the parent, and the wait loop below notices the ended child.
        _exit(127);
    }
    if (FPid < 0)
        throw std::runtime_error("fork failed");

    // The block below ends before removeDatabase, because Qt wants no database or query object
    // left on a connection it removes.
    const QString root = QStringLiteral("morv-root-%1").arg(getpid());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), root);
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + Socket());
        db.setUserName(QStringLiteral("root"));
        QElapsedTimer timer;
        timer.start();
        // Tries every 20 ms until the socket answers, and gives up after 30 seconds or as soon as
        // waitpid reports that the child has ended.
        while (!db.open()) {
            if (timer.elapsed() > 30000 || waitpid(FPid, nullptr, WNOHANG) == FPid)
                throw std::runtime_error(
                    ("the server did not start: " + db.lastError().text()).toStdString());
            QThread::msleep(20);
        }
        QSqlQuery query(db);
        for (const QString &sql :
             {QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY '%2'").arg(User(), Password()),
              QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO '%1'@'localhost'").arg(User())}) {
            if (!query.exec(sql))
                throw std::runtime_error(query.lastError().text().toStdString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(root);
}

TMariaDbServer::~TMariaDbServer()
{
    // The check matters: kill with 0 or -1 would signal a whole group of processes. Waiting for
    // the end keeps the server from writing into the folder while it is removed.
    if (FPid > 0) {
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
    if (!FFolder.isEmpty())
        QDir(FFolder).removeRecursively();
}

QString TMariaDbServer::NewDatabaseName()
{
    return QStringLiteral("t%1").arg(++FNames);
}

// The connection stays registered with Qt under its name until the caller removes it. A failed
// login raises with the driver's text.
void TMariaDbServer::AddConnection(const QString &connectionName, const QString &database) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + Socket());
    db.setUserName(User());
    db.setPassword(Password());
    db.setDatabaseName(database);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
}
