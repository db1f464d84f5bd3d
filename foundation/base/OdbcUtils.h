#pragma once

#include <QString>
#include <QStringList>

// The ODBC data sources of the driver manager (unixODBC) and the values stored for them, for the
// connection windows, the connection layer and the error report. None of these raises and none keeps
// state; a missing data source or value reads as an empty text.

// Which data sources a listing gives.
enum TOdbcScope
{
    osAll = 0,
    osUser = 1,
    osSystem = 2,
};

// The installer's configuration mode a value is read in.
enum TOdbcConfigMode
{
    ocmBoth = 0,
    ocmUser = 1,
    ocmSystem = 2,
};

// Clears strings, then adds the name of every data source of the scope whose driver description
// contains driverFilter (ignoring case); an empty filter takes all. Names are cut to 31 characters
// as the driver manager's listing gives them. A failing driver manager leaves what was found so far.
void ListOdbcDataSources(QStringList &strings, int scope, const QString &driverFilter);
// The names of the ODBC drivers the driver manager knows ("SQLite3", "MariaDB Unicode"); empty when it
// fails.
QStringList ListOdbcDrivers();
// The value key of the data source as its "ODBC.INI" holds it, at most 256 characters. The mode is
// the installer's process-wide state: every read sets it and leaves it set.
QString ReadOdbcDsnValue(const QString &dataSource, const QString &key, int mode);
// "Driver" contains "myodbc", ignoring case.
bool IsMySqlOdbcDsn(const QString &dataSource, int mode);
// "Password", or else "Pwd", is not empty.
bool OdbcDsnHasPassword(const QString &dataSource, int mode);
// "UID", or else "User", is not empty.
bool OdbcDsnHasUser(const QString &dataSource, int mode);
// "UID", or "User" when "UID" is empty.
QString GetOdbcDsnUser(const QString &dataSource, int mode);
