/*
 * Converts between day counts and ISO texts or QDateTime. Values going out pass through Split,
 * which separates them into a calendar day and milliseconds; values coming in combine the distance
 * from BaseDate with a fraction of a day. One sign rule ties the two directions: before the base
 * date the fraction is subtracted from the day count, and Split undoes this by taking the
 * fraction's absolute value.
 */
#include "foundation/xml/SaxDates.h"

#include "foundation/base/Numerics.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace {

constexpr qint64 MSecPerDay = 86400000;

QDate BaseDate()
{
    return QDate(1899, 12, 30);
}

// The day count's whole days and the milliseconds of its fraction. As with the stored format, the
// fraction of a negative day count counts forward from its day, so -1.25 is 29 Dec 1899 06:00.
void Split(double value, QDate &date, QTime &time)
{
    // Cuts toward zero, not down: -1.25 gives day -1 and fraction 0.25, where rounding down would
    // give day -2.
    const double days = std::trunc(CheckedNumber(value));
    qint64 msec = Round<qint64>(std::fabs(value - days) * MSecPerDay);
    qint64 wholeDays = Trunc<qint64>(days);
    // Rounding can fill a whole day: 1.999999999 gives 86400000 ms, which becomes day 2 at
    // midnight. A negative value carries away from zero, so -1.999999999 becomes day -2.
    if (msec >= MSecPerDay) {
        msec -= MSecPerDay;
        wholeDays += value < 0 ? -1 : 1;
    }
    date = BaseDate().addDays(wholeDays);
    time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(msec));
}

// Does not check the bounds of text, so callers establish the length first. Signs and blanks fail
// like any other non-digit.
bool Digits(const QString &text, int position, int count, int &result)
{
    result = 0;
    for (int i = position; i < position + count; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        result = result * 10 + (c.unicode() - '0');
    }
    return true;
}

// "hh:mm", "hh:mm:ss" or "hh:mm:ss.zzz" starting at position; the text must end with it.
bool ReadTime(const QString &text, int position, double &fraction)
{
    const int length = static_cast<int>(text.size()) - position;
    int hour = 0, minute = 0, second = 0, msec = 0;
    // The length settles which parts are present and keeps the at() calls below within the text;
    // an empty rest ends here too.
    if (length != 5 && length != 8 && length != 12)
        return false;
    if (text.at(position + 2) != QLatin1Char(':') || !Digits(text, position, 2, hour) ||
        !Digits(text, position + 3, 2, minute))
        return false;
    if (length >= 8 && (text.at(position + 5) != QLatin1Char(':') || !Digits(text, position + 6, 2, second)))
        return false;
    if (length == 12 && (text.at(position + 8) != QLatin1Char('.') || !Digits(text, position + 9, 3, msec)))
        return false;
    if (hour >= 24 || minute >= 60 || second >= 60)
        return false;
    // For example, 18:00 is 64800000 ms, a fraction of 0.75.
    fraction = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / MSecPerDay;
    return true;
}

bool ReadDate(const QString &text, double &days)
{
    // Judges the first ten characters only; what follows them is left to the caller.
    if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return false;
    int year = 0, month = 0, day = 0;
    if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day))
        return false;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    // 1900-01-01 gives 2, and dates before the base date give negative counts.
    days = static_cast<double>(BaseDate().daysTo(date));
    return true;
}

} // namespace

QString IsoDateText(double value)
{
    QDate date;
    QTime time;
    Split(value, date, time);
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString IsoTimeText(double value)
{
    QDate date;
    QTime time;
    Split(value, date, time);
    return time.toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString IsoStampText(double value)
{
    return IsoDateText(value) + QLatin1Char('T') + IsoTimeText(value);
}

double DateTimeToDays(const QDateTime &dateTime)
{
    const double days = static_cast<double>(BaseDate().daysTo(dateTime.date()));
    const double fraction = static_cast<double>(dateTime.time().msecsSinceStartOfDay()) / MSecPerDay;
    // 29 Dec 1899 06:00 is day -1 with fraction 0.25, so -1.25. Adding would give -0.75, which
    // Split reads as 30 Dec 18:00.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime DaysToDateTime(double value)
{
    QDate date;
    QTime time;
    Split(value, date, time);
    return QDateTime(date, time);
}

bool IsoTextToDays(const QString &text, double &value)
{
    value = 0;
    double days = 0;
    double fraction = 0;
    // Length alone does not tell a date from a time: "12:34:56.789" is long enough, but fails
    // ReadDate for want of dashes and reaches ReadTime below.
    if (text.size() > 9 && ReadDate(text, days)) {
        if (text.size() == 10) {
            value = days;
            return true;
        }
        const QChar separator = text.at(10);
        if ((separator == QLatin1Char('T') || separator == QLatin1Char(' ')) &&
            ReadTime(text, 11, fraction)) {
            value = days < 0 ? days - fraction : days + fraction;
            return true;
        }
        return false;
    }
    if (ReadTime(text, 0, fraction)) {
        value = fraction;
        return true;
    }
    return false;
}
