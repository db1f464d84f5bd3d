#pragma once

#include "measurement/Data.Enums.h"
#include "schema/Schema.Views.h"

// The steps of derived views by the result database's entities, field classes and lookups. Each copies
// the source's first column that matches (nothing when none does).

// The first column whose field is a foreign key to the table of entity.
TSchemaViewFactory::TSelection Select(TEntity entity);
TSchemaViewFactory::TSelection Select(TFieldClass fieldClass);
// The first column of each class, in ordinal order.
TSchemaViewFactory::TSelection Select(TFieldClasses fieldClasses);
// The first column whose field uses the lookup.
TSchemaViewFactory::TSelection Select(TLookupType lookupType);
// An order by the first column of the class.
TSchemaViewFactory::TOrderSpec FieldOrder(TFieldClass fieldClass);
// An order by the first column of each class, in ordinal order.
TSchemaViewFactory::TOrderSpec FieldOrder(TFieldClasses fieldClasses);
