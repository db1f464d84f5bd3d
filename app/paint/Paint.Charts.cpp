/*
 * Draws what a force chart shows besides its curves, namely the valid zone, the texts under the
 * plot and the legends, and also fills, captions and scales the charts. The drawing classes are
 * entered through static Execute calls that pass the work to one shared instance each. Text
 * positions are kept in that instance and hold for one chart, so a drawing that uses them lays
 * them out anew at its start. Scaling reads the samples of the visible lines and therefore has to
 * follow the filling.
 */
#include "app/paint/Paint.Charts.h"

#include "app/options/Unit_Options.h"
#include "box/protocol/Sensor.Types.h"
#include "foundation/base/ClassesX.Singleton.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.ValPol.h"
#include "ui/controls/FormUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Paint.Charts", text);
}

const QString TextFont = QStringLiteral("Segoe UI");
const QColor TextColor(0, 0, 128);

// A font set in pixels reports a point size of -1; QFontInfo then gives the size really used.
int FootSize(const TChart &chart)
{
    const int size = chart.FootFont.pointSize();
    return size > 0 ? size : QFontInfo(chart.FootFont).pointSize();
}

void SetTextFont(QPainter &painter, int pointSize)
{
    QFont font(TextFont);
    font.setPointSize(std::max(pointSize, 1));
    painter.setFont(font);
}

// One vertex of the valid zone in pixels, held inside the plot: on or beyond the left or top edge one
// pixel inside, beyond the right or bottom edge on it.
QPoint ClampedPixel(const QRect &plot, long x, long y)
{
    // In a plot from 50 to 550, x = 50 becomes 51 and x = 900 becomes 550.
    if (x <= plot.left())
        x = plot.left() + 1;
    else if (x > plot.right())
        x = plot.right();
    if (y <= plot.top())
        y = plot.top() + 1;
    else if (y > plot.bottom())
        y = plot.bottom();
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

// A pixel coordinate as an integer; values far outside any screen stop at a bound that still clamps.
long PixelOf(double value)
{
    // The bound fits a 32-bit long, so lround cannot overflow, and infinite values end at it too.
    // NaN passes through clamp, so callers have to sort it out first.
    constexpr double bound = 1e9;
    return std::lround(std::clamp(value, -bound, bound));
}

} // namespace

TValidZoneLook ValidZoneLook(const TOptions *options)
{
    if (!options)
        return {};
    // The colour is stored with red in the lowest byte: 0x0000FF is pure red, 0xFF0000 pure blue.
    const quint32 bgr = static_cast<quint32>(options->ValidColor);
    return {options->DisplFlags.contains(dfShowValid),
            QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF)};
}

// The smallest of three bounds wins, so that the texts shrink with the chart. With a foot size of
// 9 and a chart of 400 by 150 pixels they are 8, 6 and 8, which gives 6 points.
int TChartPaint::TextSize(const TChart &chart)
{
    const int size = std::min({FootSize(chart) - 1, chart.height() / 25, chart.width() / 50});
    return std::max(size, 1);
}

int TChartPaint::TextRoom(const TChart &chart)
{
    QFont font(TextFont);
    font.setPointSize(TextSize(chart));
    return 2 * QFontMetrics(font).height() + 5;
}

int TChartPaint::TextTop(const TChart &chart)
{
    return chart.height() - TextRoom(chart);
}

// Has to run before FLeft, FTop1 or FTop2 are used, since they still hold the values of the chart
// drawn last. It also leaves the painter with the font and colour for the texts.
void TChartPaint::LayoutTexts(TChart &chart, QPainter &painter)
{
    SetTextFont(painter, TextSize(chart));
    painter.setPen(TextColor);
    FLeft = chart.width() / 42;
    FTop1 = TextTop(chart);
    FTop2 = FTop1 + QFontMetrics(painter.font()).height() + 3;
}

