/*
 * Renders numbers and dates by format texts. FormatFloatText picks a section by sign, scans it
 * once to count the digit places, builds the number from rounded decimal text and sets the
 * section's literal text around it. FormatDateTimeText walks its format in runs of equal letters,
 * turns each run into a part of the date or time, and calls itself for "c". The default QLocale
 * supplies the number separators and the names of days and months.
 */
#include "templateproc/core/base/Zep.Format.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// The section of a number format for the value's sign; the first section when the chosen one is empty.
QString SectionFor(const QString &format, double value, bool &signShown)
{
    const QStringList sections = format.split(QLatin1Char(';'));
    int index = 0;
    if (value < 0 && sections.size() > 1)
        index = 1;
    else if (value == 0 && sections.size() > 2)
        index = 2;
    // The text of the negative section has to mark the sign itself: -5 gives "(5)" with "0;(0)",
    // but "-5" with "0" alone.
    signShown = index != 1;
    const QString section = sections.value(index);
    return section.isEmpty() ? sections.front() : section;
}

QString GroupDigits(const QString &digits, const QLocale &locale)
{
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes where a multiple of three digits remains: in "1234567" before index 1
        // with 6 left and before index 4 with 3 left.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += locale.groupSeparator();
        grouped += digits.at(i);
    }
    return grouped;
}

} // namespace

QString FormatFloatText(const QString &format, double value)
{
    // Infinity and NaN have no digits to place, so they bypass the format just as an empty format
    // does.
    if (format.isEmpty() || !std::isfinite(value))
        return QString::number(value, 'g', 15);
    bool signShown = true;
    const QString section = SectionFor(format, value, signShown);
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool afterPoint = false;
    // Bounds of the span from the first to the last placeholder. The number replaces the whole
    // span, and the text on either side is copied as literal text.
    qsizetype first = -1;
    qsizetype last = -1;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        // Inside quotes nothing counts as a placeholder, so the "0" in "'No. 0'" adds no digit.
        // Only the same kind of quote ends the text.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        const bool digit = c == QLatin1Char('0') || c == QLatin1Char('#');
        if (digit || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            first = first < 0 ? i : first;
            last = i;
        }
        if (c == QLatin1Char('.'))
            afterPoint = true;
        else if (c == QLatin1Char(',') && !afterPoint)
            grouping = true;
        else if (digit && afterPoint) {
            ++maxDecimals;
            // The last "0" fixes the minimum, the total count the maximum: "0.0##" gives 1 and 3.
            if (c == QLatin1Char('0'))
                minDecimals = maxDecimals;
        } else if (c == QLatin1Char('0'))
            ++minInteger;
    }
    const QLocale locale;
    // Works on the absolute value, as the sign is added at the end. QString::number writes a "."
    // in any locale, which the split below relies on. With "0.0##" the value 2.5 becomes "2.500"
    // and is then cut back to "2.5".
    QString fixed = QString::number(std::fabs(value), 'f', maxDecimals);
    QString integer = fixed.section(QLatin1Char('.'), 0, 0);
    QString decimals = fixed.section(QLatin1Char('.'), 1);
    while (decimals.size() > minDecimals && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    // Without a "0" before the point a lone zero is dropped: 0.5 with "#.##" starts with the
    // decimal point.
    if (integer == QLatin1String("0") && minInteger == 0)
        integer.clear();
    // Padding comes before grouping so that added zeros are grouped too: 12 with "0,000" becomes
    // "0012", then "0", separator, "012".
    while (integer.size() < minInteger)
        integer.prepend(QLatin1Char('0'));
    QString number = grouping ? GroupDigits(integer, locale) : integer;
    if (!decimals.isEmpty())
        number += locale.decimalPoint() + decimals;
    // Judged by the digits after rounding, so that -0.004 with "0.00" gives zero without a minus.
    const bool nonZero = std::any_of(number.begin(), number.end(),
                                     [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    if (value < 0 && signShown && nonZero)
        number.prepend(QLatin1Char('-'));
    // Drops the enclosing quotes and keeps a quote of the other kind inside them, so "it's" in
    // double quotes keeps its apostrophe.
    auto literal = [](QStringView text) {
        QString out;
        QChar quote;
        for (const QChar c : text) {
            if (!quote.isNull() && c == quote)
                quote = QChar();
            else if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('\'')))
                quote = c;
            else
                out += c;
        }
        return out;
    };
    // A section without placeholders is text only: zero with "0;0;none" gives "none".
    if (first < 0)
        return literal(section);
    return literal(QStringView(section).left(first)) + number + literal(QStringView(section).mid(last + 1));
}

