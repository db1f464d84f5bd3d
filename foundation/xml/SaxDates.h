#pragma once

#include <QDateTime>
#include <QString>

// The date and time texts of XML attributes. Values are day counts since 1899-12-30 with the time of
// day as fraction; the texts are machine formats with '-', ':' and '.' whatever the user's locale.

QString IsoDateText(double value);  // "yyyy-MM-dd"
QString IsoTimeText(double value);  // "hh:mm:ss.zzz" of the fraction
QString IsoStampText(double value); // "yyyy-MM-ddThh:mm:ss.zzz"

// A local date-time as day count and back, to the millisecond; the other stored formats (log headers)
// keep their dates this way too. NaN or a day count beyond the date range raise the numeric errors.
double DateTimeToDays(const QDateTime &dateTime);
QDateTime DaysToDateTime(double value);

// Reads "yyyy-MM-dd" with an optional time after 'T' or a blank ("hh:mm", "hh:mm:ss" or
// "hh:mm:ss.zzz"), or a time alone in the same forms. Answers false (value 0) for any other text.
bool IsoTextToDays(const QString &text, double &value);
