/*
 * Builds log texts from a format string and typed arguments, and moves such arguments to and from
 * streams as a kind byte followed by the value. A formatter lives for one call and walks the
 * format once; its cursor into the arguments is shared by "*" widths, "*" precisions and the
 * values themselves, so these are consumed in the order in which they stand. Reading mirrors
 * writing, except that Booleans and text kinds come back as unicode texts. Mismatches raise an
 * exception rather than yielding partial text.
 */
#include "foundation/logging/Logging.Args.h"

#include "foundation/base/ClassesX.StreamText.h"
#include "foundation/base/Exceptions.h"
#include "foundation/logging/Logging.Stream.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

// The widest width or precision a specifier may ask for: a literal beyond it is a format error, an
// argument beyond it (of "*") is cut to it, so that a stray value never asks for gigabytes of blanks.
constexpr int MaxWidth = 1000;

[[noreturn]] void RaiseInvalidArgument()
{
    throw Exception(QStringLiteral("Invalid Format Argument"));
}

[[noreturn]] void RaiseBadFormat(const QString &format)
{
    throw EConvertError(QCoreApplication::translate(
                            "Logging.Args", "Format \"%1\" ungültig oder unverträglich mit dem Argument")
                            .arg(format));
}

// Takes the raw byte because a stream may hold numbers outside the enumeration. Those and
// akInterface answer false, which makes FromStream raise before it reads a value.
bool IsTextKind(std::uint8_t kind)
{
    switch (kind) {
    case akShortString:
    case akNarrowPtr:
    case akObject:
    case akClass:
    case akWidePtr:
    case akNarrowString:
    case akVariant:
    case akWideString:
    case akUnicodeString:
        return true;
    default:
        return false;
    }
}

// One specifier after its "%": position in the format, index, flags, width, precision and type.
class TFormatter
{
public:
    // Keeps references only, so format and arguments have to outlive the formatter.
    TFormatter(const QString &format, const TLogArgs &args) : FFormat(format), FArgs(args) {}

    QString Run()
    {
        QString result;
        qsizetype i = 0;
        while (i < FFormat.size()) {
            const QChar c = FFormat[i++];
            if (c != QLatin1Char('%')) {
                result += c;
                continue;
            }
            if (i < FFormat.size() && FFormat[i] == QLatin1Char('%')) {
                result += c;
                ++i;
                continue;
            }
            result += Specifier(i);
        }
        return result;
    }

private:
    // Reads a width or precision at i. The answer is -1 if neither digits nor "*" stand there, so
    // that callers can tell a missing number from 0.
    int Number(qsizetype &i)
    {
        if (i < FFormat.size() && FFormat[i] == QLatin1Char('*')) {
            ++i;
            const TLogArg &arg = Next();
            if (arg.Kind() != akInteger)
                RaiseBadFormat(FFormat);
            // An akInteger fits 32 bits, so the cast loses nothing. Negative values pass through;
            // the callers deal with them.
            return int(std::min<std::int64_t>(arg.Ordinal(), MaxWidth));
        }
        int value = -1;
        while (i < FFormat.size() && FFormat[i].isDigit()) {
            value = (value < 0 ? 0 : value) * 10 + FFormat[i].digitValue();
            // Checked after each digit: the value is at most 1000 before the next step and so at
            // most 10009 after it, and a long run of digits cannot overflow.
            if (value > MaxWidth)
                RaiseBadFormat(FFormat);
            ++i;
        }
        return value;
    }

    const TLogArg &Next()
    {
        if (FIndex >= FArgs.size())
            RaiseBadFormat(FFormat);
        return FArgs[FIndex++];
    }

