/*
 * Exercises the page painter by drawing small pages through TTestPage and reading the results back
 * with independent means: PDF through poppler's tools, EMF through its conversion to SVG, pictures
 * pixel by pixel. A test usually sets Draw first and then renders or exports, because Draw runs
 * inside that call. The same call also sets up the page geometry, so PosX, ScaleY and UnitRect are
 * asked after it, unless the test calls SetupFixed and a page rectangle method itself. Expected
 * positions come from these conversions or from sheet sizes in device pixels.
 */
#include "app/paint/Paint.h"
#include "app/options/Unit_Options.h"
#include "app/tests/PrintFixture.h"
#include "foundation/base/Global.h"
#include "ui/controls/PrintersX.h"
#include "ui/tests/EmfSvg.h"

#include <QFile>
#include <QFontInfo>
#include <QImageReader>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using PrintFixture::CountPixels;
using PrintFixture::PdfInfo;
using PrintFixture::PdfText;
using PrintFixture::TTestPage;

namespace {

QByteArray ReadAll(const QString &fileName)
{
    // A file that cannot be opened gives an empty array and no error, so the caller's own checks
    // have to notice a missing output.
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The size an SVG of libemf2svg declares, in its units (the metafile's pixels).
QSize SvgSize(const QString &svg)
{
    const QRegularExpression width(QStringLiteral("<svg[^>]*\\swidth=\"([0-9.]+)"));
    const QRegularExpression height(QStringLiteral("<svg[^>]*\\sheight=\"([0-9.]+)"));
    return {qRound(width.match(svg).captured(1).toDouble()),
            qRound(height.match(svg).captured(1).toDouble())};
}

// Expected page measures at one resolution, all in device pixels.
struct TResolutionCase
{
    int Dpi;
    // Width of a pen of 2. The values fit Dpi / 150 + 2: 600 dpi gives 4 + 2 = 6, 150 dpi gives 1
    // + 2 = 3.
    int Pen2;
    // 210 x 297 mm, rounded: at 600 dpi 210 / 25.4 * 600 = 4960.6, so 4961.
    QSize A4;
    // 5 mm, rounded: at 150 dpi 5 / 25.4 * 150 = 29.5, so 30.
    int Border;
};

class PaintTest : public testing::Test
{
protected:
    // googletest builds a new fixture for each test, so files of the same name in two tests do not
    // meet; the folder is removed with the fixture.
    QTemporaryDir dir;
    // Pages get the address of these options and must see changes made after their construction.
    // As a fixture member it outlives the pages, which are locals of the tests.
    TOptions options;

    // Only builds the name and creates nothing, so it can also point into a folder that does not
    // exist.
    QString Path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(PaintTest, PageModelFollowsTheResolution)
{
    // Pens are 1/300 inch plus a device pixel; the border is 5 mm.
    for (const TResolutionCase &c :
         {TResolutionCase{600, 6, {4961, 7016}, 118}, TResolutionCase{300, 4, {2480, 3508}, 59},
          TResolutionCase{150, 3, {1240, 1754}, 30}}) {
        TTestPage page;
        page.SetupFixed(c.Dpi);
        EXPECT_EQ(page.PenWidth(2), c.Pen2) << c.Dpi;
        EXPECT_EQ(QSize(page.PrintRect().Right, page.PrintRect().Bottom), c.A4) << c.Dpi;
        // Sets the page rectangle that the next check reads. At 600 dpi it runs from 118 to 4961 -
        // 118 = 4843 across and to 7016 - 118 = 6898 down.
        page.BorderPageRect();
        EXPECT_EQ(page.PageRect(),
                  (TRect{c.Border, c.Border, c.A4.width() - c.Border, c.A4.height() - c.Border}))
            << c.Dpi;
    }
}

// Each margin is a percentage of the sheet's width or height, rounded, plus 3 pixels. The left
// margin of 6 gives 4961 * 0.06 = 298, and 298 + 3 = 301; the top margin of 2 gives 140 + 3 = 143.
TEST_F(PaintTest, MarginsArePercentOfThePrintableAreaAndThreePixelsMore)
{
    TTestPage page(&options);
    page.SetupFixed(600);
    options.Margin = {0, 0, 0, 0};
    page.MarginPageRect();
    EXPECT_EQ(page.PageRect(), (TRect{3, 3, 4958, 7013}));
    options.Margin = {6, 2, 2, 2};
    // Starts from the whole sheet again and not from the rectangle the first call left; otherwise
    // the margins would add up.
    page.MarginPageRect();
    EXPECT_EQ(page.PageRect(), (TRect{301, 143, 4859, 6873}));
    // Units map through the page rectangle with rounding.
    EXPECT_EQ(page.PosX(500), 301 + 2279);
    // The page rectangle is 6873 - 143 = 6730 high, and a unit is a thousandth of it: 16 * 6.73 =
    // 107.7, so 108.
    EXPECT_EQ(page.ScaleY(16), 108);
    // There and back: 250 units of the width 4558 are 1139.5, rounded to 1140 pixels, and these
    // give 250.1 units, so 250 again.
    EXPECT_EQ(page.UnitsX(page.ScaleX(250)), 250);
}

TEST_F(PaintTest, FontsAreSizedByTheirCellAndMappedToFreeTwins)
{
    // Both names must end up as Liberation Sans, so the test needs that font installed.
    for (const char *name : {"Segoe UI", "Arial"}) {
        TTestPage page;
        int cell = 0;
        QString family;
        page.Draw = [&](TTestPage &p, int) {
            p.SetFontName(QString::fromLatin1(name));
            p.FontHeight(40);
            // The metrics are taken for the canvas's own device, since a font's pixel size depends
            // on the resolution it is drawn at.
            const QFontMetrics metrics(p.Canvas().font(), p.Canvas().device());
            // The cell is ascent plus descent; the leading between lines is left out.
            cell = metrics.ascent() + metrics.descent();
            family = QFontInfo(p.Canvas().font()).family();
        };
        // Draw runs in here and fills cell and family through its references, so they mean nothing
        // before this call.
        page.RenderBitmap();
        // One pixel of room for the rounding of the font size.
        EXPECT_NEAR(cell, page.ScaleY(40), 1) << name;
        EXPECT_EQ(family, QStringLiteral("Liberation Sans")) << name;
    }
}

TEST_F(PaintTest, PdfHasItsPagesTextsAndTitle)
{
    TTestPage page(&options);
    page.SetPages(2);
    page.SetCaption(QStringLiteral("Report: Prüfung"));
    page.PropList().Add(QStringLiteral("Rule"), QStringLiteral("EN 12453"));
    // The page number handed to Draw counts from 0, hence the + 1 in the text.
    page.Draw = [](TTestPage &p, int number) {
        p.FontHeight(12);
        p.TextAt(100, 100, QStringLiteral("Seite Nummer %1 mit Prüfkörper").arg(number + 1));
        p.HLine(0, 1000, 200, 2);
    };
    const QString file = Path("Protokoll.pdf");
    page.ExportPdf(file);
    EXPECT_EQ(PdfInfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
    // A4 in points of 1/72 inch: 210 mm are 595.3 and 297 mm are 841.9.
    EXPECT_EQ(PdfInfo(file, QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
    EXPECT_EQ(PdfInfo(file, QStringLiteral("Title")), page.Caption());
    // Finding the umlauts shows that the PDF holds text that can be read back, not just glyph
    // shapes.
    EXPECT_TRUE(PdfText(file, 1).contains(QStringLiteral("Seite Nummer 1 mit Prüfkörper")));
    EXPECT_TRUE(PdfText(file, 2).contains(QStringLiteral("Seite Nummer 2 mit Prüfkörper")));
    EXPECT_FALSE(PdfText(file, 1).contains(QStringLiteral("Nummer 2")));
    // The test never calls Prepare; the export itself has to move the rule from the properties
    // into Law().
    EXPECT_EQ(page.Law(), QStringLiteral("EN 12453"));
}

TEST_F(PaintTest, PdfThatCannotBeWrittenNamesTheFile)
{
    TTestPage page;
    // The folder "fehlt" is not created, so opening the file for writing must fail.
    const QString file = Path("fehlt/Protokoll.pdf");
    try {
        page.ExportPdf(file);
        FAIL() << "no error";
    } catch (const EMorvellant &error) {
        // The message gives the bare file name without its folder.
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Die Datei \"Protokoll.pdf\" kann nicht erstellt werden"));
        // The error that caused the failure has to stay attached to the one the user reads.
        EXPECT_TRUE(error.InnerException());
    }
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(PaintTest, PrinterPrintsEveryPage)
{
    TTestPage page;
    page.SetPages(3);
    page.Draw = [](TTestPage &p, int number) { p.TextAt(0, 0, QStringLiteral("Blatt %1").arg(number + 1)); };
    // A printer object that writes a PDF file, so the test runs without a real printer.
    QPrinter printer(QPrinter::HighResolution);
    const QString file = Path("Drucker.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    page.Print(printer);
    EXPECT_EQ(PdfInfo(file, QStringLiteral("Pages")), QStringLiteral("3"));
    EXPECT_TRUE(PdfText(file, 3).contains(QStringLiteral("Blatt 3")));
    // Printing takes over the printer's resolution instead of a fixed one of the painter.
    EXPECT_EQ(page.Resolution(), QPoint(printer.logicalDpiX(), printer.logicalDpiY()));
}

TEST_F(PaintTest, WithoutAPrinterTheJobIsRefusedAndAPdfFileIsPrintedAfterIt)
{
    // With a printer installed, the native format set below would send a sheet to it.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    TTestPage page;
    page.Draw = [](TTestPage &p, int) { p.TextAt(0, 0, QStringLiteral("Blatt")); };
    // The printer as Qt makes it where none is installed: a PDF file without a name.
    ExtPrinter().setOutputFormat(QPrinter::NativeFormat);
    ExtPrinter().setOutputFileName(QString());
    try {
        // Without an argument the job goes to the printer that ExtPrinter() returns, which is why
        // the settings above decide the outcome.
        page.Print();
        FAIL() << "no error";
    } catch (const EMorvellant &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Es ist kein Drucker eingerichtet"));
    }
    // What the print dialog sets when its user chooses a PDF file instead.
    const QString file = Path("Danach.pdf");
    ExtPrinter().setOutputFormat(QPrinter::PdfFormat);
    ExtPrinter().setOutputFileName(file);
    // The same page object prints after the refused job, so the refusal must leave it usable.
    page.Print();
    EXPECT_TRUE(PdfText(file, 1).contains(QStringLiteral("Blatt")));
}

TEST_F(PaintTest, EmfIsOneSheetLongerByThePageOffset)
{
    TTestPage page;
    page.SetPages(2);
    page.SetPageOffs(1050);
    // The second text lies at 1060 units, below the 1000 of a single page, so it shows only if the
    // sheet has really grown.
    page.Draw = [](TTestPage &p, int) {
        p.TextAt(0, 10, QStringLiteral("Oben"));
        p.TextAt(0, 1060, QStringLiteral("Unten"));
    };
    const QString file = Path("Blatt.emf");
    page.ExportEmf(file);
    const QString svg = EmfSvg::ToSvg(ReadAll(file));
    ASSERT_FALSE(svg.isEmpty());
    const int extra = page.ScaleY(1050);
    // At 300 dpi the page rectangle is 3508 - 2 * 59 = 3390 pixels high, and 3390 * 1050 / 1000 =
    // 3559.5 rounds to 3560.
    EXPECT_EQ(extra, 3560);
    // The reader counts the last pixel as the edge.
    EXPECT_EQ(SvgSize(svg) + QSize(1, 1), QSize(2480, 3508 + extra));
    EXPECT_TRUE(EmfSvg::Texts(svg).contains(QStringLiteral("Oben")));
    EXPECT_TRUE(EmfSvg::Texts(svg).contains(QStringLiteral("Unten")));
    // The background covers the whole sheet, the offset included.
    bool filled = false;
    // One white shape must reach the full height by itself, give or take 2 pixels; two backgrounds
    // of one page each would not pass.
    for (const EmfSvg::TShape &shape : EmfSvg::Shapes(svg))
        filled |= shape.Fill.compare(QStringLiteral("#FFFFFF"), Qt::CaseInsensitive) == 0 &&
                  shape.Points.boundingRect().height() >= 3508 + extra - 2;
    EXPECT_TRUE(filled);
    EXPECT_FALSE(page.Paging()) << "one continuous sheet";
}

TEST_F(PaintTest, PictureAt150DpiShowsLinesAndCellKinds)
{
    TTestPage page;
    // The seventh argument of Cell is the kind that the colour checks below refer to: 4, 0 and 2.
    page.Draw = [](TTestPage &p, int) {
        p.HLine(0, 1000, 500, 2);
        p.Cell(100, 100, 300, 150, 10, 3, 4, QString());
        p.Cell(400, 100, 600, 150, 10, 3, 0, QString());
        p.Cell(700, 100, 900, 150, 10, 3, 2, QStringLiteral("XXXXXXXX"));
    };
    const QImage image = page.RenderBitmap();
    ASSERT_EQ(image.size(), QSize(1240, 1754));
    // A pen of 2 is 3 pixels at 150 dpi, centred on its line.
    const int x = page.PosX(500);
    const int y = page.PosY(500);
    // Looks at a column one pixel wide and 21 high around the line. The match is exact, so a line
    // with softened edges would fail.
    EXPECT_EQ(CountPixels(image, QRect(x, y - 10, 1, 21), Qt::black), 3);
    // The count alone would also accept a line shifted by a pixel; black on both sides of y fixes
    // its centre.
    EXPECT_EQ(image.pixelColor(x, y - 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(x, y + 1), QColor(Qt::black));
    // Sampled 10 units inside the cell, clear of its edges.
    EXPECT_EQ(image.pixelColor(page.PosX(110), page.PosY(110)), QColor(Qt::red)) << "kind 4";
    EXPECT_EQ(image.pixelColor(page.PosX(410), page.PosY(110)), QColor(234, 234, 234)) << "kind 0";
    const QRect failed = page.UnitRect(700, 100, 900, 150);
    // The tolerance takes in the blended pixels at the edges of the letters.
    EXPECT_GT(CountPixels(image, failed, QColor(160, 0, 0), 60), 20) << "kind 2: dark red text";
    EXPECT_EQ(image.pixelColor(failed.bottomRight() - QPoint(2, 2)), QColor(Qt::white));
}

// A caller that draws the sheet again and again hands over its image: one of another size or format is
// replaced, one that fits is drawn over (everything of the drawing before is gone) in its own pixels.
TEST_F(PaintTest, PictureDrawnIntoAGivenImageIsTheSameSheet)
{
    // Draw holds this by reference, so a new value moves the line at the next rendering of the
    // same page.
    int line = 500;
    TTestPage page;
    page.Draw = [&line](TTestPage &p, int) { p.HLine(0, 1000, line, 2); };
    const QImage fresh = page.RenderBitmap();
    // The first image has the right format but the wrong size, the second the right size but the
    // wrong format.
    for (const QImage &given :
         {QImage(10, 10, QImage::Format_RGB32), QImage(fresh.size(), QImage::Format_ARGB32)}) {
        QImage image = given;
        page.RenderBitmap(image);
        EXPECT_EQ(image, fresh);
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
    }
    // A deep copy is needed: a plain assignment would share its pixels with fresh, and painting
    // would then detach the image and change its address.
    QImage image = fresh.copy();
    // constBits does not detach, so asking for the address does not change it.
    const uchar *pixels = image.constBits();
    line = 700;
    page.RenderBitmap(image);
    EXPECT_EQ(image.constBits(), pixels) << "drawn in the image's own pixels";
    EXPECT_EQ(image.pixelColor(page.PosX(500), page.PosY(700)), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(page.PosX(500), page.PosY(500)), QColor(Qt::white)) << "the old line is gone";
    EXPECT_EQ(image.dotsPerMeterX(), fresh.dotsPerMeterX());
}

// The colours are asked directly without rendering, and they must follow the flag at once when it
// is switched on the same page.
TEST_F(PaintTest, CellKindsWithoutColour)
{
    TTestPage page;
    page.SetNoColor(true);
    EXPECT_EQ(page.CellBack(2), QColor(Qt::red));
    EXPECT_EQ(page.CellText(2), QColor(Qt::white));
    page.SetNoColor(false);
    EXPECT_EQ(page.CellBack(2), QColor(Qt::white));
    EXPECT_EQ(page.CellText(2), QColor(160, 0, 0));
    EXPECT_EQ(page.CellText(3), QColor(0, 128, 0));
}

TEST_F(PaintTest, PictureFilesOfEveryFormat)
{
    for (const char *format : {"png", "jpg", "bmp"}) {
        TTestPage page;
        // One cell over all 1000 x 1000 units fills the page rectangle and leaves only the sheet's
        // border white.
        page.Draw = [](TTestPage &p, int) { p.Cell(0, 0, 1000, 1000, 0, 0, 4, QString()); };
        const QString file = Path("Seite.") + QLatin1String(format);
        if (QLatin1String(format) == QLatin1String("png"))
            page.ExportPng(file);
        else if (QLatin1String(format) == QLatin1String("jpg"))
            page.ExportJpg(file);
        else
            page.ExportBmp(file);
        QImageReader reader(file);
        // Qt calls the format of a jpg file "jpeg". Comparing with a QByteArray compares the
        // characters, not the pointers.
        EXPECT_EQ(reader.format(), QByteArray(format == QByteArray("jpg") ? "jpeg" : format));
        const QImage image = reader.read();
        ASSERT_EQ(image.size(), QSize(1240, 1754)) << format;
        // The square has 1600 pixels; the tolerance and the limit of 1500 leave room for the
        // losses of JPEG.
        EXPECT_GT(CountPixels(image, QRect(600, 800, 40, 40), Qt::red, 30), 1500) << format;
        EXPECT_EQ(CountPixels(image, QRect(0, 0, 10, 10), Qt::white, 30), 100) << format << ": the border";
    }
}

TEST_F(PaintTest, PathsAreShortenedFromTheFrontUntilTheyFit)
{
    struct TCase
    {
        QString Path;
        QString Drawn; // a regular expression
    };
    // A name that fits stays whole. A long path loses folders from the front, marked by two dots,
    // and its extension. A long name without folders loses its extension only.
    const TCase cases[] = {
        {QStringLiteral("Tür.qzdx"), QStringLiteral("^Tür\\.qzdx$")},
        {QStringLiteral("/home/pruefer/messungen/2024/werk/halle/tor/Tür.qzdx"),
         QStringLiteral("^\\.\\. .*tor/Tür$")},
        {QStringLiteral("EinSehrLangerDateinameOhneOrdnerDerNichtPasstUndAbgeschnittenWird.qzdx"),
         QStringLiteral("^EinSehrLangerDateinameOhneOrdnerDerNichtPasstUndAbgeschnittenWird$")},
    };
    for (const TCase &c : cases) {
        TTestPage page;
        int fits = 0;
        QStringList drawn;
        // Two passes: this drawing is exported and read back to learn what was written, and the
        // second one measures that text in the same font.
        page.Draw = [&](TTestPage &p, int) {
            p.FontHeight(12);
            p.TextPath(0, 0, 200, 20, c.Path);
        };
        const QString file = Path("Pfad.emf");
        page.ExportEmf(file);
        drawn = EmfSvg::Texts(EmfSvg::ToSvg(ReadAll(file)));
        // Stops here if the text is missing or in pieces, since first() below needs an entry.
        ASSERT_EQ(drawn.size(), 1) << c.Path.toStdString();
        EXPECT_TRUE(QRegularExpression(c.Drawn).match(drawn.first()).hasMatch())
            << drawn.first().toStdString();
        page.Draw = [&](TTestPage &p, int) {
            p.FontHeight(12);
            fits = p.TextWidthUnits(drawn.first());
        };
        page.ExportEmf(file);
        // A name without folders has nothing more to drop and may stay wider than the box, so only
        // paths are measured against the 200 units.
        if (c.Path.contains(QLatin1Char('/'))) {
            EXPECT_LE(fits, 200) << drawn.first().toStdString();
        }
    }
}

TEST_F(PaintTest, RemarksInPlainTextAndRtfAndNoneForAnEmptyText)
{
    for (const QString &remark : {QString(), QStringLiteral("Tor klemmt unten"),
                                  QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Tor "
                                                 "{\\b klemmt} unten\\par}")}) {
        TTestPage page;
        page.Draw = [&](TTestPage &p, int) { p.RichTextBox(15, 866, 655, 946, remark); };
        const QString file = Path("Bemerkung.emf");
        page.ExportEmf(file);
        // Formatted runs can arrive as separate text elements, so the pieces are joined and only a
        // single word is looked for.
        const QString text = EmfSvg::Texts(EmfSvg::ToSvg(ReadAll(file))).join(QLatin1Char(' '));
        if (remark.isEmpty()) {
            // The page draws nothing but the remark, so any text at all would come from an empty
            // box.
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        } else {
            EXPECT_TRUE(text.contains(QStringLiteral("klemmt"))) << text.toStdString();
        }
    }
}

TEST_F(PaintTest, LogoIsFittedIntoItsBoxAndAMissingOneNamesTheFile)
{
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(QColor(0, 0, 255));
    options.User.Logo = Path("Logo.png");
    options.User.Margin = 0;
    ASSERT_TRUE(logo.save(options.User.Logo));
    TTestPage page(&options);
    page.Draw = [](TTestPage &p, int) { p.LogoBox(700, 40, 1000, 200); };
    const QImage image = page.RenderBitmap();
    const QRect box = page.UnitRect(700, 40, 1000, 200);
    // Blue pixels measure the area the logo covers. By the formula below, a box of 300 x 200 takes
    // 300 x 150 = 45000 pixels, while one of 300 x 100 is limited by its height to 200 x 100 =
    // 20000.
    const int blue = CountPixels(image, box, QColor(0, 0, 255), 10);
    // 2:1 fitted into the box: its full width or its full height.
    const int expected = std::min(box.width() * (box.width() / 2), 2 * box.height() * box.height());
    // Allows 5 percent for scaling and rounding.
    EXPECT_NEAR(blue, expected, expected / 20);

    options.User.Logo = Path("fehlt.png");
    try {
        TTestPage missing(&options);
        missing.Draw = [](TTestPage &p, int) { p.LogoBox(700, 40, 1000, 200); };
        missing.RenderBitmap();
        FAIL() << "no error";
    } catch (const EMorvellant &error) {
        // Unlike the failed PDF export, this message carries the full path, as it stands in the
        // options.
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden").arg(options.User.Logo));
    }
}

TEST_F(PaintTest, PrepareTakesRuleRemarksAndErrorOutOfTheProperties)
{
    TTestPage page;
    // A reference to the page's own list, so what Prepare removes is missing here too.
    TPropList &list = page.PropList();
    list.Add(QStringLiteral("Rule"), QStringLiteral("EN 12453"));
    list.Add(QStringLiteral("Tester"), QStringLiteral("Prüfer"), QStringLiteral("Meier"));
    list.Add(QStringLiteral("Note"), QStringLiteral("{\\rtf1 a}"));
    list.Add(QStringLiteral("PlainNote"), QStringLiteral("a"));
    list.Add(QStringLiteral("Error"), QStringLiteral("zu hoch"));
    // Second entries of the same name: the first one's value is kept, yet these must leave the
    // list as well.
    list.Add(QStringLiteral("Note"), QStringLiteral("zweite"));
    list.Add(QStringLiteral("PlainNote"), QStringLiteral("zweite"));
    page.Prepare();
    // The second call finds the entries gone and must not empty what the first one stored.
    page.Prepare();
    EXPECT_EQ(page.Law(), QStringLiteral("EN 12453"));
    EXPECT_EQ(page.Bemerkung(), QStringLiteral("{\\rtf1 a}"));
    EXPECT_EQ(page.PlainText(), QStringLiteral("a"));
    EXPECT_EQ(page.Fehler(), QStringLiteral("zu hoch"));
    ASSERT_EQ(list.Count(), 1) << "what remains is printed";
    EXPECT_EQ(list[0].Name(), QStringLiteral("Tester"));
}

TEST_F(PaintTest, PreviewPictureIsTheSheetWithThePageAtItsOffset)
{
    TTestPage page;
    // The test sets resolution and page rectangle itself before it asks for the preview.
    page.SetupFixed(600);
    page.MarginPageRect();
    page.SetPages(2);
    int painted = -1;
    page.Draw = [&](TTestPage &p, int number) {
        painted = number;
        p.Cell(0, 0, 1000, 1000, 0, 0, 4, QString());
    };
    QPicture picture;
    // The index counts from 0, so this is the second of the two pages.
    page.GetPreview(picture, 1);
    EXPECT_EQ(painted, 1);
    // The picture spans the whole sheet at 600 dpi, although the cell covers only the page
    // rectangle.
    EXPECT_EQ(picture.boundingRect(), QRect(0, 0, 4961, 7016));
    // A tenth of the sheet, 496.1 x 701.6 pixels, to match the scale of 0.1 below; its middle
    // falls inside the red cell.
    QImage image(496, 702, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    painter.scale(0.1, 0.1);
    painter.drawPicture(0, 0, picture);
    painter.end();
    EXPECT_EQ(image.pixelColor(248, 351), QColor(Qt::red));
}

TEST_F(PaintTest, CsvIsNotAvailableForEveryPage)
{
    TTestPage page;
    try {
        page.ExportCsv(Path("a.csv"));
        FAIL() << "no error";
    } catch (const EMorvellant &error) {
        // TTestPage brings no CSV output of its own, so the call ends in the painter's general
        // refusal.
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("nicht implementiert"));
    }
}

// Halves go away from zero on both sides: 7 / 2 = 3.5 gives 4 and -3.5 gives -4, while 2 / 3
// simply rounds to 1.
TEST_F(PaintTest, MulDivRoundsHalfAwayFromZero)
{
    EXPECT_EQ(MulDiv(7, 1, 2), 4);
    EXPECT_EQ(MulDiv(-7, 1, 2), -4);
    // The page offset of the EMF test: 3559.5 becomes 3560.
    EXPECT_EQ(MulDiv(3390, 1050, 1000), 3560);
    EXPECT_EQ(MulDiv(1, 2, 3), 1);
}

} // namespace
