#pragma once

#include "resultdb/Data.Types.h"
#include "schema/Schema.Views.h"

class TSchema;
class TSchemaView;

// Who lists an entity's records: a node of a tree (the records below the node's master, inactive ones
// on request) or a drop-down row of the property editor (every record of the entity).
enum class TEntityList : std::uint8_t
{
    Node,
    Choice
};

// The derived view that lists the records of entity, for the tree's nodes and the property editor's
// value lists alike: devices by device and serial number, passes by time, the records below a
// measurement by type, companies and operators (choices) in their order, all others by label.
TSchemaViewFactory::TViewSpec EntityListSpec(TEntity entity, TEntityList list);

// The declared view of the schema by name; EDataError "Die Sicht ... fehlt im Schema" without it.
TSchemaView *DeclaredView(TSchema &schema, const char *name);
