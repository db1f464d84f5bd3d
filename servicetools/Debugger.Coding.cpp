/*
 * Turns raw bytes from a device's memory into readable text or numbers, and numbers back into
 * bytes. The static factories pick a coder by data type or type definition, nesting coders for
 * arrays and structures. Reading as text starts in AsString at the coder's own offset and goes
 * through Text, which containers call on their parts with the offsets they work out. Single values
 * are put together by NumberAt and then worded by a text function. Symbol names come from one
 * resolver shared by the whole process, and without it addresses appear as plain numbers.
 */
#include "servicetools/Debugger.Coding.h"

#include "foundation/base/VariantKinds.h"
#include "measurement/Rule.Types.h"

#include <QCoreApplication>

#include <atomic>
#include <bit>
#include <cmath>

namespace {
// Null until SetAddressNameResolver is called. Being atomic, it can be exchanged while another
// thread is formatting values.
std::atomic<TAddressNameResolver> g_resolver{nullptr};

QString ResolveName(std::uint32_t address, TSymbDevice device)
{
    // Loaded once into a local, so the null test and the call use the same resolver even if it is
    // exchanged in between.
    const TAddressNameResolver resolver = g_resolver.load(std::memory_order_acquire);
    return resolver ? resolver(address, device) : QString();
}

// The bytes from offset up to end, as characters where printable, each other byte as ".".
QString QuotedText(const QByteArray &values, std::uint64_t offset, std::uint64_t end)
{
    QString text(QLatin1Char('"'));
    for (std::uint64_t i = offset; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(values.at(static_cast<qsizetype>(i)));
        // The bytes 41 00 42 read "A.B": a zero byte becomes a dot and does not end the text.
        text += byte >= 32 && byte <= 126 ? QLatin1Char(static_cast<char>(byte)) : QLatin1Char('.');
    }
    return text + QLatin1Char('"');
}

// The end of a value of size bytes at offset (all bytes for size 0), cut at the end of the data.
std::uint64_t ValueEnd(const QByteArray &values, std::uint64_t offset, unsigned size)
{
    const auto length = static_cast<std::uint64_t>(values.size());
    // Eight bytes of data, offset 6 and size 4 give 8, not 10. For an offset past the data the
    // result lies below the offset, so callers have to check the offset before they subtract.
    return size == 0 ? length : std::min(length, offset + size);
}

// The value in the sign of its size: from 8 bits for one byte, from 16 bits for two.
std::int32_t SignExtended(std::uint32_t value, unsigned size)
{
    // 0xFF is -1 in one byte but 255 in two. Sizes other than 1 and 2 take the 32 bits as they
    // are, so a three-byte value never turns negative.
    switch (size) {
    case 1:
        return static_cast<std::int8_t>(value & 0xFF);
    case 2:
        return static_cast<std::int16_t>(value & 0xFFFF);
    default:
        return static_cast<std::int32_t>(value);
    }
}

// General format with four significant digits: fixed while the value has at most four integer digits
// and is not below 0.00001, else a mantissa and an exponent ("1.235E5", "1E-6"); no trailing zeros.
QString FloatText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero compares equal to 0 too and so loses its sign here.
    if (value == 0)
        return QStringLiteral("0");
    // "-d.ddde+XX": the value rounded to four significant digits.
    const QString scientific = QString::number(value, 'e', 3);
    const bool negative = scientific.startsWith(QLatin1Char('-'));
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.mid(negative ? 1 : 0, e - (negative ? 1 : 0)).remove(QLatin1Char('.'));
    const int exponent = scientific.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString text;
    // The upper limit uses the exponent after rounding: 9999.6 rounds to 1.000e+04 and reads
    // "1E4", not "10000". The lower limit compares the value before rounding.
    if (exponent < 4 && std::abs(value) >= 0.00001) {
        if (exponent >= 0) {
            // Puts back integer zeros that were stripped above: 1000 leaves the digit "1" with
            // exponent 3 and is filled up to "1000". For 12.5 the digits "125" with exponent 1
            // split into "12" and ".5".
            digits = digits.leftJustified(exponent + 1, QLatin1Char('0'));
            text = digits.left(exponent + 1);
            if (digits.size() > exponent + 1)
                text += QLatin1Char('.') + digits.mid(exponent + 1);
        } else {
            // 0.0625 has the digits "625" and the exponent -2, so one zero goes between the point
            // and the digits.
            text = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
        }
    } else {
        text = digits.left(1);
        if (digits.size() > 1)
            text += QLatin1Char('.') + digits.mid(1);
        text += QStringLiteral("E%1").arg(exponent);
    }
    return negative ? QLatin1Char('-') + text : text;
}

