#pragma once

#include "app/charts/Chart.View.h"
#include "foundation/startup/Files.Format.h"
#include "measurement/Rule.Classes.h"

#include <QObject>

#include <array>

class QAction;
class QWheelEvent;
class TOptions;
class TRows;

// The six force-curve charts of the main window: slots 1 to 5 each show one measured row, slot 6 all
// rows together. The manager switches between the single view (one chart fills the panel) and the
// multi view (four charts: slots 1, 2, 3 and 6, or all six), lays the charts out in the panel, fills
// and scales them from a measurement, draws the valid zone and the texts under the plots, keeps the
// focus mark (a blue title) of the multi view, zooms with the mouse wheel and exports the shown chart.
//
// It builds the charts, their series and the actions that show a slot alone ("Messung &1" ...
// "&Alle Messungen", objectNames "Diagramm1" ... "Diagramm6") as children of the panel it is given;
// the panel owns them, the manager owns none. The manager is a child of the panel too, so it goes
// with the panel at the latest; its owner may free it before. It follows the panel's size by itself. The
// options (valid zone, printed charts) may be nullptr. Main thread only.
class TChartManager : public QObject
{
    Q_OBJECT

public:
    enum TMultiMode
    {
        mmFourCharts,
        mmSixCharts
    };
    // A view: single (IsMulti false) with the chart of Number (1 to 6), or multi in MultiMode.
    struct TState
    {
        bool IsMulti = false;
        int Number = 1;
        TMultiMode MultiMode = mmFourCharts;
        bool operator==(const TState &) const = default;
    };
    struct TSlot
    {
        TChart *Chart = nullptr;
        TLineSeries *Line = nullptr;  // the slot's row in its own chart
        TLineSeries *LineA = nullptr; // the same row in the all-rows chart; none for slot 6
        QAction *ActnShow = nullptr;
        bool IsAll = false;
        int Number = 0;
    };

    TChartManager(QWidget *panel, const TOptions *options);
    ~TChartManager() override;

    const TSlot &Slot(int number) const { return FSlots.at(static_cast<std::size_t>(number - 1)); }
    TChart *Chart(int number) const { return Slot(number).Chart; }
    QAction *Action(int number) const { return Slot(number).ActnShow; }
    const TState &State() const { return FState; }
    // The slot whose title is marked (0: none).
    int Focus() const { return FFocus; }
    bool Vertical() const { return FVertical; }

    // The first view: slot 1 alone when the default standard charts only one row, else the multi view.
    void Init();
    // Background colour of every chart.
    void ChartColors(const QColor &color);
    // The user's choice: one chart alone (remembered for later measurements), or the multi view.
    void SwitchSingle(int number);
    // The chart or action of a slot (its Tag), else the current chart.
    void SwitchSingle(QObject *sender);
    void SwitchMulti();
    // Before an export: the multi view gives way to the focused chart alone (slot 6 without a focus).
    void SwitchExport();
    // Adapts the view to a measurement's chart style and row count; upload: the rows were just read
    // from a box.
    void AdjustSwitch(TChartStyle style, int rows, bool upload);
    // The charts a printout shows for a measurement.
    TState Avail(TChartStyle style, int rows) const;
    // Lays the charts out in the panel.
    void Align();
    // Fills every slot from the rows (the charts follow the rule's zero and draw with it from now on).
    void EnterRows(const PRule &rule, TRows &rows);
    // Scales every chart by the rule's limits.
    void AdjustAxis(const TRule &rule);
    // Grid lines about every 50 pixels across and 25 up (at 96 dpi).
    void AdjustGrid(TChart &chart);
    // In the multi view: the focus mark moves to the chart.
    void ChangeFocus(TChart &chart);
    // Saves the chart of the current view as PNG, JPEG, BMP or EMF; other formats do nothing. A file
    // that cannot be written raises EMorvellant.
    void ExportChart(TFileFormat format, const QString &fileName);
    // The main window's wheel: taken by the focused chart when there is one (answer true).
    bool HandleMouseWheel(QWheelEvent &event);
    // Zooms a chart around the mouse: Shift zooms faster, Alt only the time axis, Ctrl only the force
    // axis; delta as a wheel gives it (120 per notch, negative zooms out).
    void MouseWheel(TChart &chart, Qt::KeyboardModifiers modifiers, int delta, QPoint position);
    // Font size of titles, axis captions and texts of every chart.
    void DpiAdjust(const QFont &font);
    void Refresh();

signals:
    // The view changed: single or multi, or another chart alone.
    void Switched();

private:
    void SlotAssign(int number, TChart *chart, TLineSeries *line, TLineSeries *lineA, QAction *action);
    void ShowSingle(int number);
    void ShowMulti();
    bool SlotVisible(int number) const;
    void UpdateActions(TChartStyle style);
    void SetFocusTitle(int number, const QColor &color);
    void AdjustGrids();
    void BeforeDrawChart(TChart &chart, QPainter &painter);
    void AfterDrawChart(TChart &chart, QPainter &painter);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *FPanel;
    const TOptions *FOptions;
    std::array<TSlot, 6> FSlots;
    TState FState;
    bool FUserMulti = false;
    int FUserNumb = 1;
    bool FVertical = false;
    int FFocus = 0;
    PRule FRule;
};
