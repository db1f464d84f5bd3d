/*
 * Translates between the names, numbers and enumerations that describe a connection. Provider
 * names lead to a provider and to the Qt and ODBC drivers behind it, and what is installed decides
 * which name is written for a provider. The kinds a user picks map to a provider and database
 * system through one table, and a list of allowed kinds maps to positions and back. The lookups
 * keep no state except two lists built at first use and kept for the process: all driver entries
 * and the installed names.
 */
#include "dbaccess/Db.ConnectNames.h"

#include "foundation/base/OdbcUtils.h"

#include <QFileInfo>
#include <QSqlDatabase>

#include <array>

namespace {

struct TKindEntry
{
    const char *Name;
    TConnectType Type;
};

// Indexed by TConnection, so the rows must stand in the order of that enumeration; a row out of
// place would give a kind another one's name and type.
const std::array<TKindEntry, 6> Kinds{{
    {"MS-SQL", {adoProvMsSql, dbMSSQL}},
    {"Oracle", {adoProvOracle, dbOracle}},
    {"MySQL", {adoProvODBC, dbMySQL}},
    {"SQLite", {adoProvSQLite, dbSQLite}},
    {"Access", {adoProvMsJet, dbAccess}},
    {"ODBC", {adoProvODBC, dbUnknown}},
}};

// The bounds are the first and last enumerators, so a provider added after adoProvOracle would be
// passed over until the bound is moved. AllKinds has the same rule with connODBC.
std::vector<TAdoProvider> AllProviders()
{
    std::vector<TAdoProvider> providers;
    for (int i = adoProvNone; i <= adoProvOracle; ++i)
        providers.push_back(TAdoProvider(i));
    return providers;
}

std::vector<TConnection> AllKinds()
{
    std::vector<TConnection> kinds;
    for (int i = connMSSQL; i <= connODBC; ++i)
        kinds.push_back(TConnection(i));
    return kinds;
}

bool IsFileDataBase(TDataBase dataBase)
{
    return dataBase == dbAccess || dataBase == dbSQLite;
}

} // namespace

// Undoes AsNumber: 0x0204 gives provider 4 and database system 2. The shift binds tighter than the
// mask, and bits above the second byte are dropped.
TConnectType TConnectType::FromNumber(int number)
{
    return {TAdoProvider(number & 0xFF), TDataBase(number >> 8 & 0xFF)};
}

// The type, user and passwords do not count, so two records that reach the same database under
// different users are equal.
bool TConnectInfo::IsEqual(const TConnectInfo &info) const
{
    return Source == info.Source && Catalog == info.Catalog;
}

// Only the last extension is cut off: "/data/a.b.sqlite" gives "a.b", while SourceName gives
// "a.b.sqlite".
QString TConnectInfo::DatabaseName() const
{
    return IsFileDataBase(ConnectType.DataBase) ? QFileInfo(Source).completeBaseName() : Catalog;
}

QString TConnectInfo::SourceName() const
{
    return IsFileDataBase(ConnectType.DataBase) ? QFileInfo(Source).fileName() : Source;
}

// The order matters twice: AsString takes the first installed entry and falls back on the last
// one. The third field is searched for as a part of the installed ODBC drivers' names, so it need
// not be a full name.
std::vector<TProviderDriver> TProviderNames::Names(TAdoProvider provider)
{
    switch (provider) {
    case adoProvODBC:
        return {{"MSDASQL.1", "QODBC", ""}};
    case adoProvMsJet:
        return {{"Microsoft.Jet.OLEDB.4.0", "QODBC", "MDB"}};
    case adoProvMsAce:
        return {{"Microsoft.ACE.OLEDB.16.0", "QODBC", "Access"},
                {"Microsoft.ACE.OLEDB.15.0", "QODBC", "Access"},
                {"Microsoft.ACE.OLEDB.14.0", "QODBC", "Access"},
                {"Microsoft.ACE.OLEDB.13.0", "QODBC", "Access"},
                {"Microsoft.ACE.OLEDB.12.0", "QODBC", "Access"}};
    case adoProvSQLite:
        return {{"OleSQLite.SQLiteSource.1", "QSQLITE", ""}, {"SQLITEDB.3", "QODBC", "SQLite3"}};
    case adoProvMsSql:
        return {{"MSOLEDBSQL.1", "QODBC", "SQL Server"}, {"SQLOLEDB.1", "QODBC", "FreeTDS"}};
    case adoProvOracle:
        return {{"OraOLEDB.Oracle.1", "QODBC", "Oracle"}, {"MSDAORA.1", "QODBC", "Oracle"}};
    case adoProvNone:
        break;
    }
    return {};
}