QString UnsignedText(std::uint32_t value, unsigned)
{
    return QString::number(value);
}

QString SignedText(std::uint32_t value, unsigned size)
{
    return QString::number(SignExtended(value, size));
}

// How a number of each numeric data type reads, from the number and the coder's size; a signed type's
// variant is its value sign-extended.
struct TNumberForm
{
    TDataType DataType;
    QString (*Text)(std::uint32_t value, unsigned size);
    bool Signed;
};

// Searched by data type in TCoder::Coder. A type without an entry here, apart from dtString, gets
// the general TCoder, which shows several readings of the number at once.
const TNumberForm NumberForms[] = {
    {dtBit,
     [](std::uint32_t value, unsigned) { return value != 0 ? QStringLiteral("1") : QStringLiteral("0"); },
     false},
    {dtBool,
     [](std::uint32_t value, unsigned) {
         return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
     },
     false},
    {dtByte, UnsignedText, false},
    {dtWord, UnsignedText, false},
    {dtDword, UnsignedText, false},
    {dtShort, SignedText, true},
    {dtInt, SignedText, true},
    {dtLong, SignedText, true},
    // Upper-case, at least two digits.
    {dtHex,
     [](std::uint32_t value, unsigned) {
         // The value 10 reads "0A". The width is a minimum, so larger values are not cut.
         return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
     },
     false},
    // Sixteenths of a newton.
    {dtNewton,
     [](std::uint32_t value, unsigned size) {
         // Extended in the coder's size before dividing: 0xFFF8 in two bytes is -8 and reads "-0.5
         // N", while 24 reads "1.5 N".
         return FloatText(SignExtended(value, size) / 16.0) + QStringLiteral(" N");
     },
     false},
    // The MCU symbol that starts at the value.
    {dtPointer,
     [](std::uint32_t value, unsigned) {
         const QString name = ResolveName(value, devMCU);
         return name.isEmpty() ? QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0')) : name;
     },
     false},
    // The RAM symbol that starts at the value.
    {dtAddr,
     [](std::uint32_t value, unsigned) {
         const QString name = ResolveName(value, devRAM);
         return name.isEmpty() ? QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0')) : name;
     },
     false},
    // The display name of the standard of that code.
    {dtRule,
     [](std::uint32_t value, unsigned) {
         // The range is checked before the cast, so a code from the device that stands for no
         // known standard never reaches StandardName.
         if (value >= static_cast<std::uint32_t>(StandardCount))
             return QCoreApplication::translate("Debugger.Coding", "<unbekannt>");
         return StandardName(static_cast<TRichtlinie>(value));
     },
     false},
    // The bits as an IEEE 754 single.
    {dtSingle, [](std::uint32_t value, unsigned) { return FloatText(std::bit_cast<float>(value)); }, false},
    // Day (bits 24 to 31), month (16 to 23) and year (0 to 15).
    {dtDate,
     [](std::uint32_t value, unsigned) {
         // 0x090307EA gives day 9, month 3 and year 2026, shown as "9.3.2026" without leading
         // zeros.
         return QStringLiteral("%1.%2.%3").arg(value >> 24).arg((value >> 16) & 0xFF).arg(value & 0xFFFF);
     },
     false},
};

} // namespace

void SetAddressNameResolver(TAddressNameResolver resolver)
{
    // The release pairs with the acquire in ResolveName: whatever was written before this call is
    // visible to a thread that sees the new resolver.
    g_resolver.store(resolver, std::memory_order_release);
}

