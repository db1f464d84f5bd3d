/*
 * Drives a TChartManager on a bare panel and checks which of its six charts show, where they lie,
 * which has the focus and what they draw, zoom and export. Slots 1 to 5 stand for single rows of a
 * measurement, slot 6 for all rows together. AdjustSwitch picks the view from style, row count and
 * upload flag; clicks, actions and the Switch methods then change it, and State, Focus and Shown
 * report the outcome. Tests that need curves pass a saved measurement through Show. Drawing is
 * judged by pixel colours, by the texts in a chart's scene, or by converting an exported metafile
 * to SVG.
 */
#include "app/options/Unit_Options.h"
#include "app/paint/Main.Charts.h"
#include "app/paint/Paint.Charts.h"
#include "app/tests/ChartFixture.h"
#include "foundation/base/Global.h"
#include "measurement/Rows.h"
#include "ui/tests/EmfSvg.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImageReader>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>

using namespace ChartFixture;

namespace {

// The curve colour in the charts of single rows. Chart 6 gives each row its own colour, and its
// first, Qt::blue, is a different blue from this one.
const QColor LineColor(0, 0, 160);

// Every test starts with a fresh manager in the multi view of four charts, slot 1 focused and no
// rows entered.
class ChartManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // 14548957 is 0xDDFFDD, red 221, green 255, blue 221, and reads the same in either byte
        // order. The pixel counts and the metafile's "#DDFFDD" look for exactly this colour, so
        // change them together.
        options.DisplFlags.include(dfShowValid);
        options.ValidColor = 14548957;
        // Six pixels of the height are not chart area: a chart filling the panel starts at y = 2
        // and is 800 high, which leaves 4 pixels below it.
        panel.resize(1200, 806);
        manager = std::make_unique<TChartManager>(&panel, &options);
        manager->Init();
        panel.show();
    }

    // The slots whose charts are not hidden, in order.
    std::vector<int> Shown() const
    {
        // isHidden reads the chart's own state, while isVisible would also depend on the panel
        // being on the screen.
        std::vector<int> shown;
        for (int n = 1; n <= 6; ++n)
            if (!manager->Chart(n)->isHidden())
                shown.push_back(n);
        return shown;
    }

    // The measurement's rows and scales in every chart, as the main window does on a new measurement.
    void Show(TMeasFile &document, bool upload = false)
    {
        // The style comes from the measurement's rule and, with the row count, decides the layout:
        // from the start view one row leaves chart 1 alone, three keep four charts and four bring
        // all six. Only afterwards are the rows entered and the axes set.
        TRule &rule = document.Rule();
        for (int n = 1; n <= 6; ++n)
            TChartCaptions::Execute(rule, StandardChartStyle(rule.Richtlinie()), *manager->Chart(n));
        manager->AdjustSwitch(StandardChartStyle(rule.Richtlinie()), document.Rows().Count(), upload);
        manager->EnterRows(document.MeasFile().GetRule(), document.Rows());
        manager->AdjustAxis(rule);
    }

    void Click(int slot)
    {
        // The viewport is the widget that receives a chart's mouse events, so the click goes there
        // and not to the chart. The centre of the plot keeps it clear of titles and axis labels.
        TChart &chart = *manager->Chart(slot);
        QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.PlotRect().center().toPoint());
    }

    static void Wheel(TChart &chart, Qt::KeyboardModifiers modifiers, int delta, QPointF at)
    {
        // The position is in viewport coordinates and the turn is given as an angle only, with no
        // pixel delta; 120 is one notch of a usual wheel.
        QWheelEvent event(at, chart.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(chart.viewport(), &event);
    }

    // The manager is given the addresses of options and panel. Members are destroyed in reverse
    // order, so it has to stay declared after both to be gone before them.
    TOptions options;
    QWidget panel;
    std::unique_ptr<TChartManager> manager;
    QTemporaryDir folder;
};

