/*
 * Supplies the catalogue queries for each database system, with the same column names for a given
 * rowset whichever system answers. Sql picks the generator by system, and the generator picks the
 * text by rowset; nothing is run here. Columns a system has no value for are selected as NULL, so
 * a reader can rely on their names. A change to the columns of one rowset has to be made in both
 * generators.
 */
#include "dbaccess/Db.SchemaRowsets.h"

namespace {

QString SQLiteSql(TSchemaRowsets::TSystem system)
{
    switch (system) {
    case TSchemaRowsets::sSchema:
        return QStringLiteral("SELECT NULL AS CATALOG_NAME, name AS SCHEMA_NAME, NULL AS SCHEMA_OWNER "
                              "FROM pragma_database_list ORDER BY seq");
    case TSchemaRowsets::sTable:
        // The underscore is a wildcard of LIKE and is therefore escaped: sqlite_sequence becomes a
        // SYSTEM TABLE, while a table named sqlitedata stays a TABLE. Views are tested first and
        // keep their type whatever their name.
        return QStringLiteral(
            "SELECT NULL AS TABLE_CATALOG, NULL AS TABLE_SCHEMA, name AS TABLE_NAME, "
            "CASE WHEN type = 'view' THEN 'VIEW' WHEN name LIKE 'sqlite\\_%' ESCAPE '\\' THEN 'SYSTEM TABLE' "
            "ELSE 'TABLE' END AS TABLE_TYPE FROM sqlite_master WHERE type IN ('table', 'view') "
            "ORDER BY TABLE_TYPE, TABLE_NAME");
    case TSchemaRowsets::sIndex:
        // One row per index column; seqno counts from 0, so the first column gets position 1. A
        // table whose key is a plain INTEGER PRIMARY KEY has no index for it and shows that key
        // only in the sPrimary rowset.
        return QStringLiteral(
            "SELECT NULL AS TABLE_CATALOG, NULL AS TABLE_SCHEMA, m.name AS TABLE_NAME, l.name AS INDEX_NAME, "
            "l.origin = 'pk' AS PRIMARY_KEY, l.\"unique\" AS \"UNIQUE\", i.seqno + 1 AS ORDINAL_POSITION, "
            "i.name AS COLUMN_NAME FROM sqlite_master m JOIN pragma_index_list(m.name) l "
            "JOIN pragma_index_info(l.name) i WHERE m.type = 'table' "
            "ORDER BY TABLE_NAME, INDEX_NAME, ORDINAL_POSITION");
    case TSchemaRowsets::sPrimary:
        // The pk value of table_info is 0 for columns outside the key and otherwise the place
        // within it, so it serves as filter and as ordinal.
        return QStringLiteral("SELECT NULL AS TABLE_CATALOG, NULL AS TABLE_SCHEMA, m.name AS TABLE_NAME, "
                              "p.name AS COLUMN_NAME, p.pk AS ORDINAL, NULL AS PK_NAME "
                              "FROM sqlite_master m JOIN pragma_table_info(m.name) p "
                              "WHERE m.type = 'table' AND p.pk > 0 ORDER BY TABLE_NAME, ORDINAL");
    case TSchemaRowsets::sForeign:
        // The keys have no name here, so the sort by f.id keeps the columns of one key together
        // when a table has several. The target column is NULL where the declaration names only the
        // table.
        return QStringLiteral("SELECT f.\"table\" AS PK_TABLE_NAME, f.\"to\" AS PK_COLUMN_NAME, "
                              "m.name AS FK_TABLE_NAME, f.\"from\" AS FK_COLUMN_NAME, f.seq + 1 AS ORDINAL, "
                              "NULL AS FK_NAME FROM sqlite_master m JOIN pragma_foreign_key_list(m.name) f "
                              "WHERE m.type = 'table' ORDER BY FK_TABLE_NAME, f.id, ORDINAL");
    }
    return {};
}

// MySQL's catalogues are its databases: the rows name the database as the catalog, as its drivers do,
// and stay within the connection's database when it has one.
QString MySqlSql(TSchemaRowsets::TSystem system)
{
    switch (system) {
    case TSchemaRowsets::sSchema:
        return QStringLiteral("SELECT SCHEMA_NAME AS CATALOG_NAME, NULL AS SCHEMA_NAME, NULL AS SCHEMA_OWNER "
                              "FROM information_schema.SCHEMATA ORDER BY SCHEMA_NAME");
    case TSchemaRowsets::sTable:
        // Without a current database DATABASE() is NULL, and COALESCE compares TABLE_SCHEMA with
        // itself, which lets every database through. WHERE sees the real column, not the NULL
        // alias of the same name. The 4 in ORDER BY sorts by the mapped type in the fourth output
        // column.
        return QStringLiteral(
            "SELECT TABLE_SCHEMA AS TABLE_CATALOG, NULL AS TABLE_SCHEMA, TABLE_NAME, "
            "CASE TABLE_TYPE WHEN 'BASE TABLE' THEN 'TABLE' WHEN 'SYSTEM VIEW' THEN 'SYSTEM TABLE' "
            "ELSE TABLE_TYPE END AS TABLE_TYPE FROM information_schema.TABLES "
            "WHERE TABLE_SCHEMA = COALESCE(DATABASE(), TABLE_SCHEMA) ORDER BY TABLE_CATALOG, 4, TABLE_NAME");
    case TSchemaRowsets::sIndex:
        // The comparisons yield 1 or 0, so NON_UNIQUE = 0 turns the negated flag into a positive
        // one, matching the SQLite rowset.
        return QStringLiteral(
            "SELECT TABLE_SCHEMA AS TABLE_CATALOG, NULL AS TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, "
            "INDEX_NAME = 'PRIMARY' AS PRIMARY_KEY, NON_UNIQUE = 0 AS `UNIQUE`, "
            "SEQ_IN_INDEX AS ORDINAL_POSITION, COLUMN_NAME FROM information_schema.STATISTICS "
            "WHERE TABLE_SCHEMA = COALESCE(DATABASE(), TABLE_SCHEMA) "
            "ORDER BY TABLE_CATALOG, TABLE_NAME, INDEX_NAME, ORDINAL_POSITION");
    case TSchemaRowsets::sPrimary:
        return QStringLiteral(
            "SELECT TABLE_SCHEMA AS TABLE_CATALOG, NULL AS TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, "
            "ORDINAL_POSITION AS ORDINAL, CONSTRAINT_NAME AS PK_NAME FROM "
            "information_schema.KEY_COLUMN_USAGE "
            "WHERE CONSTRAINT_NAME = 'PRIMARY' AND TABLE_SCHEMA = COALESCE(DATABASE(), TABLE_SCHEMA) "
            "ORDER BY TABLE_CATALOG, TABLE_NAME, ORDINAL");
    case TSchemaRowsets::sForeign:
        // KEY_COLUMN_USAGE lists primary and unique keys as well; only foreign keys have a
        // referenced table, which the IS NOT NULL test uses to pick them.
        return QStringLiteral(
            "SELECT REFERENCED_TABLE_NAME AS PK_TABLE_NAME, REFERENCED_COLUMN_NAME AS PK_COLUMN_NAME, "
            "TABLE_NAME AS FK_TABLE_NAME, COLUMN_NAME AS FK_COLUMN_NAME, ORDINAL_POSITION AS ORDINAL, "
            "CONSTRAINT_NAME AS FK_NAME FROM information_schema.KEY_COLUMN_USAGE "
            "WHERE REFERENCED_TABLE_NAME IS NOT NULL AND TABLE_SCHEMA = COALESCE(DATABASE(), TABLE_SCHEMA) "
            "ORDER BY FK_TABLE_NAME, FK_NAME, ORDINAL");
    }
    return {};
}

} // namespace

QStringList TSchemaRowsets::Names()
{
    // The position in this list is the link to TSystem: a name moved here without its enumerator
    // would label another rowset.
    return {QStringLiteral("Schemata"), QStringLiteral("Tabellen"), QStringLiteral("Indizes"),
            QStringLiteral("Primärschlüssel"), QStringLiteral("Fremdschlüssel")};
}

QString TSchemaRowsets::Sql(TDataBase dataBase, TSystem system)
{
    switch (dataBase) {
    case dbSQLite:
        return SQLiteSql(system);
    case dbMySQL:
        return MySqlSql(system);
    default:
        return {};
    }
}
