/*
 * Small scanning helpers that report lengths and 1-based positions instead of building new
 * strings, plus character sets for testing whole texts.
 */
#include "templateproc/core/base/TextScan.h"

#include <algorithm>

namespace {

bool IsBlank(QChar ch)
{
    return ch.unicode() < 33;
}

} // namespace

qsizetype TrimCharRightLength(QChar ch, const QString &text, qsizetype count)
{
    qsizetype length = std::min(count, text.size());
    while (length > 0 && text[length - 1] == ch)
        --length;
    // A negative count passes through min and skips the loop, so it is raised to 0 here.
    return std::max<qsizetype>(length, 0);
}

qsizetype SkipBlanks(const QString &text, qsizetype start)
{
    if (start < 1)
        return 0;
    // Converts to a 0-based index and back: two blanks before "ab" with start 1 give 3.
    for (qsizetype i = start - 1; i < text.size(); ++i)
        if (!IsBlank(text[i]))
            return i + 1;
    return 0;
}

qsizetype TrimRightLength(const QString &text, qsizetype count)
{
    qsizetype length = std::min(count, text.size());
    while (length > 0 && IsBlank(text[length - 1]))
        --length;
    return std::max<qsizetype>(length, 0);
}

bool ContainsAnyChar(const QString &chars, const QString &text)
{
    for (const QChar ch : text)
        if (chars.contains(ch))
            return true;
    return false;
}

TCharSet CharSetOf(const QString &chars)
{
    TCharSet set;
    // Codes above 255 have no bit in the set and are dropped.
    for (const QChar ch : chars)
        if (ch.unicode() < 256)
            set.set(ch.unicode());
    return set;
}

bool AllCharsInSet(const QString &text, const TCharSet &set)
{
    if (text.isEmpty())
        return false;
    for (const QChar ch : text)
        if (ch.unicode() > 255 || !set.test(ch.unicode()))
            return false;
    return true;
}
