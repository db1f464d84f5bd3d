#pragma once

#include <QLineSeries>

#include <memory>
#include <vector>

// A line series of evenly spaced samples (sample i lies at X0 + i * Dx) that draws only what its plot
// can show: when more samples fall into the visible X range than the plot has pixel columns, the
// points given to the chart are, per column, the first, smallest, largest and last sample in their
// order, so every peak stays visible while drawing costs follow the plot's width. The chart that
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

signals:
    // The samples changed: the chart recomputes the drawn points.
    void SamplesChanged();

private:
    struct TSamples
    {
        double X0 = 0.0;
        double Dx = 1.0;
        std::vector<double> Y;
        int FirstFinite = -1; // -1: no finite sample
        int LastFinite = -1;
        double YMin = 0.0;
        double YMax = 0.0;
    };

    std::shared_ptr<const TSamples> FSamples;
};
