#pragma once

#include "foundation/base/ClassesX.EnumInfo.h"
#include "schema/Schema.Sql.h"

#include <QStringList>

// The system catalogue of a database as rows: schemata, tables, indexes, primary and foreign keys, each
// a SELECT over the system's own catalogue (sqlite_master and its pragma functions on SQLite,
// information_schema on MySQL and MariaDB) that names its columns as the schema rowsets of the other
// platform do. The same text serves a connection through ODBC, since the SQL is the database system's.

class TSchemaRowsets
{
public:
    MORV_NESTED_ENUM(TSystem, sSchema, sTable, sIndex, sPrimary, sForeign);

    // The names shown, in the order of TSystem.
    static QStringList Names();
    // The SELECT of the rowset; empty where the system's catalogue cannot be read with SQL (Access,
    // SQL Server, Oracle and systems not known): the rowset then stays empty.
    static QString Sql(TDataBase dataBase, TSystem system);
};
