#pragma once

#include "app/Main.Charts.h"
#include "app/Paint.Standard.h"

#include <memory>

class TResults;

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
