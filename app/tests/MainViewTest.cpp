// What the main window shows of its measurement: the refresh of each command, a measurement that a box
// files into it or withdraws again, the product picture with its eye, and the colours of the style.
#include "app/charts/Chart.Series.h"
#include "app/charts/Chart.View.h"
#include "app/main/FileList.h"
#include "app/main/InfForm.h"
#include "app/main/Main.Form.h"
#include "app/main/Main.StyleColors.h"
#include "app/options/Unit_Options.h"
#include "app/options/Upload.Settings.h"
#include "app/paint/Main.Charts.h"
#include "app/paint/Paint.Charts.h"
#include "foundation/registry/tests/TempHives.h"
#include "measurement/Files.Meas.h"
#include "measurement/Measure.BoxRows.h"
#include "measurement/Measure.Main.h"
#include "measurement/tests/MeasSample.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"
#include "ui/tests/Screenshot.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Gives each test a window whose deferred start is over. The window is declared last and so
// destroyed first, while the options, the folder and the hives it was built on still exist.
class MainViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        options.Load({QStringLiteral("Morvellant")});
        options.DisplFlags.exclude(dfShowLogo);
        // Measurements filed by the tests land in the temporary folder. The path must be set
        // before the window is built and reads its options.
        options.SensPath = dir.filePath(QStringLiteral("Messungen"));
        main = std::make_unique<TFormMain>(options, QStringList{QStringLiteral("Morvellant")});
        // The file history is created by the deferred start, so its presence is awaited along with
        // the empty idle queue.
        ASSERT_TRUE(WaitFor([&] { return main->PendingIdleActions() == 0 && main->FileHistory(); }));
        ASSERT_TRUE(WaitFor([&] { return main->PendingIdleActions() == 0; }));
    }

    TempHives hives;
    QTemporaryDir dir;
    TOptions options;
    std::unique_ptr<TFormMain> main;
};

// The set of a mask as the design writes it, bit n for the flag of ordinal n.
TUpdateFlags FlagsOf(quint16 mask)
{
    TUpdateFlags flags;
    // uvDetails is taken as the highest ordinal; bits above it would be dropped. The mask 0x0030,
    // for example, has bits 4 and 5 set and gives the flags with the ordinals 4 and 5.
    for (int bit = 0; bit <= int(uvDetails); ++bit)
        if (mask & (1u << bit))
            flags.include(static_cast<TUpdateFlag>(bit));
    return flags;
}

TEST(MainRefreshSets, AreTheMasksTheCommandsAlwaysRefreshed)
{
    // Neighbouring rows differ in single bits: "new" is "loaded" plus bit 5 (0x05FB against
    // 0x05DB), and "uploaded" has bit 2 where "loaded" has bit 1.
    const struct
    {
        const char *name;
        TUpdateFlags set;
        quint16 mask;
    } sets[] = {{"created", uvsCreated, 0x0030},
                {"loaded", uvsLoaded, 0x05DB},
                {"new", uvsNew, 0x05FB},
                {"uploaded", uvsUploaded, 0x05DD},
                {"withdrawn", uvsWithdrawn, 0x05D0},
                {"properties", uvsPropsEdited, 0x067B},
                {"limits", uvsLimitsEdited, 0x0279},
                {"recalculated", uvsRecalc, 0x0260},
                {"saved", uvsSaved, 0x0180},
                {"localised", uvsLocalized, 0x0142}};
    for (const auto &s : sets)
        EXPECT_EQ(s.set, FlagsOf(s.mask)) << s.name;
}

