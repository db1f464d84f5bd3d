#include "app/charts/Chart.View.h"

#include "foundation/base/NumberFormat.h"
#include "ui/controls/FormUtils.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsTextItem>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

// The grid step for a span over so many parts: 1, 2 or 5 times a power of ten; 0 when there is none.
double GridStep(double span, int parts)
{
    if (parts <= 0 || !std::isfinite(span) || span == 0.0)
        return 0.0;
    return RoundToStep125(std::fabs(span) / parts);
}

// The size of a label of the axis as the chart measures it: a text item of the labels' font.
QSizeF LabelSize(const QValueAxis &axis, const QString &label)
{
    QGraphicsTextItem text;
    text.setFont(axis.labelsFont());
    text.setHtml(label);
    return text.boundingRect().size();
}

// The chart keeps 4 pixels free on either side of a label.
constexpr double LabelPadding = 2 * 4.0;

// Whether every label of the horizontal axis at that step keeps its full text on a plot that wide: the
// chart gives each label an equal share of the width.
bool LabelsFit(const QValueAxis &axis, double step, double width)
{
    const double first = std::ceil(axis.min() / step) * step;
    const int count = int(std::floor((axis.max() - first) / step + 1e-9)) + 1;
    for (int i = 0; i < count; ++i) {
        const double value = first + i * step;
        // The sum of steps leaves a trace of rounding at zero, which the chart's own labels have not.
        const QString label = QString::asprintf("%g", std::fabs(value) < step / 2 ? 0.0 : value);
        if (LabelSize(axis, label).width() + LabelPadding > width / count)
            return false;
    }
    return true;
}

} // namespace

TChart::TChart(QWidget *parent)
    : QChartView(new QChart(), parent), FBottom(new QValueAxis(this)), FLeft(new QValueAxis(this))
{
    QChart *c = chart();
    c->legend()->hide();
    // The view paints the background itself, so that the valid zone can lie between it and the grid.
    c->setBackgroundVisible(false);
    c->setDropShadowEnabled(false);
    c->setBackgroundRoundness(0);
    c->addAxis(FBottom, Qt::AlignBottom);
    c->addAxis(FLeft, Qt::AlignLeft);
    for (QValueAxis *axis : {FBottom, FLeft}) {
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0.0);
        axis->setLabelFormat(QStringLiteral("%g"));
        connect(axis, &QValueAxis::rangeChanged, this, [this] {
            UpdateEnvelopes();
            emit RangeChanged(this);
        });
    }
    FBottom->setRange(0.0, 8.0);
    FBottom->setTickInterval(1.0);
    FLeft->setRange(0.0, 300.0);
    FLeft->setTickInterval(50.0);
    connect(c, &QChart::plotAreaChanged, this, &TChart::UpdateEnvelopes);
    setRubberBand(QChartView::RectangleRubberBand);
    setFrameShape(QFrame::NoFrame);
    setRenderHint(QPainter::Antialiasing, false);
    FootFont = font();
}

TChart::~TChart() = default;

QString TChart::Title() const
{
    return chart()->title();
}

void TChart::SetTitle(const QString &title)
{
    chart()->setTitle(title);
}

void TChart::SetTitleColor(const QColor &color)
{
    chart()->setTitleBrush(color);
}

QColor TChart::TitleColor() const
{
    return chart()->titleBrush().color();
}

void TChart::SetTitleVisible(bool visible)
{
    // An empty title gives its room back to the plot; the text is kept in the hint.
    chart()->setTitle(visible ? Hint() : QString());
}

void TChart::SetBackground(const QColor &color)
{
    FBackground = color;
    viewport()->update();
}

void TChart::AddSeries(TLineSeries *series)
{
    chart()->addSeries(series);
    series->attachAxis(FBottom);
    series->attachAxis(FLeft);
    FSeries.append(series);
    connect(series, &TLineSeries::SamplesChanged, this, [this, series] { UpdateEnvelope(series); });
    UpdateEnvelope(series);
}

