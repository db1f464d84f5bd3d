/*
 * Supplies the pictures that links and entries show. The built-in icons are painted in code and
 * appended to the caller's image list, or to an own list if there is none. Resolve then turns a
 * picture's name or number into a position in that combined list, which Draw uses for painting.
 */
#include "ui/mvc/MVC.ImageList.h"

#include "uicore/mvc/MVC.Entry.h"

#include <QIcon>
#include <QPainter>

QPixmap ListIconImage(TListIcon icon)
{
    QPixmap image(16, 16);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offsets put the one-pixel outline on whole pixels despite antialiasing. The
    // three dots sit at x 4, 8 and 12.
    const auto ellipse = [&](const QColor &back) {
        painter.setPen(QColor(110, 110, 110));
        painter.setBrush(back);
        painter.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 2, 2);
        painter.setBrush(Qt::black);
        painter.setPen(Qt::NoPen);
        for (int x : {4, 8, 12})
            painter.drawEllipse(QPointF(x, 8.5), 1.1, 1.1);
    };
    const auto box = [&] {
        painter.setPen(QColor(60, 60, 60));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(2.5, 2.5, 11, 11));
    };
    switch (icon) {
    case iconBroken:
        painter.setPen(QPen(QColor(200, 0, 0), 2));
        painter.drawLine(QPointF(3, 3), QPointF(13, 13));
        painter.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case iconEllipse:
        ellipse(QColor(235, 235, 235));
        break;
    case iconEllipse_Hot:
        ellipse(QColor(200, 225, 250));
        break;
    case iconEllipse_Press:
        ellipse(QColor(150, 190, 235));
        break;
    case iconUnchecked:
        box();
        break;
    case iconChecked:
        box();
        painter.setPen(QPen(QColor(0, 100, 0), 2));
        painter.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(11.5, 5)}));
        break;
    }
    return image;
}

// A list passed in is not owned and gains the built-in icons at its end; a list made here lives as
// long as the server.
TImageListServer::TImageListServer(TImageList *images)
{
    if (!images) {
        FOwnImages = std::make_unique<TImageList>();
        images = FOwnImages.get();
    }
    FImages = images;
    // A list that finds pictures by name finds the built-in ones by theirs, wherever they stand.
    if (!FImages->FindsByName())
        FImageOffset = FImages->Count();
    // Added in the order of their enum values, so in a list without names icon n stands at
    // FImageOffset + n. With 20 pictures already there, icon 2 gets index 22.
    for (int i = 0; i <= TListIconStrings::AsInteger(TListIconStrings::Last()); ++i)
        FImages->Add(ListIconImage(TListIconStrings::AsEnum(i)),
                     TListIconStrings::AsString(TListIconStrings::AsEnum(i)));
}

// A name that is found wins over the number. Otherwise, with an offset of 20, index 2 becomes 22
// for a type without its own pictures and stays 2 for a type that has them. An index past the end
// falls back to the one at FImageOffset, and a negative index is returned unchanged, meaning no
// picture.
int TImageListServer::Resolve(TEntryType *entryType, const QString &name, int index) const
{
    if (FImages->FindsByName()) {
        const int found = FImages->IndexOfName(name);
        if (found >= 0)
            return found;
    }
    // A type without pictures of its own uses the built-in icons.
    if (index >= 0 && entryType->IconIndex() < 0)
        index += FImageOffset;
    if (index >= FImages->Count())
        return FImageOffset;
    return index;
}

int TImageListServer::ImageIndex(TEntry *entry)
{
    return Resolve(entry->EntryType(), entry->ImageName(), entry->ImageIndex());
}

// Finds the picture for a bare value, where no entry exists to ask.
int TImageListServer::ImageIndex(TEntryType *entryType, const QVariant &value)
{
    return Resolve(entryType, entryType->ImageName(value), entryType->ImageIndex(value));
}

void TImageListServer::Draw(TEntry *entry, QPainter &painter, int x, int y, bool enabled)
{
    const int index = ImageIndex(entry);
    if (index < 0)
        return;
    const QPixmap &image = FImages->Image(index);
    // QIcon derives the greyed picture from the normal one, so the list needs no disabled
    // versions.
    painter.drawPixmap(x, y, enabled ? image : QIcon(image).pixmap(image.size(), QIcon::Disabled));
}
