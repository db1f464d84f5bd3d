#pragma once

#include "foundation/base/ClassesX.Enums.h"

// The options of a series window, edited in the series' options dialog.
//   roNoRuleError  a standard conflict is no error: such measurements may be synchronised
//   roNoLimitError a limit conflict is no error
//   roNoConfirm    unsaved changes are discarded without asking
//   roNoConfProp   changed template properties do not count as unsaved changes
//   roMoveObjDir   synchronised files move into the folder of their object, which names the export too
//   roNoChart      the report has no chart of the single measurements
//   roAverage      the report gets a summary entry over the series
MORV_ENUM(TROption, roNoRuleError, roNoLimitError, roNoConfirm, roNoConfProp, roMoveObjDir, roNoChart,
          roAverage);
using TROptions = TEnumSetOf<TROption>;