TEST_F(ChartManagerTest, OneRowShowsTheFirstChartAloneUnlessJustUploaded)
{
    // Slots 4 and 5 are missing from the view of four charts; the fourth place belongs to slot 6.
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 6}));
    manager->AdjustSwitch(csNormal, 1, true);
    EXPECT_TRUE(manager->State().IsMulti) << "an upload keeps the view";
    manager->AdjustSwitch(csNormal, 1, false);
    // A state holds the multi view flag, the slot shown alone and the kind of multi view. The last
    // is kept in the single view too, so it is compared here although one chart shows.
    EXPECT_EQ(manager->State(), (TChartManager::TState{false, 1, TChartManager::mmFourCharts}));
    EXPECT_EQ(Shown(), std::vector<int>{1});
    EXPECT_EQ(manager->Chart(1)->geometry(), QRect(0, 2, 1200, 800)) << "the whole panel";
}

TEST_F(ChartManagerTest, FourRowsSwitchTheMultiViewToSixCharts)
{
    manager->AdjustSwitch(csNormal, 4, false);
    EXPECT_EQ(manager->State(), (TChartManager::TState{true, 1, TChartManager::mmSixCharts}));
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(manager->Action(5)->isVisible());

    // A user who chose one chart keeps it for the next measurement; an upload shows them all again.
    manager->SwitchSingle(2);
    // Four rows alone do not bring the multi view back: the flag false respects the single view of
    // slot 2, and only true below overrides it.
    manager->AdjustSwitch(csNormal, 4, false);
    EXPECT_EQ(Shown(), std::vector<int>{2});
    manager->AdjustSwitch(csNormal, 4, true);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    manager->Action(6)->trigger();
    EXPECT_EQ(Shown(), std::vector<int>{6}) << "the action of a slot shows it alone";
}

TEST_F(ChartManagerTest, ThreeRowsInTheFourChartViewHideSlotsFourAndFiveAndMoveTheirFocusToAllRows)
{
    // Five rows make slot 5 available. Showing it alone and then going back to the multi view is
    // what leaves the focus on it.
    manager->AdjustSwitch(csNormal, 5, false);
    manager->SwitchSingle(5);
    manager->SwitchMulti();
    EXPECT_EQ(manager->Focus(), 5);
    EXPECT_EQ(manager->Chart(5)->TitleColor(), QColor(Qt::blue));
    manager->AdjustSwitch(csNormal, 3, false);
    // The slot in the state and the focus are separate values: the state names slot 1 while the
    // focus lands on 6. Chart 5 is now hidden, so a focus left there would point at a chart the
    // user cannot see.
    EXPECT_EQ(manager->State(), (TChartManager::TState{true, 1, TChartManager::mmFourCharts}));
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 6}));
    EXPECT_EQ(manager->Focus(), 6);
    EXPECT_EQ(manager->Chart(6)->TitleColor(), QColor(Qt::blue));
    EXPECT_EQ(manager->Chart(5)->TitleColor(), QColor(Qt::black));
    EXPECT_FALSE(manager->Action(4)->isVisible());
    EXPECT_TRUE(manager->Action(6)->isVisible());
}

TEST_F(ChartManagerTest, AStyleOfOneChartShowsSlotOneAndHidesTheChartActions)
{
    // With csNormal three rows would keep four charts, so the single chart here is the style's
    // doing. Not even the action of slot 1 stays visible.
    manager->AdjustSwitch(cs1Only, 3, false);
    EXPECT_EQ(Shown(), std::vector<int>{1});
    for (int n = 1; n <= 6; ++n)
        EXPECT_FALSE(manager->Action(n)->isVisible()) << n;
}

