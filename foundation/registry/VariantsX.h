#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QStringList>
#include <QVariant>
#include <functional>

// Conversions between variants (as databases and automation exchange them) and byte arrays, string
// lists, streams, integers and Booleans, a deep comparison, and ISO 8601 date and time texts.
// A variant array of bytes is a QByteArray; an array of strings a QStringList; other arrays are
// QVariantList, nested for more dimensions.

// Parses "YYYY-MM-DD", optionally followed by 'T' or a blank and "hh:mm", ":ss", ".zzz", or a time
// "hh:mm[:ss[.zzz]]" alone; every field has exactly its number of digits. value is the date as days
// since 1899-12-30 plus the time as a fraction of a day. Never raises; false for any other text.
bool TryStrToIsoDateTime(const QString &text, double &value);

QVariant BytesToVarByteArray(const QByteArray &bytes);
// Empty for Null or a value that is no byte array.
QByteArray VarByteArrayToBytes(const QVariant &value);
QVariant StringsToVarArray(const QStringList &strings);
// Null for no line, the line itself for one, an array for more.
QVariant StringsToVariant(const QStringList &strings);
// Clears the list, then: nothing for Null, every element of an array as a line, else the value's text.
void VariantToStrings(const QVariant &value, QStringList &list);

// Runs writer with a growable stream; the bytes written as a byte array, Null when nothing was written.
QVariant StreamToVarByteArray(const std::function<void(QIODevice &)> &writer);
// Runs reader with a read-only stream over the bytes of the array and answers true; false without
// calling it for Null, a value that is no byte array, or an empty one.
bool VarByteArrayToStream(const QVariant &value, const std::function<void(QIODevice &)> &reader);

// Integers, floats (rounded half to even) and dates (days since 1899-12-30) as numbers, decimal texts
// (EConvertError otherwise), Booleans as 1 or 0, anything else 0.
qint64 VariantToInt64(const QVariant &value);
// Numbers: not 0; texts: the first non-blank character is 1, J, T, W or Y (either case); objects:
// assigned; Booleans: themselves; anything else false.
bool VariantToBoolean(const QVariant &value);
// As VariantToBoolean, but a text counts when it is not empty.
bool VariantHasValue(const QVariant &value);
// Integers of every width, floats and dates.
bool VariantIsNumeric(const QVariant &value);
// Variants of different types are unequal; arrays are equal element by element (up to three levels of
// nesting; deeper ones raise Exception); other values by their own comparison.
bool VariantsEqual(const QVariant &a, const QVariant &b);
