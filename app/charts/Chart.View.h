#pragma once

#include "app/charts/Chart.Series.h"

#include <QChartView>
#include <QColor>
#include <QFont>
#include <QValueAxis>

#include <functional>

// A force-over-time chart: a Qt chart with a time axis at the bottom, a force axis at the left and
// line series of samples (TLineSeries). Two hooks let the program draw its own content: OnBeforeDrawAxes
// runs after the background is filled and before grid, axes and curves (the valid zone lies behind
// them), OnAfterDraw after everything (the texts under the plot). Both also run when the chart is
// rendered into another paint device (RenderTo), so a page painter, a picture export and the screen
// show the same chart.
//
// The mouse: a left drag zooms into the dragged rectangle, a right click undoes the zoom; clicks,
// double clicks and the wheel are reported (Clicked, DoubleClicked, Wheel) and the wheel is not
// handled otherwise. Coordinates of the hooks and of ValueToPixel are the chart's pixels. Main thread
// only; the chart owns its axes and series.
class TChart : public QChartView
{
    Q_OBJECT

public:
    explicit TChart(QWidget *parent = nullptr);
    ~TChart() override;

    int Tag = 0;
    // What the chart stands for ("Messung 1"); the title shows it in most charts.
    QString Hint() const { return toolTip(); }
    void SetHint(const QString &hint) { setToolTip(hint); }
    QString Title() const;
    void SetTitle(const QString &title);
    void SetTitleColor(const QColor &color);
    QColor TitleColor() const;
    void SetTitleVisible(bool visible);
    // The colour behind plot, axes and texts.
    QColor Background() const { return FBackground; }
    void SetBackground(const QColor &color);
    // The font of the texts under the plot (the chart's foot); its point size sets their size.
    QFont FootFont;

    QValueAxis *BottomAxis() const { return FBottom; }
    QValueAxis *LeftAxis() const { return FLeft; }
    // Adds a series on both axes; the chart takes it over.
    void AddSeries(TLineSeries *series);
    // Removes and frees the series.
    void RemoveSeries(TLineSeries *series);
    const QList<TLineSeries *> &Series() const { return FSeries; }

    // The plot rectangle in the chart's pixels, after any pending layout has run.
    QRectF PlotRect();
    // The pixel of a value of the bottom (time) and left (force) axis, also outside the plot.
    double XToPixel(double value);
    double YToPixel(double value);

    // Zooms into a rectangle of the chart's pixels; a rectangle larger than the plot zooms out.
    void ZoomTo(const QRectF &rect);
    void UndoZoom();

    // Chooses the steps of both axes' grid for the chart's present size: about 50 pixels a time part and
    // 25 a force part, but no more parts than the labels fit: the chart gives each of its labels an equal
    // share of the axis and cuts one that does not fit to "...".
    void FitGrid();
    // Renders the chart into target as it looks on screen at its present size.
    void RenderTo(QPainter &painter, const QRectF &target);

    std::function<void(TChart &, QPainter &)> OnBeforeDrawAxes;
    std::function<void(TChart &, QPainter &)> OnAfterDraw;
    // The pixels to keep free under the axes for what OnAfterDraw writes there, asked whenever the
    // chart's size changes; none without.
    std::function<int(const TChart &)> TextRoom;

signals:
    void Clicked(TChart *chart);
    void DoubleClicked(TChart *chart);
    // A wheel turn over the chart: its modifiers, the angle in eighths of a degree (120 per notch) and
    // the mouse position in the chart's pixels.
    void Wheel(TChart *chart, Qt::KeyboardModifiers modifiers, int delta, QPoint position);
    // Either axis changed its range (scaling, zoom, undo).
    void RangeChanged(TChart *chart);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateEnvelope(TLineSeries *series);
    void UpdateEnvelopes();
    // The chart's layout runs now instead of at the next event loop turn.
    void Layout();

    QValueAxis *FBottom;
    QValueAxis *FLeft;
    QList<TLineSeries *> FSeries;
    QColor FBackground = Qt::white;
};
