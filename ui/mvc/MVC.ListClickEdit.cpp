/*
 * Turns a click on an icon cell into a change of its entry: the list picks a handler by paint
 * type, and the handler tests the click point and returns what SetByClick answers.
 */
#include "ui/mvc/MVC.ListClickEdit.h"

#include "uicore/mvc/MVC.Entry.h"

namespace {

// The first 24 pixels hold the icon.
QRect IconArea(const QRect &cell)
{
    return QRect(cell.left(), cell.top(), 24, cell.height());
}

} // namespace

bool TEditIcon::Click(TEntry *entry, const QRect &cell, bool single, const QPoint &click)
{
    // In a set the hot area is the left three quarters without the lowest pixel row: a cell 100
    // wide passes 1 up to pixel 74 and 0 beyond it.
    const QRect hot =
        single ? IconArea(cell)
               : QRect(cell.left(), cell.top(), cell.width() - cell.width() / 4, cell.height() - 1);
    return entry->SetByClick(hot.contains(click) ? 1 : 0);
}

bool TEditTextIcon::Click(TEntry *entry, const QRect &cell, bool, const QPoint &click)
{
    return IconArea(cell).contains(click) && entry->SetByClick(1);
}

bool TClickEditList::HasEditor(TPaintType paintType)
{
    return paintType == ptIcon || paintType == ptTextIcon;
}

TClickEdit *TClickEditList::GetEditor(TPaintType paintType)
{
    if (!HasEditor(paintType))
        return nullptr;
    auto &slot = FClickEdits[size_t(paintType)];
    if (!slot) {
        if (paintType == ptIcon)
            slot = std::make_unique<TEditIcon>();
        else
            slot = std::make_unique<TEditTextIcon>();
    }
    return slot.get();
}