    // Takes the parts in the fixed order index, "-", width, precision, type. With the arguments 7
    // and 42, "%1:5d" moves the cursor to argument 1 and gives "42" behind three blanks.
    QString Specifier(qsizetype &i)
    {
        // A leading number followed by ":" chooses the argument; otherwise it is the width.
        const qsizetype start = i;
        int index = 0;
        bool digits = false;
        while (i < FFormat.size() && FFormat[i].isDigit()) {
            // The cap keeps a long run of digits from overflowing; whether the argument exists is
            // checked later by Next.
            index = std::min(index * 10 + FFormat[i++].digitValue(), 1000);
            digits = true;
        }
        if (digits && i < FFormat.size() && FFormat[i] == QLatin1Char(':')) {
            // Moves the cursor for good: later specifiers without an index go on behind this
            // argument.
            FIndex = std::size_t(index);
            ++i;
        } else {
            // The digits were a width, so they are read again by Number, which applies the width
            // limit.
            i = start;
        }
        bool left = false;
        if (i < FFormat.size() && FFormat[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        const int width = Number(i);
        int precision = -1;
        if (i < FFormat.size() && FFormat[i] == QLatin1Char('.')) {
            ++i;
            // A "." without digits counts as precision 0, not as a missing one: "%.f" shows no
            // decimals, while "%f" shows two.
            precision = std::max(Number(i), 0);
        }
        if (i >= FFormat.size())
            RaiseBadFormat(FFormat);
        const QChar type = FFormat[i++].toLower();
        // The value is taken last, behind the arguments that "*" used up.
        const QString text = Convert(type.toLatin1(), precision, Next());
        // A missing (-1) or negative width ends here too, and a text longer than the width is
        // never cut.
        if (width <= text.size())
            return text;
        return left ? text.leftJustified(width) : text.rightJustified(width);
    }

    QString Convert(char type, int precision, const TLogArg &arg)
    {
        const QLocale locale;
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            if (arg.Kind() != akInteger && arg.Kind() != akInt64)
                RaiseBadFormat(FFormat);
            std::int64_t value = arg.Ordinal();
            QString digits;
            bool negative = false;
            if (type == 'd') {
                negative = value < 0;
                // Negating as unsigned also works for the smallest 64-bit value, whose positive
                // counterpart does not fit the signed type. The sign is added after the zero fill,
                // so -5 with precision 3 becomes "-005".
                digits =
                    QString::number(negative ? -static_cast<std::uint64_t>(value) : std::uint64_t(value));
            } else {
                // Unsigned views keep the argument's own width: a 32-bit value as 32 bits.
                const std::uint64_t bits =
                    arg.Kind() == akInteger ? std::uint64_t(std::uint32_t(value)) : std::uint64_t(value);
                // An akInteger of -1 gives "FFFFFFFF" with x and "4294967295" with u.
                digits = QString::number(bits, type == 'x' ? 16 : 10).toUpper();
            }
            if (precision > digits.size())
                digits = digits.rightJustified(precision, QLatin1Char('0'));
            return negative ? QLatin1Char('-') + digits : digits;
        }
        case 'f':
        case 'n':
        case 'e':
        case 'g': {
            if (!arg.IsFloat())
                RaiseBadFormat(FFormat);
            const double value = arg.Float();
            if (type == 'f')
                return locale.toString(value, 'f', precision < 0 ? 2 : precision)
                    .remove(locale.groupSeparator());
            if (type == 'n') {
                // The default options bring the thousands separators back if the process's locale
                // was set to omit them.
                QLocale grouped = locale;
                grouped.setNumberOptions(QLocale::DefaultNumberOptions);
                return grouped.toString(value, 'f', precision < 0 ? 2 : precision);
            }
            // A given precision counts the digit before the decimal sign as well: 3 leaves two
            // digits behind it, 1 and 0 leave none.
            if (type == 'e')
                return locale.toString(value, 'E', precision < 0 ? 15 : std::max(precision - 1, 0));
            return locale.toString(value, 'g', precision < 0 ? 15 : precision)
                .remove(locale.groupSeparator());
        }
        case 's': {
            QString text;
            if (arg.IsText())
                text = arg.Text();
            else if (arg.Kind() == akChar || arg.Kind() == akWideChar)
                text = QChar(char16_t(arg.Ordinal()));
            else
                RaiseBadFormat(FFormat);
            return precision >= 0 ? text.left(precision) : text;
        }
        default:
            RaiseBadFormat(FFormat);
        }
    }

    const QString &FFormat;
    const TLogArgs &FArgs;
    std::size_t FIndex = 0;
};

} // namespace

TLogArg TLogArg::Currency(std::int64_t tenThousandths)
{
    TLogArg arg;
    arg.SetValue(akCurrency, tenThousandths);
    return arg;
}

// Kinds other than akCurrency have to hold a double, otherwise std::get throws. A currency value
// of 125000 gives 12.5.
double TLogArg::Float() const
{
    if (FKind == akCurrency)
        return double(std::get<std::int64_t>(FValue)) / 10000.0;
    return std::get<double>(FValue);
}

// The type s refuses a Boolean but takes the text made here. A second call changes nothing, since
// the kind is no longer akBoolean.
void TLogArg::BooleanToText()
{
    if (FKind != akBoolean)
        return;
    FValue = Ordinal() ? QStringLiteral("True") : QStringLiteral("False");
    FKind = akUnicodeString;
}

void TLogArg::ToStream(QIODevice &stream) const
{
    // Checked before the kind byte goes out, so that a refused argument leaves nothing in the
    // stream.
    if (FKind == akInterface)
        RaiseInvalidArgument();
    WriteByteValue(stream, FKind);
    switch (FKind) {
    case akInteger:
    case akPointer:
        WriteUInt32(stream, std::uint32_t(Ordinal()));
        break;
    case akBoolean:
    case akChar:
        WriteByteValue(stream, std::uint8_t(Ordinal()));
        break;
    case akWideChar:
        WriteUInt16(stream, std::uint16_t(Ordinal()));
        break;
    case akExtended:
        WriteExtended(stream, Float());
        break;
    case akCurrency:
    case akInt64:
        WriteInt64(stream, Ordinal());
        break;
    default:
        WriteLogText(stream, Text());
        break;
    }
}

TLogArg TLogArg::FromStream(QIODevice &stream)
{
    TLogArg arg;
    const std::uint8_t kind = ReadByteValue(stream);
    switch (kind) {
    case akInteger:
    case akPointer:
        // The cast restores the sign: the stored bits FFFFFFFF come back as -1, not as 4294967295.
        arg.SetValue(TLogArgKind(kind), std::int32_t(ReadUInt32(stream)));
        break;
    case akBoolean:
        arg.SetValue(akBoolean, ReadByteValue(stream) != 0);
        arg.BooleanToText();
        break;
    case akChar:
        arg.SetValue(akChar, ReadByteValue(stream));
        break;
    case akWideChar:
        arg.SetValue(akWideChar, ReadUInt16(stream));
        break;
    case akExtended:
        arg.FKind = akExtended;
        arg.FValue = ReadExtended(stream);
        break;
    case akCurrency:
    case akInt64:
        arg.SetValue(TLogArgKind(kind), ReadInt64(stream));
        break;
    default:
        if (!IsTextKind(kind))
            RaiseInvalidArgument();
        // The original text kind is not kept; written again, the argument carries akUnicodeString.
        arg.FKind = akUnicodeString;
        arg.FValue = ReadShortUtf8Text(stream);
        break;
    }
    return arg;
}

QString FormatLogText(const QString &format, const TLogArgs &args)
{
    return TFormatter(format, args).Run();
}
