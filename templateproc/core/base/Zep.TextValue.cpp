/*
 * Gives a source text its type by trying the narrowest reading first. TextToVariant sends a text
 * that begins with a sign or digit through date and time, then int, then double, and compares
 * other texts with the Boolean words; what fits nothing comes back unchanged as text.
 * TryIsoToDateTime can also be called alone and leaves its output untouched on failure.
 */
#include "templateproc/core/base/Zep.TextValue.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// Reads exactly count ASCII digits and fails when the text is too short; value may hold a partial
// number after a failure.
bool Digits(const QString &text, qsizetype from, qsizetype count, int &value)
{
    if (from + count > text.size())
        return false;
    value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    return true;
}

// "hh:nn", ":ss", ".zzz" from the position on to the end of the text.
bool ReadTime(const QString &text, qsizetype at, QTime &time)
{
    const qsizetype rest = text.size() - at;
    int hour = 0, minute = 0, second = 0, msec = 0;
    // The length test comes first because at() must not go past the end. Only rests of 5, 8 or 12
    // characters can pass, so "12:30:15.5" fails.
    if (rest < 5 || text.at(at + 2) != QLatin1Char(':') || !Digits(text, at, 2, hour) ||
        !Digits(text, at + 3, 2, minute))
        return false;
    if (rest > 5) {
        if (rest < 8 || text.at(at + 5) != QLatin1Char(':') || !Digits(text, at + 6, 2, second))
            return false;
        if (rest > 8 && (rest != 12 || text.at(at + 8) != QLatin1Char('.') || !Digits(text, at + 9, 3, msec)))
            return false;
    }
    if (!QTime::isValid(hour, minute, second, msec))
        return false;
    time = QTime(hour, minute, second, msec);
    return true;
}

bool IsGroupedNumber(const QString &text)
{
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d+)?$"));
    return grouped.match(text).hasMatch();
}

} // namespace

bool TryIsoToDateTime(const QString &text, QDateTime &value)
{
    QTime time(0, 0);
    // Dashes at positions 4 and 7 settle that the text is a date; from here on a bad part fails at
    // once and the text is not tried as a time.
    if (text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        int year = 0, month = 0, day = 0;
        if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
            !QDate::isValid(year, month, day))
            return false;
        if (text.size() > 10 &&
            (text.size() < 16 || (text.at(10) != QLatin1Char('T') && text.at(10) != QLatin1Char(' ')) ||
             !ReadTime(text, 11, time)))
            return false;
        value = QDateTime(QDate(year, month, day), time);
        return true;
    }
    if (!ReadTime(text, 0, time))
        return false;
    value = QDateTime(QDate(1899, 12, 30), time);
    return true;
}

QVariant TextToVariant(const QString &text)
{
    if (text.isEmpty())
        return QVariant();
    const QChar first = text.front();
    if (first == QLatin1Char('+') || first == QLatin1Char('-') || first.isDigit()) {
        QDateTime stamp;
        if (TryIsoToDateTime(text, stamp))
            return stamp;
        bool ok = false;
        // A whole number beyond the int range, such as "3000000000", fails here and goes on to
        // become a double.
        const int integer = text.toInt(&ok);
        if (ok)
            return integer;
        QString number = text;
        // The grouped form is tested first, so "1,234" becomes 1234, while "1,23" becomes 1.23 and
        // "1234,5" becomes 1234.5.
        if (IsGroupedNumber(text))
            number.remove(QLatin1Char(','));
        else if (text.count(QLatin1Char(',')) == 1 && !text.contains(QLatin1Char('.')))
            number.replace(QLatin1Char(','), QLatin1Char('.'));
        const double value = QLocale::c().toDouble(number, &ok);
        // The finite test makes a text such as "-inf" stay text.
        if (ok && std::isfinite(value))
            return value;
        return text;
    }
    if (text.size() == 5 &&
        (text == QLatin1String("false") || text == QLatin1String("False") || text == QLatin1String("FALSE")))
        return false;
    if (text.size() == 4 &&
        (text == QLatin1String("true") || text == QLatin1String("True") || text == QLatin1String("TRUE")))
        return true;
    return text;
}
