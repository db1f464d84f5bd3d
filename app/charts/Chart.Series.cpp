/*
 * Stores evenly spaced samples together with the extremes of each full block, and thins them to at
 * most two points per pixel column for drawing. SetSamples prepares data and block summaries once;
 * UpdateEnvelope then asks TSamples::Extremes for each column, which merges summaries instead of
 * reading every sample. SamplesChanged is emitted after the new state is in place. Series that
 * share samples hold the same constant object, so refilling one leaves the others as they were.
 */
#include "app/charts/Chart.Series.h"

#include <QList>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The smallest and largest finite sample of from..to-1 and where each is first, by a plain scan.
TLineSeries::TExtremes Scan(const std::vector<double> &y, int from, int to)
{
    TLineSeries::TExtremes e;
    for (int i = from; i < to; ++i) {
        const double v = y[static_cast<std::size_t>(i)];
        if (!std::isfinite(v))
            continue;
        // The place tells whether a value was seen yet, so the initial zeros in Low and High are
        // not mistaken for samples.
        if (e.LowAt < 0 || v < e.Low) {
            e.Low = v;
            e.LowAt = i;
        }
        if (e.HighAt < 0 || v > e.High) {
            e.High = v;
            e.HighAt = i;
        }
    }
    return e;
}

// Takes the extremes of a later stretch into those of an earlier one: ties keep the earlier place.
void Merge(TLineSeries::TExtremes &into, const TLineSeries::TExtremes &later)
{
    // Ties come out right as long as stretches are merged in index order.
    if (later.LowAt >= 0 && (into.LowAt < 0 || later.Low < into.Low)) {
        into.Low = later.Low;
        into.LowAt = later.LowAt;
    }
    if (later.HighAt >= 0 && (into.HighAt < 0 || later.High > into.High)) {
        into.High = later.High;
        into.HighAt = later.HighAt;
    }
}

} // namespace

TLineSeries::TExtremes TLineSeries::TSamples::Extremes(int from, int to) const
{
    // Whole blocks in the middle come from their summaries, the ragged ends from the samples.
    const int headEnd = std::min(to, (from + BlockSize - 1) / BlockSize * BlockSize);
    // For from 100 and to 300 the head is 100 to 127, blocks 2 and 3 cover 128 to 255, and the
    // tail is 256 to 299.
    TExtremes e = Scan(Y, from, headEnd);
    int block = headEnd / BlockSize;
    for (; (block + 1) * BlockSize <= to; ++block)
        Merge(e, Blocks[static_cast<std::size_t>(block)]);
    // The maximum matters for a stretch inside one block: for from 70 and to 90 the head already
    // ends at 90 while block 1 starts at 64, so without it samples before the stretch would be
    // read.
    Merge(e, Scan(Y, std::max(headEnd, block * BlockSize), to));
    return e;
}

namespace {

// The points of one pixel column: its smallest and largest finite sample in their order (one point when
// they are the same sample).
void AddColumn(const TLineSeries::TSamples &s, int from, int to, QList<QPointF> &points)
{
    const TLineSeries::TExtremes e = s.Extremes(from, to);
    if (e.LowAt < 0)
        return;
    const auto add = [&](int i) {
        points.append(QPointF(s.X0 + i * s.Dx, s.Y[static_cast<std::size_t>(i)]));
    };
    // Added in index order, so that x does not run backwards within the column.
    add(std::min(e.LowAt, e.HighAt));
    if (e.LowAt != e.HighAt)
        add(std::max(e.LowAt, e.HighAt));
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
    const int count = static_cast<int>(v.size());
    samples->Blocks.reserve(static_cast<std::size_t>(count / TSamples::BlockSize));
    // A remainder shorter than a block gets no summary: 200 samples give three blocks, and
    // Extremes reads the last 8 directly.
    for (int from = 0; from + TSamples::BlockSize <= count; from += TSamples::BlockSize)
        samples->Blocks.push_back(Scan(v, from, from + TSamples::BlockSize));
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
        // The clamp comes before the cast, because a double outside the int range must not be
        // converted. It also drops leading and trailing non-finite samples.
        const int first = static_cast<int>(std::clamp(from, double(s.FirstFinite), double(s.LastFinite)));
        const int last = static_cast<int>(std::clamp(to, double(s.FirstFinite), double(s.LastFinite)));
        const int count = last - first + 1;
        // With two samples per column or fewer on average, thinning would not reduce the points,
        // so finite samples are drawn directly.
        if (count <= 2 * columns) {
            points.reserve(count);
            for (int i = first; i <= last; ++i) {
                const double v = s.Y[static_cast<std::size_t>(i)];
                if (std::isfinite(v))
                    points.append(QPointF(s.X0 + i * s.Dx, v));
            }
        } else {
            points.reserve(2 * columns);
            for (int c = 0; c < columns; ++c) {
                // 2000 samples over 600 columns split into 0 to 2, 3 to 5, 6 to 9 and so on,
                // counted from first; neighbouring columns meet without gap or overlap.
                const int a = first + static_cast<int>(qint64(count) * c / columns);
                const int b = first + static_cast<int>(qint64(count) * (c + 1) / columns);
                AddColumn(s, a, b, points);
            }
        }
    }
    // Reached without samples or columns too, where the empty list removes the old points.
    replace(points);
}
