/*
 * Arranges six force charts in one panel and keeps their view, contents and scale in step with the
 * measurement and the user. Switching runs through ShowSingle or ShowMulti, which set the
 * visibility, lay out the charts and emit Switched; the user's own choice is kept apart from the
 * current view, so a measurement can change the view without losing it. For a new measurement the
 * multi mode has to be set before the rows are entered, and the axes are scaled after that, since
 * automatic limits read the visible lines. The rule kept with the last rows serves the drawing
 * hooks at each repaint.
 */
#include "app/paint/Main.Charts.h"

#include "app/options/Unit_Options.h"
#include "app/paint/Paint.Charts.h"
#include "foundation/base/Global.h"
#include "foundation/base/SaveWhole.h"
#include "measurement/Rows.h"
#include "ui/controls/FormUtils.h"
#include "uicore/emf/EmfPaintEngine.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Main.Charts", text);
}

// Per multi mode: how many single-row slots the multi view shows.
constexpr int MaxRows[] = {3, 5};

const QColor LineColor(0, 0, 160);
// Row n takes entry n - 1, so the constructor needs an entry for each of the five rows.
const QColor RowColors[] = {Qt::blue, QColor(0, 128, 64), QColor(128, 0, 0), QColor(128, 0, 128), Qt::gray};

// Avail answers with one of these three, and Init starts from the multi one, whose number 1 puts
// the first focus on slot 1.
constexpr TChartManager::TState SingleFirst{false, 1, TChartManager::mmFourCharts};
constexpr TChartManager::TState SingleAll{false, 6, TChartManager::mmFourCharts};
constexpr TChartManager::TState MultiChoice{true, 1, TChartManager::mmFourCharts};

// The outer message names the file for the user; the technical reason travels inside it as a
// nested exception.
[[noreturn]] void RaiseSaveError(const QString &fileName, const QString &reason)
{
    throw EMorvellant(tr("Die Datei \"%1\" kann nicht gespeichert werden").arg(fileName),
                      std::make_exception_ptr(Exception(reason)));
}

} // namespace

TChartManager::TChartManager(QWidget *panel, const TOptions *options)
    : QObject(panel), FPanel(panel), FOptions(options)
{
    for (int n = 1; n <= 6; ++n) {
        auto *chart = new TChart(panel);
        chart->setObjectName(QStringLiteral("Chart%1").arg(n));
        auto *line = new TLineSeries;
        line->setObjectName(QStringLiteral("LineSeries%1").arg(n));
        line->setColor(LineColor);
        auto *action = new QAction(n == 6 ? tr("&Alle Messungen") : tr("Messung &%1").arg(n), panel);
        action->setObjectName(QStringLiteral("Diagramm%1").arg(n));
        connect(action, &QAction::triggered, this, [this, action] { SwitchSingle(action); });
        SlotAssign(n, chart, line, nullptr, action);
    }
    TChart &all = *FSlots[5].Chart;
    // The row series go in before the chart's own series, so position i in the all-rows chart is
    // row i + 1. The legend of that chart numbers its lines by position and relies on this order.
    for (int n = 1; n <= 5; ++n) {
        auto *lineA = new TLineSeries;
        lineA->setObjectName(QStringLiteral("LineSeriesA%1").arg(n));
        lineA->setName(QString::number(n));
        lineA->setColor(RowColors[n - 1]);
        all.AddSeries(lineA);
        FSlots[static_cast<std::size_t>(n - 1)].LineA = lineA;
    }
    // The all-rows chart's own series stays hidden behind the five rows.
    all.AddSeries(FSlots[5].Line);
    FSlots[5].Line->setVisible(false);
    for (int n = 1; n <= 5; ++n)
        FSlots[static_cast<std::size_t>(n - 1)].Chart->AddSeries(
            FSlots[static_cast<std::size_t>(n - 1)].Line);
    for (TSlot &slot : FSlots) {
        TChart *chart = slot.Chart;
        chart->OnBeforeDrawAxes = [this](TChart &c, QPainter &painter) { BeforeDrawChart(c, painter); };
        chart->OnAfterDraw = [this](TChart &c, QPainter &painter) { AfterDrawChart(c, painter); };
        chart->TextRoom = &TChartPaint::TextRoom;
        connect(chart, &TChart::Clicked, this, [this](TChart *c) { ChangeFocus(*c); });
        connect(chart, &TChart::RangeChanged, this, [this](TChart *c) { AdjustGrid(*c); });
        connect(chart, &TChart::Wheel, this,
                [this](TChart *c, Qt::KeyboardModifiers modifiers, int delta, QPoint position) {
                    MouseWheel(*c, modifiers, ScaleByForm(c, delta), position);
                });
    }
    panel->installEventFilter(this);
}

