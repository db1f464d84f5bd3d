#pragma once

#include <QString>
#include <QVariant>

// Source texts as typed values, as expressions compare and sort them.

// Null for an empty text. A text that starts with "+", "-" or a digit is an ISO date-time (a QDateTime),
// else a decimal 32-bit integer, else a number with "," or "." as decimal separator (a double), else it
// stays a string; "false", "False", "FALSE", "true", "True" and "TRUE" are Booleans; any other text is a
// string. Numbers are read in the machine format whatever the user's locale.
QVariant TextToVariant(const QString &text);