TEST_F(ChartManagerTest, AClickMovesTheFocusAndTheExportShowsTheFocusedChartAlone)
{
    Click(2);
    EXPECT_EQ(manager->Focus(), 2);
    EXPECT_EQ(manager->Chart(2)->TitleColor(), QColor(Qt::blue));
    EXPECT_EQ(manager->Chart(1)->TitleColor(), QColor(Qt::black));
    manager->SwitchExport();
    EXPECT_EQ(Shown(), std::vector<int>{2});
    // Chart 1 is hidden at this point. A click that reaches it all the same must not move the
    // focus away from the chart on show.
    Click(1);
    EXPECT_EQ(manager->Focus(), 2) << "no focus changes in the single view";

    manager->SwitchMulti();
    Click(6);
    manager->SwitchExport();
    EXPECT_EQ(manager->State(), (TChartManager::TState{false, 6, TChartManager::mmFourCharts}));
    EXPECT_EQ(Shown(), std::vector<int>{6});
}

TEST_F(ChartManagerTest, TheSixChartGridTurnsOnlyBeyondItsHysteresis)
{
    // More than three rows are needed to get the six charts whose grid is measured below.
    manager->AdjustSwitch(csNormal, 5, false);
    struct
    {
        int width;
        // True for two columns of three rows, false for three columns of two. The order of the
        // steps matters, as each starts from the grid the last one left: at a height of 1000, 1450
        // keeps three columns and 1390 turns them, then 1550 keeps two columns and 1610 turns
        // back.
        bool vertical;
    } steps[] = {{1700, false}, {1450, false}, {1390, true}, {1550, true}, {1610, false}};
    for (const auto &step : steps) {
        panel.resize(step.width, 1006); // a chart area 1000 high
        SCOPED_TRACE(step.width);
        EXPECT_EQ(manager->Vertical(), step.vertical);
        const int gap = 3;
        if (step.vertical) {
            // Chart 2 lies beside chart 1 and chart 3 begins the second row. Rows are (1000 - 6) /
            // 3 = 331 high, so that row starts at 331 + 3 = 334, without adding the first row's 2
            // pixels.
            EXPECT_EQ(manager->Chart(2)->geometry().top(), 2);
            EXPECT_EQ(manager->Chart(3)->geometry().top(), (1000 - 2 * gap) / 3 + gap);
        } else {
            // Chart 3 ends the first row and chart 4 begins the second: at a width of 1700 it is
            // (1700 - 6) / 3 = 564 wide, 498 high and starts at y = 501.
            EXPECT_EQ(manager->Chart(3)->geometry().top(), 2);
            EXPECT_EQ(manager->Chart(4)->geometry(),
                      QRect(0, (1000 - gap) / 2 + gap, (step.width - 2 * gap) / 3, (1000 - gap) / 2));
        }
    }
}

