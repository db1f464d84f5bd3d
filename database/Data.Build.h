#pragma once

#include "database/Data.Connect.h"

#include <functional>

// The program's connection with the creation of new result databases: SQLite files, and databases on
// MariaDB, MySQL and other servers reached directly or through ODBC, each made by the schema's script
// command by command with the creation window told of every step. Access databases cannot be created
// on this system. Main thread only.
class TDataBuild : public TDataConnect
{
public:
    using TDataConnect::TDataConnect;

    // The dialog that completes a record without provider, on its connect string: true when the user
    // confirmed, the string then being the chosen connection's.
    using TPromptDataLink = std::function<bool(QString &connectString)>;
    static void SetPromptDataLink(TPromptDataLink prompt);

    // Creates the database the record describes and leaves the connection closed. An existing database is
    // reported to the creation window (and the stored connection opened again); a cancelled login ends
    // without message (EAbort); with the debug flag debugKeineDBerstellung every command is shown but
    // none runs, with debugAlleFehler all failing commands are reported together at the end (ESchema).
    void CreateDataBase(const TConnectInfo &info);

private:
    // Points the connection at the server alone (server databases) or at the file; false for a record
    // without provider.
    bool ChangeConnection();
    // The database does not exist yet; when it does, says so and reopens the stored connection.
    bool CheckNewDataBase();
    void CreateSqlDB();
};
