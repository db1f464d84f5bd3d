#pragma once

#include "app/paint/Main.Charts.h"
#include "app/paint/Paint.Standard.h"

#include <memory>

class TResults;

// How the protocol lays out a result table of c columns and r rows (measured rows and the final row):
// grid columns in blocks of Period (a caption column and its values), grid rows FirstRow to EndRow - 1
// (row 0 is the column heading), the first Skipped columns left out. A table of one column and more
// than six rows goes into blocks of caption and value side by side, six rows at most in each, as many
// blocks as it needs (two at least); otherwise the heading and up to six rows (all rows shown) or the
// row of the chart shown alone, without the caption column.
struct TGridLayout
{
    int Columns = 0;
    int Period = 6;
    int FirstRow = 0;
    int EndRow = 0;
    int Skipped = 0;
    bool AllRows = true;
    int Shown = 0; // the row shown alone (1-based) when not AllRows

    static TGridLayout Choose(int c, int r, const TChartManager::TState &avail);
    // The table row (1-based; 0 is the heading, beyond the table an empty cell) of grid cell (j, i).
    int TableRow(int j, int i) const;
};

// The protocol of one measurement: its rating, its result table right-aligned at the top and the
// charts the chart choice names (four charts, or one chart alone over the width of the page). The
// chart manager is borrowed and may be nullptr (no charts); the result table is the painter's.
class TPaintProtokoll : public TPaintStandard
{
public:
    TPaintProtokoll(TValid valid, TChartManager *charts, TChartManager::TState avail,
                    std::unique_ptr<TResults> results, const TOptions *options = nullptr);
    ~TPaintProtokoll() override;

    // Left edge of the printed table, in units, as the last page painted it.
    int GridXPos() const { return FGridXPos; }

protected:
    void PaintResult() override;

private:
    void PaintGrid();
    void GridCell(int col, int row, int x, int y, int w, int h, int dx, int dy);
    void PaintCharts();

    std::unique_ptr<TResults> FResults;
    TChartManager *FCharts;
    TChartManager::TState FAvail;
    int FGridXPos = 0;
};
