#pragma once

#include <QDateTime>
#include <QString>

// Output formats of values in templates. Numbers: "0" a digit always shown, "#" a digit shown when
// significant, the first "." the decimal point, a "," in the integer part groups thousands; up to three
// sections separated by ";" for positive, negative and zero values; text in quotes and any other
// character is copied. The separators are those of the default locale.
QString FormatFloatText(const QString &format, double value);

// Dates and times: d, dd (day), ddd, dddd (day name), m, mm (month, minutes after h), mmm, mmmm (month
// name), yy, yyyy, h, hh, n, nn, s, ss, z, zzz, "c" (date and time, the time only when not midnight), text
// in quotes and any other character copied.
QString FormatDateTimeText(const QString &format, const QDateTime &value);
