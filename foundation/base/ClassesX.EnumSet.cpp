/*
 * Scans once from left to right, collecting the runs of characters between separators.
 */
#include "foundation/base/ClassesX.EnumSet.h"

namespace {

bool isSeparator(QChar c)
{
    return c == u',' || c == u' ' || c == u'+' || c == u'-';
}

} // namespace

QStringList EnumDetail::SetTextMembers(const QString &text)
{
    QStringList members;
    qsizetype i = 0;
    while (i < text.size()) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && !isSeparator(text[i]))
            ++i;
        // Only the character right before counts: "a,-b" gives a, but "a - b" gives a and b.
        if (start == 0 || text[start - 1] != u'-')
            members.append(text.mid(start, i - start));
    }
    return members;
}
