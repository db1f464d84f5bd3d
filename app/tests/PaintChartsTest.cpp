/*
 * Checks chart painting in two ways: by the ranges, titles and samples that charts and series hold
 * afterwards, and by counting coloured pixels in a rendered image. The usual path loads a rule's
 * defaults, fills series from rows, scales the axes and renders. Filling comes before scaling
 * because an automatic axis takes its range from the samples. Valid zone, texts and legend are
 * painted by callbacks that run inside Render, so they are tested through the image alone. Pixel
 * positions come from the chart itself, which keeps the checks independent of the exact layout.
 */
#include "app/paint/Paint.Charts.h"
#include "app/paint/Paint.Form.h"
#include "app/tests/ChartFixture.h"
#include "measurement/Rows.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ChartFixture;

namespace {

// Used as samples that scaling has to skip. NaN compares false with everything, itself included,
// so it cannot be found by an ordinary comparison.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
const QColor Blue(Qt::blue);
const QColor Navy(0, 0, 128);

// The numbers expected in the tests, such as the 25 N trigger or the 100 N zone, are those that
// LoadDefault sets for the standard. A test that needs other limits changes them on the returned
// rule before it calls the painting code.
PRule NewRule(TRichtlinie standard)
{
    PRule rule = TRule::CreateRule(standard);
    rule->LoadDefault();
    return rule;
}

// One row of the table: the inputs of ScaleAxis, then the range and direction expected. low stays
// below high even for a reversed axis, since the direction is held in reverse and not in the order
// of the limits.
struct TScaleCase
{
    const char *name;
    bool minAuto, maxAuto;
    double min, max;
    std::vector<double> samples; // one series when not empty, Y = these, X = 0, 1, 2 ...
    double low, high;
    bool reverse;
};

TEST(ScaleAxisTest, TheForceAxisFollowsLimitsAndCurvesByTheTable)
{
    // With a fixed minimum the tenth is taken from that limit and not from the lowest sample: 0 to
    // 150 gives 150 + 15 = 165, while 10 to 150 would give 164. With both ends automatic each end
    // moves out, so 10 to 20 becomes 9 to 21.
    const TScaleCase cases[] = {
        {"equal limits span one unit", false, false, 2, 2, {}, 2, 3, false},
        {"a minimum above the maximum turns the axis round", false, false, 6, -1, {}, -1, 6, true},
        {"a flat curve at F widens by a tenth of F", true, true, 0, 200, {50, 50, 50}, 45, 55, false},
        {"a flat curve at 0 widens by 0.1", true, true, 0, 200, {0, 0, 0}, -0.1, 0.1, false},
        {"an automatic maximum adds a tenth of the span", false, true, 0, 200, {10, 150, 20}, 0, 165, false},
        {"without automatic ends the limits stand", false, false, 0, 200, {10, 500, 20}, 0, 200, false},
        {"NaN and infinite samples never reach the range",
         true,
         true,
         0,
         200,
         {NaN, Inf, 10, 20, -Inf},
         9,
         21,
         false},
        {"a curve without a finite sample keeps the limits", true, true, 0, 200, {NaN, Inf}, 0, 200, false},
    };
    for (const TScaleCase &c : cases) {
        SCOPED_TRACE(c.name);
        TChart chart;
        // Without samples the chart gets no series at all, so the first two cases test the limits
        // alone.
        if (!c.samples.empty()) {
            auto *line = new TLineSeries;
            chart.AddSeries(line);
            line->SetSamples(0.0, 1.0, c.samples);
        }
        ScaleAxis(chart, chart.LeftAxis(), c.minAuto, c.maxAuto, c.min, c.max);
        // Compared with a tolerance because tenths such as 0.1 have no exact binary form.
        EXPECT_NEAR(chart.LeftAxis()->min(), c.low, 1e-9);
        EXPECT_NEAR(chart.LeftAxis()->max(), c.high, 1e-9);
        EXPECT_EQ(chart.LeftAxis()->isReverse(), c.reverse);
    }
}

TEST(ScaleAxisTest, TheTimeAxisTakesTheShownCurvesTimesOnly)
{
    TChart chart;
    auto *shown = new TLineSeries;
    auto *hidden = new TLineSeries;
    chart.AddSeries(shown);
    chart.AddSeries(hidden);
    // Start and step come first, so the five samples lie at -0.5, 0, 0.5, 1 and 1.5 s. The NaN
    // values at both ends take their times out of the range as well.
    shown->SetSamples(-0.5, 0.5, {NaN, 1, 2, 3, NaN}); // finite from 0 s to 1 s
    // These times run from -100 s to -98 s. If the hidden curve counted, the minimum would fall
    // far below the expected -0.1.
    hidden->SetSamples(-100.0, 1.0, {1, 2, 3});
    hidden->setVisible(false);
    // Both ends are automatic, so the limits -1 and 6 must not show in the result: 0 to 1 s widens
    // by 0.1 at each end.
    ScaleAxis(chart, chart.BottomAxis(), true, true, -1, 6);
    EXPECT_NEAR(chart.BottomAxis()->min(), -0.1, 1e-9);
    EXPECT_NEAR(chart.BottomAxis()->max(), 1.1, 1e-9);
}

TEST(ChartScalingsTest, TimeLimitsOfOneInstantSpanOneSecondAndReversedLimitsTurnTheAxis)
{
    // The const covers the pointer and not the rule behind it, so the limits can still be changed
    // below.
    const PRule rule = NewRule(richtKfz1);
    TChart chart;
    rule->Limit.Bas.Tmin = rule->Limit.Bas.Tmax = 3;
    TChartScalings::Execute(*rule, chart);
    EXPECT_EQ(chart.BottomAxis()->min(), 3);
    EXPECT_EQ(chart.BottomAxis()->max(), 4);
    rule->Limit.Bas.Tmin = 6;
    rule->Limit.Bas.Tmax = -1;
    // Runs on the chart that was already scaled to 3 to 4, so it also shows that a new call
    // replaces the earlier range.
    TChartScalings::Execute(*rule, chart);
    EXPECT_EQ(chart.BottomAxis()->min(), -1);
    EXPECT_EQ(chart.BottomAxis()->max(), 6);
    EXPECT_TRUE(chart.BottomAxis()->isReverse());
    // The force axis starts at 0 and ends at the chart maximum of the limits.
    EXPECT_EQ(chart.LeftAxis()->min(), 0);
    EXPECT_EQ(chart.LeftAxis()->max(), rule->Limit.Bas.Fmax);
}

TEST(ChartScalingsTest, AnAutomaticForceAxisOverAFlatCurveWidensByATenthOrByPointOne)
{
    const PRule rule = NewRule(richtKfz1);
    rule->Limit.Bas.Fauto = true;
    // Only the upper end moves here. At 50 N a tenth is 5, which gives 55. At 0 N a tenth would be
    // 0 and leave the axis without height, so 0.1 is used instead.
    for (const auto &[force, top] : {std::pair{50.0, 55.0}, {0.0, 0.1}}) {
        SCOPED_TRACE(force);
        TRows rows;
        AddRow(rows, 200, 0.01, [force](int) { return force; });
        TChart chart;
        auto *line = new TLineSeries;
        // Tag picks the row and counts from 1, so this series takes the first row.
        line->Tag = 1;
        chart.AddSeries(line);
        // Has to run before the scaling, which would otherwise find a series without samples and
        // no force to follow.
        TChartFillRow::Execute(*rule, rows, *line);
        TChartScalings::Execute(*rule, chart);
        EXPECT_EQ(chart.LeftAxis()->min(), 0.0);
        EXPECT_NEAR(chart.LeftAxis()->max(), top, 1e-12);
    }
}

TEST(ChartFillRowTest, TheFirstRiseAboveTheTriggerIsTimeZero)
{
    const PRule rule = NewRule(richtKfz1); // trigger 25 N, time axis -1 s to 6 s
    TRows rows;
    // Samples 0 to 149 stay at 5 N, below the trigger, and sample 150 is the first above it. With
    // a step of 0.01 s the row therefore begins at -1.50 s and its last sample, 399, lies at (399
    // - 150) * 0.01 = 2.49 s.
    AddRow(rows, 400, 0.01, [](int i) { return i < 150 ? 5.0 : 120.0; });
    TChart chart;
    chart.resize(700, 400);
    auto *line = new TLineSeries;
    line->Tag = 1;
    line->setColor(Blue);
    chart.AddSeries(line);
    TChartFillRow::Execute(*rule, rows, *line);
    TChartScalings::Execute(*rule, chart);
    double first = 0;
    double last = 0;
    // An assertion, since first and last mean nothing when the series has no range.
    ASSERT_TRUE(line->XRange(first, last));
    EXPECT_NEAR(first, -1.5, 1e-9);
    EXPECT_NEAR(last, 2.49, 1e-9);

    // On the screen the step stands at the pixel of time 0.
    const QImage image = Render(chart);
    const QRectF plot = chart.PlotRect();
    // Pixel rows count downwards, so y120 is smaller than y5 and the loop below runs from the top
    // of the step to its foot.
    const int zero = static_cast<int>(std::lround(chart.XToPixel(0.0)));
    const int y5 = static_cast<int>(chart.YToPixel(5.0));
    const int y120 = static_cast<int>(chart.YToPixel(120.0));
    // Leaves out three pixels at each end, where the corners of the curve lie. Every row between
    // needs blue within one pixel of time 0, which allows for rounding and smoothing; the first
    // gap ends the test.
    for (int y = y120 + 3; y <= y5 - 3; ++y)
        ASSERT_GT(CountPixels(image, QRect(zero - 1, y, 3, 1), Blue), 0) << "the rising edge at " << y;
    // Four pixels before the step nothing may be drawn above the 5 N line, and four pixels after
    // it the curve must already be at 120 N. Together they fix the step from both sides.
    EXPECT_FALSE(ColumnHas(image, zero - 4, static_cast<int>(plot.top()), y5 - 3, Blue));
    EXPECT_TRUE(ColumnHas(image, zero + 4, y120 - 1, y120 + 1, Blue));
}

TEST(ChartFillRowTest, ASeriesWithoutItsRowStaysEmptyButShown)
{
    const PRule rule = NewRule(richtKfz1);
    TRows rows;
    AddRow(rows, 10, 0.01, [](int) { return 1.0; });
    TLineSeries line;
    // Only one row exists, so Tag 2 points past the end.
    line.Tag = 2;
    // Hidden beforehand, so that the last check proves that Execute shows the series even when it
    // finds no row.
    line.setVisible(false);
    TChartFillRow::Execute(*rule, rows, line);
    EXPECT_EQ(line.Count(), 0);
    EXPECT_TRUE(line.isVisible());
}

// title and left are the texts expected after the call. The value "alt" in them means that the
// chart must be left as it was.
struct TCaptionCase
{
    TRichtlinie standard;
    TChartStyle style;
    int tag;
    QString title, left;
};

TEST(ChartCaptionsTest, TitlesAndAxisCaptionsFollowTheChartStyle)
{
    // The same tag gives different results by style: tag 2 is numbered under csNormal but left
    // alone under cs1Only, which captions the chart with tag 1. The last case shows that the unit
    // of force comes from the rule.
    const TCaptionCase cases[] = {
        {richtKfz1, csNormal, 2, "Messung 2", "Kraft / N"},
        {richtKfz1, csNormal, 6, "Alle Messungen", "Kraft / N"},
        {richtKfz1, cs1IsAll, 3, "Kraftverläufe", "Kraft / N"},
        {richtKfz1, cs1Only, 1, "Kraftverlauf", "Kraft / N"},
        {richtKfz1, cs1Only, 2, "alt", "alt"},
        {richtAuf3, cs1Only, 1, "Kraftverlauf", "Kraft / lbf"},
    };
    for (const TCaptionCase &c : cases) {
        SCOPED_TRACE(c.tag);
        TChart chart;
        chart.Tag = c.tag;
        // Set before the call, so that an untouched title differs from one that was emptied.
        chart.SetTitle(QStringLiteral("alt"));
        chart.LeftAxis()->setTitleText(QStringLiteral("alt"));
        TChartCaptions::Execute(*NewRule(c.standard), c.style, chart);
        EXPECT_EQ(chart.Title(), c.title);
        EXPECT_EQ(chart.LeftAxis()->titleText(), c.left);
        // The time axis gets no text beforehand, so an untouched one is empty here and not "alt".
        EXPECT_EQ(chart.BottomAxis()->titleText(), c.left == "alt" ? QString() : QStringLiteral("Zeit / s"));
    }
}

// Draws the zone on a chart without curves. Axis ranges are set by hand rather than by
// TChartScalings, so that the zone reaches past both ends of the time axis.
class ValidZoneTest : public testing::Test
{
protected:
    QImage Draw(const TValidZoneLook &look)
    {
        chart.resize(600, 400);
        chart.BottomAxis()->setRange(-1, 6);
        chart.LeftAxis()->setRange(0, 200);
        // The callback refers to look by reference, and look lives only as long as the call. The
        // rendering therefore takes place inside Draw, and each call sets the callback again.
        chart.OnBeforeDrawAxes = [&](TChart &c, QPainter &painter) {
            TChartBeforeDraw::Execute(*rule, c, painter, 1, look);
        };
        return Render(chart);
    }