// The charts belong to the panel and can outlive the manager, while their hooks hold a pointer to
// it; hence they are cleared here. The signal connections need no such step, because the manager
// is their context object and Qt ends them with it.
TChartManager::~TChartManager()
{
    for (TSlot &slot : FSlots) {
        slot.Chart->OnBeforeDrawAxes = nullptr;
        slot.Chart->OnAfterDraw = nullptr;
    }
}

// Number runs from 1 to 6; at() throws for anything else. The Tag is the way back from a chart,
// line or action to its slot or row: the drawing hooks, SwitchSingle and TChartFillRow read it.
void TChartManager::SlotAssign(int number, TChart *chart, TLineSeries *line, TLineSeries *lineA,
                               QAction *action)
{
    TSlot &slot = FSlots.at(static_cast<std::size_t>(number - 1));
    slot.Chart = chart;
    slot.Line = line;
    slot.LineA = lineA;
    slot.ActnShow = action;
    slot.IsAll = number == 6;
    slot.Number = number;
    chart->Tag = number;
    line->Tag = number;
    action->setProperty("Tag", number);
}

void TChartManager::Init()
{
    FUserNumb = 1;
    if (StandardChartStyle(DefaultStandard()) == cs1Only) {
        SwitchSingle(1);
        return;
    }
    // ShowMulti derives the focus from the number in the state, so the state is set before the
    // switch.
    FState = MultiChoice;
    SwitchMulti();
}

void TChartManager::ChartColors(const QColor &color)
{
    for (TSlot &slot : FSlots)
        slot.Chart->SetBackground(color);
}

void TChartManager::SwitchSingle(int number)
{
    ShowSingle(number);
    FUserMulti = false;
    FUserNumb = number;
}

// A chart carries its number in a member, an action in the dynamic property "Tag". A missing
// property reads as 0, which lies outside 1 to 6 and so keeps the current slot.
void TChartManager::SwitchSingle(QObject *sender)
{
    int tag = 0;
    if (auto *chart = qobject_cast<TChart *>(sender))
        tag = chart->Tag;
    else if (sender)
        tag = sender->property("Tag").toInt();
    SwitchSingle(tag >= 1 && tag <= 6 ? tag : FState.Number);
}

void TChartManager::SwitchMulti()
{
    ShowMulti();
    FUserMulti = true;
}

// FUserMulti stays as it was, so a later AdjustSwitch can bring the multi view back.
void TChartManager::SwitchExport()
{
    if (FState.IsMulti)
        ShowSingle(FFocus > 0 ? FFocus : 6);
}

void TChartManager::AdjustSwitch(TChartStyle style, int rows, bool upload)
{
    if (style == cs1Only) {
        ShowSingle(1);
    } else {
        if (rows == 1) {
            if (!upload)
                ShowSingle(1);
        } else if (rows > 1) {
            // Three rows still fit the four charts; a fourth row calls for all six. The
            // comparisons below need the old mode, ShowMulti and SlotVisible the new one, so the
            // mode is stored between them.
            const TMultiMode mode = rows > 3 ? mmSixCharts : mmFourCharts;
            const bool changed = mode != FState.MultiMode;
            const bool grew = FState.MultiMode == mmFourCharts && mode == mmSixCharts;
            const bool wasSingle = !FState.IsMulti;
            FState.MultiMode = mode;
            // Without an upload the multi view is shown when the user last chose it and the view
            // was single or the mode has changed. An upload shows it whatever the user chose, but
            // just out of a single view or on growing from four charts to six.
            if ((!upload && FUserMulti && (wasSingle || changed)) || (upload && (grew || wasSingle)))
                ShowMulti();
        }
        // A single view returns to the slot the user last chose if the mode has it. With slot 5
        // chosen and three rows, 5 exceeds the limit of 3; then the current slot is tested the
        // same way, and slot 1 is the fallback.
        if (SlotVisible(FUserNumb) && !FState.IsMulti)
            ShowSingle(FUserNumb);
        else if (!SlotVisible(FState.Number)) {
            if (FState.IsMulti)
                FState.Number = 1;
            else
                ShowSingle(1);
        }
    }
    UpdateActions(style);
}

