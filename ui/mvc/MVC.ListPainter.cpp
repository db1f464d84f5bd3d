/*
 * Draws the cells of entry types that show a picture: the list makes a painter per paint type on
 * first request and keeps it, and the painter places the icon and any text.
 */
#include "ui/mvc/MVC.ListPainter.h"

#include "ui/mvc/MVC.ImageList.h"

#include <QPainter>

namespace ListPainter {

void TPaintIcon::Draw(TEntry *entry, QPainter &painter, const QRect &cell, const QString &, bool single)
{
    // Half of at most 80 pixels, less 8: a cell 60 wide gets its icon at 22, one 200 wide at 32.
    const int left = single ? cell.left() + 4 : cell.left() + std::min(cell.width(), 80) / 2 - 8;
    FImages->Draw(entry, painter, left, cell.top() + 1, true);
}

void TPaintTextIcon::Draw(TEntry *entry, QPainter &painter, const QRect &cell, const QString &text, bool)
{
    FImages->Draw(entry, painter, cell.left() + 4, cell.top() + 1, true);
    // A cell narrower than the 24 pixels before the text gets width 0, not a negative one.
    const QRect textRect(cell.left() + 24, cell.top() + 2, std::max(cell.width() - 24, 0), cell.height() - 2);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

bool TPainterList::HasPainter(TPaintType paintType)
{
    return paintType == ptIcon || paintType == ptTextIcon;
}

TPainter *TPainterList::GetPainter(TPaintType paintType)
{
    if (!HasPainter(paintType))
        return nullptr;
    auto &slot = FPainter[size_t(paintType)];
    if (!slot) {
        if (paintType == ptIcon)
            slot = std::make_unique<TPaintIcon>(FImages);
        else
            slot = std::make_unique<TPaintTextIcon>(FImages);
    }
    return slot.get();
}

} // namespace ListPainter