    PRule rule = NewRule(richtKfz1); // the zone runs from -6 s to 12 s up to 100 N
    TChart chart;
    const QColor zone{221, 255, 221};
};

TEST_F(ValidZoneTest, VerticesBeyondTheAxesLieOnThePlotBorder)
{
    const QImage image = Draw({true, zone});
    const QRect plot = chart.PlotRect().toRect();
    // 10 N lies well inside the zone and 150 N above its 100 N peak. The zone must touch both
    // sides of the plot at 10 N without spilling over them.
    const int y10 = static_cast<int>(chart.YToPixel(10));
    const int y150 = static_cast<int>(chart.YToPixel(150));
    EXPECT_TRUE(ColumnHas(image, plot.left() + 1, y10 - 2, y10 + 2, zone));
    EXPECT_TRUE(ColumnHas(image, plot.right() - 1, y10 - 2, y10 + 2, zone));
    EXPECT_EQ(CountPixels(image, QRect(0, 0, plot.left() - 1, image.height()), zone), 0);
    EXPECT_EQ(CountPixels(image, QRect(plot.right() + 2, 0, image.width(), image.height()), zone), 0);
    EXPECT_EQ(CountPixels(image, QRect(plot.left(), plot.top(), plot.width(), y150 - plot.top()), zone), 0)
        << "nothing above the peak limit";
}

TEST_F(ValidZoneTest, NothingIsDrawnWhenTheOptionIsOff)
{
    const QImage image = Draw({false, zone});
    EXPECT_EQ(CountPixels(image, image.rect(), zone), 0);
}

// Scaling the 8 point font down to a chart of 40 by 20 would reach 0, and Qt warns about point
// sizes that are not positive. The size therefore ends at 1.
TEST(ChartTextsTest, ATinyChartWritesItsTextsInAValidFontSize)
{
    TChart chart;
    chart.FootFont.setPointSize(8);
    chart.resize(40, 20);
    EXPECT_EQ(TChartPaint::TextSize(chart), 1);
    chart.resize(1000, 600);
    EXPECT_EQ(TChartPaint::TextSize(chart), 7);

    // Static because the message handler is a plain function pointer, so its lambda cannot
    // capture. The list outlives the test and is emptied for the case that the test is repeated in
    // one process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type != QtDebugMsg)
                warnings.append(text);
        });
    const PRule rule = NewRule(richtKfz1);
    chart.resize(40, 20);
    chart.OnAfterDraw = [&](TChart &c, QPainter &painter) { TChartAfterDraw::Execute(*rule, c, painter, 1); };
    Render(chart);
    // Restored before the result is checked, so that messages of later tests do not land in this
    // list.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST(ChartTextsTest, ARowWithoutAValidBoxTimeLeavesOutOnlyTheFirstLine)
{
    const PRule rule = NewRule(richtKfz1);
    rule->Sen[0].Info.Present = true;
    rule->Sen[0].Ergebnis.Zeitpunkt = {2024, 5, 17, 14, 30, 15, 0};
    rule->Sen[0].Ergebnis.ID = {7, 1};
    rule->Sen[0].Ergebnis.Sensor = {4321, 'A', 1, 99};
    rule->Sen[0].Ergebnis.CalDate = {2024, 1, 15};
    // Renders a new chart on each call and counts text pixels below the plot in one half: side 0
    // covers x from 0 to 349, side 1 from 350 to 699. The rule is read through a reference, so a
    // changed date shows in the next call.
    const auto texts = [&](int side) {
        TChart chart;
        chart.resize(700, 400);
        chart.TextRoom = &TChartPaint::TextRoom;
        chart.OnAfterDraw = [&](TChart &c, QPainter &painter) {
            TChartAfterDraw::Execute(*rule, c, painter, 1);
        };
        const QImage image = Render(chart);
        const int bottom = static_cast<int>(chart.PlotRect().bottom()) + 1;
        return CountPixels(image, QRect(side * 350, bottom, 350, image.height() - bottom), Navy, 150);
    };
    const int leftValid = texts(0);
    const int rightValid = texts(1);
    // There is no month 13, which makes the whole time invalid. The counts for the valid time had
    // to be taken before this.
    rule->Sen[0].Ergebnis.Zeitpunkt.Monat = 13;
    const int leftInvalid = texts(0);
    EXPECT_GT(leftInvalid, 0) << "the number stays";
    EXPECT_LT(leftInvalid, leftValid / 2) << "the time of measurement goes";
    EXPECT_EQ(texts(1), rightValid) << "sensor and calibration stay";
}