// More than three rows do not fit the four charts, so they go together into the all-rows chart, as
// they do when Charts in the options is 1. Without options the row count alone decides.
TChartManager::TState TChartManager::Avail(TChartStyle style, int rows) const
{
    if (style == cs1Only)
        return SingleFirst;
    if ((FOptions && FOptions->Charts == 1) || rows > 3)
        return SingleAll;
    return MultiChoice;
}

void TChartManager::Align()
{
    const int w = FPanel->width();
    const int h = FPanel->height() - 6;
    const int gap = ScaleByForm(FPanel, 16) / 5;
    const auto place = [this](int number, int left, int top, int width, int height) {
        // In a panel smaller than the gaps the computed sizes turn negative; they are held at 0.
        Chart(number)->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
    };
    if (!FState.IsMulti) {
        place(FState.Number, 0, 2, w, h);
    } else if (FState.MultiMode == mmFourCharts) {
        const int cw = (w - gap) / 2;
        const int ch = (h - gap) / 2;
        place(1, 0, 2, cw, ch);
        place(2, cw + gap, 2, cw, ch);
        place(3, 0, ch + gap, cw, ch);
        place(6, cw + gap, ch + gap, cw, ch);
    } else {
        // Wider than 1.6 times the height gives three columns, narrower than 1.4 times gives two,
        // and between them the last arrangement stays, so that resizing near one limit does not
        // flip it back and forth. With w = 1000, h = 600 gives 20000 > 19200 and three columns, h
        // = 800 gives 20000 < 22400 and two, and h = 700 changes nothing.
        if (qint64(w) * 20 > qint64(h) * 32)
            FVertical = false;
        else if (qint64(w) * 20 < qint64(h) * 28)
            FVertical = true;
        if (FVertical) {
            const int cw = (w - gap) / 2;
            const int ch = (h - 2 * gap) / 3;
            const int y2 = ch + gap;
            const int y3 = 2 * y2;
            const int tops[] = {2, 2, y2, y2, y3, y3};
            // Odd slots stand on the left and even ones on the right: 1 and 2 on top, 5 and 6 at
            // the bottom.
            for (int n = 1; n <= 6; ++n)
                place(n, n % 2 == 1 ? 0 : cw + gap, tops[n - 1], cw, ch);
        } else {
            const int cw = (w - 2 * gap) / 3;
            const int ch = (h - gap) / 2;
            const int x2 = cw + gap;
            for (int n = 1; n <= 6; ++n)
                place(n, ((n - 1) % 3) * x2, n <= 3 ? 2 : ch + gap, cw, ch);
        }
    }
    // The grid spacing is chosen in pixels, so new sizes need a new grid.
    AdjustGrids();
}

void TChartManager::EnterRows(const PRule &rule, TRows &rows)
{
    TRule::ExchangeRule(FRule, rule);
    const TChartStyle style = StandardChartStyle(rule->Richtlinie());
    for (TSlot &slot : FSlots) {
        TChartFillRow::Execute(*rule, rows, *slot.Line);
        if (slot.LineA) {
            // The row in the all-rows chart takes its samples from the slot's own line, so that
            // line has to be filled first. Its visibility follows the current mode: with four
            // charts, rows 4 and 5 stay hidden here.
            slot.LineA->ShareSamples(*slot.Line);
            slot.LineA->setVisible(style == csNormal && SlotVisible(slot.Number));
        }
        // TChartFillRow makes each line it handles visible, so the own series of slot 6 has to be
        // hidden again after it.
        if (style == csNormal && slot.IsAll)
            slot.Line->setVisible(false);
    }
    Refresh();
}

