/*
 * Draws the grid's column titles from its TColumn objects instead of the model's header data, and
 * adds the sort marker on top. The grid decides through SortMarker which title has one; MarkerRect
 * only places it.
 */
#include "dbwindows/DBGridsX.Titles.h"

#include "dbwindows/DBGridsX.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace {

constexpr int MarkerWidth = 9;
constexpr int MarkerHeight = 5;

} // namespace

TDBGridTitles::TDBGridTitles(TCustomDBGridX &grid) : QHeaderView(Qt::Horizontal, &grid), FGrid(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
}

QRect TDBGridTitles::MarkerRect(const QRect &section, Qt::Alignment alignment)
{
    // In a section from 0 to 99 the marker starts at 99 + 1 - 15 = 85, or at 6 when the title is
    // right-aligned.
    const int left = alignment & Qt::AlignRight ? section.left() + 6 : section.right() + 1 - 15;
    return {left, section.top() + (section.height() - MarkerHeight) / 2, MarkerWidth, MarkerHeight};
}

void TDBGridTitles::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // The grid switches models before it rebuilds its columns, so a section may have no column for
    // a moment; it then keeps the model's header text.
    if (logicalIndex < FGrid.Columns().Count()) {
        const TColumn *column = FGrid.Columns().Items(logicalIndex);
        option->text = column->Title;
        option->textAlignment = column->Alignment;
    }
}

void TDBGridTitles::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The base class paints the background too, so the marker has to come after it.
    QHeaderView::paintSection(painter, rect, logicalIndex);
    const TCustomDBGridX::TSortMarker marker = FGrid.SortMarker(logicalIndex);
    if (marker == TCustomDBGridX::smNone)
        return;
    const Qt::Alignment alignment = FGrid.Columns().Items(logicalIndex)->Alignment;
    const QRect box = MarkerRect(rect, alignment);
    QPolygonF triangle;
    // QRect's right and bottom are the last pixels inside, hence the + 1 to reach the outer edge.
    if (marker == TCustomDBGridX::smUp) {
        triangle << QPointF(box.left(), box.bottom() + 1) << QPointF(box.right() + 1, box.bottom() + 1)
                 << QPointF(box.left() + box.width() / 2.0, box.top());
    } else {
        triangle << QPointF(box.left(), box.top()) << QPointF(box.right() + 1, box.top())
                 << QPointF(box.left() + box.width() / 2.0, box.bottom() + 1);
    }
    painter->save();
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter->drawPolygon(triangle);
    painter->restore();
}
