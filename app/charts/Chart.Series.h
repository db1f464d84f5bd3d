#pragma once

#include <QLineSeries>

#include <memory>
#include <vector>

// A line series of evenly spaced samples (sample i lies at X0 + i * Dx) that draws only what its plot
// can show: when more samples fall into the visible X range than twice the plot's pixel columns, the
// points given to the chart are, per column, the smallest and the largest sample in their order, so
// every peak stays visible while drawing costs follow the plot's width. The chart that
// shows the series calls UpdateEnvelope whenever its axis range or plot size changes.
//
// NaN and infinite samples are never drawn and never count for the ranges. Series of the all-rows
// chart share the samples of the slot they repeat. Main thread only.
class TLineSeries : public QLineSeries
{
    Q_OBJECT

public:
    explicit TLineSeries(QObject *parent = nullptr);

    // The row number the series shows (1-based; 6 for the all-rows chart's own series).
    int Tag = 0;

    void Clear();
    // Replaces the samples; dx must be positive and finite, else the series stays empty.
    void SetSamples(double x0, double dx, std::vector<double> y);
    // Shows the samples of source from now on (until either is filled again).
    void ShareSamples(const TLineSeries &source);

    int Count() const;
    // The X range of the finite samples and their Y range; false when there is no finite sample.
    bool XRange(double &minimum, double &maximum) const;
    bool YRange(double &minimum, double &maximum) const;

    // Recomputes the drawn points for the visible X range over so many pixel columns.
    void UpdateEnvelope(double xMinimum, double xMaximum, int columns);

    // The smallest and largest finite sample of a stretch and the first place of each (-1: none).
    struct TExtremes
    {
        double Low = 0.0;
        double High = 0.0;
        int LowAt = -1;
        int HighAt = -1;
    };
    struct TSamples
    {
        static constexpr int BlockSize = 64;
        double X0 = 0.0;
        double Dx = 1.0;
        std::vector<double> Y;
        // The extremes of every whole block of BlockSize samples, so that a column's extremes cost
        // about its blocks rather than its samples.
        std::vector<TExtremes> Blocks;
        int FirstFinite = -1; // -1: no finite sample
        int LastFinite = -1;
        double YMin = 0.0;
        double YMax = 0.0;

        TExtremes Extremes(int from, int to) const;
    };

signals:
    // The samples changed: the chart recomputes the drawn points.
    void SamplesChanged();

private:
    std::shared_ptr<const TSamples> FSamples;
};