QString NoValueText()
{
    return QCoreApplication::translate("Debugger.Coding", "<kein Wert>");
}

TCoder::TCoder(unsigned size) : FSize(size)
{}

TCoder::~TCoder() = default;

std::unique_ptr<TCoder> TCoder::Coder(TDataType dataType)
{
    const unsigned size = DataTypeSize(dataType);
    if (dataType == dtString)
        // Sized by the type or symbol it is made for: one character is no string's size.
        return std::make_unique<TCoderString>();
    for (const TNumberForm &form : NumberForms)
        if (form.DataType == dataType)
            return std::make_unique<TCoderNum>(size, form.Text, form.Signed);
    return std::make_unique<TCoder>(size);
}

// A type definition takes precedence over dataType, and the given name replaces the type's own.
// The size passed in counts only when the coder has found none, as for a plain string.
std::unique_ptr<TCoder> TCoder::Coder(const QString &name, TDataType dataType, const TType *typeDef,
                                      unsigned size)
{
    std::unique_ptr<TCoder> coder = typeDef ? CoderFor(*typeDef) : Coder(dataType);
    coder->FName = name;
    if (coder->FSize == 0)
        coder->FSize = size;
    return coder;
}

// Picks the first description that fits: a data type, an enumeration, a list of members, then the
// referenced type, which is resolved by recursion. What is left gets the general coder.
std::unique_ptr<TCoder> TCoder::CoderFor(const TType &type)
{
    std::unique_ptr<TCoder> coder;
    if (type.DataType() != dtNone)
        coder = Coder(type.DataType());
    else if (type.IsEnum())
        coder = std::make_unique<TCoderNum>(type);
    else if (!type.TypeList().empty())
        coder = std::make_unique<TCoderStruct>(type);
    else if (type.RefType())
        coder = CoderFor(*type.RefType());
    else
        coder = std::make_unique<TCoder>();
    // Has to come before the array is made, which multiplies the element's size by the count: size
    // 2 and count 3 make 6 bytes. A size still 0 at that point would leave the array without
    // length.
    if (coder->FSize == 0)
        coder->FSize = type.Size();
    coder->FName = type.Name();
    // A count of 0 or 1 means a single value, which is shown without an array around it.
    if (type.Count() >= 2)
        coder = std::make_unique<TCoderArray>(std::move(coder), type.Count());
    return coder;
}

// Strings the readings together: unsigned, signed if negative, symbol name, hexadecimal and
// characters. In one byte 65 gives "65 0x41 A", and 255 starts with "255 (-1) 0xff".
QString TCoder::AsString(std::uint32_t value) const
{
    QString text = QString::number(value);
    const std::int32_t signedValue = SignExtended(value, FSize);
    if (signedValue < 0)
        text += QStringLiteral(" (%1)").arg(signedValue);
    // The size chooses the memory searched for a symbol: two bytes for devMCU, four for devRAM.
    // Zero is not looked up.
    if (value != 0 && (FSize == 2 || FSize == 4)) {
        const QString name = ResolveName(value, FSize == 2 ? devMCU : devRAM);
        if (!name.isEmpty())
            text += QStringLiteral(" [%1]").arg(name);
    }
    if (FSize >= 1 && FSize <= 4)
        text += QStringLiteral(" 0x%1").arg(value, static_cast<int>(FSize * 2), 16, QLatin1Char('0'));
    if (FSize == 1 || FSize == 2 || FSize == 4) {
        text += QLatin1Char(' ');
        // Counts down from the highest byte, so the characters stand in the order of the
        // hexadecimal digits whatever the byte order of the data.
        for (unsigned i = FSize; i-- > 0;)
            text += QChar(static_cast<char16_t>((value >> (8 * i)) & 0xFF));
    }
    return text;
}

QString TCoder::AsString(const QByteArray &values, TEndian endian, bool simple) const
{
    return Text(values, FOffset, endian, simple);
}

