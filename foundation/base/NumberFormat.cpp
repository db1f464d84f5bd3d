/*
 * Turns doubles into short text and back, and splits numbers into mantissa and decimal exponent
 * for rounding to 1-2-5 steps. Text output starts in FloatToMachineText, which works out how many
 * significant digits to show and leaves the layout to General or Fixed; FloatToStrPrec then only
 * swaps in the locale's sign and decimal point. Reading has two separate ways: a strict one
 * without a locale and one that asks a QLocale and falls back to a given value. The char functions
 * write no terminating zero and answer the new end, so calls can be chained.
 */
#include "foundation/base/NumberFormat.h"

#include "foundation/base/Numerics.h"
#include "foundation/base/PlainNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// Takes for granted that MachineTextSize characters are free from out on; callers must pass the
// start of the buffer.
char *Fixed(double value, int decimals, char *out)
{
    return std::to_chars(out, out + MachineTextSize, value, std::chars_format::fixed, decimals).ptr;
}

char *Append(char *out, std::string_view text)
{
    return std::copy(text.begin(), text.end(), out);
}

// The shortest general form with `precision` significant digits: fixed notation while the decimal
// exponent fits, scientific ("1.5E12", "2E-7") otherwise; trailing zeros are dropped.
char *General(double value, int precision, char *out)
{
    char buffer[MachineTextSize];
    // One digit stands before the point, hence precision - 1 decimals. Rounding happens here, so a
    // carry is already in the exponent: 9.99 with 2 digits gives 1.0e+01 and ends as "10".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1);
    const std::string_view text(buffer, std::size_t(result.ptr - buffer));
    const std::size_t e = text.find('e');
    int exponent = 0;
    // to_chars always signs the exponent; from_chars takes no plus sign.
    const std::size_t exponentStart = e + (text[e + 1] == '+' ? 2 : 1);
    std::from_chars(text.data() + exponentStart, text.data() + text.size(), exponent);
    char digits[MachineTextSize];
    int count = 0;
    for (const char ch : text.substr(0, e))
        if (ch >= '0' && ch <= '9')
            digits[count++] = ch;
    // Keeps at least one digit, as the branches below read digits[0].
    while (count > 1 && digits[count - 1] == '0')
        --count;
    if (value < 0)
        *out++ = '-';
    // The exponent of the form 0.ddd x 10^position decides between fixed and scientific notation.
    const int position = exponent + 1;
    // With precision 3, 1.5e12 has position 13 and turns scientific; 0.00012 has position -3 and
    // just stays fixed.
    if (position > precision || position < -3) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            out = std::copy(digits + 1, digits + count, out);
        }
        *out++ = 'E';
        return std::to_chars(out, out + 8, exponent).ptr;
    }
    if (position <= 0) {
        out = Append(out, "0.");
        // 0.0012 has position -2 and digits "12": two zeros follow the point, giving "0.0012".
        out = std::fill_n(out, -position, '0');
        return std::copy(digits, digits + count, out);
    }
    // The dropped zeros of a whole number come back here: 1200 has digits "12" and position 4, so
    // two zeros are added.
    if (count <= position)
        return std::fill_n(std::copy(digits, digits + count, out), position - count, '0');
    out = std::copy(digits, digits + position, out);
    *out++ = '.';
    return std::copy(digits + position, digits + count, out);
}

} // namespace

const QLocale &MachineFormatSettings()
{
    static const QLocale settings = [] {
        QLocale c = QLocale::c();
        // Besides writing no group separators, the format refuses them when reading, so "1,234" is
        // no number.
        c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return c;
    }();
    return settings;
}

QString FloatToStrPrec(int maxDigits, int decimals, double value)
{
    return FloatToStrPrec(maxDigits, decimals, value, QLocale());
}