TEST_F(ChartManagerTest, TheWheelZoomsTheAxesItsModifiersChoose)
{
    const std::unique_ptr<TMeasFile> document = SavedMeasurement(folder, richtKfz1, 1);
    Show(*document);
    struct
    {
        Qt::KeyboardModifiers modifiers;
        int delta;
        int time; // -1 narrower, 0 unchanged, 1 wider
        // The same scale as for time. Control limits the zoom to the force axis and Alt to the
        // time axis; with both held Alt wins, as the last case shows.
        int force;
    } cases[] = {
        {Qt::NoModifier, 120, -1, -1},
        {Qt::ControlModifier, 120, 0, -1},
        {Qt::AltModifier, 120, -1, 0},
        {Qt::NoModifier, -120, 1, 1},
        {Qt::AltModifier | Qt::ControlModifier, 120, -1, 0},
    };
    TChart &chart = *manager->Chart(1);
    const auto span = [](QValueAxis *axis) { return axis->max() - axis->min(); };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.modifiers.toInt() << " " << c.delta);
        // Without this each case would start from the zoom of the one before.
        chart.UndoZoom();
        const double time = span(chart.BottomAxis());
        const double force = span(chart.LeftAxis());
        Wheel(chart, c.modifiers, c.delta, chart.PlotRect().center());
        // Reduces the change to its sign; differences within 1e-9 count as rounding, not as a
        // zoom.
        const auto change = [](double after, double before) {
            return after < before - 1e-9 ? -1 : after > before + 1e-9 ? 1 : 0;
        };
        EXPECT_EQ(change(span(chart.BottomAxis()), time), c.time);
        EXPECT_EQ(change(span(chart.LeftAxis()), force), c.force);
    }

    // Shift zooms six times as fast; zooming in pulls towards the mouse.
    chart.UndoZoom();
    const double time = span(chart.BottomAxis());
    const QRectF plot = chart.PlotRect();
    Wheel(chart, Qt::AltModifier, 120, plot.center());
    // The span one plain notch takes away, used below as the unit for the faster zoom and for the
    // shift of the middle.
    const double slow = time - span(chart.BottomAxis());
    chart.UndoZoom();
    // One pixel inside the right edge, still within the plot, so that the pull towards the mouse
    // is as strong as it can be.
    Wheel(chart, Qt::AltModifier | Qt::ShiftModifier, 120, QPointF(plot.right() - 1, plot.center().y()));
    EXPECT_NEAR(time - span(chart.BottomAxis()), 6 * slow, slow * 0.2);
    // The unzoomed span is 7 s, which gives 7 / 2 - 1 = 2.5 s. The middle has to move right by
    // more than one plain notch's worth.
    const double before = time / 2 - 1; // the middle of -1 .. 6 s without zoom
    const double after = (chart.BottomAxis()->min() + chart.BottomAxis()->max()) / 2;
    EXPECT_GT(after, before + slow);
}

