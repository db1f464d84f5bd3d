#include "templateproc/core/xml/XmlUtils.Chars.h"

namespace {

// Control characters other than the tab and the line ends, U+FFFE and U+FFFF are not even allowed as
// character references. Halves of surrogate pairs need no care here: UTF-8 conversion replaces a lone one.
bool IsXmlChar(QChar ch)
{
    const char16_t code = ch.unicode();
    return code >= 0x20 ? code < 0xFFFE : code == 0x09 || code == 0x0A || code == 0x0D;
}

} // namespace

QString XmlCarried(QString text)
{
    // Copies only when there is something to drop.
    text.removeIf([](QChar ch) { return !IsXmlChar(ch); });
    return text;
}

QByteArray XmlUtf8(const QString &text)
{
    return XmlCarried(text).toUtf8();
}
