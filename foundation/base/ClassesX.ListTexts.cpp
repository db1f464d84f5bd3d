/*
 * Gives text lists one shared comparison, on which both the binary search and the linear search
 * rest.
 */
#include "foundation/base/ClassesX.ListTexts.h"

#include <QLocale>

int CompareListTexts(const QString &a, const QString &b, bool caseSensitive)
{
    if (caseSensitive)
        return QString::localeAwareCompare(a, b);
    // localeAwareCompare has no case option, so both texts are lowered first.
    const QLocale locale;
    return QString::localeAwareCompare(locale.toLower(a), locale.toLower(b));
}

qsizetype FindSortedText(const QStringList &list, const QString &text, bool caseSensitive, bool &found)
{
    qsizetype low = 0;
    qsizetype high = list.size();
    // Texts before low sort before text, those from high on do not. For b in {a, b, b, c}, middle
    // runs 2, 1, 0 and low ends at 1, the first b.
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (CompareListTexts(list[middle], text, caseSensitive) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    found = low < list.size() && CompareListTexts(list[low], text, caseSensitive) == 0;
    return low;
}

qsizetype IndexOfListText(const QStringList &list, const QString &text, bool caseSensitive)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (CompareListTexts(list[i], text, caseSensitive) == 0)
            return i;
    return -1;
}