// For right alignment x is the right end of the text, otherwise its left end. The oversized
// rectangle keeps long texts from being cut.
void TChartPaint::TextOut(QPainter &painter, int x, int y, const QString &text, bool alignRight)
{
    constexpr int room = 1 << 14;
    if (alignRight)
        painter.drawText(QRect(x - room, y, room, room), Qt::AlignRight | Qt::AlignTop, text);
    else
        painter.drawText(QRect(x, y, room, room), Qt::AlignLeft | Qt::AlignTop, text);
}

// Saving and restoring keeps the text colour in the painter for the label that follows.
void TChartPaint::LegendLine(QPainter &painter, const QColor &color, int x1, int x2, int y)
{
    painter.save();
    painter.setPen(QPen(color, 2));
    painter.drawLine(x1, y, x2, y);
    painter.restore();
}

void TChartBeforeDraw::Execute(const TRule &rule, TChart &chart, QPainter &painter, int index,
                               const TValidZoneLook &look)
{
    TSingleton<TChartBeforeDraw>::Instance()->Draw(rule, chart, painter, index, look);
}

void TChartBeforeDraw::Draw(const TRule &rule, TChart &chart, QPainter &painter, int index,
                            const TValidZoneLook &look)
{
    if (!look.Show || !rule.HasValPol(index))
        return;
    TValPol polygon;
    rule.GetValPol(index, polygon);
    const QRect plot = chart.PlotRect().toRect();
    QPolygon pixels;
    for (const TTuple &vertex : polygon) {
        const double x = chart.XToPixel(vertex.X);
        const double y = chart.YToPixel(vertex.Y);
        // A missing limit gives no place to draw at; an infinite one lies on the border.
        if (std::isnan(x) || std::isnan(y))
            continue;
        // Each vertex is clamped by itself, so a zone that reaches beyond the visible range closes
        // along the edge of the plot.
        pixels.append(ClampedPixel(plot, PixelOf(x), PixelOf(y)));
    }
    if (pixels.isEmpty())
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.Color);
    painter.drawPolygon(pixels);
}

void TChartAfterDraw::Execute(const TRule &rule, TChart &chart, QPainter &painter, int index)
{
    TSingleton<TChartAfterDraw>::Instance()->Draw(rule, chart, painter, index);
}

void TChartAfterDraw::Draw(const TRule &rule, TChart &chart, QPainter &painter, int index)
{
    // A slot without a measurement (a file of fewer rows) has no box data to name: its frame stands
    // alone rather than with a number, a sensor and a date made of zeros.
    if (index < 1 || index > static_cast<int>(rule.Sen.size()) ||
        !rule.Sen[static_cast<std::size_t>(index - 1)].Info.Present)
        return;
    LayoutTexts(chart, painter);
    const TErgebnis &data = rule.Sen[static_cast<std::size_t>(index - 1)].Ergebnis;
    QDateTime time;
    // A time that cannot be converted leaves this line out; the other three texts are still drawn.
    if (ZeitToDateTime(data.Zeitpunkt, time)) {
        const QLocale locale;
        TextOut(painter, FLeft, FTop1,
                tr("Messung vom %1 um %2")
                    .arg(locale.toString(time.date(), QLocale::ShortFormat),
                         locale.toString(time.time(), QLocale::ShortFormat)));
    }
    TextOut(painter, FLeft, FTop2,
            tr("Nummer:") + QStringLiteral(" %1.%2").arg(data.ID.Ident).arg(data.ID.Messung));
    const int right = static_cast<int>(chart.PlotRect().right());
    TextOut(painter, right, FTop1, tr("Sensor SN:") + QLatin1Char(' ') + IdToStr(data.Sensor, false), true);
    TextOut(painter, right, FTop2, tr("kalibriert am %1").arg(DatumToStr(data.CalDate, false)), true);
}

void TChartAllAfterDraw::Execute(TRule &rule, TChart &chart, QPainter &painter, int count)
{
    TSingleton<TChartAllAfterDraw>::Instance()->Draw(rule, chart, painter, count);
}