// The slots of a file of fewer measurements than charts hold no box data: no number, sensor or
// calibration date is written under them, while the slot of a measurement keeps its texts.
TEST(ChartTextsTest, AnEmptySlotWritesNoTexts)
{
    const PRule rule = NewRule(richtKfz1);
    // Sen counts from 0 but the index given to Execute from 1, so this entry belongs to index 1,
    // and index 2 finds a slot that is not present.
    rule->Sen[0].Info.Present = true;
    rule->Sen[0].Ergebnis.ID = {7, 1};
    const auto texts = [&](int index) {
        TChart chart;
        chart.resize(700, 400);
        chart.TextRoom = &TChartPaint::TextRoom;
        chart.OnAfterDraw = [&](TChart &c, QPainter &painter) {
            TChartAfterDraw::Execute(*rule, c, painter, index);
        };
        const QImage image = Render(chart);
        const int bottom = static_cast<int>(chart.PlotRect().bottom()) + 1;
        return CountPixels(image, QRect(0, bottom, image.width(), image.height() - bottom), Navy, 150);
    };
    EXPECT_GT(texts(1), 0) << "the measured slot";
    EXPECT_EQ(texts(2), 0) << "the empty slot";
}

TEST(ChartTextsTest, TheAllRowsLegendShowsTheShownCurvesInTheirColours)
{
    const PRule rule = NewRule(richtKfz1);
    TChart chart;
    chart.resize(700, 400);
    // The colours differ from each other, so each count below belongs to one legend entry.
    const QColor colors[] = {Qt::blue, QColor(0, 128, 64), QColor(128, 0, 0)};
    for (const QColor &color : colors) {
        auto *line = new TLineSeries;
        line->setColor(color);
        chart.AddSeries(line);
    }
    chart.Series()[1]->setVisible(false);
    chart.TextRoom = &TChartPaint::TextRoom;
    chart.OnAfterDraw = [&](TChart &c, QPainter &painter) {
        TChartAllAfterDraw::Execute(*rule, c, painter, 3);
    };
    const QImage image = Render(chart);
    const QRect below(0, static_cast<int>(chart.PlotRect().bottom()) + 1, 700, 400);
    EXPECT_GT(CountPixels(image, below, colors[0]), 10);
    EXPECT_EQ(CountPixels(image, below, colors[1]), 0);
    EXPECT_GT(CountPixels(image, below, colors[2]), 10);
}

