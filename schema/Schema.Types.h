#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/base/Exceptions.h"

// The enumerations of the schema model and its exception. Their texts (schema documents, windows) are
// the identifiers without the lower-case prefix; see Schema.EnumStrings.h.

// The data-set layer's field types, in the class library's order; the texts drop "ft" ("String",
// "AutoInc"). The result-database schema uses String, Integer, AutoInc, Boolean, Float, DateTime, Memo
// and Blob.
MORV_ENUM(TFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency,
          ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
          ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint,
          ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch,
          ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo, ftOraTimeStamp, ftOraInterval,
          ftLongWord, ftShortint, ftByte, ftExtended, ftConnection, ftParams, ftStream, ftTimeStampOffset,
          ftObject, ftSingle);

MORV_ENUM(TSchemaForeignAction, faNoAction, faCascade, faTryCascade, faSetNull, faSetDefault);
MORV_ENUM(TSchemaIndexFieldOption, ioDescendend, ioIgnoreNull);
using TSchemaIndexFieldOptions = TEnumSetOf<TSchemaIndexFieldOption>;
MORV_ENUM(TSchemaIndexOption, ixPrimary, ixUnique);
using TSchemaIndexOptions = TEnumSetOf<TSchemaIndexOption>;
// tcLookup marks the lookup tables, tcHeader the header table; the others classify entity tables.
MORV_ENUM(TSchemaTableClass, tcEntity, tcRoot, tcType, tcLink, tcLookup, tcHeader);
MORV_ENUM(TSchemaAggregate, aggNone, aggCount, aggSum, aggAvg, aggMax, aggMin, aggFirst, aggLast);
MORV_ENUM(TSchemaFunction, functNone, functConst, functCast, functConcat);
MORV_ENUM(TSchemaJoinType, jtInner, jtOuter, jtLeft, jtRight, jtCross);
MORV_ENUM(TSchemaCompare, coEQ, coLT, coGT, coLE, coGE, coAND, coOR, coIN);
MORV_ENUM(TSchemaViewOption, voCanUpdate);
using TSchemaViewOptions = TEnumSetOf<TSchemaViewOption>;
// Where a view comes from: the schema description, one per table, one per lookup table, derived at run
// time from another view.
MORV_ENUM(TSchemaViewSource, vsNative, vsTable, vsLookup, vsGeneric);
// How far display texts are taken from the delegate (atDelegate) and then invented from the name (atAll).
MORV_ENUM(TAutoTitle, atNone, atDelegate, atAll);
// The naming rule of an item class: any name, a generated one when empty, a required one, a required
// one that keeps the naming convention.
MORV_ENUM(TUnique, uniNo, uniAuto, uniYes, uniStrict);

// The schema framework's failure, with a German message.
class ESchema : public Exception
{
public:
    using Exception::Exception;
};
