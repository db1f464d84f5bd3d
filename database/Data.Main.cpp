#include "database/Data.Main.h"

#include "schema/Schema.Schema.h"

namespace {

// Freed in the order connection, database system, schema when the program ends.
struct TSingletons
{
    std::unique_ptr<TSchemaLoader> SchemaLoader;
    std::unique_ptr<TDataBaseSystem> DataBaseSystem;
    std::unique_ptr<TDataBuild> DataBuild;

    ~TSingletons()
    {
        DataBuild.reset();
        DataBaseSystem.reset();
        SchemaLoader.reset();
    }
};

TSingletons &Singletons()
{
    static TSingletons singletons;
    return singletons;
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
    if (!build)
        build = std::make_unique<TDataBuild>(system);
    TDataBuild *connection = build.get();
    system.SetAddDataSet([connection]() -> TAdoConnection & { return connection->AddDataSet(); });
    return *build;
}

TDataMain::TDataMain()
{
    GetDataBuild();
}

TDataMain::~TDataMain() = default;

void TDataMain::CreateDataBase(const TConnectInfo &info)
{
    GetDataBuild().CreateDataBase(info);
}

void TDataMain::SetLanguage(std::uint32_t locale)
{
    if (TSchemaLoader *loader = Singletons().SchemaLoader.get())
        loader->LoadLocal(locale);
}
