#include "foundation/base/Currency.h"

#include "foundation/base/Numerics.h"

#include <limits>

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The count of ten-thousandths that one unit of the first four decimals stands for.
constexpr std::int64_t DecimalWeights[4] = {1000, 100, 10, 1};

} // namespace

TCurrency TCurrency::FromDouble(double value)
{
    return FromCount(Round<std::int64_t>(value * double(Scale)));
}

std::optional<TCurrency> TCurrency::FromText(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    // The magnitude is gathered as a negative count, whose range reaches one further than the
    // positive one, so that the smallest value can be read as well.
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    std::int64_t count = 0;
    int integerDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++integerDigits) {
        const int digit = text[i].unicode() - u'0';
        if (count < (least + digit) / 10)
            return std::nullopt;
        count = count * 10 - digit;
    }
    if (count < least / Scale)
        return std::nullopt;
    count *= Scale;
    int decimals = 0;
    int firstDropped = -1; // the fifth decimal, -1 when there is none
    bool restDropped = false;
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++decimals) {
            const int digit = text[i].unicode() - u'0';
            if (decimals < 4) {
                const std::int64_t weight = DecimalWeights[decimals];
                if (count < least + digit * weight)
                    return std::nullopt;
                count -= digit * weight;
            } else if (decimals == 4) {
                firstDropped = digit;
            } else {
                restDropped = restDropped || digit != 0;
            }
        }
    }
    if (i != text.size() || integerDigits + decimals == 0)
        return std::nullopt;
    // Half to even: away from zero above one half, and at exactly one half when the kept last digit
    // is odd.
    if (firstDropped > 5 || (firstDropped == 5 && (restDropped || count % 2 != 0))) {
        if (count == least)
            return std::nullopt;
        --count;
    }
    if (negative)
        return FromCount(count);
    if (count == least)
        return std::nullopt;
    return FromCount(-count);
}

QString TCurrency::ToString() const
{
    // The magnitude as unsigned, which holds that of the smallest count too.
    const std::uint64_t magnitude = FCount < 0 ? 0 - std::uint64_t(FCount) : std::uint64_t(FCount);
    QString text = QString::number(magnitude / Scale);
    if (const std::uint64_t fraction = magnitude % Scale; fraction != 0) {
        QString decimals = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        text += QLatin1Char('.') + decimals;
    }
    return FCount < 0 ? QLatin1Char('-') + text : text;
}
