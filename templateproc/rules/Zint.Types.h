#pragma once

#include "foundation/base/ClassesX.Enums.h"

// The symbologies, output options, input modes and rotations of barcodes. A symbology's template name
// is its identifier without "type" (typeQRCODE: "QRCODE"), matched without regard to case.

MORV_ENUM(TZintType, typeCODE11, typeC25MATRIX, typeC25INTER, typeC25IATA, typeC25LOGIC, typeC25IND,
          typeCODE39, typeEXCODE39, typeEANX, typeEAN128, typeCODABAR, typeCODE128, typeDPLEIT, typeDPIDENT,
          typeCODE16K, typeCODE49, typeCODE93, typeFLAT, typeRSS14, typeRSS_LTD, typeRSS_EXP, typeTELEPEN,
          typeUPCA, typeUPCE, typePOSTNET, typeMSI_PLESSEY, typeFIM, typeLOGMARS, typePHARMA, typePZN,
          typePHARMA_TWO, typePDF417, typePDF417TRUNC, typeMAXICODE, typeQRCODE, typeCODE128B, typeAUSPOST,
          typeAUSREPLY, typeAUSROUTE, typeAUSREDIRECT, typeISBNX, typeRM4SCC, typeDATAMATRIX, typeEAN14,
          typeCODABLOCKF, typeNVE18, typeJAPANPOST, typeKOREAPOST, typeRSS14STACK, typeRSS14STACK_OMNI,
          typeRSS_EXPSTACK, typePLANET, typeMICROPDF417, typeONECODE, typePLESSEY, typeTELEPEN_NUM, typeITF14,
          typeKIX, typeAZTEC, typeDAFT, typeMICROQR, typeHIBC_128, typeHIBC_39, typeHIBC_DM, typeHIBC_QR,
          typeHIBC_PDF, typeHIBC_MICPDF, typeHIBC_BLOCKF, typeHIBC_AZTEC, typeAZRUNE, typeCODE32, typeEANX_CC,
          typeEAN128_CC, typeRSS14_CC, typeRSS_LTD_CC, typeRSS_EXP_CC, typeUPCA_CC, typeUPCE_CC,
          typeRSS14STACK_CC, typeRSS14_OMNI_CC, typeRSS_EXPSTACK_CC, typeCHANNEL, typeCODEONE, typeGRIDMATRIX,
          typeUPNQR, typeULTRA, typeRMQR, typeBC412);

// Case-insensitive names without the lower-case prefix; a name of no symbology raises the enumeration
// error.
class TZintTypeFilter : public TEnumFilterPrefix
{
public:
    TEnumFindOptions Options() const override;
};

using TZintTypeStrings = TEnumStrings<TZintType, TZintTypeFilter>;

// The symbology number of the library; a value outside the enumeration is CODE128's.
int ZintSymbology(TZintType type);
// The type of a symbology number; a number of no type reads as typeCODE128.
TZintType ZintTypeOf(int symbology);

MORV_ENUM(TZintOption, optNO_ASCII, optBIND, optBOX, optREADER_INIT, optSMALL_TEXT, optBOLD_TEXT,
          optCMYK_COLOUR, optDOTTY_MODE, optGS1_GS_SEPARATOR, optOUT_BUFFER_INTERMEDIATE, optQUIET_ZONES,
          optNO_QUIET_ZONES, optCOMPLIANT_HEIGHT);
using TZintOptions = TEnumSetOf<TZintOption>;

// The library's output-option flags and back.
int ZintOptionFlags(TZintOptions options);
TZintOptions ZintOptionsOf(int flags);

MORV_ENUM(TZintInputMode, imDATA, imUNICODE, imGS1, imKANJI, imSJIS);
// The mode's number is its position; reading back, 0 is imDATA, 2 imGS1 and any other number imUNICODE.
TZintInputMode ZintInputModeOf(int mode);

// 0, 90, 180 and 270 degrees.
MORV_ENUM(TZintRotation, r0, r90, r180, r270);
int ZintAngle(TZintRotation rotation);

// The SVG text anchor of the library's horizontal alignment: "middle" for centred (0), "start" for left
// (1), "end" for right (2).
const char *ZintAnchor(int halign);
