#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>

#include <vector>

class QPainter;
class QRect;
class QTableWidget;
class TResults;

// How a result cell is painted: caption cells; a value within its limit, without rating or an empty
// cell; a failed value of a measured row; a failed value of the final row. A scoped enumeration: the
// chart styles of the standards own csNormal.
enum class TCellStyle
{
    csHeader,
    csNormal,
    csInval,
    csBad
};

struct TCellInfo
{
    TCellStyle Style = TCellStyle::csHeader;
    QString Hint;
};

// Shows a result table in a string grid of the main window: column captions along the top, row captions
// on the left, the values in the cells, failed values in red, and a hint per cell. The grid's first row
// and column hold the captions as ordinary cells; the grid itself is not owned, and after FillResult
// the result grid keeps only texts, styles and hints. Main thread only.
class TResultGrid : public QObject
{
public:
    explicit TResultGrid(QTableWidget &grid);
    ~TResultGrid() override;

    // The background of caption cells: the main window's chart colour.
    void SetHeaderColor(const QColor &color);
    const QColor &HeaderColor() const { return FHeaderColor; }

    // Sizes the grid to the table (widths in pixels at 96 dpi, scaled for the grid's form) and takes
    // texts, styles and hints from it.
    void FillResult(const TResults &results);
    // Paints one cell: background and text colour by style, the text clipped to the cell 4 pixels
    // (scaled) from its left edge and 1 pixel below its top.
    void DrawCell(int column, int row, QPainter &painter, const QRect &rect) const;
    // The mouse moved to position (viewport coordinates): the grid's hint follows the cell under it.
    void MouseMove(const QPoint &position);
    // The info of a cell; a caption info without hint beyond the table.
    TCellInfo CellInfo(int column, int row) const;
    // The hint the grid shows now.
    QString Hint() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableWidget &FStringGrid;
    QPoint FLastGridCell{-1, -1};
    std::vector<TCellInfo> FCellInfos;
    QColor FHeaderColor;
};
