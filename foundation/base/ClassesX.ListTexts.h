#pragma once

#include <QString>
#include <QStringList>

// How sorted text lists compare and find their entries: in the user's locale, with or without regard to
// case.
int CompareListTexts(const QString &a, const QString &b, bool caseSensitive);

// The position of text in the sorted list: where it is (found = true, the first of equal entries) or where
// it would be inserted.
qsizetype FindSortedText(const QStringList &list, const QString &text, bool caseSensitive, bool &found);

// The first index of text in an unsorted list, -1 when it is not there.
qsizetype IndexOfListText(const QStringList &list, const QString &text, bool caseSensitive);
