/*
 * Builds the shared objects of the result database step by step on demand: GetDataBuild needs
 * GetDataBaseSystem, which needs GetSchema, so asking for the connection makes all three. They
 * live in one TSingletons object, which a Qt post routine frees as the application ends. TDataMain
 * forces the chain in its constructor and then adds helpers of its own, made when first asked for.
 */
#include "database/Data.Main.h"

#include "database/Data.Redirect.h"
#include "database/Data.Reply.h"

#include "schema/Schema.Schema.h"

#include <QCoreApplication>

namespace {

// Freed in the order connection, database system, schema.
struct TSingletons
{
    std::unique_ptr<TSchemaLoader> SchemaLoader;
    std::unique_ptr<TDataBaseSystem> DataBaseSystem;
    std::unique_ptr<TDataBuild> DataBuild;
    TDataConnect::TConnectionHook ConnectionHook;

    // The body runs before the members are destroyed, so ConnectionHook still exists while the
    // connection is freed. Left to the members' reverse order, the hook would go first.
    ~TSingletons()
    {
        DataBuild.reset();
        DataBaseSystem.reset();
        SchemaLoader.reset();
    }
};

std::unique_ptr<TSingletons> &SingletonsPtr()
{
    static std::unique_ptr<TSingletons> singletons;
    return singletons;
}

// The connection goes while the application object still exists: its database drivers are plug-ins
// that the application unloads as it ends.
void FreeSingletons()
{
    SingletonsPtr().reset();
}

TSingletons &Singletons()
{
    std::unique_ptr<TSingletons> &singletons = SingletonsPtr();
    if (!singletons) {
        singletons = std::make_unique<TSingletons>();
        // Without an application object no routine is registered, and the static pointer frees the
        // singletons at process exit instead.
        if (QCoreApplication::instance())
            qAddPostRoutine(FreeSingletons);
    }
    return *singletons;
}

} // namespace

TSchema &GetSchema()
{
    std::unique_ptr<TSchemaLoader> &loader = Singletons().SchemaLoader;
    if (!loader)
        loader = std::make_unique<TSchemaLoader>();
    return loader->Schema();
}

TDataBaseSystem &GetDataBaseSystem()
{
    std::unique_ptr<TDataBaseSystem> &system = Singletons().DataBaseSystem;
    if (!system)
        system = std::make_unique<TDataBaseSystem>(GetSchema());
    return *system;
}

TDataBuild &GetDataBuild()
{
    TDataBaseSystem &system = GetDataBaseSystem();
    std::unique_ptr<TDataBuild> &build = Singletons().DataBuild;
    if (!build) {
        build = std::make_unique<TDataBuild>(system);
        build->SetConnectionHook(Singletons().ConnectionHook);
    }
    TDataBuild *connection = build.get();
    // The callback holds a bare pointer to the connection, so no data set may be created through
    // the system once DataBuild is freed.
    system.SetAddDataSet([connection]() -> TAdoConnection & { return connection->AddDataSet(); });
    return *build;
}

void SetDataConnectionHook(TDataConnect::TConnectionHook hook)
{
    TSingletons &singletons = Singletons();
    singletons.ConnectionHook = std::move(hook);
    if (singletons.DataBuild)
        singletons.DataBuild->SetConnectionHook(singletons.ConnectionHook);
}

TDataMain::TDataMain()
{
    GetDataBuild();
}

// Defined here because the header only forward-declares TDataReply and TRedirect, and unique_ptr
// needs the complete types to delete them.
TDataMain::~TDataMain() = default;

TDataAdaption &TDataMain::DefAdapter()
{
    if (!FDefAdapter)
        FDefAdapter = std::make_unique<TDataAdaption>(acDefinition);
    return *FDefAdapter;
}

TDataAdaption &TDataMain::SyncAdapter()
{
    if (!FSyncAdapter)
        FSyncAdapter = std::make_unique<TDataAdaption>(acSynchronize);
    return *FSyncAdapter;
}

TDataReply &TDataMain::DataReply()
{
    if (!FDataReply)
        FDataReply = std::make_unique<TDataReply>(GetDataBuild(), GetDataBaseSystem());
    return *FDataReply;
}

TRedirect &TDataMain::Redirect()
{
    if (!FRedirect)
        FRedirect = std::make_unique<TRedirect>(GetDataBaseSystem());
    return *FRedirect;
}

void TDataMain::CreateDataBase(const TConnectInfo &info)
{
    GetDataBuild().CreateDataBase(info);
}

void TDataMain::SetLanguage(std::uint32_t locale)
{
    // The locale is not remembered: a call made before the loader exists has to be repeated after
    // the first GetSchema, which constructing a TDataMain already brings about.
    if (TSchemaLoader *loader = Singletons().SchemaLoader.get())
        loader->LoadLocal(locale);
}
