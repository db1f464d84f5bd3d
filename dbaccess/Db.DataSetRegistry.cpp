/*
 * Keeps the registry's list in step with the add and remove notices for schema data sets: the
 * constructor subscribes both handlers, and the destructor unsubscribes them.
 */
#include "dbaccess/Db.DataSetRegistry.h"

#include "dbaccess/Db.SchemaDataSet.h"
#include "schema/Schema.ViewItems.h"

TDataSetRegistry &TDataSetRegistry::Instance()
{
    static TDataSetRegistry registry;
    return registry;
}

TDataSetRegistry::TDataSetRegistry()
    : FAddId(TConAddDataSet::Subscribe([this](TSchemaAdoDataSetBase *dataSet) { Add(dataSet); })),
      FDelId(TConDelDataSet::Subscribe([this](TSchemaAdoDataSetBase *dataSet) { Remove(dataSet); }))
{}

TDataSetRegistry::~TDataSetRegistry()
{
    TConAddDataSet::Unsubscribe(FAddId);
    TConDelDataSet::Unsubscribe(FDelId);
}

void TDataSetRegistry::Add(TSchemaAdoDataSetBase *dataSet)
{
    const QString name = dataSet->View() ? dataSet->View()->Name() : dataSet->Name();
    FLastAdded = FList.AddObject(name, dataSet);
}

void TDataSetRegistry::Remove(TSchemaAdoDataSetBase *dataSet)
{
    // Searched by the object, not by name, because several data sets may be listed under one
    // view's name.
    FLastRemoved = FList.DelObject(dataSet);
}
