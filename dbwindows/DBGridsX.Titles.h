#pragma once

#include <QHeaderView>

// The title row of a data grid: each title shows its column's caption in the column's alignment, and
// the sort column's title its up or down marker, vertically centred, 6 pixels from the left edge for
// right-aligned titles, otherwise 15 pixels from the right edge.

class TCustomDBGridX;

class TDBGridTitles : public QHeaderView
{
    Q_OBJECT

public:
    explicit TDBGridTitles(TCustomDBGridX &grid);
    // Where the marker of a title is drawn.
    static QRect MarkerRect(const QRect &section, Qt::Alignment alignment);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    TCustomDBGridX &FGrid;
};
