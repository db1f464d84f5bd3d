#pragma once

#include "database/Data.DataSets.h"
#include "dbaccess/Db.ConnectNames.h"
#include "dbaccess/Db.ConnectString.h"
#include "dbaccess/Db.Connection.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

// The program's one connection to the result database: opened from the stored data-link file
// "Morvellant.UDL" or from a connection record, with a login where the server needs one, checked to be
// a result database of the schema's version, and closed again. After an open the record holds only the
// protected password; the plain one is wiped after every attempt. Main thread only.

// A database that cannot be used: not a result database, or one of another schema version.
class EDataError : public EDatabase
{
public:
    using EDatabase::EDatabase;
};

// The user cancelled the login: the open ends without a message.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Abbruch")) {}
};

// The header record of the result database.
class THeaderDataSets : public TDataSets
{
public:
    explicit THeaderDataSets(TDataSystem &system);
    TSchemaDataSet *Header() const { return FHeader; }

private:
    TSchemaDataSet *FHeader;
};

// Tells who names the stored connection (the replication window in its title) that an open made another
// record the stored connection.
class TConnectNotice : public QObject
{
    Q_OBJECT

signals:
    void StoredChanged();
};

// How the user name and password of a server login come about.
enum TLoginMode
{
    lmPrompt,
    lmFileDatabase,
    lmStored,
    lmGiven,
    lmDataSource
};

class TDataConnect
{
public:
    // Told of the connection once it connected (open) and before it closes (not open); the program hands
    // it to the database log, which then shows the statements and data sets on it.
    using TConnectionHook = std::function<void(TAdoConnection &connection, bool open)>;

    explicit TDataConnect(TDataSystem &system);
    virtual ~TDataConnect();
    TDataConnect(const TDataConnect &) = delete;
    TDataConnect &operator=(const TDataConnect &) = delete;

    // The stored connection, "Morvellant.UDL" in the common data folder (found without regard to case).
    static QString UdlFileName();
    // The folder of the stored connection with "Morvellant N.udl" for the first number no file of the
    // folder has (compared without regard to case).
    static QString NextUdlFileName();

    // The schema version of the database's header record; 0 while closed.
    int Version() const { return FVersion; }
    const QString &AppVersion() const { return FAppVersion; }
    const QDateTime &InstallDate() const { return FInstDate; }
    const QString &DBMS_Name() const { return FDbmsName; }
    const QString &DBMS_Vers() const { return FDbmsVers; }
    TDataBase DataBase() const { return FConnectInfo.ConnectType.DataBase; }
    // File databases without catalog: the file's name without folder and extension.
    QString Catalog() const;
    // Opens share-exclusive and skips the version check; Close resets it.
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool value) { FExclusive = value; }
    TConnectInfo &ConnectInfo() { return FConnectInfo; }
    TAdoConnection &Connection() { return *FConnection; }
    bool Connected() const { return FConnection->Connected(); }
    void SetConnectionHook(TConnectionHook hook) { FConnectionHook = std::move(hook); }
    TConnectNotice &Notice() { return FNotice; }

    // Writes the data-link file with the protected password only: the record's plain password is wiped,
    // and a file database's catalog emptied.
    void SaveUDL(const QString &fileName, TConnectInfo &info);
    void SaveUDL(const QString &fileName);
    // The record of the data-link file; the empty record when the file is missing.
    TConnectInfo LoadUDL(const QString &fileName) const;

    // Opens the connection unless it is open: from the own record when newConnectInfo (then saved as the
    // stored connection, and as the next numbered one when newUdlFile), else from the stored connection.
    // Any failure closes the connection and passes on; a cancelled login raises EAbort.
    void Open(bool newConnectInfo = false, bool newUdlFile = false);
    // Closes, takes the record (a file database without source gets its default file) and opens it; saved
    // to udlFileName as well when that is not empty.
    void Open(const TConnectInfo &info, const QString &udlFileName);
    void Close();

    // The connection a new data set of the system is created on.
    TAdoConnection &AddDataSet() { return *FConnection; }
    // Closes the data sets of the layer's groups on the connection.
    void CloseDataSets();
    // The stored connection's record, also made the own one.
    TConnectInfo UdlConnInfo();
    QString DatabaseName();
    // The connection's tables (system tables excluded) hold the name; a server connection without
    // tables first changes to the catalog.
    bool HasTable(const QString &tableName);
    // The error means a wrong user name or password.
    bool IsPasswordError(const EDatabase &error) const;

protected:
    // A file database without source gets the common data folder + catalog (or "MorvelData") + the
    // provider's file extension; ESchema "Provider has no file" for a provider without files.
    void DefaultSource();
    void Connect();
    void Disconnect();
    // Connects to the server without the record's catalog (to create it).
    void SetServerOnly(bool value) { FServerOnly = value; }
    TDataSystem &System() const { return *FSystem; }
    TConnectStringBuilder &Builder() { return *FBuilder; }

private:
    TLoginMode LoginMode() const;
    bool PromptLogin();
    // Opens with the record's user name and password; a refused login is shown and gives false.
    bool TryOpen();
    void CheckMySqlOptions() const;
    void AfterConnect();
    void LoadVersion();
    void CheckVersion() const;
    QStringList LogProperties() const;
    void LogConnectString();
    void OpenConnection();

    int FVersion = 0;
    QString FAppVersion;
    QDateTime FInstDate;
    QString FDbmsName;
    QString FDbmsVers;
    std::unique_ptr<THeaderDataSets> FHeaderDataSets;
    TConnectInfo FConnectInfo;
    TDataSystem *FSystem;
    bool FExclusive = false;
    bool FServerOnly = false;
    std::unique_ptr<TConnectStringBuilder> FBuilder;
    std::unique_ptr<TAdoConnection> FConnection;
    QString FConnectionName;
    TConnectionHook FConnectionHook;
    TConnectNotice FNotice;
};

// An Access or SQLite database: a file, no server.
bool IsFileDatabase(const TConnectInfo &info);
// The data source is an ODBC data source whose driver is MySQL's or MariaDB's.
bool IsMySqlDataSource(const QString &source);