QString TCoder::Text(const QByteArray &values, std::uint64_t offset, TEndian endian, bool simple) const
{
    if (offset >= static_cast<std::uint64_t>(values.size()))
        return NoValueText();
    // With size 0 the value reaches to the end of the data. A value cut off by the end is shown by
    // the bytes that are there, so a four-byte coder with two bytes left reads a two-byte number.
    const std::uint64_t end = ValueEnd(values, offset, FSize);
    const auto seen = static_cast<unsigned>(end - offset);
    if (seen == 1 || seen == 2 || seen == 4) {
        // The bytes seen decide how the number reads; the coder itself keeps its size for later reads.
        TCoder sized(seen);
        return sized.AsString(sized.NumberAt(values, offset, endian));
    }
    // Other lengths are no number and are listed byte by byte: 41 42 00 gives [41 42 00] "AB.", or
    // just the hexadecimal digits when simple is set.
    QStringList bytes;
    for (std::uint64_t i = offset; i < end; ++i)
        bytes << QStringLiteral("%1")
                     .arg(static_cast<unsigned char>(values.at(static_cast<qsizetype>(i))), 2, 16,
                          QLatin1Char('0'))
                     .toUpper();
    const QString digits = bytes.join(QLatin1Char(' '));
    if (simple)
        return digits;
    return QStringLiteral("[%1] %2").arg(digits, QuotedText(values, offset, end));
}

QVariant TCoder::AsVariant(const QByteArray &values, TEndian endian) const
{
    // An invalid variant means there is no data at the offset, which the number 0 alone could not
    // tell.
    if (FOffset >= values.size())
        return {};
    return QVariant::fromValue(AsNumber(values, endian));
}

void TCoder::FromVariant(const QVariant &value, QByteArray &values, TEndian endian) const
{
    // The cast keeps the low 32 bits, so -1 becomes 0xFFFFFFFF and a one-byte coder writes 0xFF. A
    // variant that is not a number leaves the bytes untouched.
    if (IsNumber(value))
        AsBytes(static_cast<std::uint32_t>(value.toLongLong()), values, endian);
}

std::uint32_t TCoder::AsNumber(const QByteArray &values, TEndian endian) const
{
    return NumberAt(values, FOffset, endian);
}

// Returns 0 for missing data and for lengths other than 1, 2 and 4. A caller that must tell this
// from a real 0 checks the data first, as TCoderNum::Text does with Complete.
std::uint32_t TCoder::NumberAt(const QByteArray &values, std::uint64_t offset, TEndian endian) const
{
    const std::uint64_t end = ValueEnd(values, offset, FSize);
    if (offset >= end)
        return 0;
    const std::uint64_t count = end - offset;
    if (count != 1 && count != 2 && count != 4)
        return 0;
    std::uint32_t value = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Goes from the most significant byte down: the bytes 12 34 give 0x1234 in big endian and
        // 0x3412 in little endian.
        const std::uint64_t at = endian == TEndian::Big ? offset + i : end - 1 - i;
        value = (value << 8) | static_cast<unsigned char>(values.at(static_cast<qsizetype>(at)));
    }
    return value;
}

