/*
 * Stores pictures under ascending indexes and searches their names in that order, so the first
 * duplicate wins.
 */
#include "ui/controls/ImageList.Types.h"

int TImageList::Add(const QPixmap &image, const QString &name)
{
    FImages.push_back({image, name});
    return Count() - 1;
}

int TImageList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i)
        if (FImages[size_t(i)].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
