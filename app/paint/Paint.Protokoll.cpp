/*
 * Paints one measurement's page from top to bottom: the rating in large type, the result table,
 * the error text beside it and the charts. TGridLayout first decides which table cells appear,
 * PaintGrid turns that into positions, and GridCell fills each cell from the results. PaintGrid
 * leaves the table's left edge in FGridXPos, which the error text needs, so the table is painted
 * before that text.
 */
#include "app/paint/Paint.Protokoll.h"

#include "measurement/Rule.Result.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Paint", text);
}

// Rows of the table are this high; a single-column table shows at most this many rows per block.
constexpr int RowHeight = 16;
constexpr int GridTop = 226;
constexpr int RowsPerBlock = 6;

} // namespace

TPaintProtokoll::TPaintProtokoll(TValid valid, TChartManager *charts, TChartManager::TState avail,
                                 std::unique_ptr<TResults> results, const TOptions *options)
    : TPaintStandard(options), FResults(std::move(results)), FCharts(charts), FAvail(avail)
{
    FCaption = tr("Report: Messung");
    FValid = valid;
}

TPaintProtokoll::~TPaintProtokoll() = default;

void TPaintProtokoll::PaintResult()
{
    FontHeight(12);
    SetUnderline(true);
    SetTextColor(Qt::black);
    TextAt(15, 248, tr("Ergebnis") + QLatin1Char(':'));
    SetUnderline(false);
    FontHeight(40);
    if (!FNoColor)
        SetTextColor(FValid == fBad ? QColor(Qt::red) : QColor(0, 128, 0));
    TextAt(150, 228, ValidText(FValid, false));
    SetTextColor(Qt::black);
    PaintGrid();
    // The text wraps 30 units short of the left edge that PaintGrid has just set, so a wider table
    // leaves it less room.
    if (!FFehler.isEmpty() && FValid == fBad) {
        FontHeight(12);
        SetTextColor(Qt::black);
        TextWrap(15, 279, FGridXPos - 30, 327, FFehler, 3);
    }
    PaintCharts();
}

TGridLayout TGridLayout::Choose(int c, int r, const TChartManager::TState &avail)
{
    TGridLayout layout;
    // This case comes before the chart choice, so a long single-column table shows all its rows
    // whichever chart is chosen. With r = 13 there are 18 / 6 = 3 blocks, hence 6 columns, and
    // EndRow is 15 / 3 + 1 = 6: five rows in each block, without a heading row.
    if (c == 1 && r > RowsPerBlock) {
        const int blocks = std::max(2, (r + RowsPerBlock - 1) / RowsPerBlock);
        layout.Columns = 2 * blocks;
        layout.Period = 2;
        layout.FirstRow = 1;
        layout.EndRow = (r + blocks - 1) / blocks + 1;
    } else {
        // One caption column and at most five value columns; further result columns are not
        // printed.
        layout.Columns = std::min(c + 1, 6);
        if (avail.IsMulti || avail.Number == 6) {
            layout.EndRow = std::min(r + 1, 7);
        } else {
            layout.EndRow = std::min(r + 1, 2);
            layout.Skipped = 1;
            layout.AllRows = false;
            layout.Shown = avail.Number;
        }
    }
    return layout;
}

int TGridLayout::TableRow(int j, int i) const
{
    // In the 13-row example, column 2 belongs to block 1, so its grid row 1 is table row 1 * 5 + 1
    // = 6. Column 4 at grid row 5 gives 15, which lies beyond the table.
    return AllRows || i == 0 ? (j / Period) * (EndRow - FirstRow) + i : Shown;
}

void TPaintProtokoll::PaintGrid()
{
    FontHeight(12);
    // Without results the layout has one column and only the heading row, so GridCell stays in its
    // empty corner case and does not touch FResults.
    const TGridLayout layout =
        TGridLayout::Choose(FResults ? FResults->ColCount() : 0, FResults ? FResults->RowCount() : 0, FAvail);
    const int captionWidth = FResults ? MulDiv(FResults->FCaptWidth, 1400, 1000) : 0;
    const auto width = [&](int j) { return j % layout.Period == 0 ? captionWidth : MulDiv(70, 1400, 1000); };
    int total = 0;
    for (int j = 0; j < layout.Columns; ++j)
        total += width(j);
    const int x0 = 1000 - total;
    FGridXPos = x0;
    const int rowsShown = layout.EndRow - layout.FirstRow;
    // Runs one step past the last row: that step draws no cells, only the line that closes the
    // table at the bottom.
    for (int i = layout.FirstRow; i <= layout.EndRow; ++i) {
        const int y = GridTop + RowHeight * (i - layout.FirstRow);
        if (i < layout.EndRow) {
            int x = x0;
            for (int j = 0; j < layout.Columns; ++j) {
                const int w = width(j);
                // A skipped column still takes its width, and FGridXPos moves to its right edge,
                // so the lines and the error text start at the first column printed.
                if (j >= layout.Skipped)
                    GridCell(j % layout.Period, layout.TableRow(j, i), x, y, w, RowHeight, 10, 3);
                else
                    FGridXPos = x + w;
                x += w;
            }
        }
        if (i == layout.EndRow - 1) {
            int x = x0;
            for (int j = 0; j < layout.Columns; ++j) {
                if (j >= layout.Skipped)
                    VLine(x, GridTop, GridTop + RowHeight * rowsShown, 1);
                x += width(j);
            }
            VLine(1000, GridTop, GridTop + RowHeight * rowsShown, 1);
        }
        HLine(FGridXPos, 1000, y, 1);
    }
}

void TPaintProtokoll::GridCell(int col, int row, int x, int y, int w, int h, int dx, int dy)
{
    if (col == 0 && row == 0) {
        CellAt(x, y, w, h, dx, dy, 0, QString());
    } else if (col == 0) {
        // Blocks of equal height can have more cells than the table has rows; the surplus captions
        // stay empty.
        const bool exists = row - 1 < FResults->RowCount();
        CellAt(x, y, w, h, dx, dy, exists ? 0 : 1, exists ? FResults->Row(row - 1).FCaption : QString());
    } else if (row == 0) {
        CellAt(x, y, w, h, dx, dy, 0,
               col - 1 < FResults->ColCount() ? FResults->Col(col - 1).FCaption : QString());
    } else {
        ResultCell(*FResults, col - 1, row - 1, x, y, w, h, dx, dy);
    }
}

void TPaintProtokoll::PaintCharts()
{
    if (!FCharts)
        return;
    if (FAvail.IsMulti) {
        ChartBoxPlain(0, 340, 494, 585, *FCharts->Chart(1));
        ChartBoxPlain(506, 340, 1000, 585, *FCharts->Chart(2));
        ChartBoxPlain(0, 595, 494, 840, *FCharts->Chart(3));
        ChartBoxPlain(506, 595, 1000, 840, *FCharts->Chart(6));
        return;
    }
    TChart &chart = *FCharts->Chart(std::clamp(FAvail.Number, 1, 6));
    // The chart belongs to the chart manager, so its title is hidden only while it is painted and
    // shown again even when painting throws.
    chart.SetTitleVisible(false);
    try {
        ChartBoxPlain(0, 340, 1000, 840, chart);
    } catch (...) {
        chart.SetTitleVisible(true);
        throw;
    }
    chart.SetTitleVisible(true);
}