// Overwrites bytes in place and does not lengthen the data. If the data ends inside the value, the
// low bytes that fit are written: two bytes left of four take the lower 16 bits.
void TCoder::AsBytes(std::uint32_t value, QByteArray &values, TEndian endian) const
{
    const std::uint64_t end = ValueEnd(values, FOffset, FSize);
    if (FOffset >= end)
        return;
    const std::uint64_t count = end - FOffset;
    if (count != 1 && count != 2 && count != 4)
        return;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Starts with the least significant byte, the reverse of NumberAt, so what is written here
        // reads back the same with the same byte order.
        const std::uint64_t at = endian == TEndian::Little ? FOffset + i : end - 1 - i;
        values[static_cast<qsizetype>(at)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

QByteArray TCoder::AsBytes(std::uint32_t value, TEndian endian) const
{
    // The buffer also covers the bytes before the offset, which stay zero, so the value lies where
    // a read with this coder expects it.
    QByteArray values(static_cast<qsizetype>(FOffset) + FSize, '\0');
    AsBytes(value, values, endian);
    return values;
}

bool TCoder::Complete(const QByteArray &values, std::uint64_t offset) const
{
    // The offset is tested first, so the subtraction cannot wrap around. Size 4 at offset 6 of
    // eight bytes leaves 2 and is not complete.
    return offset < static_cast<std::uint64_t>(values.size()) &&
           ValueEnd(values, offset, FSize) - offset == std::max(FSize, 1u);
}

QString TCoderString::Text(const QByteArray &values, std::uint64_t offset, TEndian, bool) const
{
    if (offset >= static_cast<std::uint64_t>(values.size()))
        return NoValueText();
    return QuotedText(values, offset, ValueEnd(values, offset, FSize));
}

TCoderNum::TCoderNum(unsigned size, TNumberText text, bool isSigned)
    : TCoder(size), FText(std::move(text)), FSigned(isSigned)
{}

TCoderNum::TCoderNum(const TType &type)
    : TCoderNum(type.Size(), [t = &type](std::uint32_t value, unsigned) { return t->AsString(value); })
{}

QString TCoderNum::AsString(std::uint32_t value) const
{
    return FText(value, FSize);
}

QString TCoderNum::Text(const QByteArray &values, std::uint64_t offset, TEndian endian, bool) const
{
    // Unlike the general coder, a cut value is not shown: a number or name made from part of its
    // bytes would be a different one.
    if (!Complete(values, offset))
        return NoValueText();
    return AsString(NumberAt(values, offset, endian));
}

QVariant TCoderNum::AsVariant(const QByteArray &values, TEndian endian) const
{
    if (!FSigned)
        return TCoder::AsVariant(values, endian);
    if (FOffset >= values.size())
        return {};
    // Gives a signed number, so the byte 0xFF of a signed type arrives as -1 and not as 255.
    return QVariant::fromValue(SignExtended(AsNumber(values, endian), FSize));
}

// The base class is initialised before the members, so the element's size is read before the
// element is moved into FCoder.
TCoderArray::TCoderArray(std::unique_ptr<TCoder> element, unsigned count)
    : TCoder(element->FSize * count), FCoder(std::move(element)), FCount(count)
{
    FName = FCoder->FName;
    // Makes a nested array or structure bracket its text, so that two arrays of two read "(1, 2),
    // (3, 4)".
    FCoder->FIsPart = true;
}

QString TCoderArray::Text(const QByteArray &values, std::uint64_t offset, TEndian endian, bool) const
{
    QStringList parts;
    for (unsigned i = 0; i < FCount; ++i) {
        // Widened to 64 bits before multiplying, so a large index times the element size does not
        // overflow.
        const std::uint64_t at = offset + std::uint64_t(i) * FCoder->FSize;
        if (at >= static_cast<std::uint64_t>(values.size())) {
            // Elements past the data are not listed one by one.
            parts << NoValueText();
            break;
        }
        parts << FCoder->Text(values, at, endian, false);
    }
    const QString text = parts.join(QStringLiteral(", "));
    return FIsPart ? QStringLiteral("(%1)").arg(text) : text;
}

TCoderStruct::TCoderStruct(const TType &type) : TCoder(type.Size())
{
    // A single member is not marked as a part, since there is nothing to separate it from. A
    // structure holding just an array reads "1, 2", but followed by a number it reads "(1, 2); 3".
    const bool parts = type.TypeList().size() > 1;
    for (const std::unique_ptr<TType> &item : type.TypeList()) {
        std::unique_ptr<TCoder> coder = CoderFor(*item);
        coder->FIsPart = parts;
        FCoderList.push_back(std::move(coder));
    }
}

QString TCoderStruct::Text(const QByteArray &values, std::uint64_t offset, TEndian endian, bool) const
{
    QStringList parts;
    std::uint64_t at = offset;
    for (const std::unique_ptr<TCoder> &item : FCoderList) {
        if (at >= static_cast<std::uint64_t>(values.size())) {
            parts << NoValueText();
            break;
        }
        parts << item->Text(values, at, endian, false);
        // Members lie back to back: the next one starts where the size of this one ends, even if
        // its text was cut short.
        at += item->FSize;
    }
    const QString text = parts.join(QStringLiteral("; "));
    return FIsPart ? QStringLiteral("{%1}").arg(text) : text;
}
