#pragma once

#include "uicore/mvc/MVC.EntryTypes.h"

#include <QRect>
#include <QString>

#include <array>
#include <memory>

class QPainter;
class TEntry;
class TImageListServer;

// The printing has a TPainter of its own: the list painters keep to their namespace so that the two
// classes never share symbols.
namespace ListPainter {

// Draws a cell of a list view whose entry type paints itself. text is what the view would write into
// the cell; single is true for a list of one record (one row per entry).
class TPainter
{
public:
    explicit TPainter(TImageListServer *images) : FImages(images) {}
    virtual ~TPainter() = default;
    virtual void Draw(TEntry *entry, QPainter &painter, const QRect &cell, const QString &text,
                      bool single) = 0;

protected:
    TImageListServer *FImages;
};

// The icon alone: at the left edge of a single-record row, otherwise centred in the first 80 pixels.
class TPaintIcon : public TPainter
{
public:
    using TPainter::TPainter;
    void Draw(TEntry *entry, QPainter &painter, const QRect &cell, const QString &text, bool single) override;
};

// The icon at the left, the text after it.
class TPaintTextIcon : public TPainter
{
public:
    using TPainter::TPainter;
    void Draw(TEntry *entry, QPainter &painter, const QRect &cell, const QString &text, bool single) override;
};

// The painters of one view, made on first use per paint type; text cells have none.
class TPainterList
{
public:
    explicit TPainterList(TImageListServer *images) : FImages(images) {}
    static bool HasPainter(TPaintType paintType);
    // Null for a paint type without painter.
    TPainter *GetPainter(TPaintType paintType);

private:
    TImageListServer *FImages;
    std::array<std::unique_ptr<TPainter>, 5> FPainter;
};

} // namespace ListPainter
