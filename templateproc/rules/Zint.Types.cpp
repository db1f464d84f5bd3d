/*
 * Translates between the barcode enumerations and the numbers of the Zint library, in both
 * directions for symbologies and option flags. Two tables carry the mapping: an entry's position
 * is the enumeration value, the entry itself the library's number. A value inserted or moved in
 * either enumeration therefore needs the same change in its table, or the values after it map to
 * the wrong number. Symbologies and input modes without a match get a default instead of raising
 * an error.
 */
#include "templateproc/rules/Zint.Types.h"

#include <zint.h>

#include <array>

namespace {

// In the order of TZintType. EAN128 is the library's GS1-128 symbology (BARCODE_EAN128).
constexpr std::array<int, 88> Symbologies = {
    BARCODE_CODE11,
    BARCODE_C25MATRIX,
    BARCODE_C25INTER,
    BARCODE_C25IATA,
    BARCODE_C25LOGIC,
    BARCODE_C25IND,
    BARCODE_CODE39,
    BARCODE_EXCODE39,
    BARCODE_EANX,
    BARCODE_EAN128,
    BARCODE_CODABAR,
    BARCODE_CODE128,
    BARCODE_DPLEIT,
    BARCODE_DPIDENT,
    BARCODE_CODE16K,
    BARCODE_CODE49,
    BARCODE_CODE93,
    BARCODE_FLAT,
    BARCODE_RSS14,
    BARCODE_RSS_LTD,
    BARCODE_RSS_EXP,
    BARCODE_TELEPEN,
    BARCODE_UPCA,
    BARCODE_UPCE,
    BARCODE_POSTNET,
    BARCODE_MSI_PLESSEY,
    BARCODE_FIM,
    BARCODE_LOGMARS,
    BARCODE_PHARMA,
    BARCODE_PZN,
    BARCODE_PHARMA_TWO,
    BARCODE_PDF417,
    BARCODE_PDF417TRUNC,
    BARCODE_MAXICODE,
    BARCODE_QRCODE,
    BARCODE_CODE128B,
    BARCODE_AUSPOST,
    BARCODE_AUSREPLY,
    BARCODE_AUSROUTE,
    BARCODE_AUSREDIRECT,
    BARCODE_ISBNX,
    BARCODE_RM4SCC,
    BARCODE_DATAMATRIX,
    BARCODE_EAN14,
    BARCODE_CODABLOCKF,
    BARCODE_NVE18,
    BARCODE_JAPANPOST,
    BARCODE_KOREAPOST,
    BARCODE_RSS14STACK,
    BARCODE_RSS14STACK_OMNI,
    BARCODE_RSS_EXPSTACK,
    BARCODE_PLANET,
    BARCODE_MICROPDF417,
    BARCODE_ONECODE,
    BARCODE_PLESSEY,
    BARCODE_TELEPEN_NUM,
    BARCODE_ITF14,
    BARCODE_KIX,
    BARCODE_AZTEC,
    BARCODE_DAFT,
    BARCODE_MICROQR,
    BARCODE_HIBC_128,
    BARCODE_HIBC_39,
    BARCODE_HIBC_DM,
    BARCODE_HIBC_QR,
    BARCODE_HIBC_PDF,
    BARCODE_HIBC_MICPDF,
    BARCODE_HIBC_BLOCKF,
    BARCODE_HIBC_AZTEC,
    BARCODE_AZRUNE,
    BARCODE_CODE32,
    BARCODE_EANX_CC,
    BARCODE_EAN128_CC,
    BARCODE_RSS14_CC,
    BARCODE_RSS_LTD_CC,
    BARCODE_RSS_EXP_CC,
    BARCODE_UPCA_CC,
    BARCODE_UPCE_CC,
    BARCODE_RSS14STACK_CC,
    BARCODE_RSS14_OMNI_CC,
    BARCODE_RSS_EXPSTACK_CC,
    BARCODE_CHANNEL,
    BARCODE_CODEONE,
    BARCODE_GRIDMATRIX,
    BARCODE_UPNQR,
    BARCODE_ULTRA,
    BARCODE_RMQR,
    BARCODE_BC412,
};

// In the order of TZintOption; 0x0008 stays unused.
constexpr std::array<int, 13> OptionFlags = {0x0001, 0x0002, 0x0004, 0x0010, 0x0020, 0x0040, 0x0080,
                                             0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000};

} // namespace

TEnumFindOptions TZintTypeFilter::Options() const
{
    return {};
}

int ZintSymbology(TZintType type)
{
    // The range check comes before the index, so a number cast to TZintType from outside can't
    // read past the table. Position 11 gives BARCODE_CODE128, and so does 88, the first position
    // beyond the end.
    const int ordinal = int(type);
    return ordinal >= 0 && ordinal < int(Symbologies.size()) ? Symbologies[size_t(ordinal)] : BARCODE_CODE128;
}

TZintType ZintTypeOf(int symbology)
{
    // Searches the same table backwards from number to position, so each type survives a round
    // trip through ZintSymbology.
    for (size_t i = 0; i < Symbologies.size(); ++i)
        if (Symbologies[i] == symbology)
            return TZintType(i);
    return typeCODE128;
}

int ZintOptionFlags(TZintOptions options)
{
    int flags = 0;
    // The position can't serve as a shift count, since the flags skip a bit: optREADER_INIT is at
    // position 3 but stands for 0x0010. Together with optNO_ASCII it gives 0x0011.
    for (size_t i = 0; i < OptionFlags.size(); ++i)
        if (options.contains(TZintOption(i)))
            flags |= OptionFlags[i];
    return flags;
}

TZintOptions ZintOptionsOf(int flags)
{
    TZintOptions options;
    // Bits without a table entry are dropped: 0x0018 yields optREADER_INIT alone, and converting
    // back gives 0x0010.
    for (size_t i = 0; i < OptionFlags.size(); ++i)
        if (flags & OptionFlags[i])
            options.include(TZintOption(i));
    return options;
}

TZintInputMode ZintInputModeOf(int mode)
{
    if (mode == 0)
        return imDATA;
    return mode == 2 ? imGS1 : imUNICODE;
}

int ZintAngle(TZintRotation rotation)
{
    // Relies on the order of TZintRotation: r270 is at position 3, hence 270.
    return int(rotation) * 90;
}

const char *ZintAnchor(int halign)
{
    // The results are string literals, so callers may keep the pointer and never free it.
    if (halign == 1)
        return "start";
    return halign == 2 ? "end" : "middle";
}
