#include "app/charts/Chart.View.h"
#include "app/main/Main.Form.h"
#include "app/options/Unit_Options.h"
#include "app/paint/DruckForm.h"
#include "app/paint/Main.Charts.h"
#include "app/paint/Paint.Protokoll.h"
#include "app/tests/PrintFixture.h"
#include "foundation/registry/tests/TempHives.h"
#include "measurement/Measure.Main.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Result.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/PrintersX.h"
#include "ui/tests/EmfSvg.h"
#include "ui/tests/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <gtest/gtest.h>

using PrintFixture::CountPixels;
using PrintFixture::PdfInfo;
using PrintFixture::PdfPage;
using PrintFixture::PdfText;

namespace {

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window with a measurement of five rows, failed, with a remark in rich text.
class PrintProtocolTest : public testing::Test
{
protected:
    TempHives hives;
    QTemporaryDir dir;
    TOptions options;
    std::unique_ptr<TFormMain> form;

    void SetUp() override
    {
        options.Load({QStringLiteral("Morvellant")});
        options.User.Info = {QStringLiteral("Prüflabor Nord"), QStringLiteral("Hafenstraße 4"), QString(),
                             QStringLiteral("20457 Hamburg"), QString()};
        const QString file = dir.filePath(QStringLiteral("Tuer_7.qzdx"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(MORV_SAMPLE_FILE), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        form = std::make_unique<TFormMain>(options, QStringList{QStringLiteral("Morvellant"), file});
        ASSERT_TRUE(WaitFor([&] { return form->PendingIdleActions() == 0 && form->FileHistory(); }));
        ASSERT_TRUE(WaitFor([&] { return form->PendingIdleActions() == 0; }));
        form->resize(1000, 700);
        form->Meas().Rule().Bemerkung = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                                                       "Schlie\\'dfkante {\\b nachstellen} lassen\\par}");
    }
    QString Path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    // The program's printer writes PDF files on pages of pageLayout until the returned guard gives it
    // back what it had.
    static auto PdfPrinter(const QPageLayout &pageLayout)
    {
        TExtPrinter &printer = ExtPrinter();
        auto restore = qScopeGuard([&printer, layout = printer.pageLayout(), format = printer.outputFormat(),
                                    output = printer.outputFileName()] {
            printer.setPageLayout(layout);
            printer.setOutputFormat(format);
            printer.setOutputFileName(output);
        });
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageLayout(pageLayout);
        return restore;
    }
};

TEST_F(PrintProtocolTest, ProtocolAsPdfPictureAndMetafile)
{
    ASSERT_EQ(form->Meas().Rows().Count(), 5);
    ASSERT_EQ(form->RatingText(), QStringLiteral("n.i.O."));

    const QString pdf = Path("Protokoll.pdf");
    form->OutputProtocol(0, ftPdf, pdf);
    const QString text = PdfText(pdf);
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Report: Messung"));
    for (const QString &expected :
         {QStringLiteral("Report: Messung"), QStringLiteral("Seite 1 von 1"),
          QStringLiteral("Angewendete Richtlinie:"), QStringLiteral("n.i.O."), QStringLiteral("Ergebnis:"),
          QStringLiteral("Datei:"), QStringLiteral("Tuer_7"), QStringLiteral("Prüflabor Nord"),
          QStringLiteral("20457 Hamburg"), QStringLiteral("Schließkante"), QStringLiteral("nachstellen"),
          QStringLiteral("Bemerkungen"), QStringLiteral("Erstellt am")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    const auto results = TResults::CreateFromRule(form->Meas().Rule());
    EXPECT_TRUE(text.contains(results->Col(0).FCaption)) << "the result table's heading";
    EXPECT_TRUE(text.contains(results->Row(results->FinalRow()).FCaption)) << "its final row";

    const QString png = Path("Protokoll.png");
    form->OutputProtocol(0, ftPng, png);
    const QImage image = QImageReader(png).read();
    const QByteArray screenshots = qgetenv("MORV_SCREENSHOTS");
    if (!screenshots.isEmpty())
        image.save(QString::fromLocal8Bit(screenshots) + QStringLiteral("/Protokoll.png"));
    ASSERT_EQ(image.size(), QSize(1240, 1754));
    TPaintProtokoll geometry(fBad, nullptr, {}, nullptr);
    geometry.SetupFixed(150);
    geometry.BorderPageRect();
    EXPECT_GT(CountPixels(image, geometry.UnitRect(150, 228, 400, 280), Qt::red, 40), 200)
        << "the rating in red";
    EXPECT_GT(CountPixels(image, geometry.UnitRect(0, 340, 1000, 840), QColor(0, 0, 255), 60), 50)
        << "the curves of the charts";

    const QString emf = Path("Protokoll.emf");
    form->OutputProtocol(0, ftEmf, emf);
    const QString svg = EmfSvg::ToSvg(ReadAll(emf));
    ASSERT_FALSE(svg.isEmpty());
    const QString texts = EmfSvg::Texts(svg).join(QLatin1Char(' '));
    for (const QString &expected : {QStringLiteral("Report: Messung"), QStringLiteral("n.i.O."),
                                    QStringLiteral("Prüflabor Nord"), QStringLiteral("nachstellen")})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Seite 1 von 1"))) << "a continuous sheet has no page numbers";
    EXPECT_FALSE(EmfSvg::Shapes(svg).isEmpty());
}

// A chart is narrower on the page than in a wide main window: its time axis gets the grid the page has room
// for, and every label is printed in full; the window's charts keep their own grid.
TEST_F(PrintProtocolTest, TheChartsAxisLabelsArePrintedInFull)
{
    // The chart of all measurements alone in a wide window gets a grid for its width on the screen when
    // the file is opened there, more labels than the page has room for.
    form->resize(1800, 1000);
    form->show();
    TChart &chart = *form->ChartManager().Chart(6);
    form->ChartManager().SwitchSingle(6);
    ASSERT_TRUE(WaitFor([&] { return chart.width() > 1000; })) << chart.width();
    ASSERT_TRUE(form->OpenMeasFile(Path("Tuer_7.qzdx"), form.get()));
    ASSERT_TRUE(WaitFor([&] { return form->PendingIdleActions() == 0; }));
    const double screenStep = chart.BottomAxis()->tickInterval();
    ASSERT_LE(screenStep, 0.25);
    const QString pdf = Path("Achsen.pdf");
    form->OutputProtocol(0, ftPdf, pdf);
    const QString text = PdfText(pdf);
    // A label the chart cannot fit is printed cut down to an ellipsis, of three dots in the PDF's font.
    EXPECT_FALSE(text.contains(QChar(0x2026)) || text.contains(QStringLiteral("...")))
        << "a label cut short:\n"
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Zeit / s"))) << "the chart's time axis";
    EXPECT_EQ(chart.BottomAxis()->tickInterval(), screenStep) << "the screen keeps its grid";
}

// The PDF page as a user sees it: nothing in the left margin of the sheet, and where no logo is set the
// corner above the address lines stays blank. The punch mark, switched on, is put on a printer's
// sheet only.
TEST_F(PrintProtocolTest, PdfPageKeepsTheMarginBlankAndPrinterSheetsGetThePunchMark)
{
    ASSERT_TRUE(options.Marker);
    ASSERT_TRUE(options.User.Logo.isEmpty());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Keep(*form, "Hauptfenster-Tuer_7");
    const QString pdf = Path("Protokoll.pdf");
    form->OutputProtocol(0, ftPdf, pdf);
    constexpr int Dpi = 100;
    const QImage page = PdfPage(pdf, Dpi);
    ASSERT_FALSE(page.isNull());
    const QByteArray screenshots = qgetenv("MORV_SCREENSHOTS");
    if (!screenshots.isEmpty())
        page.save(QString::fromLocal8Bit(screenshots) + QStringLiteral("/Protokoll-PDF.png"));
    TPaintProtokoll geometry(fBad, nullptr, {}, nullptr, &options);
    geometry.SetupFixed(Dpi);
    geometry.MarginPageRect();
    const auto blank = [](const QImage &image, const QRect &area) {
        const QRect inside = area & image.rect();
        return CountPixels(image, inside, Qt::white, 60) == inside.width() * inside.height();
    };
    // The page rectangle lies 3 device pixels inside the margin: pixels of 600 dpi in the PDF.
    const QRect body = geometry.UnitRect(0, 0, 1000, 1000);
    EXPECT_TRUE(blank(page, QRect(0, 0, body.left() - 6, page.height()))) << "the left margin";
    // The address lines of the fixture fill the block from y 140 down.
    EXPECT_TRUE(blank(page, geometry.UnitRect(705, 45, 995, 135))) << "the logo corner";

    const auto restore = PdfPrinter(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
    TExtPrinter &printer = ExtPrinter();
    const QString printed = Path("Gedruckt.pdf");
    printer.setOutputFileName(printed);
    form->Action(QStringLiteral("Drucken"))->trigger();
    const QImage sheet = PdfPage(printed, Dpi);
    ASSERT_FALSE(sheet.isNull());
    const int middle = sheet.height() / 2;
    const QRect mark(0, middle - Dpi / 5, sheet.width() / 20, 2 * Dpi / 5);
    EXPECT_FALSE(blank(sheet, mark)) << "the punch mark half-way down the printed sheet";
}

// Answers the file dialog with a file name.
void Choose(QFileDialog &dialog, const QString &name)
{
    QTimer::singleShot(0, &dialog, [&dialog, name] {
        if (QWidget *focus = dialog.focusWidget())
            focus->clearFocus();
        dialog.selectFile(name);
        static_cast<QDialog &>(dialog).accept();
    });
}

TEST_F(PrintProtocolTest, MenuActionsExportAndPreviewTheProtocol)
{
    const QString pdf = Path("Menü.pdf");
    Choose(form->ExportDialog(), pdf);
    form->Action(QStringLiteral("ExportPdf"))->trigger();
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Report: Messung")));

    const QString png = Path("Menü.png");
    Choose(form->ExportDialog(), png);
    form->Action(QStringLiteral("ExportGrafik"))->trigger();
    EXPECT_EQ(QImageReader(png).format(), QByteArray("png"));

    QString status;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(WaitFor([] { return qobject_cast<TFormDruck *>(QApplication::activeModalWidget()); }));
        auto *preview = qobject_cast<TFormDruck *>(QApplication::activeModalWidget());
        status = preview->findChild<QLabel *>(QStringLiteral("StatusPage"))->text();
        Keep(*preview, "Druckvorschau-Protokoll");
        preview->findChild<QPushButton *>(QStringLiteral("Close"))->click();
    });
    form->Action(QStringLiteral("Druckvorschau"))->trigger();
    EXPECT_EQ(status, QStringLiteral("Seite 1 von 1"));
}

// The page size in points of a PDF file, as pdfinfo gives it.
QSizeF PdfPageSize(const QString &pdf)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"))
                                              .match(PdfInfo(pdf, QStringLiteral("Page size")));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

// What the printer set-up chooses stays with the program's printer: the next print has that paper and
// orientation; a cancelled set-up keeps what was chosen before.
TEST_F(PrintProtocolTest, PrinterSetupHoldsForTheNextPrint)
{
    const auto restore =
        PdfPrinter(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    TExtPrinter &printer = ExtPrinter();
    // Chooses paper and orientation in the set-up as the user would, then confirms or cancels.
    const auto setUp = [&](const char *paper, const char *orientation, bool confirm) {
        QTimer::singleShot(0, [=] {
            ASSERT_TRUE(
                WaitFor([] { return qobject_cast<QPageSetupDialog *>(QApplication::activeModalWidget()); }));
            auto *dialog = qobject_cast<QPageSetupDialog *>(QApplication::activeModalWidget());
            auto *size = dialog->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
            auto *turn = dialog->findChild<QRadioButton *>(QString::fromLatin1(orientation));
            if (!size || !turn) {
                dialog->reject();
                FAIL() << "the set-up has no paper sizes or orientations";
            }
            size->setCurrentIndex(size->findText(QString::fromLatin1(paper), Qt::MatchStartsWith));
            turn->click();
            Keep(*dialog, "Druckereinstellungen");
            confirm ? dialog->accept() : dialog->reject();
        });
        form->Action(QStringLiteral("FilePrintSetup"))->trigger();
    };
    const auto print = [&](const char *name) {
        const QString pdf = Path(name);
        printer.setOutputFileName(pdf);
        form->Action(QStringLiteral("Drucken"))->trigger();
        EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Report: Messung")));
        return PdfPageSize(pdf);
    };
    EXPECT_EQ(form->Action(QStringLiteral("FilePrintSetup"))->text(),
              QStringLiteral("Dru&ckereinstellungen ..."));
    setUp("A5", "landscape", true);
    QSizeF page = print("A5quer.pdf");
    EXPECT_NEAR(page.width(), 595.3, 1) << "A5 landscape: 210 mm wide";
    EXPECT_NEAR(page.height(), 419.5, 1) << "and 148 mm high";
    setUp("A4", "portrait", false);
    page = print("Abgebrochen.pdf");
    EXPECT_NEAR(page.width(), 595.3, 1) << "a cancelled set-up changes nothing";
    EXPECT_NEAR(page.height(), 419.5, 1);
}

TEST_F(PrintProtocolTest, CancelledExportWritesNothing)
{
    form->OutputProtocol(0, ftNone, Path("nichts.pdf"));
    EXPECT_FALSE(QFile::exists(Path("nichts.pdf")));
}

} // namespace
