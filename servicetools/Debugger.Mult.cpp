/*
 * Keeps the list of multiplication routines and works out on the host what each of them must
 * return. The codes in the list and the cases of the switch are one set: a routine entered in one
 * place needs its entry in the other, or MultReference raises for a routine that is listed.
 */
#include "servicetools/Debugger.Mult.h"

#include "foundation/base/Global.h"

#include <QCoreApplication>

const std::vector<TMultFunction> &MultFunctions()
{
    static const std::vector<TMultFunction> functions{
        {QStringLiteral("Mul_BxB"), 10},     {QStringLiteral("Mul_WxB"), 11},
        {QStringLiteral("MulDiv1_WxB"), 12}, {QStringLiteral("Mul_WxW"), 13},
        {QStringLiteral("MulDiv1_WxW"), 14}, {QStringLiteral("Mul_DxB"), 15},
        {QStringLiteral("MulDiv1_DxB"), 16}, {QStringLiteral("Mul_DxW"), 17},
        {QStringLiteral("MulDiv1_DxW"), 18}, {QStringLiteral("MulDiv2_DxW"), 19},
        {QStringLiteral("Mul_SxS"), 20},     {QStringLiteral("Mul_IxI"), 21},
        {QStringLiteral("MulDiv2_LxI"), 22}, {QStringLiteral("MulDiv2_IxW"), 25},
    };
    return functions;
}

std::int32_t MultReference(int code, std::uint32_t factor1, std::uint16_t factor2)
{
    // All parts are held in 64 bits, so even 0xFFFFFFFF * 0xFFFF cannot overflow. A factor1 of
    // 0x12345678 gives byte1 0x78 and word1 0x5678.
    const std::int64_t byte1 = factor1 & 0xFF;
    const std::int64_t word1 = factor1 & 0xFFFF;
    const std::int64_t dword1 = factor1;
    const std::int64_t byte2 = factor2 & 0xFF;
    const std::int64_t word2 = factor2;
    std::int64_t result = 0;
    switch (code) {
    case 10:
        result = byte1 * byte2;
        break;
    case 11:
        result = word1 * byte2;
        break;
    case 12:
        result = word1 * byte2 / 256;
        break;
    case 13:
        result = word1 * word2;
        break;
    case 14:
        result = word1 * word2 / 256;
        break;
    case 15:
        result = dword1 * byte2;
        break;
    case 16:
        result = dword1 * byte2 / 256;
        break;
    case 17:
        result = dword1 * word2;
        break;
    case 18:
        result = dword1 * word2 / 256;
        break;
    case 19:
        result = dword1 * word2 / 65536;
        break;
    case 20:
        // The casts read the low byte as signed: 0xFF times 2 is -2 here, but 510 under code 10.
        result = std::int64_t(std::int8_t(factor1)) * std::int8_t(factor2);
        break;
    case 21:
        result = std::int64_t(std::int16_t(factor1)) * std::int16_t(factor2);
        break;
    case 22:
        result = std::int64_t(std::int32_t(factor1)) * std::int16_t(factor2) / 65536;
        break;
    case 25:
        // Signed times unsigned: 0x8000 and 0xFFFF give -32768 * 65535 / 65536, which is cut to
        // -32767.
        result = std::int64_t(std::int16_t(factor1)) * word2 / 65536;
        break;
    default:
        throw EMorvellant(QCoreApplication::translate("Debugger.Mult", "Eine Multiplikation mit dem Code %1 "
                                                                       "gibt es in der Firmware nicht.")
                              .arg(code));
    }
    // The unsigned steps keep the low 32 bits: 0xFFFFFFFF * 0xFF is 0xFEFFFFFF01 and comes back as
    // -255.
    return std::int32_t(std::uint32_t(std::uint64_t(result)));
}
