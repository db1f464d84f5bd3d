/*
 * Lays out a series of measurements as a table over one or more pages, with an optional chart
 * after it, and writes the same table as a semicolon-separated file. The constructor fixes the
 * lines per entry and the number of pages. PageRows then gives the entries of a page, TableBottom
 * the end of its table and ChartBand the place of the chart, and PaintResult draws from these.
 * ExportCsv goes through the entries directly and does not depend on pages.
 */
#include "app/paint/Paint.Report.h"

#include "app/charts/Chart.View.h"
#include "foundation/base/CodePage.h"
#include "foundation/base/Global.h"
#include "foundation/base/SaveWhole.h"
#include "measurement/Rule.Result.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Paint", text);
}

constexpr int LineHeight = 16;
// The chart's height and the lines it needs below a table.
constexpr int ChartHeight = 528;
// The chart's height and one empty line of 16 units above it.
constexpr int ChartRoom = 544;
constexpr int ValueWidth = 75;

// The rating cell's text and kind.
std::pair<QString, int> Rating(TValid valid)
{
    switch (valid) {
    case fBad:
        return {ValidText(fBad, false), 2};
    case fGood:
        return {ValidText(fGood, false), 3};
    default:
        return {QString(), 1};
    }
}

} // namespace

TPaintReport::TPaintReport(std::unique_ptr<TResultSet> resultSet, TChart *chart, bool show4Lines,
                           const TOptions *options)
    : TPaintStandard(options), FResultSet(std::move(resultSet)), FChart(chart)
{
    FCaption = tr("Report: Messreihe");
    const int n = EntryCount();
    // The first entry decides for the whole report, so later entries may have fewer than four
    // rows; painting and export check each entry for that.
    F4Lines = show4Lines && n > 0 && (*FResultSet)[0].RowCount() >= 4;
    FLinesPerRow = F4Lines ? 4 : 1;
    const int l = FLinesPerRow;
    // The page capacities are 37, 45, 56 and 48 lines. Dividing by the lines per entry rounds
    // down, so no entry is split between pages: with four lines they hold 9, 11, 14 and 12
    // entries.
    FRowsOnePage = 37 / l;
    FRowsFirstPage = 45 / l;
    FRowsMidPage = 56 / l;
    FRowsLastPage = 48 / l;
    // For 120 single-line entries, 120 - 45 - 48 = 27 and 27 / 56 = 0, so there are 3 pages;
    // PageRows gives them 45, 56 and 19 entries.
    if (n <= FRowsOnePage)
        FPages = 1;
    else if (n <= FRowsFirstPage + FRowsLastPage)
        FPages = 2;
    else
        FPages = (n - FRowsFirstPage - FRowsLastPage) / FRowsMidPage + 3;
    // How far the table exceeds 37 lines, in units: 50 single-line entries give 13 * 16 = 208. It
    // is negative for a shorter table.
    FPageOffs = (l * n - 37) * LineHeight;
    if (FChart) {
        const int capacity = FPages == 1 ? 37 : (FPages - 2) * 56 + 45 + 48;
        // The chart needs more than 20 free lines. On a single page, 16 single-line entries leave
        // 21 and the chart stays there; 17 leave 20, so it moves to a second page that has no
        // rows.
        if (capacity - l * n <= 20)
            ++FPages;
        FPageOffs += ChartRoom;
    }
}

TPaintReport::~TPaintReport() = default;

int TPaintReport::EntryCount() const
{
    return FResultSet ? FResultSet->Count() : 0;
}

std::pair<int, int> TPaintReport::PageRows(int page) const
{
    const int n = EntryCount();
    if (!Paging())
        return {0, n};
    if (page == 0)
        return {0, std::min(n, FRowsFirstPage)};
    // The first page holds fewer entries than the middle ones, so it is counted separately: page 2
    // starts at entry 56 + 45 = 101 when entries take one line. A page past the last entry gets a
    // count of 0, not a negative one.
    const int first = (page - 1) * FRowsMidPage + FRowsFirstPage;
    return {first, std::max(0, std::min(FRowsMidPage, n - first))};
}

