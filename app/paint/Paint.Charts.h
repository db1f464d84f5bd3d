#pragma once

#include "app/charts/Chart.View.h"
#include "measurement/Rule.Types.h"

#include <QColor>

class QPainter;
class TOptions;
class TRow;
class TRows;
class TRule;

// What a force-curve chart shows of a measurement: the curve of a row, titles and axis captions, axis
// ranges from the limits, the valid zone behind the curve and the texts and legends under the plot.
// Each drawing class lives as one instance made on first use; callers use the static Execute. The
// drawing classes run inside a chart's paint hooks (TChart::OnBeforeDrawAxes, OnAfterDraw) and draw
// with the painter they get, in the chart's pixels. Main thread only.

// Whether and in which colour the valid zone is drawn: the options' display flag dfShowValid and
// ValidColor; no options, no valid zone.
struct TValidZoneLook
{
    bool Show = false;
    QColor Color;
};
TValidZoneLook ValidZoneLook(const TOptions *options);

// The base of the classes that write under the plot: the left edge and the two text lines there.
class TChartPaint
{
public:
    virtual ~TChartPaint() = default;

    // The point size of the texts under the plot of a chart: one less than its foot font, smaller on a
    // small chart, never below 1.
    static int TextSize(const TChart &chart);
    // The room under the axes that two lines of these texts take (for TChart::TextRoom).
    static int TextRoom(const TChart &chart);

protected:
    // Sets the painter's font and colour for the texts and the positions below: the two lines lie in
    // the room the chart keeps free under its axes.
    void LayoutTexts(TChart &chart, QPainter &painter);
    // The top of that room.
    static int TextTop(const TChart &chart);
    // A text with its top-left corner at (x, y), or its top-right corner when alignRight.
    static void TextOut(QPainter &painter, int x, int y, const QString &text, bool alignRight = false);
    static void LegendLine(QPainter &painter, const QColor &color, int x1, int x2, int y);

    int FLeft = 0;
    int FTop1 = 0;
    int FTop2 = 0;
};

// The valid zone of a row (index 1 to 5) behind grid and curve, clamped to the plot.
class TChartBeforeDraw : public TChartPaint
{
public:
    static void Execute(const TRule &rule, TChart &chart, QPainter &painter, int index,
                        const TValidZoneLook &look);

private:
    void Draw(const TRule &rule, TChart &chart, QPainter &painter, int index, const TValidZoneLook &look);
};

// The box data of a row (index 1 to 5) under the plot: time of measurement, number, sensor, calibration.
class TChartAfterDraw : public TChartPaint
{
public:
    static void Execute(const TRule &rule, TChart &chart, QPainter &painter, int index);

protected:
    void Draw(const TRule &rule, TChart &chart, QPainter &painter, int index);
};

// The measuring point and a numbered legend of the curves under the all-rows chart; count is the number
// of rows the chart can show, which places the legend.
class TChartAllAfterDraw : public TChartPaint
{
public:
    static void Execute(TRule &rule, TChart &chart, QPainter &painter, int count);

private:
    void Draw(TRule &rule, TChart &chart, QPainter &painter, int count);
};

// A legend of the series titles under a report chart.
class TChartReportAfterDraw : public TChartAfterDraw
{
public:
    static void Execute(const TRule &rule, TChart &chart, QPainter &painter);

private:
    void DrawLegend(const TRule &rule, TChart &chart, QPainter &painter);
};

// Fills a line series from a row: time 0 is the row's first rise above the trigger threshold.
class TChartFillRow
{
public:
    // The row whose number is the series' Tag; an empty (but shown) series when there is no such row.
    static void Execute(const TRule &rule, TRows &rows, TLineSeries &line);
    static void Execute(const TRule &rule, TRow &row, TLineSeries &line);
};

// Hint, title and axis captions of a chart for a chart style.
class TChartCaptions
{
public:
    static void Execute(const TRule &rule, TChartStyle style, TChart &chart);
};

// Axis ranges from the rule's limits; an automatic end follows the curves.
class TChartScalings
{
public:
    static void Execute(const TRule &rule, TChart &chart);
};

// Scales one axis of a chart. min = max widens to one unit, min > max turns the axis round. An
// automatic end takes the smallest or largest value of the chart's shown series (X for the bottom
// axis, Y for the left one) and a margin of a tenth of the span (of the value when the span is 0, or
// 0.1 when both are 0). Values that are not finite never reach the range; a range that would not be
// finite leaves the axis as it was.
void ScaleAxis(TChart &chart, QValueAxis *axis, bool minAuto, bool maxAuto, double min, double max);