TEST(FormPaintTest, MoreThanSixSeriesUseTheDynamicChartInOneColourWithoutLegend)
{
    TFormPaint form;
    form.SetRule(NewRule(richtKfz1));
    TRows rows;
    for (int i = 0; i < 8; ++i)
        AddRow(rows, 300, 0.01, [i](int) { return 20.0 * (i + 1); });
    // Repeats the order the form needs: InitChart decides which chart is in use, then GetLine
    // gives its series and Chart the one to render. The caller has to release the previous series
    // with DoneChart before another count.
    const auto fill = [&](int count) {
        form.InitChart(count);
        for (int i = 0; i < count; ++i)
            TChartFillRow::Execute(*form.Rule(), rows[i], *form.GetLine(i));
        TChart &chart = *form.Chart();
        TChartCaptions::Execute(*form.Rule(), cs1IsAll, chart);
        return Render(chart);
    };
    const QImage eight = fill(8);
    ASSERT_TRUE(form.IsDyn());
    EXPECT_EQ(form.Chart(), form.ChartDyn());
    // Valid indexes run from 0 to 7, so 8 is the first past the end.
    EXPECT_EQ(form.GetLine(8), nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(form.GetLine(i)->color(), QColor(Qt::blue));
    const int below = static_cast<int>(form.ChartDyn()->PlotRect().bottom()) + 1;
    // All eight curves are blue, so a legend would show as blue below the plot.
    EXPECT_EQ(CountPixels(eight, QRect(0, below, eight.width(), eight.height()), Blue), 0) << "no legend";

    form.DoneChart();
    EXPECT_TRUE(form.ChartDyn()->Series().isEmpty());
    // Three series go back to the static chart, where each has its own colour and a legend entry.
    const QImage three = fill(3);
    ASSERT_FALSE(form.IsDyn());
    const int statBelow = static_cast<int>(form.ChartStat()->PlotRect().bottom()) + 1;
    const QRect legend(0, statBelow, three.width(), three.height());
    EXPECT_GT(CountPixels(three, legend, Blue), 10);
    EXPECT_GT(CountPixels(three, legend, QColor(0, 128, 64)), 10);
    EXPECT_EQ(CountPixels(three, legend, QColor(128, 128, 0)), 0) << "the fourth series is not in use";
}

} // namespace