TEST_F(ChartManagerTest, TheMainWindowsWheelGoesToTheFocusedChart)
{
    const auto span = [this](int slot) {
        QValueAxis *axis = manager->Chart(slot)->LeftAxis();
        return axis->max() - axis->min();
    };
    const auto wheel = [this](int slot) {
        TChart &chart = *manager->Chart(slot);
        // The global position lies over the given slot, yet the zoom must go to the focused chart;
        // the tests pass the other slot on purpose. Control confines it to the force axis, the one
        // that span measures.
        QWheelEvent event(QPointF(5, 5), chart.mapToGlobal(chart.PlotRect().center()), QPoint(),
                          QPoint(0, 240), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        return manager->HandleMouseWheel(event);
    };
    const double force = span(1);
    EXPECT_TRUE(wheel(6)) << "slot 1 has the focus after the start";
    EXPECT_LT(span(1), force);
    // Exact equality is meant: charts 1 and 6 start with the same force span, and the one without
    // the focus must not be touched.
    EXPECT_EQ(span(6), force);
    Click(6);
    EXPECT_TRUE(wheel(1));
    EXPECT_LT(span(6), force);
}

TEST_F(ChartManagerTest, PrintingChoosesTheChartsByStyleOptionAndRows)
{
    using S = TChartManager::TState;
    EXPECT_EQ(manager->Avail(cs1Only, 3), (S{false, 1, TChartManager::mmFourCharts}));
    EXPECT_EQ(manager->Avail(csNormal, 2), (S{true, 1, TChartManager::mmFourCharts}));
    // Four rows no longer fit the four charts, which have places for three, so the chart of all
    // rows is chosen alone. Below, the option brings the same answer for two rows.
    EXPECT_EQ(manager->Avail(csNormal, 4), (S{false, 6, TChartManager::mmFourCharts}));
    options.Charts = 1;
    EXPECT_EQ(manager->Avail(csNormal, 2), (S{false, 6, TChartManager::mmFourCharts}));
}

// The texts of the chart's labels and titles as its scene holds them.
QStringList ChartTexts(TChart &chart)
{
    QStringList texts;
    // The scene also holds lines, curves and other items, all as base pointers, so the cast picks
    // out the texts. Hidden texts are left out because nobody sees them.
    for (const QGraphicsItem *item : chart.scene()->items())
        if (const auto *text = dynamic_cast<const QGraphicsTextItem *>(item); text && text->isVisible())
            texts << text->toPlainText();
    return texts;
}

// Grid lines come about every 50 pixels across; up, about every 25 pixels, but never closer than the
// force labels fit: a label that does not fit is cut to "...". Every chart keeps a few force labels.
TEST_F(ChartManagerTest, GridLinesComeAboutEveryFiftyPixelsAcrossAndUpAsTheLabelsFit)
{
    // Counted on the full width, 500 pixels make 10 parts of 0.7 s, 780 make 15.6 of 0.45 s and
    // 1500 make 30 of 0.23 s. The expected intervals are the next step up in the series 1, 2, 5:
    // 1.0, 0.5 and 0.5.
    const struct
    {
        QSize size;
        double force;
        double across; // 7 s over a part for every 50 pixels of the width
    } cases[] = {
        {{500, 300}, 200, 1.0},   // small
        {{780, 380}, 1000, 0.5},  // a chart of the multi view on a screen 1000 pixels high
        {{1500, 760}, 1000, 0.5}, // one chart alone there
        {{500, 2000}, 200, 1.0},  // tall
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size.height());
        TChart &chart = *manager->Chart(1);
        chart.resize(c.size);
        chart.BottomAxis()->setRange(-1, 6);
        chart.LeftAxis()->setRange(0, c.force);
        // Comes after the size and both ranges are set, since the grid has to suit all three.
        manager->AdjustGrid(chart);
        // The result is not used; the call is there for its effect on the chart, so keep it ahead
        // of reading the ticks and texts.
        chart.PlotRect();
        EXPECT_EQ(chart.BottomAxis()->tickInterval(), c.across);
        // At least four intervals over the range: steps of 50 at most for 200, of 250 at most for
        // 1000.
        EXPECT_LE(chart.LeftAxis()->tickInterval(), c.force / 4);
        const QStringList texts = ChartTexts(chart);
        // Counts the labels of both axes, as the texts are not told apart; titles do not parse as
        // numbers and drop out.
        const auto numbers = std::count_if(texts.begin(), texts.end(), [](const QString &text) {
            bool number = false;
            text.toDouble(&number);
            return number;
        });
        EXPECT_GE(numbers, 3) << texts.join(u'|').toStdString();
        EXPECT_FALSE(texts.join(u'|').contains(QStringLiteral("..."))) << texts.join(u'|').toStdString();
    }
}

// A vehicle measurement in the multi view of four charts, as on a screen of 1600 x 1000: every force
// label is whole.
TEST_F(ChartManagerTest, TheMultiViewShowsEveryForceLabelWhole)
{
    panel.resize(1600, 780);
    const std::unique_ptr<TMeasFile> document = SavedMeasurement(folder, richtKfz1, 3);
    Show(*document);
    // In the single view the loop below would check one chart only and still pass.
    ASSERT_TRUE(manager->State().IsMulti);
    for (int slot : Shown()) {
        SCOPED_TRACE(slot);
        TChart &chart = *manager->Chart(slot);
        chart.PlotRect();
        const QStringList texts = ChartTexts(chart);
        // An empty list contains no "..." either, so the check after this one means something only
        // if labels were found.
        EXPECT_GT(texts.size(), 4);
        EXPECT_FALSE(texts.join(u'|').contains(QStringLiteral("..."))) << texts.join(u'|').toStdString();
    }
}

