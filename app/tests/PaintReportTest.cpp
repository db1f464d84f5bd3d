/*
 * Checks the printed report and the protocol: how entries and chart are spread over pages, what
 * the preview shows, and which texts reach PDF, CSV and EMF files. Helpers build result sets with
 * known peaks, so that every expected number can be traced to an entry. Layout is asked for
 * directly as page rows, chart bands and grid cells, while exported files are written to a
 * temporary directory and read back. A chart is lent to the report by a form, which is declared
 * first and so outlives it.
 */
#include "app/paint/Paint.Form.h"
#include "app/paint/Paint.Protokoll.h"
#include "app/paint/Paint.Report.h"
#include "app/tests/PrintFixture.h"
#include "measurement/Rule.Result.h"
#include "richtext/RtfCodePage.h"
#include "ui/tests/EmfSvg.h"

#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using PrintFixture::CountPixels;
using PrintFixture::PdfText;

namespace {

// Results of a door standard with one row per peak and the final row.
TRes Peaks(const std::vector<double> &peaks)
{
    // Row 0 is the final row, so the peaks start at row 1. The final row repeats the last peak:
    // 101, 202, 303 gives 303 there. The list must not be empty, since back() needs an element.
    TRes res = DefaultResults(richtTutX);
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        res[i + 1].Exists = true;
        res[i + 1].None.Fmax = peaks[i];
    }
    res[0].Exists = true;
    res[0].None.Fmax = peaks.back();
    return res;
}

// A set of count entries, each with the given peaks; every third is failed.
std::unique_ptr<TResultSet> Entries(int count, const std::vector<double> &peaks = {120})
{
    auto set = std::make_unique<TResultSet>(richtTutX);
    // i starts at 0, so the failed entries are M3, M6, M9 and so on.
    for (int i = 0; i < count; ++i)
        set->Add(QStringLiteral("M%1").arg(i + 1), QStringLiteral("P%1").arg(i + 1), Peaks(peaks), 0,
                 i % 3 == 2 ? fBad : fGood, QStringLiteral("Punkt %1").arg(i + 1));
    return set;
}

