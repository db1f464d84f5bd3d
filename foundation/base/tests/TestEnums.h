/*
 * Declares enumerations and set types for tests, covering plain names, names with a different
 * spelling, a large set and an enumeration nested in a class.
 */
#pragma once

#include "foundation/base/ClassesX.Enums.h"

// Enumerations shaped like the program's own, for the enumeration tests.

MORV_ENUM(TModus, smOff, smReady, smMeasure, smUpload);
// Ten values are more than one byte has bits, so a set with one bit for each needs a second byte.
MORV_ENUM(TZustand, zNone, zBusy, zError, zLowBat, zCharging, zCalibrated, zLocked, zOverload, zRemote,
          zSleep);
using TZustaende = TEnumSetOf<TZustand>;

MORV_ENUM(TPhrase, debugGroupOptionen, debugKeineOptionenLaden, debugKeineDBerstellung,
          debugXMLupdateSaveRedirect, debugKeinUpload_inXML, debugLogBLEdetails_OTR3, debugLogBLEcredits_OTR3,
          debugVollständig);
// The signs ¶ and ³ cannot stand in a C++ identifier, so these values get their text separately
// from their name.
MORV_ENUM_SPELLING(TPhrase, {debugGroupOptionen, "debug¶Optionen"},
                   {debugLogBLEdetails_OTR3, "debugLogBLEdetails³"},
                   {debugLogBLEcredits_OTR3, "debugLogBLEcredits³"});

// As many values as the program's debug flags: its set needs 11 bytes.
MORV_ENUM(TWide, w00, w01, w02, w03, w04, w05, w06, w07, w08, w09, w10, w11, w12, w13, w14, w15, w16, w17,
          w18, w19, w20, w21, w22, w23, w24, w25, w26, w27, w28, w29, w30, w31, w32, w33, w34, w35, w36, w37,
          w38, w39, w40, w41, w42, w43, w44, w45, w46, w47, w48, w49, w50, w51, w52, w53, w54, w55, w56, w57,
          w58, w59, w60, w61, w62, w63, w64, w65, w66, w67, w68, w69, w70, w71, w72, w73, w74, w75, w76, w77,
          w78, w79, w80, w81, w82, w83);
using TWides = TEnumSetOf<TWide>;

// An enumeration inside a class is declared with the nested forms of the macros, for the values as
// well as for the spelling.
struct TOwner
{
    MORV_NESTED_ENUM(TAliasType, Facility1_not_specified, Facility1_smaller_200);
    MORV_NESTED_ENUM_SPELLING(TAliasType, {Facility1_smaller_200, "Facility1_smaller²"});
};
