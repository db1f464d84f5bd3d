#pragma once

#include "foundation/base/ClassesX.Enums.h"

// The standard role of a field in the database schema framework.
MORV_ENUM(TSchemaStdFieldClass, sfcNone, sfcPrimary, sfcMaster, sfcType, sfcLink, sfcActive, sfcOrder,
          sfcLabel);
using TSchemaStdFieldClasses = TEnumSetOf<TSchemaStdFieldClass>;
