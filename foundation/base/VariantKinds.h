#pragma once

#include <QVariant>

// The kinds of value a variant holds, by its type alone (the content is not looked at).

// Integers of every width, characters as numbers (char, signed and unsigned char) included.
bool IsIntegral(const QVariant &value);
// float and double.
bool IsFloat(const QVariant &value);
// QDate and QDateTime: the values that count as day numbers.
bool IsDate(const QVariant &value);
// One plain value: a Boolean, a number, a date, a time or a date-time.
bool IsScalar(const QVariant &value);
