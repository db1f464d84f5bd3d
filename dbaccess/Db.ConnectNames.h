#pragma once

#include "schema/Schema.Sql.h"

#include <QStringList>

// The vocabulary of a connection: the provider (a label kept in connection records and data-link files,
// mapped to a Qt Sql driver), the database system whose dialect is used, and the kind the user picks.

MORV_ENUM(TAdoProvider, adoProvNone, adoProvODBC, adoProvMsJet, adoProvMsAce, adoProvSQLite, adoProvMsSql,
          adoProvOracle);
MORV_ENUM(TConnection, connMSSQL, connOracle, connMySQL, connSQLite, connAccess, connODBC);
using TConnections = TEnumSetOf<TConnection>;

struct TConnectType
{
    TAdoProvider Provider = adoProvNone;
    TDataBase DataBase = dbUnknown;

    // The provider in the low byte, the database system in the high byte.
    int AsNumber() const { return int(Provider) | int(DataBase) << 8; }
    static TConnectType FromNumber(int number);
    bool operator==(const TConnectType &) const = default;
};

struct TConnectInfo
{
    TConnectType ConnectType;
    // A file path for file databases, a server (or an ODBC data source) for the others.
    QString Source;
    // The database on a server.
    QString Catalog;
    QString User;
    QString Password;
    // The stored, protected form of the password.
    QString Encrypted;

    // Source and Catalog are equal.
    bool IsEqual(const TConnectInfo &info) const;
    // File databases: the file name without folder and extension; else Catalog.
    QString DatabaseName() const;
    // File databases: the file name without folder; else Source.
    QString SourceName() const;
};

// A provider name, the Qt Sql driver it stands for, and the part of an ODBC driver's name that must be
// installed for it (empty: the Qt driver alone).
struct TProviderDriver
{
    const char *Name;
    const char *QtDriver;
    const char *OdbcDriver;
};

class TProviderNames
{
public:
    // The provider's names in order of preference.
    static std::vector<TProviderDriver> Names(TAdoProvider provider);
    // The first of the provider's names that is installed, else the last of them; empty for none.
    static QString AsString(TAdoProvider provider);
    static QString AsString(TAdoProvider provider, const QStringList &installed);
    // adoProvNone for a name not in the table. Names are compared after trimming, with case.
    static TAdoProvider Decode(const QString &name);
    // The provider names whose Qt driver and ODBC driver this machine has, as the process found them
    // at its first question.
    static QStringList Installed();
    // The driver entry of a provider name; nullptr for none.
    static const TProviderDriver *Driver(const QString &name);
};

class TDbmsNames
{
public:
    // The system of a DBMS name as the driver reports it; dbUnknown for others.
    static TDataBase Decode(const QString &name);
};

class TConnectNames
{
public:
    // The connection type of a kind's name; an unknown name counts as "MS-SQL".
    static TConnectType Decode(const QString &name);
    // By the database system when it is known, else by the provider; an ODBC source of unknown system
    // stays ODBC.
    static TConnection Encode(const TConnectType &connectType);
    static QString AsString(const TConnectType &connectType);
    static QString Name(TConnection kind);
    static TConnectType Type(TConnection kind);
    static bool IsFileConnect(TConnection kind);
    static bool IsOdbcConnect(TConnection kind);
    // The names of the kinds in used, in enumeration order.
    static QStringList Assign(const TConnections &used);
    // The kind at index among used; connODBC beyond them.
    static TConnection Connection(int index, const TConnections &used);
    // The position of kind among used; their count when it is not among them.
    static int ConnIndex(TConnection kind, const TConnections &used);
    // The database system of a provider, as a connection string read back gives it.
    static TDataBase ProviderDataBase(TAdoProvider provider);
};
