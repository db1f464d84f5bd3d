#include "foundation/base/NumberFormat.h"

#include "foundation/base/Numerics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A format for numbers shown to the user, without thousands separators as the original fixed and
// general forms have none.
QLocale DisplayFormat(QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

QString Fixed(double value, int decimals, const QLocale &locale)
{
    return DisplayFormat(locale).toString(value, 'f', decimals);
}

// The shortest general form with `precision` significant digits: fixed notation while the decimal
// exponent fits, scientific ("1.5E12", "2E-7") otherwise; trailing zeros are dropped.
QString General(double value, int precision, const QLocale &format)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1);
    const std::string_view text(buffer, std::size_t(result.ptr - buffer));
    const std::size_t e = text.find('e');
    const int exponent = std::stoi(std::string(text.substr(e + 1)));
    std::string digits;
    for (const char ch : text.substr(0, e))
        if (ch >= '0' && ch <= '9')
            digits += ch;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const QLocale locale = DisplayFormat(format);
    const QString sign = value < 0 ? locale.negativeSign() : QString();
    const QString point = locale.decimalPoint();
    // The exponent of the form 0.ddd x 10^position decides between fixed and scientific notation.
    const int position = exponent + 1;
    if (position > precision || position < -3) {
        QString mantissa = QString::fromLatin1(digits.substr(0, 1));
        if (digits.size() > 1)
            mantissa += point + QString::fromLatin1(digits.substr(1));
        return sign + mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    if (position <= 0)
        return sign + QLatin1Char('0') + point + QString(-position, QLatin1Char('0')) +
               QString::fromLatin1(digits);
    if (int(digits.size()) <= position)
        return sign + QString::fromLatin1(digits) + QString(position - int(digits.size()), QLatin1Char('0'));
    return sign + QString::fromLatin1(digits.substr(0, std::size_t(position))) + point +
           QString::fromLatin1(digits.substr(std::size_t(position)));
}

} // namespace

const QLocale &MachineFormatSettings()
{
    static const QLocale settings = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return c;
    }();
    return settings;
}

QString FloatToStrPrec(int maxDigits, int decimals, double value)
{
    return FloatToStrPrec(maxDigits, decimals, value, QLocale());
}

QString FloatToStrPrec(int maxDigits, int decimals, double value, const QLocale &locale)
{
    if (std::isnan(value))
        return QString();
    if (maxDigits <= 0 || decimals < 0)
        return Fixed(value, std::clamp(decimals, 0, 18), locale);
    if (value == 0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return DisplayFormat(locale).toString(value);
    const int position = int(std::floor(std::log10(std::fabs(value))));
    int digits = std::min(position + 1 + decimals, maxDigits);
    if (position >= digits && position <= 9)
        digits = position + 1;
    if (digits > 1)
        return General(value, digits, locale);
    if (digits <= 0)
        return QStringLiteral("0");
    return Fixed(value, position >= 0 ? 0 : -position, locale);
}

QString FloatToTextPrec(int maxDigits, int decimals, double value)
{
    return FloatToStrPrec(maxDigits, decimals, value);
}

double TextToFloatDef(const QString &text, double fallback)
{
    return TextToFloatDefFmt(text, QLocale(), fallback);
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
    exponent = Trunc<int>(std::floor(std::log10(std::fabs(x))));
    double mantissa = x / std::pow(10.0, exponent);
    // log10 can miss by one just below a power of ten.
    if (std::fabs(mantissa) >= 10) {
        mantissa /= 10;
        ++exponent;
    } else if (std::fabs(mantissa) < 1) {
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
    const double step = mantissa <= 1 ? 1 : mantissa <= 2 ? 2 : mantissa <= 5 ? 5 : 10;
    return std::copysign(step * std::pow(10.0, exponent), x);
}