char *FloatToMachineText(int maxDigits, int decimals, double value, char *out)
{
    if (std::isnan(value))
        return out;
    // Without a usable digit limit the value is written with fixed decimals, and zeros at the end
    // stay. The clamp to 18 keeps the text within MachineTextSize.
    if (maxDigits <= 0 || decimals < 0)
        return Fixed(value, std::clamp(decimals, 0, 18), out);
    if (value == 0)
        return Append(out, "0");
    // Zero and infinity must be gone before the logarithm, whose result could not be converted to
    // int.
    if (!std::isfinite(value))
        return Append(out, value < 0 ? "-inf" : "inf");
    const int position = int(std::floor(std::log10(std::fabs(value))));
    // 1234.567 with maxDigits 6 and decimals 2 has position 3, so min(3 + 1 + 2, 6) = 6 digits
    // give "1234.57".
    int digits = std::min(position + 1 + decimals, maxDigits);
    // Up to ten integer digits are kept even beyond maxDigits: 123456 with maxDigits 3 gets 6
    // digits instead of turning scientific.
    if (position >= digits && position <= 9)
        digits = position + 1;
    if (digits > 1)
        return General(value, digits, out);
    // The first digit lies beyond the last allowed decimal: 0.004 with decimals 2 has position -3,
    // so digits is 0.
    if (digits <= 0)
        return Append(out, "0");
    return Fixed(value, position >= 0 ? 0 : -position, out);
}

QString FloatToStrPrec(int maxDigits, int decimals, double value, const QLocale &locale)
{
    char buffer[MachineTextSize];
    const char *end = FloatToMachineText(maxDigits, decimals, value, buffer);
    QString text = QString::fromLatin1(buffer, end - buffer);
    // The machine text signs only the number itself: an exponent keeps its own minus.
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, locale.negativeSign());
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        text.replace(point, 1, locale.decimalPoint());
    return text;
}

QString FloatToTextPrec(int maxDigits, int decimals, double value)
{
    return FloatToStrPrec(maxDigits, decimals, value);
}

double TextToFloatDef(const QString &text, double fallback)
{
    return TextToFloatDefFmt(text, QLocale(), fallback);
}

bool MachineTextToFloat(QStringView text, double &value)
{
    char buffer[64] = {};
    // At most 63 characters are taken, so the copy below stays inside the buffer.
    if (text.isEmpty() || text.size() >= qsizetype(sizeof buffer))
        return false;
    char *end = buffer;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'+' || u == u'e' || u == u'E'))
            return false;
        *end++ = static_cast<char>(u);
    }
    // from_chars takes no plus sign; a plus before a minus is no number.
    const char *first = buffer[0] == '+' ? buffer + 1 : buffer;
    // Refuses a lone "+" and a second sign after it.
    if (first != buffer && (first == end || *first == '-' || *first == '+'))
        return false;
    // Attributes of measurement documents are plain decimals by the hundred thousand.
    const PlainNumber::TPlainNumber plain = PlainNumber::ScanPlainNumber(first, end);
    if (plain.valid && plain.stop == end) {
        value = plain.value;
        return true;
    }
    double number = 0;
    const auto result = std::from_chars(first, end, number);
    // The whole text must be used up, so "1.2.3" fails, as does a number out of double's range;
    // value is still untouched then.
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    value = number;
    return true;
}

double TextToFloatDefFmt(const QString &text, const QLocale &settings, double fallback)
{
    bool ok = false;
    const double value = settings.toDouble(QStringView(text).trimmed(), &ok);
    return ok ? value : fallback;
}

double SplitDecimalExponent(double x, int &exponent)
{
    CheckedNumber(x);
    if (std::isinf(x))
        throw EInvalidOp();
    exponent = 0;
    if (x == 0)
        return 0;
    // The floor matters below 1: 0.02 has a logarithm of about -1.7, giving exponent -2 and
    // mantissa 2.
    exponent = Trunc<int>(std::floor(std::log10(std::fabs(x))));
    double mantissa = x / std::pow(10.0, exponent);
    // log10 can miss by one just below a power of ten.
    if (std::fabs(mantissa) >= 10) {
        mantissa /= 10;
        ++exponent;
    } else if (std::fabs(mantissa) < 1) {
        // If the logarithm of a value just under 1000 rounds to 3, the quotient is just under 1;
        // this makes it 9.99... with exponent 2.
        mantissa *= 10;
        --exponent;
    }
    return mantissa;
}

double RoundToStep125(double x)
{
    if (x == 0)
        return 0;
    int exponent = 0;
    const double mantissa = std::fabs(SplitDecimalExponent(x, exponent));
    // The bounds are inclusive, so a step stays itself. 0.03 has mantissa 3 and exponent -2 and
    // becomes 0.05; -7 takes step 10 and becomes -10.
    const double step = mantissa <= 1 ? 1 : mantissa <= 2 ? 2 : mantissa <= 5 ? 5 : 10;
    return std::copysign(step * std::pow(10.0, exponent), x);
}
