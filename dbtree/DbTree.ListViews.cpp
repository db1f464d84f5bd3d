/*
 * Describes, per entity, which fields a list selects, how it is filtered and how it is sorted, and
 * looks up views declared in the schema. EntityListSpec serves tree nodes and drop-down choices
 * from one switch, so a change to a case shared by both affects both.
 */
#include "dbtree/DbTree.ListViews.h"

#include "database/Data.Connect.h"
#include "resultdb/Data.Schema.h"
#include "schema/Schema.Schema.h"

namespace {
using TFactory = TSchemaViewFactory;
}

TFactory::TViewSpec EntityListSpec(TEntity entity, TEntityList list)
{
    const bool node = list == TEntityList::Node;
    // A node's list carries the master key and the condition on it; a choice lists the whole table.
    const auto where = [node](TSelectMode mode, TActiveSelect active) {
        // The empty condition for a choice means that the mode and active arguments are ignored
        // there.
        return node ? TFactory::Where(mode, active) : TFactory::TWhereSpec();
    };
    switch (entity) {
    case eBox:
    case eSensor:
        // No condition in either use, so a node lists all devices, whatever its master.
        return TFactory::Build(
            TFactory::Merge(TFactory::Select(sfcPrimary), Select(TFieldClasses{fcDevice, fcSN})), lmNone,
            false, FieldOrder(TFieldClasses{fcDevice, fcSN}));
    case ePass:
        // smAll applies no master here; only the active flag filters a node's passes.
        return TFactory::Build(TFactory::Merge(TFactory::Select({sfcPrimary, sfcActive}), Select(fcTime)),
                               lmNone, where(smAll, asParam), FieldOrder(fcTime));
    case eMeasure:
    case eValue:
    case eProfile:
    case eAttachm:
        // The master key is selected only for nodes, and asAll lists these records regardless of
        // an active flag.
        return TFactory::Build(
            TFactory::Merge(TFactory::Select(node ? TSchemaStdFieldClasses{sfcPrimary, sfcMaster}
                                                  : TSchemaStdFieldClasses{sfcPrimary}),
                            Select(fcType)),
            lmNone, where(smMaster, asAll), FieldOrder(fcType));
    case eCompany:
    case eOperator:
        if (!node)
            return TFactory::Build(TFactory::Select({sfcPrimary, sfcActive, sfcOrder, sfcLabel}), lmNone,
                                   false, TFactory::BuildOrder());
        // As nodes, companies and operators get the common list below, sorted like the other
        // entities.
        break;
    default:
        break;
    }
    if (node)
        return TFactory::Build(TFactory::Select({sfcPrimary, sfcMaster, sfcActive, sfcOrder, sfcLabel}),
                               lmNone, where(smMaster, asParam), TFactory::ListViewOrder());
    return TFactory::Build(TFactory::Select({sfcPrimary, sfcActive, sfcLabel}), lmNone, false,
                           TFactory::ListViewOrder());
}

// Throws instead of returning null, so callers can use the result unchecked.
TSchemaView *DeclaredView(TSchema &schema, const char *name)
{
    TSchemaView *view = schema.Views().Find(QString::fromLatin1(name));
    if (!view)
        throw EDataError(QStringLiteral("Die Sicht \"%1\" fehlt im Schema").arg(QString::fromLatin1(name)));
    return view;
}
