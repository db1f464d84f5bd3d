#pragma once

#include <QStringList>

// The names of a list's items in list order, for comparing a list with the expected one.
QStringList Names(const auto &list)
{
    QStringList names;
    for (const auto *item : list)
        names << item->Name();
    return names;
}