// A box window files a measurement into the main window's measurement and ends the upload; the box
// then leaves the result unstored and the filing is withdrawn.
TEST_F(MainViewTest, AFiledMeasurementIsShownAndAWithdrawnOneGoesAgain)
{
    TMeas &meas = main->Meas();
    TSenItem item = MeasSample::Slot(0);
    item.Ergebnis.Auto = aNone;
    TBoxMeasurement measurement;
    measurement.Item = item;
    measurement.Force.Rate = 250;
    measurement.Force.Samples = MeasSample::ForceDigits(0, item.Ergebnis.Vol);
    // Starts from an empty measurement. Filing then writes the data, and EndUpload must come
    // before the file and the display are checked.
    meas.Reset();
    meas.FileBoxMeasurement(measurement, {});
    meas.EndUpload();

    const QString fileName = meas.UploadFileName();
    // Reads the file back into an object of its own, so that the window is compared with what was
    // stored and not with itself.
    TMeasFile filed(fileName);
    ASSERT_EQ(filed.MeasFile().LoadError(), leOk) << fileName.toStdString();
    // The caption holds the bare file name in square brackets, without folder and extension.
    EXPECT_TRUE(
        main->windowTitle().contains(QStringLiteral("[%1]").arg(QFileInfo(fileName).completeBaseName())))
        << main->windowTitle().toStdString();
    EXPECT_EQ(main->StatusText(2), QStringLiteral("Gesichert"));
    EXPECT_EQ(main->RatingText(), ValidText(filed.Rule().Valid, true));
    EXPECT_FALSE(main->RatingText().isEmpty());
    TLineSeries expected;
    expected.Tag = 1;
    // The expected curve is filled from the stored rows with the series tag of slot 1, so that its
    // number of points can be compared with that slot.
    TChartFillRow::Execute(filed.Rule(), filed.Rows(), expected);
    // Without this, two empty curves would count as a match.
    EXPECT_GT(expected.Count(), 0);
    EXPECT_EQ(main->ChartManager().Slot(1).Line->Count(), expected.Count());
    EXPECT_EQ(main->FileHistory()->Last(), fileName);
    EXPECT_EQ(main->DirList()->Index(), 0) << "the folder list reads the new file's folder";

    // Nothing was stored since the upload, so this call withdraws the filing: it deletes the file
    // and brings the window back to the state of a new measurement.
    meas.StoreDone();
    ASSERT_FALSE(QFile::exists(fileName));
    EXPECT_EQ(main->StatusText(2), QStringLiteral("Neu"));
    EXPECT_EQ(main->windowTitle(), TFormMain::Title()) << "the caption names no file that is gone";
    EXPECT_TRUE(main->StatusText(0).isEmpty()) << main->StatusText(0).toStdString();
    EXPECT_TRUE(main->RatingText().isEmpty());
    EXPECT_EQ(main->ChartManager().Slot(1).Line->Count(), 0);
    EXPECT_TRUE(main->FileHistory()->Last().isEmpty()) << "the withdrawn file leaves the history";
}

TEST_F(MainViewTest, AnotherMeasurementObjectChangesNothing)
{
    TUploadSettings settings(options);
    TMeas other(richtKfz1, settings);
    const QString caption = main->windowTitle();
    const QString state = main->StatusText(2);
    // The window is told of a change in an object that is not its own measurement and has to
    // ignore it, or it would show foreign data.
    main->MeasChanged(other, false);
    EXPECT_EQ(main->windowTitle(), caption);
    EXPECT_EQ(main->StatusText(2), state);
}

TEST_F(MainViewTest, TheProductPictureWinksAndOpensInfo)
{
    main->resize(1200, 800);
    main->show();
    auto *image = main->findChild<QLabel *>(QStringLiteral("Image"));
    auto *eye = main->findChild<QLabel *>(QStringLiteral("ImageAuge"));
    ASSERT_TRUE(image && eye);
    ASSERT_FALSE(image->pixmap().isNull());
    // The picture is centred in its label, and the eye sits 28 to the right of and 32 below the
    // picture's top left corner. With a label 200 wide and a picture 100 wide, x is (200 - 100) /
    // 2 + 28 = 78.
    const auto eyeInPlace = [&] {
        const QSize picture = image->pixmap().size();
        return eye->isVisible() && eye->pos() == QPoint((image->width() - picture.width()) / 2 + 28,
                                                        (image->height() - picture.height()) / 2 + 32);
    };
    // The layout settles only while events are handled, hence the wait instead of a direct check.
    EXPECT_TRUE(WaitFor(eyeInPlace));
    Keep(*main, "MainWindow");
    main->resize(1400, 900);
    EXPECT_TRUE(WaitFor(eyeInPlace)) << "the eye stays on the picture when the window grows";
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Morvellant \\d+\\.\\d\\d$")).match(image->toolTip()).hasMatch())
        << image->toolTip().toStdString();
    EXPECT_EQ(eye->toolTip(), image->toolTip());

    // Kept as an image, because images compare by their pixels and pixmaps have no such
    // comparison.
    const QImage open = eye->pixmap().toImage();
    QTest::mousePress(eye, Qt::LeftButton);
    EXPECT_NE(eye->pixmap().toImage(), open) << "the eye shuts while the button is held";
    QTest::mouseRelease(eye, Qt::LeftButton);
    EXPECT_EQ(eye->pixmap().toImage(), open);

    // "Info" is modal and opens from an idle turn: a timer in its own loop finds it and closes it.
    bool infoShown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *info = qobject_cast<TFormInfo *>(QApplication::activeModalWidget())) {
            infoShown = info->isVisible();
            info->reject();
        }
    });
    poll.start(10);
    QTest::mouseDClick(image, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return infoShown; })) << "a double click on the picture opens \"Info\"";
    // The flag is set before the dialog has closed, so the test also waits until no modal window
    // is left.
    EXPECT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
}

