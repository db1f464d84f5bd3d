/*
 * Turns a result table into a painted grid with a hint per cell. FillResult copies texts into the
 * table's items and puts styles and hints into a flat vector, row by row. From then on the
 * delegate sends each cell's painting to DrawCell, and the viewport's event filter sends mouse
 * moves to MouseMove, both of which look the cell up through CellInfo. The vector and the grid's
 * column count must agree, since the count is the stride of the lookup.
 */
#include "app/limits/Rule.StringGrid.h"

#include "measurement/Rule.Result.h"
#include "ui/controls/FormUtils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>

namespace {

// Hands the painting of every cell to the result grid.
class TCellPainter : public QStyledItemDelegate
{
public:
    TCellPainter(const TResultGrid &owner, QObject *parent) : QStyledItemDelegate(parent), FOwner(owner) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // DrawCell takes the column before the row. Only the rectangle of the option is passed on,
        // so selection and focus leave no mark on a cell.
        FOwner.DrawCell(index.column(), index.row(), *painter, option.rect);
    }

private:
    const TResultGrid &FOwner;
};

} // namespace

TResultGrid::TResultGrid(QTableWidget &grid)
    : QObject(&grid), FStringGrid(grid), FHeaderColor(grid.palette().color(QPalette::Button))
{
    // Row 0 and column 0 carry the captions as cells, so the built-in headers would duplicate
    // them.
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    grid.setItemDelegate(new TCellPainter(*this, this));
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, Qt reports mouse moves only while a button is held, and the hints would
    // not follow the pointer.
    grid.setMouseTracking(true);
    grid.viewport()->setMouseTracking(true);
    grid.viewport()->installEventFilter(this);
}

TResultGrid::~TResultGrid()
{
    FStringGrid.viewport()->removeEventFilter(this);
}

void TResultGrid::SetHeaderColor(const QColor &color)
{
    FHeaderColor = color;
    FStringGrid.viewport()->update();
}

void TResultGrid::FillResult(const TResults &results)
{
    // With no result rows the vector stays empty, and CellInfo then answers with its default for
    // the cells that remain.
    FCellInfos.clear();
    QTableWidget &grid = FStringGrid;
    const QWidget *form = grid.window();
    const int c = results.ColCount();
    const int r = results.RowCount();
    grid.clearContents();
    grid.setColumnCount(c + 1);
    grid.setRowCount(r + 1);
    const auto put = [&](int column, int row, const QString &text) {
        grid.setItem(row, column, new QTableWidgetItem(text));
    };
    if (r > 0) {
        const int w0 = ScaleByForm(form, results.FCaptWidth);
        grid.setColumnWidth(0, w0);
        // Below five columns the width is fixed, which also keeps c = 0 away from the division. At
        // 96 dpi, c = 3 gives 71 per column; c = 5 with w0 = 107 gives (357 - 107) / 5 = 50,
        // columns 49 wide and a grid of 107 + 250 + 4 = 361.
        const int w = c < 5 ? ScaleByForm(form, 71) : (ScaleByForm(form, 357) - w0) / c;
        for (int k = 1; k <= c; ++k)
            grid.setColumnWidth(k, w - 1);
        grid.setFixedWidth(w0 + w * c + 4);
        // Cells lie row by row with a stride of c + 1. For c = 3, column 2 of row 1 has index 2 +
        // 1 * 4 = 6.
        FCellInfos.resize(std::size_t((c + 1) * (r + 1)));
        const auto info = [&](int column, int row) -> TCellInfo & {
            return FCellInfos[std::size_t(column + row * (c + 1))];
        };
        put(0, 0, QString());
        for (int k = 0; k < c; ++k) {
            put(k + 1, 0, results.Col(k).FCaption);
            info(k + 1, 0) = {TCellStyle::csHeader, results.Col(k).FHint};
        }
        for (int i = 0; i < r; ++i) {
            const TGridRow &row = results.Row(i);
            put(0, i + 1, row.FCaption);
            info(0, i + 1) = {TCellStyle::csHeader, row.FHint};
            // The second bound keeps surplus values of a row from running into the next row's
            // infos.
            for (int k = 0; k < int(row.FValues.size()) && k < c; ++k) {
                const TGridValue &value = *row.FValues[std::size_t(k)];
                put(k + 1, i + 1, value.Text());
                TCellStyle style = TCellStyle::csNormal;
                // A missing value stays normal even when it is rated fBad. A failed one gets the
                // stronger csBad only in the final row.
                if (value.Exist() && value.FValid == fBad)
                    style = i == results.FinalRow() ? TCellStyle::csBad : TCellStyle::csInval;
                info(k + 1, i + 1) = {style, value.FHint};
            }
        }
    }
    const int rowHeight = grid.verticalHeader()->defaultSectionSize();
    // Reserves at least five rows: r = 3 gives 5, r = 5 gives 6 including the caption row. With
    // rows 20 high, r = 5 makes 6 * 20 + 8 = 128.
    grid.setFixedHeight((r < 5 ? 5 : r + 1) * rowHeight + 8);
    // Forgets the cell under the mouse, so the next move reads the new hint even if the pointer is
    // still over the same cell.
    FLastGridCell = QPoint(-1, -1);
    grid.viewport()->update();
}