void TChartAllAfterDraw::Draw(TRule &rule, TChart &chart, QPainter &painter, int count)
{
    LayoutTexts(chart, painter);
    if (rule.Sen[0].Info.Present && rule.Point().HasPoints()) {
        TextOut(painter, FLeft, FTop1, tr("Messung an"));
        TextOut(painter, FLeft, FTop2, rule.Point().PointTypeName(rule.GetPointType(), rule.Limit, false));
    }
    // LayoutTexts chose the smaller text size; the legend numbers use the full foot size.
    SetTextFont(painter, FootSize(chart));
    const int spacing = ScaleByForm(&chart, 40);
    const int length = ScaleByForm(&chart, 13);
    const int gap = ScaleByForm(&chart, 4);
    const int drop = ScaleByForm(&chart, 8);
    // The legend starts 90 percent of its nominal width left of the plot's right edge: three rows
    // at a spacing of 40 pixels start 108 before it, five rows 180.
    int x = static_cast<int>(chart.PlotRect().right()) - static_cast<int>(qint64(spacing) * count * 90 / 100);
    const int y = (FTop1 + 3 * FTop2) / 4;
    const QList<TLineSeries *> &series = chart.Series();
    for (int i = 0; i < series.size(); ++i) {
        // A hidden series takes no room, but the others keep their numbers, as these come from the
        // position in the list.
        if (!series[i]->isVisible())
            continue;
        LegendLine(painter, series[i]->color(), x, x + length, y + drop);
        TextOut(painter, x + length + gap, y, QString::number(i + 1));
        x += spacing;
    }
}

void TChartReportAfterDraw::Execute(const TRule &rule, TChart &chart, QPainter &painter)
{
    TSingleton<TChartReportAfterDraw>::Instance()->DrawLegend(rule, chart, painter);
}

void TChartReportAfterDraw::DrawLegend(const TRule &rule, TChart &chart, QPainter &painter)
{
    const TChartStyle style = StandardChartStyle(rule.Richtlinie());
    const QList<TLineSeries *> &series = chart.Series();
    // Besides the style, this guards the division by the number of series below.
    if ((style != csNormal && style != cs1IsAll) || series.isEmpty())
        return;
    SetTextFont(painter, FootSize(chart));
    painter.setPen(TextColor);
    const QRectF plot = chart.PlotRect();
    // Hidden series count for the step but do not use one up: 600 pixels and five series give 120
    // per entry, and with two of them hidden the right part stays free.
    const int step = static_cast<int>(plot.width()) / static_cast<int>(series.size());
    const int length = ScaleByForm(&chart, 14);
    const int gap = ScaleByForm(&chart, 4);
    const int drop = ScaleByForm(&chart, 8);
    int x = static_cast<int>(plot.left()) - 2;
    const int y = TextTop(chart);
    for (TLineSeries *line : series) {
        if (!line->isVisible())
            continue;
        LegendLine(painter, line->color(), x, x + length, y + drop);
        TextOut(painter, x + length + gap, y, line->name());
        x += step;
    }
}

// The line's Tag picks the row, counted from 1. A line without a row, such as Tag 4 with three
// rows, is emptied so that no samples of an earlier measurement remain.
void TChartFillRow::Execute(const TRule &rule, TRows &rows, TLineSeries &line)
{
    if (line.Tag >= 1 && line.Tag <= rows.Count()) {
        Execute(rule, rows[line.Tag - 1], line);
        return;
    }
    line.Clear();
    line.setVisible(true);
}

void TChartFillRow::Execute(const TRule &rule, TRow &row, TLineSeries &line)
{
    line.setVisible(true);
    TFileRow &force = row.F();
    // The adjustment works on the row itself, so it comes before time, delta and profile are read
    // from it.
    force.ZeroAdjust(rule.Limit.Bas.Ftrigg);
    line.SetSamples(force.GetTime(0), force.Delta(), force.Profile());
}

