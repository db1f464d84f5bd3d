/*
 * Tests how a line series reduces a million samples to drawable points. The fixture gives a chart
 * fixed axes and a spiked row; the tests then change the axis range or the samples and read
 * points() again, which follows the visible window. Wide windows must yield an envelope that keeps
 * the extremes, narrow ones the samples themselves.
 */
#include "app/charts/Chart.View.h"
#include "app/tests/ChartFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ChartFixture;

namespace {

constexpr int Million = 1000000;
const QColor Blue(Qt::blue);

// A quiet row of a million samples at 10 kHz with one sample far up and one far down.
std::vector<double> SpikedRow()
{
    // The sine stays within 40 to 60, so the two spikes are the row's sole maximum and minimum.
    std::vector<double> y(Million);
    for (int i = 0; i < Million; ++i)
        y[static_cast<std::size_t>(i)] = 50.0 + 10.0 * std::sin(i * 0.001);
    y[300001] = 280.0;
    y[700003] = 5.0;
    return y;
}

class EnvelopeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        chart.resize(800, 400);
        chart.BottomAxis()->setRange(0, 100);
        chart.LeftAxis()->setRange(0, 300);
        line = new TLineSeries;
        line->setColor(Blue);
        chart.AddSeries(line);
        // At 0.0001 per sample the last one lies at 99.9999, so the bottom axis of 0 to 100 shows
        // the whole row.
        line->SetSamples(0.0, 1e-4, SpikedRow());
    }

    TChart chart;
    TLineSeries *line = nullptr;
};

TEST_F(EnvelopeTest, AMillionSamplesAreDrawnFromTwoPointsPerPixelColumnAndKeepEveryPeak)
{
    const QList<QPointF> points = line->points();
    const int columns = static_cast<int>(std::ceil(chart.PlotRect().width()));
    // The upper bound allows a low and a high per pixel column; the lower one catches an envelope
    // that is too coarse.
    EXPECT_LE(points.size(), 2 * columns);
    EXPECT_GE(points.size(), columns);
    const auto [low, high] = std::minmax_element(
        points.begin(), points.end(), [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
    EXPECT_EQ(high->y(), 280.0);
    // Sample 300001 x 0.0001 = 30.0001: a peak must keep its own position, not that of its column.
    EXPECT_NEAR(high->x(), 30.0001, 1e-9);
    EXPECT_EQ(low->y(), 5.0);
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                               [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); }));

    // Both single samples reach the screen.
    const QImage image = Render(chart);
    // The 3 x 3 square around the computed pixel allows for one pixel of rounding.
    const int x = static_cast<int>(std::lround(chart.XToPixel(30.0001)));
    const int y = static_cast<int>(std::lround(chart.YToPixel(280.0)));
    EXPECT_GT(CountPixels(image, QRect(x - 1, y - 1, 3, 3), Blue), 0);
    const int x2 = static_cast<int>(std::lround(chart.XToPixel(70.0003)));
    const int y2 = static_cast<int>(std::lround(chart.YToPixel(5.0)));
    EXPECT_GT(CountPixels(image, QRect(x2 - 1, y2 - 1, 3, 3), Blue), 0);
}

TEST_F(EnvelopeTest, ZoomingInDrawsTheSamplesThemselves)
{
    // The window spans samples 300000 to 300100, 101 with both ends, and so includes the spike at
    // 300001.
    chart.BottomAxis()->setRange(30.0, 30.01); // 100 samples
    const QList<QPointF> points = line->points();
    ASSERT_GE(points.size(), 101);
    ASSERT_LE(points.size(), 103) << "the window's samples and at most one beyond each edge";
    EXPECT_LE(points.front().x(), 30.0);
    // One sample beyond the edge is a step of 0.0001 away; the further half step absorbs rounding.
    EXPECT_GE(points.front().x(), 30.0 - 1.5e-4);
    EXPECT_GE(points.back().x(), 30.01);
    EXPECT_LE(points.back().x(), 30.01 + 1.5e-4);
    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [](const QPointF &p) { return p.y() == 280.0; }));

    chart.ZoomTo(chart.PlotRect().adjusted(-2000, 0, 2000, 0));
    EXPECT_LE(line->points().size(), 2 * static_cast<int>(std::ceil(chart.PlotRect().width())))
        << "zooming out again goes back to the envelope";
}

TEST_F(EnvelopeTest, SamplesThatAreNotFiniteAreNeverDrawn)
{
    // The NaNs sit at multiples of 7. Indexes 5000, 900000 and 600000 leave remainders 2, 3 and 2,
    // so the special values set below don't replace a NaN.
    std::vector<double> y(Million, 20.0);
    for (int i = 0; i < Million; i += 7)
        y[static_cast<std::size_t>(i)] = std::numeric_limits<double>::quiet_NaN();
    y[5000] = std::numeric_limits<double>::infinity();
    y[900000] = -std::numeric_limits<double>::infinity();
    y[600000] = 90.0;
    line->SetSamples(0.0, 1e-4, y);
    const QList<QPointF> wide = line->points();
    // This window covers samples 4900 to 5100 with the infinity at 5000, so the narrow case meets
    // both NaN and infinity.
    chart.BottomAxis()->setRange(0.49, 0.51);
    const QList<QPointF> narrow = line->points();
    for (const QList<QPointF> &points : {wide, narrow}) {
        ASSERT_FALSE(points.isEmpty());
        for (const QPointF &p : points)
            ASSERT_TRUE(std::isfinite(p.y())) << p.x();
    }
    // The peak must survive although sample 599998, two places before it, is NaN.
    EXPECT_TRUE(std::any_of(wide.begin(), wide.end(), [](const QPointF &p) { return p.y() == 90.0; }));
    double low = 0;
    double high = 0;
    ASSERT_TRUE(line->YRange(low, high));
    EXPECT_EQ(low, 20.0);
    EXPECT_EQ(high, 90.0);
}

TEST_F(EnvelopeTest, ASharedSeriesShowsTheSourceUntilItIsFilledAgain)
{
    TChart other;
    other.resize(400, 300);
    other.BottomAxis()->setRange(0, 100);
    auto *copy = new TLineSeries;
    other.AddSeries(copy);
    copy->ShareSamples(*line);
    EXPECT_EQ(copy->Count(), Million);
    // The limit comes from the other chart's own, smaller plot, not from that of the source's
    // chart.
    EXPECT_LE(copy->points().size(), 2 * static_cast<int>(std::ceil(other.PlotRect().width())));
    // Refilling the source with three samples must leave the copy its million.
    line->SetSamples(0.0, 1.0, {1, 2, 3});
    EXPECT_EQ(copy->Count(), Million);
    line->Clear();
    // Sharing again takes over the source's present state, here an empty one.
    copy->ShareSamples(*line);
    EXPECT_EQ(copy->Count(), 0);
    EXPECT_TRUE(copy->points().isEmpty());
}

} // namespace
