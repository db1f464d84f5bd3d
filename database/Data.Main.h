#pragma once

#include "database/Data.Build.h"
#include "database/Data.SchemaLoader.h"
#include "database/Data.System.h"

// The result database of the process: one schema, one database system and one connection, made on
// first use and shared by every TDataMain. Main thread only.

// The schema "MorvelData" of the program.
TSchema &GetSchema();
// The database system on that schema.
TDataBaseSystem &GetDataBaseSystem();
// The program's connection (never none); every data set created for the database system is created on
// it.
TDataBuild &GetDataBuild();

// The facade through which windows and models reach the result database.
class TDataMain
{
public:
    // Makes sure the connection exists.
    TDataMain();
    ~TDataMain();

    static void CreateDataBase(const TConnectInfo &info);
    // Puts the schema's texts into the locale's language where a language file exists; nothing before the
    // schema is first used.
    static void SetLanguage(std::uint32_t locale);
};