// A file that cannot be opened gives an empty array, so a failed export shows up in the checks on
// the content.
QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A page as the preview shows it, a tenth of its size.
QImage PreviewImage(TPainter &painter, int page)
{
    // The page is recorded first and replayed at a tenth of its scale. It is drawn at the origin,
    // so a point of the report lies at its coordinates divided by 10, which the tests use to find
    // their areas.
    QPicture picture;
    painter.GetPreview(picture, page);
    QImage image(picture.boundingRect().size() / 10, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the tests count white ones.
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(0.1, 0.1);
    p.drawPicture(0, 0, picture);
    return image;
}

// Each test gets its own directory, which is removed with its files when the test ends.
class PaintReportTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    QString Path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(PaintReportTest, PagingFollowsTheEntriesAndTheChart)
{
    TFormPaint host;
    struct TCase
    {
        int Entries;
        int Peaks;
        bool Four;
        bool Chart;
        int Pages;
        bool FourLines;
    };
    // The counts stand in pairs around the limits: 37 entries fit on one page and 38 need two,
    // likewise 93 and 94, 148 and 149. Three peaks and the final row make four lines an entry, so
    // 9 entries take 36 lines and still fit, while 10 take 40. No entries still give one page.
    const TCase cases[] = {
        {37, 1, false, false, 1, false}, {38, 1, false, false, 2, false},  {93, 1, false, false, 2, false},
        {94, 1, false, false, 3, false}, {148, 1, false, false, 3, false}, {149, 1, false, false, 4, false},
        {30, 1, false, true, 2, false},  {10, 1, false, true, 1, false},   {9, 3, true, false, 1, true},
        {10, 3, true, false, 2, true},   {9, 2, true, false, 1, false},    {0, 1, true, false, 1, false},
    };
    for (const TCase &c : cases) {
        // Round brackets make c.Peaks values of 100. Braces would make a list of two values
        // instead.
        std::vector<double> peaks(std::size_t(c.Peaks), 100.0);
        TPaintReport report(Entries(c.Entries, peaks), c.Chart ? host.ChartStat() : nullptr, c.Four);
        EXPECT_EQ(report.Pages(), c.Pages) << c.Entries << (c.Chart ? " with chart" : "");
        EXPECT_EQ(report.Show4Lines(), c.FourLines) << c.Entries;
    }
}

TEST_F(PaintReportTest, EntriesOfEachPageAndTheChartsPlace)
{
    TFormPaint host;
    TPaintReport thirty(Entries(30), host.ChartStat(), false);
    EXPECT_EQ(thirty.PageRows(0), std::make_pair(0, 30));
    // The first index follows from what page one can hold, 45, and not from the 30 entries that
    // exist. A count of 0 marks a page without table rows.
    EXPECT_EQ(thirty.PageRows(1), std::make_pair(45, 0));
    EXPECT_EQ(thirty.ChartBand(0), std::make_pair(0, 0)) << "not on the first page";
    EXPECT_EQ(thirty.ChartBand(1), std::make_pair(200, 728)) << "alone on the second";

    TPaintReport ten(Entries(10), host.ChartStat(), false);
    // A band is given by its top and bottom. The chart wants a height of 528, as in 728 - 200, so
    // from 422 it would end at 950 and is cut at 844.
    EXPECT_EQ(ten.ChartBand(0), std::make_pair(422, 844)) << "below the table, cut at 844";
    TPaintReport two(Entries(2), host.ChartStat(), false);
    // Two entries leave more room than needed, so the chart moves down until its full height ends
    // at the limit: 844 - 528 = 316.
    EXPECT_EQ(two.ChartBand(0), std::make_pair(316, 844)) << "moved down to 316";

    TPaintReport many(Entries(150), nullptr, false);
    // 45 + 56 + 49 makes up the 150 entries. The fourth page would start at 101 + 56 = 157 and has
    // no entries left, but is still needed for the end of the report.
    EXPECT_EQ(many.PageRows(0), std::make_pair(0, 45));
    EXPECT_EQ(many.PageRows(1), std::make_pair(45, 56));
    EXPECT_EQ(many.PageRows(2), std::make_pair(101, 49));
    EXPECT_EQ(many.PageRows(3), std::make_pair(157, 0));
}

TEST_F(PaintReportTest, ChartAloneOnTheLastPage)
{
    TFormPaint host;
    host.InitChart(1);
    TLineSeries *line = host.GetLine(0);
    std::vector<double> force(100);
    // A straight rise from 0 to 247.5 over about 8 seconds, which crosses the plot and leaves
    // enough blue pixels to count.
    for (int i = 0; i < 100; ++i)
        force[std::size_t(i)] = i * 2.5;
    line->SetSamples(0, 0.08, force);
    line->setVisible(true);
    TPaintReport report(Entries(30), host.ChartStat(), false);
    // The page has to be set up before PosX, PosY, ScaleX and ScaleY can turn layout units into
    // the positions used below.
    report.SetupFixed(600);
    report.MarginPageRect();
    const QImage last = PreviewImage(report, 1);
    const QRect band(report.PosX(0) / 10, report.PosY(200) / 10, report.ScaleX(1000) / 10,
                     report.ScaleY(528) / 10);
    EXPECT_GT(CountPixels(last, band, Qt::white), 0);
    EXPECT_GT(CountPixels(last, band, QColor(Qt::blue), 120), 20) << "the curve of the first series";
    // The sheet's outline runs down both edges.
    const QRect above(report.PosX(0) / 10 + 2, report.PosY(60) / 10, report.ScaleX(1000) / 10 - 4,
                      report.ScaleY(130) / 10);
    // The area starts two pixels inside the left edge and ends two before the right one, clear of
    // the outline, so every pixel in it has to be white.
    EXPECT_EQ(CountPixels(last, above, Qt::white), above.width() * above.height()) << "no table on page 2";
}

TEST_F(PaintReportTest, PdfOfTwoPagesNumbersThemAndPutsTheRemarksLast)
{
    // The smallest count that needs a second page. The table itself fits on the first, so the
    // second holds no entries and shows where the closing parts go.
    TPaintReport report(Entries(38), nullptr, false);
    report.PropList().Add(QStringLiteral("Series"), QStringLiteral("Messreihe"), QStringLiteral("Halle 3"));
    report.PropList().Add(QStringLiteral("Note"), QStringLiteral("Tor 7 geprüft"));
    const QString file = Path("Report.pdf");
    report.ExportPdf(file);
    const QString first = PdfText(file, 1);
    const QString second = PdfText(file, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("Seite 1 von 2")));
    EXPECT_TRUE(second.contains(QStringLiteral("Seite 2 von 2")));
    EXPECT_TRUE(first.contains(QStringLiteral("Report: Messreihe")));
    EXPECT_TRUE(first.contains(QStringLiteral("Halle 3"))) << "the property block on the first page";
    EXPECT_FALSE(second.contains(QStringLiteral("Halle 3")));
    EXPECT_TRUE(first.contains(QStringLiteral("Punkt 38"))) << "all 38 entries on the first page";
    EXPECT_TRUE(first.contains(QStringLiteral("n.i.O.")));
    EXPECT_FALSE(first.contains(QStringLiteral("Tor 7 geprüft")));
    EXPECT_TRUE(second.contains(QStringLiteral("Tor 7 geprüft"))) << "the remarks on the last page";
    // Text taken from a PDF may keep one or two blanks after the comma, so both forms are
    // accepted.
    EXPECT_TRUE(second.contains(QStringLiteral("Datum,  Unterschrift")) ||
                second.contains(QStringLiteral("Datum, Unterschrift")));
}

