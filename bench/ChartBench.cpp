// Redrawing a force-curve chart of five long rows against the same chart of five short rows, and the
// main window's six charts after a zoom.
#include "app/charts/Chart.View.h"

#include "AlternateTiming.h"
#include "AnchorTiming.h"
#include "MainWindowSample.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr int RowCount = 5;
const QSize ImageSize(1600, 900);

// Closings every 2 s over the row's whole span, with noise of a few newtons.
std::vector<double> Closings(int count, double step, unsigned seed)
{
    std::mt19937 noise(seed);
    std::uniform_real_distribution<double> jitter(-2.0, 2.0);
    std::vector<double> y(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = std::fmod(i * step, 2.0);
        const double force = t < 0.1   ? 4000 * t
                             : t < 0.6 ? 400 - 500 * (t - 0.1)
                                       : 150 * std::exp(-(t - 0.6) * 5);
        y[static_cast<std::size_t>(i)] = force + jitter(noise);
    }
    return y;
}

// A chart of the image's size with five rows of count samples over 20 s.
std::unique_ptr<TChart> Chart(int count)
{
    auto chart = std::make_unique<TChart>();
    chart->resize(ImageSize);
    chart->BottomAxis()->setRange(0, 20);
    chart->LeftAxis()->setRange(0, 450);
    const double step = 20.0 / count;
    for (int r = 0; r < RowCount; ++r) {
        auto *line = new TLineSeries;
        chart->AddSeries(line);
        line->SetSamples(0.0, step, Closings(count, step, 7u + r));
    }
    return chart;
}

void Draw(TChart &chart, QImage &image)
{
    QPainter painter(&image);
    chart.RenderTo(painter, QRectF(image.rect()));
}

// The time axis moves by a little each call, so that every series computes its points anew.
void Zoom(TChart &chart, int &turn)
{
    turn = (turn + 1) % 2;
    chart.BottomAxis()->setRange(0.001 * turn, 20 - 0.001 * turn);
}

} // namespace

// Five rows of 1,000,000 samples against five rows of 2,000 (the anchor), drawn into a 1600 x 900
// image: the long rows are drawn from per-column envelopes, so they should cost at most three times
// the short ones. Zoom: the envelope is computed anew before every drawing.
static void BM_ChartRedraw(benchmark::State &state)
{
    const bool zoom = state.range(0) != 0;
    const std::unique_ptr<TChart> longRows = Chart(1000000);
    const std::unique_ptr<TChart> shortRows = Chart(2000);
    QImage image(ImageSize, QImage::Format_RGB32);
    int longTurn = 0;
    int shortTurn = 0;
    TimeAgainstAnchor(
        state,
        [&] {
            if (zoom)
                Zoom(*longRows, longTurn);
            Draw(*longRows, image);
        },
        [&] {
            if (zoom)
                Zoom(*shortRows, shortTurn);
            Draw(*shortRows, image);
        });
}
BENCHMARK(BM_ChartRedraw)->Unit(benchmark::kMillisecond)->ArgNames({"zoom"})->Arg(0)->Arg(1);

// The main window's six charts with five rows of 1,000,000 force samples, redrawn after a zoom of the
// mouse wheel in each of them (in and out by turns), against the same redrawing without a zoom (the
// anchor). Wall time, as the user waits for it: counters "ms" (goal: at most 100) and "anchor_ms".
static void BM_MainChartsZoom(benchmark::State &state)
{
    TMainWindowSample window(5, 1000000, MeasSample::TTravel::None, QSize(1600, 900));
    QImage image(window.Panel.size(), QImage::Format_RGB32);
    const auto redraw = [&] { window.Panel.render(&image); };
    int turn = 0;
    redraw(); // the first drawing lays out the charts and makes their envelopes
    const BenchTiming::TAlternation total = BenchTiming::AlternateSteps(
        state, true,
        [&] {
            turn = 1 - turn;
            return BenchTiming::Seconds(BenchTiming::TClock::Wall, [&] {
                for (int number = 1; number <= 6; ++number) {
                    TChart &chart = *window.Charts->Chart(number);
                    window.Charts->MouseWheel(chart, {}, turn != 0 ? 120 : -120, chart.rect().center());
                }
                redraw();
            });
        },
        [&] { return BenchTiming::Seconds(BenchTiming::TClock::Wall, redraw); });
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["ms"] = total.operationSeconds / iterations * 1e3;
    state.counters["anchor_ms"] = total.anchorSeconds / iterations * 1e3;
    int shown = 0;
    for (int number = 1; number <= 6; ++number)
        shown += window.Charts->Chart(number)->isVisibleTo(&window.Panel) ? 1 : 0;
    state.counters["charts"] = shown;
}
BENCHMARK(BM_MainChartsZoom)->UseManualTime()->Unit(benchmark::kMillisecond);
