#pragma once

#include "foundation/base/ClassesX.Enums.h"

// The measuring points a standard can offer: places or situations on the closing edge with limits of
// their own.
MORV_ENUM(TPointType, ptNone, ptLow, ptHigh, ptMain, ptBeside, ptMorvel, ptCrush, ptGap_50, ptGap_100,
          ptGap_150, ptGap_200, ptGap_250, ptGap_300, ptGap_350, ptGap_400, ptGap_450, ptGap_500,
          ptGap_LT_200, ptGap_200_500, ptGap_LE_500, ptGab_GT_500, ptVertically, ptFlat_area, ptF_150,
          ptF_170, ptF_190, ptF_200, ptF_250, ptF_300, ptF_400, ptF_500, ptF_600, ptStair_Std, ptStair_Pro);
using TPointTypes = TEnumSetOf<TPointType>;