int TPaintReport::TableBottom(int page) const
{
    const int y1 = HeadingTop(page) + LineHeight;
    return y1 + PageRows(page).second * LineHeight * FLinesPerRow;
}

std::pair<int, int> TPaintReport::ChartBand(int page) const
{
    // The chart goes on the last page only. The empty band {0, 0} tells PaintResult to draw none.
    if (!FChart || (Paging() && page != FPages - 1))
        return {0, 0};
    if (PageRows(page).second == 0)
        return {200, 728};
    int top = TableBottom(page) + LineHeight;
    int bottom = top + ChartHeight;
    // On a paged printout the chart lies between 316 and 844. A table ending at 600 moves the top
    // to 616, and the chart shrinks to 228 units instead of running off the page.
    if (Paging()) {
        top = std::max(top, 316);
        bottom = std::min(top + ChartHeight, 844);
    }
    return {top, bottom};
}

void TPaintReport::MeasureFirstColumn()
{
    FFirstColSpace = 60;
    for (int i = 0; i < EntryCount(); ++i) {
        const int width = TextWidthUnits((*FResultSet)[i].FMeasName);
        // The column is the widest name plus 20 units, from 60 up to 400. A name of 380 already
        // reaches the limit, so the rest need no measuring.
        if (width >= 380) {
            FFirstColSpace = 400;
            return;
        }
        FFirstColSpace = std::max(FFirstColSpace, width + 20);
    }
}

void TPaintReport::PaintResult()
{
    FontHeight(12);
    SetTextColor(Qt::black);
    // Measured once, as the result is at least 60; the font must be set before, since the text
    // widths depend on it.
    if (FFirstColSpace == 0)
        MeasureFirstColumn();
    const auto [first, count] = PageRows(FPage);
    if (count > 0) {
        const int l = FLinesPerRow;
        const TResults &columns = FResultSet->Columns();
        // Columns are placed from the right edge. Five values give b = 1000 - 375 = 625; with four
        // lines the row captions start at d = 525 and the rating at h = 450, otherwise d = 625 and
        // h = 550. The measuring point takes what is left after the first column.
        const int k = std::min(columns.ColCount(), 5);
        const int b = 1000 - ValueWidth * k;
        const int d = F4Lines ? b - 100 : b;
        const int h = d - ValueWidth;
        const int y0 = HeadingTop(FPage);
        const int y1 = y0 + LineHeight;
        const int a = TableBottom(FPage);
        CellCenter(0, y0, FFirstColSpace, y1, 3, 0, tr("Pos"));
        Cell(FFirstColSpace, y0, h, y1, 10, 3, 0, tr("Messpunkt"));
        CellCenter(h, y0, d, y1, 3, 0, tr("Ergebnis"));
        if (F4Lines)
            Cell(d, y0, b, y1, 10, 3, 0, QString());
        for (int i = 0; i < k; ++i)
            CellAt(b + ValueWidth * i, y0, ValueWidth, LineHeight, 10, 3, 0, columns.Col(i).FCaption);
        for (int j = 0; j < count; ++j) {
            const TResults &entry = (*FResultSet)[first + j];
            const int o = y1 + j * LineHeight * l;
            CellCenterAt(0, o, FFirstColSpace, LineHeight * l, 3, 1, entry.FMeasName);
            CellAt(FFirstColSpace, o, h - FFirstColSpace, LineHeight * l, 10, 3, 1, entry.FPointName);
            if (entry.RowCount() >= l) {
                if (F4Lines)
                    FontHeight(24);
                const auto [text, kind] = Rating(entry.Valid());
                CellCenterAt(h, o, ValueWidth, LineHeight * l, F4Lines ? 17 : 3, kind, text);
                FontHeight(12);
                for (int line = 0; line < l; ++line) {
                    const int u = o + LineHeight * line;
                    // Four-line entries show their rows 0 to 3, single-line entries only the final
                    // row.
                    const int row = F4Lines ? line : entry.FinalRow();
                    if (F4Lines)
                        CellAt(d, u, 100, LineHeight, 10, 3, 0, entry.Row(row).FCaption);
                    // A row may hold fewer values than there are columns; its remaining cells stay
                    // unpainted.
                    const int values = std::min<int>(k, int(entry.Row(row).FValues.size()));
                    for (int v = 0; v < values; ++v)
                        CellAt(b + ValueWidth * v, u, ValueWidth, LineHeight, 10, 3, 1,
                               entry.Row(row).FValues.at(std::size_t(v))->Text());
                }
            }
            HLine(0, 1000, o, F4Lines ? 2 : 1);
            if (F4Lines)
                for (int line = 1; line < l; ++line)
                    HLine(d, 1000, o + LineHeight * line, 1);
        }
        // The frame and column lines come after the cells, so that cell painting cannot cover
        // them.
        HLine(0, 1000, y0, 2);
        HLine(0, 1000, a, 2);
        VLine(0, y0, a, 2);
        VLine(1000, y0, a, 2);
        VLine(FFirstColSpace, y0, a, 1);
        VLine(h, y0, a, 1);
        if (F4Lines)
            VLine(d, y0, a, 1);
        for (int i = 0; i < k; ++i)
            VLine(b + ValueWidth * i, y0, a, 1);
    }
    const auto [top, bottom] = ChartBand(FPage);
    if (FChart && bottom > top)
        ChartBox(0, top, 1000, bottom, *FChart);
}