void TChartCaptions::Execute(const TRule &rule, TChartStyle style, TChart &chart)
{
    switch (style) {
    case csNormal:
        chart.SetHint(chart.Tag == 6 ? tr("Alle Messungen") : tr("Messung %1").arg(chart.Tag));
        chart.SetTitle(chart.Hint());
        break;
    case cs1IsAll:
        chart.SetHint(tr("Kraftverläufe"));
        chart.SetTitle(chart.Hint());
        break;
    case cs1Only:
        // Leaves the whole function: in this style the axis titles of the other charts stay
        // unchanged as well.
        if (chart.Tag != 1)
            return;
        chart.SetHint(tr("Kraftverlauf"));
        chart.SetTitle(chart.Hint());
        break;
    }
    chart.LeftAxis()->setTitleText(StandardForceUnit(rule.Richtlinie()) == puNewton ? tr("Kraft / N")
                                                                                    : tr("Kraft / lbf"));
    chart.BottomAxis()->setTitleText(tr("Zeit / s"));
}

void TChartScalings::Execute(const TRule &rule, TChart &chart)
{
    const TLimitBas &limit = rule.Limit.Bas;
    // New ranges replace a zoom, so that undoing a zoom later returns to them.
    chart.UndoZoom();
    ScaleAxis(chart, chart.BottomAxis(), limit.TminAuto, limit.TmaxAuto, limit.Tmin, limit.Tmax);
    // The rule decides which of its two force maxima applies, together with the matching automatic
    // flag. The force axis starts at the fixed value 0.
    const bool first = rule.IsDefaultMax();
    ScaleAxis(chart, chart.LeftAxis(), false, first ? limit.Fauto : limit.Fauto2, 0.0,
              first ? limit.Fmax : limit.Fmax2);
}

// Sets the range of an axis from fixed limits, replacing an end marked automatic by the extreme of
// the visible series plus a margin. Without any samples the fixed limits stand.
void ScaleAxis(TChart &chart, QValueAxis *axis, bool minAuto, bool maxAuto, double min, double max)
{
    if (min == max)
        max = max + 1.0;
    // A minimum above the maximum asks for a reversed axis. The range itself has to ascend, so the
    // ends are swapped and the direction is set separately.
    const bool inverted = min > max;
    double low = inverted ? max : min;
    double high = inverted ? min : max;
    const bool vertical = axis->orientation() == Qt::Vertical;
    bool found = false;
    double seriesLow = std::numeric_limits<double>::infinity();
    double seriesHigh = -seriesLow;
    for (const TLineSeries *series : chart.Series()) {
        double a = 0.0;
        double b = 0.0;
        if (!series->isVisible() || !(vertical ? series->YRange(a, b) : series->XRange(a, b)))
            continue;
        found = true;
        seriesLow = std::min(seriesLow, a);
        seriesHigh = std::max(seriesHigh, b);
    }
    if (found) {
        if (minAuto)
            low = seriesLow;
        if (maxAuto)
            high = seriesHigh;
        constexpr double tiny = std::numeric_limits<double>::min();
        // The margin is a tenth of the range: from a fixed 0 to a highest sample of 200 it is 20,
        // and the axis ends at 220. Flat samples at 50 with both ends automatic have no range, so
        // a tenth of the value, 5, is used; flat samples at 0 get 0.1.
        double margin = std::fabs(high - low) * 0.1;
        if (!(margin > tiny))
            margin = std::fabs(low) * 0.1;
        if (!(margin > tiny))
            margin = 0.1;
        if (minAuto)
            low -= margin;
        if (maxAuto)
            high += margin;
    }
    // An unusable range leaves the axis as it was. This also catches samples that lie wholly below
    // a fixed minimum: with 5 fixed and a highest sample of 3 the upper end is 3.2.
    if (!std::isfinite(low) || !std::isfinite(high) || !(low < high))
        return;
    axis->setReverse(inverted);
    axis->setRange(low, high);
}