QString TProviderNames::AsString(TAdoProvider provider)
{
    return AsString(provider, Installed());
}

// For adoProvSQLite, a list holding "OleSQLite.SQLiteSource.1" gives that name and an empty list
// gives "SQLITEDB.3". Thanks to the fallback, a provider other than adoProvNone is always written
// under a name that Decode can read back.
QString TProviderNames::AsString(TAdoProvider provider, const QStringList &installed)
{
    const std::vector<TProviderDriver> names = Names(provider);
    for (const TProviderDriver &entry : names) {
        if (installed.contains(QString::fromLatin1(entry.Name)))
            return QString::fromLatin1(entry.Name);
    }
    return names.empty() ? QString() : QString::fromLatin1(names.back().Name);
}

const TProviderDriver *TProviderNames::Driver(const QString &name)
{
    // Names returns its entries by value, so a pointer into its result would dangle. This list is
    // built once and not changed afterwards, which keeps the returned pointers valid.
    static const std::vector<TProviderDriver> all = [] {
        std::vector<TProviderDriver> entries;
        for (TAdoProvider provider : AllProviders()) {
            for (const TProviderDriver &entry : Names(provider))
                entries.push_back(entry);
        }
        return entries;
    }();
    const QString key = name.trimmed();
    for (const TProviderDriver &entry : all) {
        if (key == QLatin1String(entry.Name))
            return &entry;
    }
    return nullptr;
}

TAdoProvider TProviderNames::Decode(const QString &name)
{
    const QString key = name.trimmed();
    for (TAdoProvider provider : AllProviders()) {
        for (const TProviderDriver &entry : Names(provider)) {
            if (key == QLatin1String(entry.Name))
                return provider;
        }
    }
    return adoProvNone;
}

QStringList TProviderNames::Installed()
{
    // Asked once for the process: the ODBC driver manager keeps some 400 bytes of every listing of its
    // drivers until the process ends, and every connection opened and every data link written names
    // its provider.
    static const QStringList installed = [] {
        const QStringList qtDrivers = QSqlDatabase::drivers();
        const QStringList odbcDrivers = ListOdbcDrivers();
        QStringList names;
        for (TAdoProvider provider : AllProviders()) {
            for (const TProviderDriver &entry : Names(provider)) {
                const QString odbc = QString::fromLatin1(entry.OdbcDriver);
                // An empty part asks for the Qt driver alone. Otherwise any installed driver
                // containing it will do: "MDB" is met by "MDBTools".
                const bool hasOdbc =
                    odbc.isEmpty() ||
                    std::any_of(odbcDrivers.begin(), odbcDrivers.end(), [&](const QString &driver) {
                        return driver.contains(odbc, Qt::CaseInsensitive);
                    });
                if (qtDrivers.contains(QString::fromLatin1(entry.QtDriver)) && hasOdbc)
                    names << QString::fromLatin1(entry.Name);
            }
        }
        return names;
    }();
    return installed;
}

// The whole name must match, with case: "ACCESS" is known, but "Access" gives dbUnknown.
TDataBase TDbmsNames::Decode(const QString &name)
{
    static const std::array<std::pair<const char *, TDataBase>, 7> names{{
        {"Microsoft SQL Server", dbMSSQL},
        {"MySQL", dbMySQL},
        // MariaDB's ODBC driver reports its own name.
        {"MariaDB", dbMySQL},
        {"Oracle", dbOracle},
        {"ACCESS", dbAccess},
        {"MS Jet", dbAccess},
        {"SQLite", dbSQLite},
    }};
    const QString key = name.trimmed();
    for (const auto &[text, dataBase] : names) {
        if (key == QLatin1String(text))
            return dataBase;
    }
    return dbUnknown;
}

