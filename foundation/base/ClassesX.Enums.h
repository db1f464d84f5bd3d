#pragma once

// Enumerations with texts and sets. Declaring one:
//
//     MORV_ENUM(TLogType, ltNone, ltCall, ltReady, ltOpen);          // enum TLogType : int {...} +
//     descriptor using TLogTypes = TEnumSetOf<TLogType>;                          // its set: one bit per
//     value, 1 byte here using TLogTypeStrings = TEnumsStrings<TLogType, TLogTypes, TEnumFilterPrefix>;  //
//     texts "None", "Call" ...
//
//     TLogTypeStrings::AsString(ltCall);                  // "Call"
//     TLogTypeStrings::Decode(" Ready ");                 // ltReady; unknown text: EEnumError
//     TLogTypeStrings::AsString(TLogTypes{ltCall, ltOpen}, QStringLiteral(","));   // "Call,Open"
//     TLogTypeStrings::DecodeSet("Call+Open -Ready");     // {ltCall, ltOpen}
//     for (TLogType type : TLogTypeStrings::List()) ...   // every value in ordinal order
//
// A table without sets is TEnumStrings<T, TFilter>. Inside a class use MORV_NESTED_ENUM. Identifiers that
// are no valid C++ names get the nearest valid spelling, and the original text (which the filters read)
// is given once per value:
//
//     MORV_ENUM(TDebugFlag, debugGroupOptionen, debugKeineOptionenLaden, ..., debugLogBLEdetails_OTR3);
//     MORV_ENUM_SPELLING(TDebugFlag, {debugGroupOptionen, "debug¶Optionen"},
//                        {debugLogBLEdetails_OTR3, "debugLogBLEdetails³"});
//
// A filter of its own derives from one of ClassesX.EnumFilters.h; a table with its own names, aliases or
// error derives from TEnumStrings and names itself as last template argument (see ClassesX.EnumStrings.h).

#include "foundation/base/ClassesX.EnumFilters.h"
#include "foundation/base/ClassesX.EnumInfo.h"
#include "foundation/base/ClassesX.EnumList.h"
#include "foundation/base/ClassesX.EnumSet.h"
#include "foundation/base/ClassesX.EnumSetOf.h"
#include "foundation/base/ClassesX.EnumStrings.h"
