#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// The type of a source text: empty gives null; a text starting with '+', '-' or a digit an ISO date and
// time, a 32-bit integer or a number (a single ',' or '.' as decimal point, ',' between groups of three
// digits before a '.' or the end as thousands separator); "false"/"False"/"FALSE" and the three forms of
// "true" a Boolean; anything else stays text.
QVariant TextToVariant(const QString &text);
// "yyyy-mm-dd", optionally with 'T' or a blank and "hh:nn", ":ss", ".zzz"; or a time of day "hh:nn",
// ":ss", ".zzz" (on 1899-12-30, the day count 0 of dates). Only valid dates and times.
bool TryIsoToDateTime(const QString &text, QDateTime &value);
