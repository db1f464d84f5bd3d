/*
 * Changes one entry of a text such as "a:1; b:2" in place. A single scan finds the entry's bounds
 * (pos, colon, semi), and the removal or replacement then works on those positions alone.
 */
#include "templateproc/rules/Zep.EntryList.h"

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

int SkipBlanks(const QString &text, int pos, int end)
{
    while (pos < end && IsBlank(text[pos]))
        ++pos;
    return pos;
}

} // namespace

void SetListEntry(QString &text, const QString &key, const QString &value)
{
    if (text.isEmpty()) {
        if (!value.isEmpty())
            text = key + QLatin1Char(':') + value;
        return;
    }
    int pos = 0;
    int colon = -1;
    int semi = -1;
    bool found = false;
    for (;;) {
        colon = text.indexOf(QLatin1Char(':'), pos);
        if (colon < 0)
            break;
        // Searching on from the ";" after the value keeps a colon inside a value, as in
        // "x:url(p:q)", from being taken for the end of a key.
        semi = text.indexOf(QLatin1Char(';'), colon + 1);
        if (QStringView(text).mid(pos, colon - pos).trimmed() == key) {
            found = true;
            break;
        }
        if (semi < 0)
            break;
        pos = semi + 1;
    }
    if (!found) {
        if (!value.isEmpty()) {
            if (!text.endsWith(QLatin1Char(';')))
                text += QLatin1Char(';');
            text += key + QLatin1Char(':') + value;
        }
        return;
    }
    const int end = semi < 0 ? int(text.size()) : semi;
    if (value.isEmpty()) {
        // Removing "a" from "a:1; b:2" cuts positions 0 to 5 and leaves "b:2".
        const int from = SkipBlanks(text, pos, colon);
        const int to = semi < 0 ? int(text.size()) : SkipBlanks(text, semi + 1, int(text.size()));
        text.remove(from, to - from);
        return;
    }
    const int start = SkipBlanks(text, colon + 1, end);
    int last = end - 1;
    while (last >= start && IsBlank(text[last]))
        --last;
    // With nothing but blanks after the ":" the value goes where it would start.
    text.replace(start, last - start + 1, value);
}
