/*
 * Builds character sets and filters text for XML. The two filters differ in line ends: the control
 * character filter drops line feeds and carriage returns, the XML one keeps them.
 */
#include "templateproc/markdown/Md.CharSet.h"

#include <libxml/tree.h>

#include <algorithm>

namespace Markdown {

// Both bounds must lie within 0 to 255, as set() throws beyond; a first above last gives the empty
// set.
TCharSet CharRange(int first, int last)
{
    TCharSet set;
    for (int ch = first; ch <= last; ++ch)
        set.set(std::size_t(ch));
    return set;
}

TCharSet CharsOf(const QString &chars)
{
    TCharSet set;
    for (const QChar ch : chars)
        if (ch.unicode() < 256)
            set.set(ch.unicode());
    return set;
}

bool IsControlChar(QChar ch)
{
    return ch.unicode() < 32 && ch != u'\t';
}

QString WithoutControlChars(QString text)
{
    text.removeIf(IsControlChar);
    return text;
}

namespace {

bool IsXmlForbidden(QChar Ch)
{
    return Ch.unicode() < 32 && Ch != u'\t' && Ch != u'\n' && Ch != u'\r';
}

} // namespace

QString WithoutXmlForbidden(QString text)
{
    text.removeIf(IsXmlForbidden);
    return text;
}

bool HoldsXmlForbidden(QStringView text)
{
    return std::any_of(text.begin(), text.end(), IsXmlForbidden);
}

bool IsXmlName(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    // libxml2 wants UTF-8 and returns 0 for a valid name.
    return xmlValidateName(reinterpret_cast<const xmlChar *>(utf8.constData()), 0) == 0;
}

} // namespace Markdown
