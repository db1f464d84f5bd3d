#pragma once

#include "foundation/base/ClassesX.Enums.h"

// The measuring points a standard can offer: places or situations on the closing edge with limits of
// their own.
MORV_ENUM(TPointType, ptNone, ptLow, ptHigh, ptMain, ptBeside, ptMorvel, ptCrush, ptGap_50, ptGap_100,
          ptGap_150, ptGap_200, ptGap_250, ptGap_300, ptGap_350, ptGap_400, ptGap_450, ptGap_500,
          ptGap_LT_200, ptGap_200_500, ptGap_LE_500, ptGab_GT_500, ptVertically, ptFlat_area, ptF_150,
          ptF_170, ptF_190, ptF_200, ptF_250, ptF_300, ptF_400, ptF_500, ptF_600, ptStair_Std, ptStair_Pro);
using TPointTypes = TEnumSetOf<TPointType>;

// The result database's entities; entity k (k >= 1) is the table at position k-1 of the schema's tables
// and the table view at position k-1 of its table views.
MORV_ENUM(TEntity, eNone, eCustomer, eProject, eBodyType, eBody, eLocation, eUnitType, eUnit, eInspection,
          eUsed, ePoint, eBox, eSensor, eCompany, eOperator, eApp, ePass, eResult, eMeasure, eValue, eProfile,
          eAttachm, eProps);
using TEntities = TEnumSetOf<TEntity>;

// The field classes of the result database; class k (k >= 1) is the field class at position k-1 of the
// schema's classes. Values 1 to 7 are the standard field classes sfcPrimary to sfcLabel.
MORV_ENUM(TFieldClass, fcNone, fcPrimary, fcMaster, fcType, fcLink, fcActive, fcOrder, fcLabel, fcComment,
          fcTime, fcBarcode, fcValid, fcDevice, fcVersion, fcSN, fcIdent, fcLogo, fcOrigin, fcOption, fcData,
          fcUser, fcPath, fcManual, fcPreload, fcStiffness, fcBlocknum, fcMeasnum, fcAutosequ, fcReport,
          fcReed, fcValue, fcError, fcRate, fcOffset);
using TFieldClasses = TEnumSetOf<TFieldClass>;

// The lookups of the result database; lookup type k (k >= 1) is the lookup at position k-1 of the
// schema's lookups.
MORV_ENUM(TLookupType, lutNone, lutTrade, lutGuideline, lutTestType, lutIntervalType, lutReportType,
          lutPointType, lutIndexType, lutValueType, lutProfileType, lutProfileForm, lutAttachType);

// The values of the lookups, in the order of their Index values: Trade, ReportType, ValueType,
// AttachType. (TestType is TTestType of Rule.Types, ProfileForm TProfileForm of Row.Data, PointType
// TPointType above, and Guideline the standards TRichtlinie.)
MORV_ENUM(TTrade, trCommon, trRoom, trRail, trCar, trBus);
MORV_ENUM(TReportType, repSingle, repAll, repUser);
// In a namespace of its own (DataEnums::TValueType): the model-view framework's proxies have a TValueType of
// their own, and units of the program level see both.
namespace DataEnums {
MORV_ENUM(TValueType, vtNone, vtFmax, vtFeff, vtFstat, vtTdyn, vtTtot, vtEnergy, vtVelocity);
} // namespace DataEnums
MORV_ENUM(TAttachType, atPicture, atPath);
