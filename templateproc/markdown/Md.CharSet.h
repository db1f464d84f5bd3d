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
// Whether the character is a member; false for codes above 255. In the header: asked for nearly every
// character read.
inline bool InSet(const TCharSet &set, QChar ch)
{
    return ch.unicode() < 256 && set[ch.unicode()];
}
// Whether the character is a control character that XML cannot carry (below 32, the tab excluded).
bool IsControlChar(QChar ch);
// The text without its control characters: text copied from the source is written as XML, and the undefined-
// character detector drops them on the text path as well.
QString WithoutControlChars(QString text);
// The text without the characters that XML cannot carry at all (below 32 but tab, line feed and carriage
// return).
QString WithoutXmlForbidden(QString text);
// Whether the text holds such a character.
bool HoldsXmlForbidden(QStringView text);
// Whether the text is a name that XML allows for an element or an attribute.
bool IsXmlName(const QString &name);

} // namespace Markdown
