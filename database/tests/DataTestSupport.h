#pragma once

#include "database/Data.Main.h"
#include "uicore/dialogs/Messaging.Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The records of the test's databases: SQLite files in the common data folder, and databases on the test
// process's MariaDB server through its Qt driver (by socket) and through ODBC data sources of a temporary
// odbc.ini: "MorvMaria" returns matched rows, "MorvMariaAffected" does not, "MorvMariaStored" keeps the
// test account's user and password.
TConnectInfo SQLiteInfo(const QString &baseName);
// Empty when the server does not run (Skipped() says why).
TConnectInfo MariaDbInfo(const QString &catalog);
TConnectInfo OdbcInfo(const QString &dataSource, const QString &catalog);
QString MariaDbSkipped();
// A new result database on SQLite, created by the program's connection; the connection is closed.
TConnectInfo CreatedSQLite(const QString &baseName);
QString NewCatalog();

// Empties the common data folder's data-link files and the user's key file before each test, answers
// the dialog bus as the test says and closes the program's connection afterwards.
class DataBusTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Answers every login prompt with the next of these (a cancel once they are used up).
    std::vector<TLogin> Logins;
    int Prompts = 0;
    // The messages of errors shown to the user.
    QStringList Shown;
    // The creation window's notices: "Start n", "Step", "Error text", "Stop".
    QStringList Creation;
    int Steps = 0;

private:
    std::vector<std::function<void()>> FUnsubscribe;
};

// The same for tests on the test process's MariaDB server: skipped where it does not run.
class MariaDbBusTest : public DataBusTest
{
protected:
    void SetUp() override;
};

// The file's bytes contain the text as UTF-8 or as UTF-16.
bool FileHolds(const QString &fileName, const QString &text);
// Runs sql on a SQLite file outside the program's connection.
void RunOnFile(const QString &fileName, const QString &sql);