void TChart::RemoveSeries(TLineSeries *series)
{
    FSeries.removeOne(series);
    chart()->removeSeries(series);
    delete series;
}

QRectF TChart::PlotRect()
{
    Layout();
    return chart()->plotArea();
}

double TChart::XToPixel(double value)
{
    const QRectF plot = PlotRect();
    const double span = FBottom->max() - FBottom->min();
    const double part = span != 0.0 ? (value - FBottom->min()) / span : 0.0;
    return FBottom->isReverse() ? plot.right() - part * plot.width() : plot.left() + part * plot.width();
}

double TChart::YToPixel(double value)
{
    const QRectF plot = PlotRect();
    const double span = FLeft->max() - FLeft->min();
    const double part = span != 0.0 ? (value - FLeft->min()) / span : 0.0;
    return FLeft->isReverse() ? plot.top() + part * plot.height() : plot.bottom() - part * plot.height();
}

void TChart::ZoomTo(const QRectF &rect)
{
    chart()->zoomIn(rect);
}

void TChart::UndoZoom()
{
    chart()->zoomReset();
}

void TChart::FitGrid()
{
    const QRectF plot = PlotRect();
    const double span = FBottom->max() - FBottom->min();
    int nx = width() / ScaleByForm(this, 50);
    for (double step = GridStep(span, nx); step > 0.0 && nx > 1 && !LabelsFit(*FBottom, step, plot.width());
         step = GridStep(span, nx))
        --nx;
    const int fitHigh =
        int(plot.height() / (LabelSize(*FLeft, QStringLiteral("0")).height() + LabelPadding)) - 1;
    const int ny = std::min(height() / ScaleByForm(this, 25), fitHigh);
    for (auto [axis, parts] : {std::pair{FBottom, nx}, std::pair{FLeft, ny}}) {
        const double step = GridStep(axis->max() - axis->min(), parts);
        if (step > 0.0)
            axis->setTickInterval(step);
    }
}

void TChart::RenderTo(QPainter &painter, const QRectF &target)
{
    Layout();
    render(&painter, target, rect(), Qt::IgnoreAspectRatio);
}

void TChart::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, FBackground);
    if (OnBeforeDrawAxes) {
        painter->save();
        OnBeforeDrawAxes(*this, *painter);
        painter->restore();
    }
}

void TChart::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    if (OnAfterDraw) {
        painter->save();
        OnAfterDraw(*this, *painter);
        painter->restore();
    }
}

void TChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit Clicked(this);
    QChartView::mousePressEvent(event);
}

void TChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        UndoZoom();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void TChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked(this);
    event->accept();
}

void TChart::wheelEvent(QWheelEvent *event)
{
    // Some platforms turn a wheel held with Alt into a horizontal one.
    const QPoint angle = event->angleDelta();
    emit Wheel(this, event->modifiers(), angle.y() != 0 ? angle.y() : angle.x(), event->position().toPoint());
    event->accept();
}

void TChart::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    Layout();
}

void TChart::UpdateEnvelope(TLineSeries *series)
{
    const QRectF plot = PlotRect();
    series->UpdateEnvelope(FBottom->min(), FBottom->max(), static_cast<int>(std::ceil(plot.width())));
}

void TChart::UpdateEnvelopes()
{
    for (TLineSeries *series : std::as_const(FSeries))
        UpdateEnvelope(series);
}

void TChart::Layout()
{
    const int room = TextRoom ? TextRoom(*this) : 0;
    QMargins margins = chart()->margins();
    if (margins.bottom() != room) {
        margins.setBottom(room);
        chart()->setMargins(margins);
    }
    if (chart()->size() != QSizeF(size())) {
        QResizeEvent event(size(), size());
        QChartView::resizeEvent(&event);
    }
    if (QGraphicsLayout *layout = chart()->layout())
        layout->activate();
}
