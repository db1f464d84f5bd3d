#pragma once

#include <QString>

#include <bitset>

// Character scanning for the attribute and style editing of rules. Positions are 1-based, 0 means
// "none"; a blank is a character below code 33.

// The length of the first count characters of the text (at most its length) without the occurrences of
// ch at their end; 0 for a count below 1.
qsizetype TrimCharRightLength(QChar ch, const QString &text, qsizetype count);
// The first position at or after start whose character is no blank; 0 when there is none or start is
// below 1.
qsizetype SkipBlanks(const QString &text, qsizetype start);
// The length of the first count characters (at most the text's length) without trailing blanks; 0 for
// a count below 1.
qsizetype TrimRightLength(const QString &text, qsizetype count);
// Whether some character of the text is one of chars.
bool ContainsAnyChar(const QString &chars, const QString &text);

// A set of the character codes 0 to 255.
using TCharSet = std::bitset<256>;
TCharSet CharSetOf(const QString &chars);
// Whether the text is not empty and each of its characters lies in the set (characters above 255 never
// do).
bool AllCharsInSet(const QString &text, const TCharSet &set);