TEST_F(PaintReportTest, CsvHoldsPropertiesHeadingEntriesAndRemark)
{
    auto set = Entries(1, {100, 110, 120});
    // An entry without results. It still takes four lines in the file, as every entry does when
    // Show4Lines is set.
    set->Add(QStringLiteral("P2"), QStringLiteral("Ohne Werte"));
    TPaintReport report(std::move(set), nullptr, true);
    ASSERT_TRUE(report.Show4Lines());
    report.PropList().Add(QStringLiteral("Tester"), QStringLiteral("Prüfer"), QStringLiteral("Meier"));
    report.PropList().Add(QStringLiteral("PlainNote"), QStringLiteral("Alles geprüft"));
    const QString file = Path("Report.csv");
    report.ExportCsv(file);
    // The file is written in code page 1252, so reading it as UTF-8 would spoil the umlauts
    // compared below.
    const QStringList lines = DecodeCodePage(ReadAll(file), 1252).split(QStringLiteral("\r\n"));
    // One property, the heading, two entries of four lines and the remark: 1 + 1 + 8 + 1 = 11. A
    // line end after the remark would add an empty twelfth part. The assertion also guards the
    // indexes below.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], QStringLiteral("Prüfer;Meier"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Pos;Messpunkt;Ergebnis;;"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("M1;Punkt 1;i.O.;Messung 1;100")))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral(";;;Messung 2;110"))) << lines[3].toStdString();
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral(";;;"))) << "the final row";
    EXPECT_EQ(lines[6], QStringLiteral(";Ohne Werte;"))
        << "an entry without rows has no rating and no values";
    EXPECT_EQ(lines[7], QStringLiteral(";;"));
    EXPECT_EQ(lines[10], QStringLiteral("Alles geprüft"));
}

TEST_F(PaintReportTest, GridLayoutOfTheProtocol)
{
    // The second value is the number of the chart, which matters when a single chart is shown:
    // there it selects row 2.
    const TChartManager::TState multi{true, 1, TChartManager::mmFourCharts};
    const TChartManager::TState single{false, 2, TChartManager::mmFourCharts};
    // One column of 7 rows: two blocks of 4, the last cell of the right block empty.
    const TGridLayout seven = TGridLayout::Choose(1, 7, multi);
    EXPECT_EQ(seven.Columns, 4);
    EXPECT_EQ(seven.EndRow - seven.FirstRow, 4);
    EXPECT_EQ(seven.TableRow(0, 1), 1);
    // Each block has a caption and a value column, so column 2 begins the second block, and its
    // first row is 4 + 1 = 5.
    EXPECT_EQ(seven.TableRow(2, 1), 5);
    EXPECT_EQ(seven.TableRow(2, 4), 8) << "past the table: an empty cell";
    // Thirteen rows are not cut after twelve: three blocks of five.
    const TGridLayout thirteen = TGridLayout::Choose(1, 13, multi);
    EXPECT_EQ(thirteen.Columns, 6);
    // Column 4 begins the third block: 2 * 5 + 3 = 13, the last row of the table.
    EXPECT_EQ(thirteen.TableRow(4, 3), 13);
    // Several columns: the heading and up to six rows, or the chart's row alone without captions.
    const TGridLayout all = TGridLayout::Choose(8, 9, multi);
    // One caption column and at most five of the eight value columns.
    EXPECT_EQ(all.Columns, 6);
    EXPECT_EQ(all.EndRow, 7);
    const TGridLayout alone = TGridLayout::Choose(3, 6, single);
    EXPECT_EQ(alone.Columns, 4);
    EXPECT_EQ(alone.EndRow, 2);
    // The caption column is counted in Columns but not drawn, so three value columns remain. Row 0
    // stays the heading, and the only row below it is taken from table row 2.
    EXPECT_EQ(alone.Skipped, 1);
    EXPECT_EQ(alone.TableRow(2, 0), 0);
    EXPECT_EQ(alone.TableRow(2, 1), 2);
}

TEST_F(PaintReportTest, ProtocolOfOneChartShowsItsRowWithoutCaptionColumn)
{
    // Three different peaks, so the text found in the file tells which row was drawn.
    auto table = TResults::CreateFromSync(richtTutX, fBad, Peaks({101, 202, 303}));
    // Column count and caption are read here because the table is moved into the protocol below.
    const int columns = table->ColCount();
    const QString rowCaption = table->Row(0).FCaption;
    const TChartManager::TState single{false, 2, TChartManager::mmFourCharts};
    TPaintProtokoll protocol(fBad, nullptr, single, std::move(table));
    protocol.PropList().Add(QStringLiteral("Error"), QStringLiteral("Kraft über Grenzwert"));
    const QString file = Path("Einzeln.emf");
    protocol.ExportEmf(file);
    const QStringList texts = EmfSvg::Texts(EmfSvg::ToSvg(ReadAll(file)));
    // The grid ends at the right edge, 1000, and grows to the left by 98 for each of up to five
    // columns. Five columns would start at 510.
    EXPECT_EQ(protocol.GridXPos(), 1000 - std::min(columns, 5) * 98);
    EXPECT_TRUE(texts.contains(QStringLiteral("202"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("101")));
    EXPECT_FALSE(texts.contains(rowCaption)) << "no caption column";
    EXPECT_TRUE(texts.contains(QStringLiteral("n.i.O.")));
    // The texts are joined first, since a long message may be split over several text records.
    EXPECT_TRUE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("Grenzwert"))) << "the error text";
}

} // namespace
