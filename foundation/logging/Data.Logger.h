#pragma once

#include "foundation/logging/Logging.Factory.h"

// The log of the result database: its log types and the variable of its current handler.
MORV_ENUM(TLogTypeDB, ltdCommon, ltdConnect, ltdCreate, ltdNode, ltdProperty, ltdModel, ltdPoint, ltdPass,
          ltdResult, ltdScanner, ltdConsole, ltdParameter, ldtOther);
using TLogTypesDB = TEnumSetOf<TLogTypeDB>;

namespace DataLog {

using TLogHandlerData = TLogHandlerOf<TLogTypeDB, TLogTypesDB>;
using TLogVar = TLogHandlerVar<TLogHandlerData>;

} // namespace DataLog