void TChartManager::AdjustAxis(const TRule &rule)
{
    for (TSlot &slot : FSlots) {
        TChartScalings::Execute(rule, *slot.Chart);
        AdjustGrid(*slot.Chart);
    }
}

void TChartManager::AdjustGrid(TChart &chart)
{
    chart.FitGrid();
}

void TChartManager::ChangeFocus(TChart &chart)
{
    if (!FState.IsMulti || chart.Tag == FFocus)
        return;
    SetFocusTitle(FFocus, Qt::black);
    FFocus = FState.MultiMode == mmFourCharts && chart.Tag >= 4 ? 6 : chart.Tag;
    SetFocusTitle(FFocus, Qt::blue);
}

void TChartManager::ExportChart(TFileFormat format, const QString &fileName)
{
    // In the multi view this number need not be the focused chart; SwitchExport makes the two
    // agree beforehand.
    TChart &chart = *Chart(FState.Number);
    const char *imageFormat = format == ftPng   ? "PNG"
                              : format == ftJpg ? "JPEG"
                              : format == ftBmp ? "BMP"
                                                : nullptr;
    QByteArray bytes;
    if (imageFormat) {
        // A new QImage holds undefined pixels, so it is filled before the chart is drawn on it.
        QImage image(chart.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        chart.RenderTo(painter, QRectF(image.rect()));
        painter.end();
        // The picture is encoded in memory first, so a failure in the encoder leaves an existing
        // file untouched.
        QBuffer content;
        content.open(QIODevice::WriteOnly);
        if (!image.save(&content, imageFormat))
            RaiseSaveError(fileName, content.errorString());
        if (const auto error = SaveWhole(fileName, content.data()))
            RaiseSaveError(fileName, *error);
    } else if (format == ftEmf) {
        TEmfPaintDevice device(chart.size());
        QPainter painter(&device);
        chart.RenderTo(painter, QRectF(QPointF(0, 0), QSizeF(chart.size())));
        painter.end();
        device.SaveToFile(fileName);
    }
}

bool TChartManager::HandleMouseWheel(QWheelEvent &event)
{
    if (FFocus <= 0)
        return false;
    TChart &chart = *Chart(FFocus);
    const QPoint angle = event.angleDelta();
    // The event came to another widget, so its position is carried over to the chart through
    // screen coordinates.
    const QPoint position = chart.mapFromGlobal(event.globalPosition().toPoint());
    // On some platforms Qt reports the wheel as horizontal while Alt is held, and Alt has a
    // meaning in MouseWheel; the x part stands in when y is 0.
    MouseWheel(chart, event.modifiers(), ScaleByForm(&chart, angle.y() != 0 ? angle.y() : angle.x()),
               position);
    event.accept();
    return true;
}

// Shrinks the visible plot rectangle by a few pixels on each side, or enlarges it for a negative
// delta, and lets the chart zoom to the result. A delta of 120 takes 4 pixels per side, with Shift
// 24.
void TChartManager::MouseWheel(TChart &chart, Qt::KeyboardModifiers modifiers, int delta, QPoint position)
{
    const int d = delta / (modifiers.testFlag(Qt::ShiftModifier) ? 5 : 30);
    int dx = d;
    int dy = d;
    if (modifiers.testFlag(Qt::AltModifier))
        dy = 0;
    else if (modifiers.testFlag(Qt::ControlModifier))
        dx = 0;
    const QRectF plot = chart.PlotRect();
    QRectF zoom = plot.adjusted(dx, dy, -dx, -dy);
    if (chart.rect().contains(position) && plot.width() > 0 && plot.height() > 0) {
        // Shifts the rectangle so that the point under the mouse keeps its place. At the left edge
        // px is 0 and the shift is -dx, which cancels the inset there and takes 2 * dx from the
        // right; in the middle the shift is 0.
        const double px = position.x() - plot.left();
        const double py = position.y() - plot.top();
        zoom.translate(std::round((2.0 * px / plot.width() - 1.0) * dx),
                       std::round((2.0 * py / plot.height() - 1.0) * dy));
    }
    chart.ZoomTo(zoom);
    AdjustGrid(chart);
}

void TChartManager::DpiAdjust(const QFont &font)
{
    for (TSlot &slot : FSlots) {
        QChart *c = slot.Chart->chart();
        QFont title = c->titleFont();
        title.setPointSize(font.pointSize());
        c->setTitleFont(title);
        slot.Chart->FootFont.setPointSize(font.pointSize());
        for (QValueAxis *axis : {slot.Chart->BottomAxis(), slot.Chart->LeftAxis()}) {
            QFont caption = axis->titleFont();
            caption.setPointSize(font.pointSize());
            axis->setTitleFont(caption);
            QFont labels = axis->labelsFont();
            labels.setPointSize(font.pointSize());
            axis->setLabelsFont(labels);
        }
    }
    // The gap between the charts follows the form's scale, so the layout is renewed as well.
    Align();
}

void TChartManager::Refresh()
{
    for (TSlot &slot : FSlots)
        slot.Chart->viewport()->update();
}

// Leaves FUserMulti and FUserNumb alone, which lets AdjustSwitch and SwitchExport use it without
// overwriting the user's choice.
void TChartManager::ShowSingle(int number)
{
    FState.IsMulti = false;
    SetFocusTitle(FFocus, Qt::black);
    for (TSlot &slot : FSlots)
        if (slot.Number != number)
            slot.Chart->hide();
    FState.Number = number;
    Chart(number)->show();
    Align();
    emit Switched();
}

void TChartManager::ShowMulti()
{
    FState.IsMulti = true;
    SetFocusTitle(FFocus, Qt::black);
    // The slot last shown alone takes the focus. Slots 4 and 5 have no place among the four
    // charts, so from there the focus goes to the all-rows chart.
    FFocus = FState.MultiMode == mmFourCharts && FState.Number > 3 ? 6 : FState.Number;
    SetFocusTitle(FFocus, Qt::blue);
    for (TSlot &slot : FSlots)
        slot.Chart->setVisible(SlotVisible(slot.Number));
    Align();
    emit Switched();
}

// Tells whether the current multi mode includes the slot, not whether its chart is on screen; in a
// single view the answer still goes by the mode.
bool TChartManager::SlotVisible(int number) const
{
    return number == 6 || number <= MaxRows[FState.MultiMode];
}

void TChartManager::UpdateActions(TChartStyle style)
{
    for (TSlot &slot : FSlots)
        slot.ActnShow->setVisible(style != cs1Only &&
                                  (slot.IsAll || slot.Number <= MaxRows[FState.MultiMode]));
}

void TChartManager::SetFocusTitle(int number, const QColor &color)
{
    if (number >= 1 && number <= 6)
        Chart(number)->SetTitleColor(color);
}

void TChartManager::AdjustGrids()
{
    for (TSlot &slot : FSlots)
        AdjustGrid(*slot.Chart);
}

void TChartManager::BeforeDrawChart(TChart &chart, QPainter &painter)
{
    // Repaints can come before the first measurement, when there is no rule yet. The all-rows
    // chart gets no valid zone.
    const TSlot &slot = Slot(chart.Tag);
    if (FRule && !slot.IsAll)
        TChartBeforeDraw::Execute(*FRule, chart, painter, slot.Number, ValidZoneLook(FOptions));
}

void TChartManager::AfterDrawChart(TChart &chart, QPainter &painter)
{
    if (!FRule)
        return;
    const TSlot &slot = Slot(chart.Tag);
    if (slot.IsAll)
        TChartAllAfterDraw::Execute(*FRule, chart, painter, MaxRows[FState.MultiMode]);
    else
        TChartAfterDraw::Execute(*FRule, chart, painter, slot.Number);
}

bool TChartManager::eventFilter(QObject *watched, QEvent *event)
{
    // The panel already has its new size when Qt delivers this event, and passing it on lets the
    // panel handle it too.
    if (watched == FPanel && event->type() == QEvent::Resize)
        Align();
    return QObject::eventFilter(watched, event);
}