// Writes the properties, the heading, the entries and the plain text in this order. Unlike the
// printout, it is not limited to five value columns.
void TPaintReport::ExportCsv(const QString &fileName)
{
    Prepare();
    QStringList lines;
    for (const auto &item : PropList())
        lines << item->Caption() + QLatin1Char(';') + item->Value();
    QString heading = tr("Pos") + QLatin1Char(';') + tr("Messpunkt") + QLatin1Char(';') + tr("Ergebnis");
    // An empty heading for the row captions, so that the value headings stay above their values.
    if (F4Lines)
        heading += QLatin1Char(';');
    if (EntryCount() > 0) {
        const TResults &columns = FResultSet->Columns();
        for (int i = 0; i < columns.ColCount(); ++i)
            heading += QLatin1Char(';') + columns.Col(i).FCaption;
    }
    lines << heading;
    const int l = FLinesPerRow;
    for (int e = 0; e < EntryCount(); ++e) {
        const TResults &entry = (*FResultSet)[e];
        // An entry with fewer rows than lines per entry is listed as the printout shows it: position
        // and point without rating or values.
        const bool complete = entry.RowCount() >= l;
        for (int line = 0; line < l; ++line) {
            // Only the first line of an entry names it; the two separators on the others keep the
            // following cells in the same columns.
            QString text = line == 0
                               ? entry.FMeasName + QLatin1Char(';') + entry.FPointName + QLatin1Char(';') +
                                     (complete ? ValidText(entry.Valid(), false) : QString())
                               : QStringLiteral(";;");
            if (complete) {
                const int row = F4Lines ? line : entry.FinalRow();
                if (F4Lines)
                    text += QLatin1Char(';') + entry.Row(row).FCaption;
                for (const auto &value : entry.Row(row).FValues)
                    text += QLatin1Char(';') + value->Text();
            }
            lines << text;
        }
    }
    lines << FPlainText;
    // A failed save throws a message with the file name and carries the underlying error nested
    // inside.
    if (const auto error = SaveWhole(fileName, StringToWin1252(lines.join(QStringLiteral("\r\n")))))
        throw EMorvellant(tr("Die Datei \"%1\" kann nicht erstellt werden").arg(fileName),
                          std::make_exception_ptr(EMorvellant(*error)));
}