TCellInfo TResultGrid::CellInfo(int column, int row) const
{
    const std::size_t index = std::size_t(column + row * FStringGrid.columnCount());
    if (column < 0 || row < 0 || index >= FCellInfos.size())
        return {};
    return FCellInfos[index];
}

void TResultGrid::DrawCell(int column, int row, QPainter &painter, const QRect &rect) const
{
    static const QColor Red(255, 0, 0);
    const TCellInfo info = CellInfo(column, row);
    QColor text = Qt::black;
    QColor background = Qt::white;
    switch (info.Style) {
    case TCellStyle::csHeader:
        background = FHeaderColor;
        break;
    case TCellStyle::csNormal:
        break;
    case TCellStyle::csInval:
        text = Red;
        break;
    case TCellStyle::csBad:
        text = Qt::white;
        background = Red;
        break;
    }
    // Font, pen and clipping are restored at the end, as the view uses the same painter for the
    // following cells.
    painter.save();
    painter.setFont(FStringGrid.font());
    painter.fillRect(rect, background);
    painter.setPen(text);
    painter.setClipRect(rect);
    // A cell that FillResult gave no item is painted with its background and an empty text.
    const QTableWidgetItem *item = FStringGrid.item(row, column);
    const QRect textRect = rect.adjusted(ScaleByForm(FStringGrid.window(), 4), 1, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     item ? item->text() : QString());
    painter.restore();
}

void TResultGrid::MouseMove(const QPoint &position)
{
    const QModelIndex index = FStringGrid.indexAt(position);
    const QPoint cell(index.isValid() ? index.column() : -1, index.isValid() ? index.row() : -1);
    if (cell == FLastGridCell)
        return;
    // Stored even when the pointer is outside the cells, so that coming back to the former cell
    // counts as a change. The last hint stays set meanwhile.
    FLastGridCell = cell;
    if (cell.x() < 0 || cell.y() < 0)
        return;
    // The hint falls back in steps: the cell's own, that of its column caption, then a general
    // word.
    QString hint = CellInfo(cell.x(), cell.y()).Hint;
    if (hint.isEmpty())
        hint = CellInfo(cell.x(), 0).Hint;
    if (hint.isEmpty())
        hint = QCoreApplication::translate("Rule.StringGrid", "Ergebnisse");
    if (hint != FStringGrid.toolTip()) {
        FStringGrid.setToolTip(hint);
        // The new hint shows at the next pause of the mouse.
        QToolTip::hideText();
    }
}

QString TResultGrid::Hint() const
{
    return FStringGrid.toolTip();
}

bool TResultGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Mouse moves are only observed and still reach the view; a tool tip event is consumed, or the
    // view would handle it as well.
    if (watched != FStringGrid.viewport())
        return false;
    if (event->type() == QEvent::MouseMove)
        MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
    if (event->type() == QEvent::ToolTip) {
        // The grid's hint, not the items' own tool tips, which the view would look for.
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), Hint(), FStringGrid.viewport());
        return true;
    }
    return false;
}
