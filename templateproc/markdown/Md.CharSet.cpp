#include "templateproc/markdown/Md.CharSet.h"

#include <libxml/tree.h>

namespace Markdown {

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

QString WithoutXmlForbidden(QString text)
{
    text.removeIf([](QChar ch) { return ch.unicode() < 32 && ch != u'\t' && ch != u'\n' && ch != u'\r'; });
    return text;
}

bool IsXmlName(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    return xmlValidateName(reinterpret_cast<const xmlChar *>(utf8.constData()), 0) == 0;
}

} // namespace Markdown
