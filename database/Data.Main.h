#pragma once

#include "database/Data.Adaption.h"
#include "database/Data.Build.h"
#include "database/Data.SchemaLoader.h"
#include "database/Data.System.h"

#include <memory>

class TDataReply;
class TRedirect;

// The result database of the process: one schema, one database system and one connection, made on
// first use and shared by every TDataMain. Main thread only.

// The schema "MorvelData" of the program.
TSchema &GetSchema();
// The database system on that schema.
TDataBaseSystem &GetDataBaseSystem();
// The program's connection (never none); every data set created for the database system is created on
// it.
TDataBuild &GetDataBuild();
// Hands the hook to the program's connection, at once or when the connection is made, so that the
// program's assembly wires the database log to it without making the schema at start.
void SetDataConnectionHook(TDataConnect::TConnectionHook hook);

// The facade through which windows and models reach the result database. Its helpers are its own, each
// made on first use on the shared database system and connection.
class TDataMain
{
public:
    // Makes sure the connection exists.
    TDataMain();
    ~TDataMain();
    TDataMain(const TDataMain &) = delete;
    TDataMain &operator=(const TDataMain &) = delete;

    // What the definition tree may show, edit and delete.
    TDataAdaption &DefAdapter();
    // What the synchronisation tree may show, edit and delete.
    TDataAdaption &SyncAdapter();
    // Replication of all table data over the program's connection.
    TDataReply &DataReply();
    // The names and hints of entities for the tree and the property editor.
    TRedirect &Redirect();

    static void CreateDataBase(const TConnectInfo &info);
    // Puts the schema's texts into the locale's language where a language file exists; nothing before the
    // schema is first used.
    static void SetLanguage(std::uint32_t locale);

private:
    std::unique_ptr<TDataAdaption> FDefAdapter;
    std::unique_ptr<TDataAdaption> FSyncAdapter;
    std::unique_ptr<TDataReply> FDataReply;
    std::unique_ptr<TRedirect> FRedirect;
};