TEST(StyleColors, FollowTheButtonFace)
{
    // Luminance on the scale of 0 to 240 of the face, the light, dark and darker shades and the chart.
    const struct
    {
        // Light is the face plus 10, dark minus 12 and darker minus 24, kept within 0 to 240. The
        // chart colour lies halfway between the face and white: for 226 that gives 236, 214, 202
        // and (226 + 240) / 2 = 233.
        QColor face;
        int face240, light, dark, darker, chart;
    } cases[] = {
        {QColor(240, 240, 240), 226, 236, 214, 202, 233}, // the usual grey face
        {QColor(0, 120, 215), 101, 111, 89, 77, 170},     // a coloured face keeps its hue
        {QColor(255, 255, 255), 240, 240, 228, 216, 240}, // no lighter than white
        {QColor(0, 0, 0), 0, 10, 0, 0, 120},              // no darker than black
    };
    // Lightness runs from 0 to 1. The grey 240 of 255 is 0.941 and comes to about 226 on this
    // scale.
    const auto luminance = [](const QColor &c) { return c.lightnessF() * 240; };
    for (const auto &c : cases) {
        SetStyleColors(c.face);
        const std::string face = c.face.name().toStdString();
        // Checks the table itself, so that a wrong row is not mistaken for a wrong shade.
        EXPECT_NEAR(luminance(c.face), c.face240, 0.5) << face;
        EXPECT_NEAR(luminance(clStyleLight), c.light, 1.0) << face;
        EXPECT_NEAR(luminance(clStyleDark), c.dark, 1.0) << face;
        EXPECT_NEAR(luminance(clStyleDarker), c.darker, 1.0) << face;
        EXPECT_NEAR(luminance(clStyleChart), c.chart, 1.0) << face;
        // Grey, white and black have no hue to keep. The margins for the other faces allow for
        // rounding to whole colour channels.
        if (c.face.hslSaturation() > 0 && c.face240 > 0 && c.face240 < 240) {
            for (const QColor &shade : {clStyleLight, clStyleDark, clStyleDarker, clStyleChart}) {
                EXPECT_NEAR(shade.hslHue(), c.face.hslHue(), 2) << face;
                EXPECT_NEAR(shade.hslSaturation(), c.face.hslSaturation(), 4) << face;
            }
        }
    }
}

// The window's style has a blue button face: the charts, their panel and the result grid take the pale
// tint of it.
TEST_F(MainViewTest, ChartsAndResultGridTakeTheChartColourOfTheStyle)
{
    // The window from SetUp took its colours from the former palette. It is removed first, and a
    // new one is built once the palette has changed.
    main.reset();
    const QPalette saved = QApplication::palette();
    // The palette belongs to the whole application and would colour the tests that follow; the
    // guard puts it back even if an ASSERT ends this one early.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(saved); });
    QPalette blue = saved;
    blue.setColor(QPalette::Button, QColor(0, 120, 215));
    QApplication::setPalette(blue);
    main = std::make_unique<TFormMain>(options, QStringList{QStringLiteral("Morvellant")});
    ASSERT_TRUE(WaitFor([&] { return main->PendingIdleActions() == 0 && main->FileHistory(); }));

    // Same face as the coloured row of the table above: luminance 101 gives about 170 for the
    // charts, with the hue unchanged.
    EXPECT_NEAR(clStyleChart.lightnessF() * 240, 170, 1.0);
    EXPECT_NEAR(clStyleChart.hslHue(), QColor(0, 120, 215).hslHue(), 2);
    EXPECT_EQ(main->findChild<QWidget *>(QStringLiteral("PanelCharts"))->palette().color(QPalette::Window),
              clStyleChart);
    EXPECT_EQ(main->StringGrid()->palette().color(QPalette::Base), clStyleChart);
    // Chart slots are counted from 1, and all six must have the tint.
    for (int slot = 1; slot <= 6; ++slot)
        EXPECT_EQ(main->ChartManager().Chart(slot)->Background(), clStyleChart) << slot;
    main->resize(1200, 800);
    main->show();
    Keep(*main, "MainWindowBlueStyle");
}
} // namespace
