#pragma once

#include "app/paint/Paint.Standard.h"

#include <memory>

class TChart;
class TResultSet;

// The report of a test series: one line per entry (or four, one per row, when asked for and the first
// entry has four rows) with position, measuring point, rating and up to five values, over as many pages
// as needed, and the chart (borrowed, may be nullptr) below the table of the last page or alone on a
// page of its own when the table leaves less than 20 lines for it. The same content goes out as a CSV
// file. The result set is the painter's.
class TPaintReport : public TPaintStandard
{
public:
    TPaintReport(std::unique_ptr<TResultSet> resultSet, TChart *chart, bool show4Lines,
                 const TOptions *options = nullptr);
    ~TPaintReport() override;

    void ExportCsv(const QString &fileName) override;

    bool Show4Lines() const { return F4Lines; }
    // The entries of page page: the first and how many (none past the last entry).
    std::pair<int, int> PageRows(int page) const;
    // Where the chart of the last page lies, top and bottom in units; the top is above the bottom only
    // when the page draws the chart.
    std::pair<int, int> ChartBand(int page) const;

protected:
    void PaintResult() override;

private:
    int EntryCount() const;
    void MeasureFirstColumn();
    // The bottom of the table of page page, in units; its top when the page has no entries.
    int TableBottom(int page) const;
    int HeadingTop(int page) const { return page == 0 ? 230 : 48; }

    std::unique_ptr<TResultSet> FResultSet;
    TChart *FChart;
    bool F4Lines = false;
    int FLinesPerRow = 1;
    int FRowsOnePage = 37;
    int FRowsFirstPage = 45;
    int FRowsMidPage = 56;
    int FRowsLastPage = 48;
    int FFirstColSpace = 0;
};
