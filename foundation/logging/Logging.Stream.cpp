/*
 * Moves binary values between a QIODevice and memory, one value per call and with no state kept
 * between calls, so a reader must ask for values in the order and widths they were written.
 * Integers share a pair of templates that raise on an incomplete transfer, and doubles pass
 * through the same pair as bit patterns. The extended format is assembled from the fields of a
 * double and rebuilt by scaling.
 */
#include "foundation/logging/Logging.Stream.h"

#include "foundation/base/ClassesX.StreamText.h"
#include "foundation/base/DeviceWrite.h"
#include "foundation/base/Exceptions.h"

#include <QtEndian>

#include <bit>
#include <cmath>

namespace {

template <class T>
void writeLittle(QIODevice &stream, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    if (!WriteAll(stream, QByteArrayView(bytes, sizeof(T))))
        throw EWriteError();
}

template <class T>
T readLittle(QIODevice &stream)
{
    char bytes[sizeof(T)];
    // A short count and the -1 of a failed read both differ from the size, so a partly filled
    // buffer is never decoded.
    if (stream.read(bytes, sizeof(T)) != qint64(sizeof(T)))
        throw EReadError();
    return qFromLittleEndian<T>(bytes);
}

constexpr int DoubleBias = 1023;
constexpr int ExtendedBias = 16383;

} // namespace

void WriteUInt16(QIODevice &stream, std::uint16_t value)
{
    writeLittle(stream, value);
}

void WriteUInt32(QIODevice &stream, std::uint32_t value)
{
    writeLittle(stream, value);
}

void WriteInt64(QIODevice &stream, std::int64_t value)
{
    writeLittle(stream, value);
}

void WriteDouble(QIODevice &stream, double value)
{
    writeLittle(stream, std::bit_cast<std::uint64_t>(value));
}

void WriteExtended(QIODevice &stream, double value)
{
    // Extended: sign and 15-bit exponent above a 64-bit mantissa with an explicit integer bit.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const std::uint16_t sign = (bits >> 63) ? 0x8000 : 0;
    const int exponent = int((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    std::uint16_t high = sign;
    std::uint64_t mantissa = 0;
    if (exponent == 0x7FF) {
        // Infinity keeps a zero fraction and NaN a nonzero one, which is how ReadExtended tells
        // them apart.
        high |= 0x7FFF;
        mantissa = (std::uint64_t(1) << 63) | (fraction << 11);
    } else if (exponent != 0) {
        // Swaps one bias for the other: 1.0 has exponent 1023 and is stored with 16383.
        high |= std::uint16_t(exponent - DoubleBias + ExtendedBias);
        // The 52 fraction bits land in bits 62 to 11, just below the integer bit that a double
        // leaves implicit.
        mantissa = (std::uint64_t(1) << 63) | (fraction << 11);
    } else if (fraction != 0) {
        // A subnormal double becomes a normal extended: shift the leading one into the integer bit.
        const int shift = std::countl_zero(fraction) - 11;
        // For the smallest subnormal, fraction 1, shift is 52: the mantissa becomes 2^63 and the
        // exponent 15309, which is 2^-1074 again.
        mantissa = fraction << (11 + shift);
        high |= std::uint16_t(1 - DoubleBias + ExtendedBias - shift);
    }
    // The mantissa goes out before sign and exponent; ReadExtended relies on this order.
    writeLittle(stream, mantissa);
    writeLittle(stream, high);
}

void WriteBytes(QIODevice &stream, const QByteArray &bytes)
{
    if (!WriteAll(stream, bytes))
        throw EWriteError();
}

std::uint16_t ReadUInt16(QIODevice &stream)
{
    return readLittle<std::uint16_t>(stream);
}

std::uint32_t ReadUInt32(QIODevice &stream)
{
    return readLittle<std::uint32_t>(stream);
}

std::int64_t ReadInt64(QIODevice &stream)
{
    return readLittle<std::int64_t>(stream);
}

double ReadDouble(QIODevice &stream)
{
    return std::bit_cast<double>(readLittle<std::uint64_t>(stream));
}

double ReadExtended(QIODevice &stream)
{
    const std::uint64_t mantissa = readLittle<std::uint64_t>(stream);
    const std::uint16_t high = readLittle<std::uint16_t>(stream);
    const bool negative = (high & 0x8000) != 0;
    const int exponent = high & 0x7FFF;
    // A zero mantissa leaves this at zero. Otherwise the mantissa counts as an integer with 63
    // bits below its leading one, hence the extra 63: for 1.0, 2^63 is scaled by 2^-63.
    double value = 0;
    if (exponent == 0x7FFF)
        value = (mantissa << 1) != 0 ? std::nan("") : INFINITY;
    else if (mantissa != 0)
        value = std::ldexp(double(mantissa), exponent - ExtendedBias - 63);
    return negative ? -value : value;
}

QByteArray ReadBytes(QIODevice &stream, qint64 count)
{
    const QByteArray bytes = stream.read(count);
    if (bytes.size() != count)
        throw EReadError();
    return bytes;
}

QByteArray Utf8Prefix(const QString &text, qsizetype limit)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= limit)
        return bytes;
    // This indexes the first byte that does not fit. With limit 4, "abc" and a three-byte
    // character, byte 4 is a continuation and byte 3 a lead byte, so "abc" remains.
    qsizetype end = limit;
    // Step back over continuation bytes (10xxxxxx) to the start of the character that did not fit.
    while (end > 0 && (std::uint8_t(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

void WriteLogText(QIODevice &stream, const QString &text)
{
    // 255 is the most the length byte can hold, so the cast below loses nothing.
    const QByteArray bytes = Utf8Prefix(text, 255);
    WriteByteValue(stream, std::uint8_t(bytes.size()));
    WriteBytes(stream, bytes);
}