TEST_F(ChartManagerTest, AMeasurementFillsEachSlotWithItsRowAndTheAllRowsChartWithEveryShownRow)
{
    const std::unique_ptr<TMeasFile> document = SavedMeasurement(folder, richtKfz1, 4);
    Show(*document);
    ASSERT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    for (int n = 1; n <= 5; ++n) {
        const QImage image = Render(*manager->Chart(n));
        SCOPED_TRACE(n);
        EXPECT_EQ(manager->Chart(n)->Title(), QStringLiteral("Messung %1").arg(n));
        // Compares two truth values: slots 1 to 4 must have more than 50 pixels of the curve, and
        // slot 5, which has a title but no row, must not.
        EXPECT_EQ(CountPixels(image, image.rect(), LineColor) > 50, n <= 4);
        EXPECT_GT(CountPixels(image, image.rect(), QColor(221, 255, 221)), 1000) << "the valid zone";
    }
    const QImage all = Render(*manager->Chart(6));
    // One colour for each of the four rows, so a row missing from the chart fails under its own
    // colour.
    const QColor rowColors[] = {Qt::blue, QColor(0, 128, 64), QColor(128, 0, 0), QColor(128, 0, 128)};
    for (const QColor &color : rowColors)
        EXPECT_GT(CountPixels(all, all.rect(), color), 50) << color.name().toStdString();
    EXPECT_EQ(CountPixels(all, all.rect(), QColor(221, 255, 221)), 0) << "no valid zone for all rows";
}

TEST_F(ChartManagerTest, TheShownChartIsExportedAsPictureAndAsMetafile)
{
    const std::unique_ptr<TMeasFile> document = SavedMeasurement(folder, richtKfz1, 1);
    Show(*document);
    TChart &chart = *manager->Chart(1);
    for (const auto &[format, name] :
         {std::pair{ftPng, "chart.png"}, {ftJpg, "chart.jpg"}, {ftBmp, "chart.bmp"}}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        manager->ExportChart(format, path);
        const QImage image = QImageReader(path).read();
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.size(), chart.size());
        // JPEG compression is lossy and shifts colours, so only the lossless formats are searched
        // for the exact curve colour.
        if (format != ftJpg) {
            EXPECT_GT(CountPixels(image, image.rect(), LineColor), 50) << name;
        }
    }

    const QString emf = folder.filePath(QStringLiteral("chart.emf"));
    manager->ExportChart(ftEmf, emf);
    QFile file(emf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString svg = EmfSvg::ToSvg(file.readAll());
    ASSERT_FALSE(svg.isEmpty());
    const QStringList texts = EmfSvg::Texts(svg);
    EXPECT_TRUE(texts.contains(QStringLiteral("Zeit / s")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Messung 1")));
    // The curve: many short lines in its colour whose highest point is the row's peak of 150 N.
    const QPolygonF curve = EmfSvg::StrokedPoints(EmfSvg::Shapes(svg), LineColor);
    // Has to stop the test: on an empty curve min_element returns end(), which is dereferenced
    // below.
    ASSERT_GT(curve.size(), 200);
    // y grows downwards, so the smallest y is the highest point.
    const auto top = std::min_element(curve.begin(), curve.end(),
                                      [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
    // The metafile is drawn in the chart's own pixel coordinates, which is why a point of it can
    // be compared with YToPixel.
    EXPECT_NEAR(top->y(), chart.YToPixel(150.0), 1.5);
    const QPolygonF zone = [&] {
        QPolygonF points;
        for (const EmfSvg::TShape &shape : EmfSvg::Shapes(svg))
            if (shape.Fill == QStringLiteral("#DDFFDD"))
                points += shape.Points;
        return points;
    }();
    EXPECT_FALSE(zone.isEmpty()) << "the valid zone";

    // The folder does not exist, so writing has to fail. Pictures and metafiles are both tried, as
    // each must report it by an exception.
    const QString blocked = folder.filePath(QStringLiteral("no-such-folder/chart.png"));
    EXPECT_THROW(manager->ExportChart(ftPng, blocked), EMorvellant);
    EXPECT_THROW(manager->ExportChart(ftEmf, folder.filePath(QStringLiteral("no-such-folder/chart.emf"))),
                 EMorvellant);
    manager->ExportChart(ftPdf, folder.filePath(QStringLiteral("chart.pdf")));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("chart.pdf")))) << "other formats do nothing";
}

} // namespace