QString FormatDateTimeText(const QString &format, const QDateTime &value)
{
    const QLocale locale;
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    // Tells whether the next "m" or "mm" means minutes. In "dd.mm.yyyy hh:mm" the first "mm" is
    // the month and the second, after the hour, the minutes.
    bool afterHour = false;
    qsizetype i = 0;
    // Length of the run of one letter from i on, regardless of case. It is at least 1 because c is
    // taken from position i, so the main loop always moves on.
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < format.size() && format.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    while (i < format.size()) {
        const QChar c = format.at(i).toLower();
        if (format.at(i) == QLatin1Char('"') || format.at(i) == QLatin1Char('\'')) {
            // A quote that is never closed takes the rest of the format as text.
            const qsizetype end = format.indexOf(format.at(i), i + 1);
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        const qsizetype n = run(c);
        if (c == QLatin1Char('c') && n == 1) {
            // A time without a day (a source's "17:11") stands on the zero day, which is left out:
            // printed, it would read as if the value were of 30.12.1899.
            const bool dayless = date == QDate(1899, 12, 30);
            if (!dayless)
                out += FormatDateTimeText(QStringLiteral("dd.mm.yyyy"), value);
            // Midnight is left out after a date but kept on the zero day, which would otherwise
            // print nothing. 14:30 on 5 March 2024 gives "05.03.2024 14:30:00". The inner formats
            // hold no "c", so the recursion ends after one level.
            if (dayless || time != QTime(0, 0))
                out += (dayless ? QString() : QStringLiteral(" ")) +
                       FormatDateTimeText(QStringLiteral("hh:nn:ss"), value);
        } else if (c == QLatin1Char('d')) {
            out += n == 1   ? QString::number(date.day())
                   : n == 2 ? two(date.day())
                   : n == 3 ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                            : locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
        } else if (c == QLatin1Char('m') && afterHour && n <= 2) {
            out += n == 1 ? QString::number(time.minute()) : two(time.minute());
            // One hour claims one minute field; a further "mm" is the month again.
            afterHour = false;
        } else if (c == QLatin1Char('m')) {
            out += n == 1   ? QString::number(date.month())
                   : n == 2 ? two(date.month())
                   : n == 3 ? locale.monthName(date.month(), QLocale::ShortFormat)
                            : locale.monthName(date.month(), QLocale::LongFormat);
        } else if (c == QLatin1Char('y')) {
            out += n <= 2 ? two(date.year() % 100) : QString::number(date.year());
        } else if (c == QLatin1Char('h')) {
            out += n == 1 ? QString::number(time.hour()) : two(time.hour());
            afterHour = true;
            i += n;
            continue;
        } else if (c == QLatin1Char('n')) {
            out += n == 1 ? QString::number(time.minute()) : two(time.minute());
        } else if (c == QLatin1Char('s')) {
            out += n == 1 ? QString::number(time.second()) : two(time.second());
        } else if (c == QLatin1Char('z')) {
            // Three or more letters pad to three digits: 7 ms is "007" with "zzz" and "7" with
            // "z".
            out += n >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'))
                          : QString::number(time.msec());
        } else {
            // Copied from the format itself, not from c, which has been lowered.
            out += QStringView(format).mid(i, n);
        }
        // Colons and blanks may stand between hour and minutes, and so may quoted text, which
        // continues the loop before this line. Other runs end the state, so in "hh.mm" the "mm" is
        // the month, while "nn" means minutes anywhere.
        if (c != QLatin1Char(':') && c != QLatin1Char(' '))
            afterHour = afterHour && c == QLatin1Char('h');
        i += n;
    }
    return out;
}