TConnectType TConnectNames::Decode(const QString &name)
{
    const QString key = name.trimmed();
    for (const TKindEntry &entry : Kinds) {
        if (key == QLatin1String(entry.Name))
            return entry.Type;
    }
    return Kinds[connMSSQL].Type;
}

// The system outranks the provider: {adoProvODBC, dbSQLite} is connSQLite, and {adoProvMsAce,
// dbUnknown} is connAccess by its provider. Type does not undo this in every case, since
// connAccess gives back adoProvMsJet even for a record that had adoProvMsAce.
TConnection TConnectNames::Encode(const TConnectType &connectType)
{
    switch (connectType.DataBase) {
    case dbMSSQL:
        return connMSSQL;
    case dbOracle:
        return connOracle;
    case dbMySQL:
        return connMySQL;
    case dbSQLite:
        return connSQLite;
    case dbAccess:
        return connAccess;
    case dbUnknown:
        break;
    }
    switch (connectType.Provider) {
    case adoProvMsJet:
    case adoProvMsAce:
        return connAccess;
    case adoProvSQLite:
        return connSQLite;
    case adoProvMsSql:
        return connMSSQL;
    case adoProvOracle:
        return connOracle;
    case adoProvODBC:
    case adoProvNone:
        break;
    }
    // An ODBC source of unknown system stays ODBC: calling it MySQL would give it the MySQL dialect.
    return connODBC;
}

QString TConnectNames::Name(TConnection kind)
{
    return QString::fromLatin1(Kinds[kind].Name);
}

TConnectType TConnectNames::Type(TConnection kind)
{
    return Kinds[kind].Type;
}

QString TConnectNames::AsString(const TConnectType &connectType)
{
    return Name(Encode(connectType));
}

bool TConnectNames::IsFileConnect(TConnection kind)
{
    return kind == connSQLite || kind == connAccess;
}

// MySQL belongs here because its row in Kinds has the ODBC provider. Access counts as a file kind
// instead, although its driver entries also use QODBC.
bool TConnectNames::IsOdbcConnect(TConnection kind)
{
    return kind == connMySQL || kind == connODBC;
}

QStringList TConnectNames::Assign(const TConnections &used)
{
    QStringList names;
    for (TConnection kind : AllKinds()) {
        if (used.contains(kind))
            names << Name(kind);
    }
    return names;
}

// Counts only the kinds in used, so index is a position in the list from Assign. With Oracle and
// SQLite used, index 1 gives connSQLite; index 2 or a negative one matches nothing and gives
// connODBC.
TConnection TConnectNames::Connection(int index, const TConnections &used)
{
    int position = 0;
    for (TConnection kind : AllKinds()) {
        if (!used.contains(kind))
            continue;
        if (position++ == index)
            return kind;
    }
    return connODBC;
}

// The reverse of Connection: with Oracle and SQLite used, connSQLite gives 1 and connMySQL gives
// 2, one past the last position.
int TConnectNames::ConnIndex(TConnection kind, const TConnections &used)
{
    int position = 0;
    for (TConnection each : AllKinds()) {
        if (!used.contains(each))
            continue;
        if (each == kind)
            return position;
        ++position;
    }
    return position;
}

// A connection string names the provider but not the system, so the system is derived here. ODBC
// counts as MySQL, so a record of {adoProvODBC, dbUnknown} comes back from its string with
// dbMySQL.
TDataBase TConnectNames::ProviderDataBase(TAdoProvider provider)
{
    switch (provider) {
    case adoProvODBC:
        return dbMySQL;
    case adoProvMsJet:
    case adoProvMsAce:
        return dbAccess;
    case adoProvSQLite:
        return dbSQLite;
    case adoProvMsSql:
        return dbMSSQL;
    case adoProvOracle:
        return dbOracle;
    case adoProvNone:
        break;
    }
    return dbUnknown;
}
