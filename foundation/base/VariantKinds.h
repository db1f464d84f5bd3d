#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

// The kinds of value a variant holds, by its type alone (the content is not looked at). Every place
// that sorts, counts, stores or writes values by their kind asks here, so that a short or a char is
// a number everywhere alike.

// Integers of every width, characters as numbers (char, signed and unsigned char) included.
bool IsIntegral(QMetaType type);
bool IsIntegral(const QVariant &value);
// float and double.
bool IsFloat(QMetaType type);
bool IsFloat(const QVariant &value);
// An integral or a floating number; a Boolean is none.
bool IsNumber(const QVariant &value);
// QDate and QDateTime: the values that count as day numbers.
bool IsDate(const QVariant &value);
// One plain value: a Boolean, a number, a date, a time or a date-time.
bool IsScalar(const QVariant &value);

// The decimal digits of an integral value, unsigned ones beyond the signed range included; a char
// gives its number, where QVariant::toString would give the character.
QString IntegralText(const QVariant &value);
