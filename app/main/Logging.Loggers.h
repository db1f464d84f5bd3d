#pragma once

#include "foundation/base/Global.h"
#include "foundation/logging/Logging.Factory.h"

// The program's protocol logs by their logger type: box traffic, XML files, DDE, result database and
// remote control, each reached through its factory.
TLogFactory &LoggerFactory(TLoggerType logger);

// The logger types by their display names ("Sensor", "File", "DDE", "Data", "Remote") as a user types
// them by hand: letter case does not count; an empty text is "Sensor".
using TLoggerNames = TEnumStrings<TLoggerType, TEnumFilterPrefixAnyCase>;
