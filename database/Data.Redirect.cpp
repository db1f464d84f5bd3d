/*
 * Chooses the schema object whose caption, hint or help text describes an entity, and builds the
 * texts for tree nodes and properties from it. Bodies are the special case: their object depends
 * on the trade of their project, which TRedirectDataSets looks up in the database. HelpObject
 * makes this choice for all the text methods. The project data set stays open between lookups, so
 * TradeChanged has to be called after a project's trade changes.
 */
#include "database/Data.Redirect.h"

#include "foundation/base/Global.h"
#include "resultdb/Data.Schema.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.Schema.h"

#include <QCoreApplication>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Data.Redirect", text);
}

// The schema object that names the bodies of each trade; trCommon has none.
const char *TradeObjectName(TTrade trade)
{
    // The null result for trCommon is what sends HelpObject on to the entity's own view.
    switch (trade) {
    case trRoom:
        return "BodyRoom";
    case trRail:
        return "BodyRail";
    case trCar:
        return "BodyCar";
    case trBus:
        return "BodyBus";
    case trCommon:
        break;
    }
    return nullptr;
}

} // namespace

// TRedirectDataSets --------------------------------------------------------------------------------

TTrade TRedirectDataSets::ProjectTrade(int project)
{
    if (!FProjectTradeSet) {
        FProjectTradeSet = CreateViewDataSet(eProject, QStringLiteral("Trade"),
                                             TSchemaViewFactory::Build(TSchemaViewFactory::Merge(
                                                 TSchemaViewFactory::Select(sfcPrimary), Select(fcType))));
        FProjectTradeSet->SetName(QStringLiteral("Trade"));
    }
    FProjectTradeSet->Open();
    // An id without a project record, such as that of no selected project, counts as trCommon, and
    // bodies then get their general name.
    if (!FProjectTradeSet->Locate({FProjectTradeSet->Fields()[0].Name}, {project}))
        return trCommon;
    const TSchemaColumn *column = FindLookupColumn(FProjectTradeSet->View(), lutTrade);
    const int field = column ? FProjectTradeSet->FieldIndex(column->Name()) : -1;
    const int trade = field < 0 ? trCommon : FProjectTradeSet->Value(field).toInt();
    // The range test must precede the cast to TTrade below, since the stored number can be
    // anything. It relies on trCommon and trBus being the lowest and highest trades.
    if (trade < trCommon || trade > trBus) {
        // A value outside the lookup reads as none instead of failing the naming of the tree.
        TDbLogger::LogMessage(
            LogType(), Tr("Projekt %1: der Anwendungsbereich %2 ist unbekannt").arg(project).arg(trade), 0);
        return trCommon;
    }
    return TTrade(trade);
}

void TRedirectDataSets::TradeChanged()
{
    // Closing is enough: the next ProjectTrade opens the data set again and reads the current
    // values.
    if (FProjectTradeSet)
        FProjectTradeSet->Close();
}

// TRedirect ----------------------------------------------------------------------------------------

TRedirect::TRedirect(TDataSystem &system)
    : FSchema(system.Schema()), FDataSets(std::make_unique<TRedirectDataSets>(system, ldtOther))
{}

TRedirect::~TRedirect() = default;

TTrade TRedirect::GetTrade(TEntity entity, int project)
{
    // Only bodies cost a database lookup; for other entities the project is ignored.
    return entity == eBody ? FDataSets->ProjectTrade(project) : trCommon;
}

void TRedirect::TradeChanged()
{
    FDataSets->TradeChanged();
}

// A body in a project of trade trRail gets the object "BodyRail", one in a trCommon project the
// view of eBody. The text methods use the result directly, so "Types" and each name from
// TradeObjectName must exist among the schema's objects.
const TSchemaObject *TRedirect::HelpObject(TEntity entity, int project)
{
    if (entity == eNone)
        return FSchema.Objects().Find(QStringLiteral("Types"));
    if (const char *name = TradeObjectName(GetTrade(entity, project)))
        return FSchema.Objects().Find(QString::fromLatin1(name));
    return GetEntityView(&FSchema, entity);
}

QString TRedirect::NodeName(TEntity entity, int project, bool plural)
{
    const TSchemaObject *object = HelpObject(entity, project);
    return plural ? object->Plural() : object->Caption();
}

QString TRedirect::NodeHint(TEntity entity, int project)
{
    return HelpObject(entity, project)->Hint();
}

QString TRedirect::NodeHint(const TSelectPath &selection)
{
    const TEntity entity = selection.Entity;
    const int project = selection.Items(eProject);
    const TSchemaObject *object = HelpObject(entity, project);
    // Without a record the hint is a prompt to select or create one. eProps is exempt and gets its
    // help text even with id 0.
    if ((entity == eNone || selection.ID() == 0) && entity != eProps) {
        // The range from eApp to eAttachm depends on the order of TEntity, so an entity inserted
        // between them gets the select prompt too.
        const bool select = selection.HasChilds() || entity == eBox || entity == eSensor ||
                            (entity >= eApp && entity <= eAttachm);
        return select ? SelectPromptText(object->Caption(), object->Gender())
                      : CreatePromptText(object->Caption(), object->Gender());
    }
    const QString help = object->Help();
    // An object without a help text falls back to its shorter hint.
    return help.isEmpty() ? object->Hint() : help;
}

QString TRedirect::PropHint(const TSelectPath &selection)
{
    const TEntity entity = selection.Entity;
    // Tested first, because an eProps selection with id 0 would otherwise return just its name.
    if (entity == eProps)
        return Tr("Eigenschaften von Datenbank");
    if (entity == eNone || selection.ID() == 0)
        return selection.Name();
    // Both values go into one arg call, which replaces them in a single pass; a name containing
    // "%1" therefore stays as it is.
    return Tr("Eigenschaften für %1 \"%2\"")
        .arg(HelpObject(entity, selection.Items(eProject))->Caption(), selection.Name());
}
