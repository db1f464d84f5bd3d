/*
 * Gives source text a type by trying the narrowest reading first: date, integer, number, then
 * Boolean words or plain text. The first character decides whether the numeric readings are tried
 * at all.
 */
#include "templateproc/core/Zep.TextVariant.h"

#include "foundation/base/NumberFormat.h"
#include "foundation/xml/SaxDates.h"

#include <QDateTime>

namespace {

bool IsDecimalInt(const QString &text, int &value)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (ok)
        value = number;
    // toInt ignores surrounding blanks, so they are ruled out here. The text must not be empty,
    // which TextToVariant ensures.
    return ok && !text.front().isSpace() && !text.back().isSpace();
}

// "," as decimal separator first, "." second; no digit grouping.
bool IsCommaOrPointFloat(const QString &text, double &value)
{
    // "1,5" is read as "1.5"; a text with a point or several commas is read unchanged.
    if (!text.contains(QLatin1Char('.'))) {
        QString point = text;
        point.replace(QLatin1Char(','), QLatin1Char('.'));
        if (text.count(QLatin1Char(',')) <= 1 && MachineTextToFloat(point, value))
            return true;
    }
    return MachineTextToFloat(text, value);
}

} // namespace

QVariant TextToVariant(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QChar first = text.front();
    if (first == QLatin1Char('+') || first == QLatin1Char('-') || first.isDigit()) {
        double days = 0;
        if (IsoTextToDays(text, days))
            return DaysToDateTime(days);
        // Tried before the float so that "42" stays an integer; 3000000000 exceeds 32 bits and
        // goes on to the float.
        int integer = 0;
        if (IsDecimalInt(text, integer))
            return integer;
        double number = 0;
        if (IsCommaOrPointFloat(text, number))
            return number;
        return text;
    }
    for (const char *word : {"false", "False", "FALSE"})
        if (text == QLatin1String(word))
            return false;
    for (const char *word : {"true", "True", "TRUE"})
        if (text == QLatin1String(word))
            return true;
    return text;
}
