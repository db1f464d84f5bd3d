#pragma once

#include <QChar>
#include <QString>

#include <bitset>

namespace Markdown {

// A set of the character codes 0 to 255; a character above 255 is never a member.
using TCharSet = std::bitset<256>;

// The characters from first to last, both included.
TCharSet CharRange(int first, int last);
// The characters of the text (those below 256).
TCharSet CharsOf(const QString &chars);
// Whether the character is a member; false for codes above 255.
bool InSet(const TCharSet &set, QChar ch);

} // namespace Markdown
