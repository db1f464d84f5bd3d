/*
 * Keeps evenly spaced samples and reduces them to the points worth drawing. SetSamples builds a
 * new sample object with its finite bounds, stores it behind a shared pointer and emits
 * SamplesChanged; it computes no points. UpdateEnvelope does that for a visible range, handing
 * each pixel column to AddColumn when there are too many samples to draw one by one. A stored
 * object is not modified again, which lets ShareSamples give it to another series.
 */
#include "app/Chart.Series.h"

#include <QList>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct TExtremes
{
    // The start values lie beyond any finite sample, so the first one sets both ends; a place of
    // -1 means nothing was found.
    double Low = std::numeric_limits<double>::infinity();
    double High = -std::numeric_limits<double>::infinity();
    int LowAt = -1;
    int HighAt = -1;
};

// The smallest and largest sample of from..to-1. Without the finiteness test NaN drops out by itself
// (it compares false), infinite values do not.
template <bool CheckFinite>
TExtremes Extremes(const std::vector<double> &y, int from, int to)
{
    TExtremes e;
    for (int i = from; i < to; ++i) {
        const double v = y[static_cast<std::size_t>(i)];
        if constexpr (CheckFinite) {
            if (!std::isfinite(v))
                continue;
        }
        if (v < e.Low) {
            e.Low = v;
            e.LowAt = i;
        }
        if (v > e.High) {
            e.High = v;
            e.HighAt = i;
        }
    }
    return e;
}

// The points of one pixel column: first, smallest, largest and last finite sample in index order, each
// index once. Only a column that holds an infinite value pays for the scan with the finiteness test.
void AddColumn(const std::vector<double> &y, int from, int to, double x0, double dx, QList<QPointF> &points)
{
    TExtremes e = Extremes<false>(y, from, to);
    // LowAt stays at -1 when the column holds nothing below positive infinity, so no second scan
    // is needed then.
    if (e.LowAt >= 0 && (!std::isfinite(e.Low) || !std::isfinite(e.High)))
        e = Extremes<true>(y, from, to);
    const int lowAt = e.LowAt;
    const int highAt = e.HighAt;
    if (lowAt < 0)
        return;
    int first = from;
    while (!std::isfinite(y[static_cast<std::size_t>(first)]))
        ++first;
    int last = to - 1;
    while (!std::isfinite(y[static_cast<std::size_t>(last)]))
        --last;
    // The four places are in ascending order, so repeats are neighbours and comparing with the
    // previous one removes them: 10, 10, 14, 19 gives three points.
    int order[4] = {first, std::min(lowAt, highAt), std::max(lowAt, highAt), last};
    int previous = -1;
    for (const int i : order) {
        if (i == previous)
            continue;
        points.append(QPointF(x0 + i * dx, y[static_cast<std::size_t>(i)]));
        previous = i;
    }
}

} // namespace

TLineSeries::TLineSeries(QObject *parent) : QLineSeries(parent)
{}

void TLineSeries::Clear()
{
    FSamples.reset();
    clear();
    emit SamplesChanged();
}

void TLineSeries::SetSamples(double x0, double dx, std::vector<double> y)
{
    // Written as a negation so that a NaN step is refused as well.
    if (!(dx > 0.0) || !std::isfinite(dx) || !std::isfinite(x0)) {
        Clear();
        return;
    }
    auto samples = std::make_shared<TSamples>();
    samples->X0 = x0;
    samples->Dx = dx;
    samples->Y = std::move(y);
    const std::vector<double> &v = samples->Y;
    for (int i = 0; i < static_cast<int>(v.size()); ++i) {
        const double value = v[static_cast<std::size_t>(i)];
        if (!std::isfinite(value))
            continue;
        if (samples->FirstFinite < 0) {
            samples->FirstFinite = i;
            samples->YMin = samples->YMax = value;
        }
        samples->LastFinite = i;
        samples->YMin = std::min(samples->YMin, value);
        samples->YMax = std::max(samples->YMax, value);
    }
    FSamples = std::move(samples);
    emit SamplesChanged();
}

void TLineSeries::ShareSamples(const TLineSeries &source)
{
    FSamples = source.FSamples;
    if (!FSamples)
        clear();
    emit SamplesChanged();
}

int TLineSeries::Count() const
{
    return FSamples ? static_cast<int>(FSamples->Y.size()) : 0;
}

bool TLineSeries::XRange(double &minimum, double &maximum) const
{
    if (!FSamples || FSamples->FirstFinite < 0)
        return false;
    minimum = FSamples->X0 + FSamples->FirstFinite * FSamples->Dx;
    maximum = FSamples->X0 + FSamples->LastFinite * FSamples->Dx;
    // Finite inputs can still overflow to infinity in the sum; the outputs are then already
    // written although the result is false.
    return std::isfinite(minimum) && std::isfinite(maximum);
}

bool TLineSeries::YRange(double &minimum, double &maximum) const
{
    if (!FSamples || FSamples->FirstFinite < 0)
        return false;
    minimum = FSamples->YMin;
    maximum = FSamples->YMax;
    return true;
}

void TLineSeries::UpdateEnvelope(double xMinimum, double xMaximum, int columns)
{
    QList<QPointF> points;
    if (FSamples && FSamples->FirstFinite >= 0 && columns > 0) {
        const TSamples &s = *FSamples;
        if (xMinimum > xMaximum)
            std::swap(xMinimum, xMaximum);
        // One sample beyond each edge, so that the line runs on to the plot's border.
        const double from = std::floor((xMinimum - s.X0) / s.Dx);
        const double to = std::ceil((xMaximum - s.X0) / s.Dx);
        // Clamped while still double, since casting a value outside the int range is undefined. A
        // range beside the data ends up on one edge sample.
        const int first = static_cast<int>(std::clamp(from, double(s.FirstFinite), double(s.LastFinite)));
        const int last = static_cast<int>(std::clamp(to, double(s.FirstFinite), double(s.LastFinite)));
        const int count = last - first + 1;
        // A column gives up to four points, so up to this limit thinning would save nothing.
        if (count <= 4 * columns) {
            points.reserve(count);
            for (int i = first; i <= last; ++i) {
                const double v = s.Y[static_cast<std::size_t>(i)];
                if (std::isfinite(v))
                    points.append(QPointF(s.X0 + i * s.Dx, v));
            }
        } else {
            points.reserve(4 * columns);
            for (int c = 0; c < columns; ++c) {
                // Each column ends where the next begins. With 10000 samples and 800 columns,
                // column 0 takes 0 to 11 and column 1 takes 12 to 24, counted from first; the
                // 64-bit product keeps large counts from overflowing.
                const int a = first + static_cast<int>(qint64(count) * c / columns);
                const int b = first + static_cast<int>(qint64(count) * (c + 1) / columns);
                AddColumn(s.Y, a, b, s.X0, s.Dx, points);
            }
        }
    }
    replace(points);
}
