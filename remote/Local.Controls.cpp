/*
 * Reads and writes the caption, tool tip and text lines of different Qt widgets in one uniform
 * way, and finds the element under a point and the window or frame that holds it. CaptionOf and
 * LinesOf choose a getter and setter pair by the widget's class; ReadControl and WriteControl run
 * these pairs to fill a TProp or to apply one. The pairs keep raw pointers, so they may be used
 * only while the widget lives. Lines are matched by position alone, so a TProp fits back only
 * while the control's entries keep their order.
 */
#include "remote/Local.Controls.h"

#include "remote/Local.Prop.h"
#include "ui/controls/ExtCtrlsX.h"
#include "ui/controls/FormTypes.h"

#include <QAbstractButton>
#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace Local {
namespace {
template <class W>
TTextAccess Access(W *widget, QString (W::*get)() const, void (W::*set)(const QString &))
{
    // The reader is copied into the setter as well, because SetHeld takes it along with the writer
    // and the new text.
    const auto read = [widget, get] { return (widget->*get)(); };
    return {read, [widget, set, read](const QString &text) {
                SetHeld(
                    read, [widget, set](const QString &value) { (widget->*set)(value); }, text);
            }};
}

// A control with a list of texts at indices 0 .. count-1.
template <class Count, class Get, class Set>
TLinesAccess Indexed(Count count, Get get, Set set, bool fixed)
{
    // The count is asked anew at each read, so entries added or removed since the pair was made
    // are respected.
    return {[count, get] {
                QStringList lines;
                for (int i = 0; i < count(); ++i)
                    lines << get(i);
                return lines;
            },
            [count, set, fixed](const QStringList &lines) {
                // Lines beyond the last place are dropped, as entries are not added here. With too
                // few lines, fixed decides: writing one line "a" to three places gives "a", "", ""
                // when fixed, and otherwise leaves the second and third as they were.
                const int places = count();
                for (int i = 0; i < places; ++i)
                    if (i < lines.size() || fixed)
                        set(i, lines.value(i));
            }};
}

TLinesAccess TextLines(std::function<QString()> get, std::function<void(const QString &)> set)
{
    // Splitting an empty string would give one empty line, so an empty text is turned into no
    // lines.
    return {[get] {
                const QString text = get();
                return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
            },
            [set](const QStringList &lines) { set(lines.join(QLatin1Char('\n'))); }};
}

QList<QLabel *> StatusPanels(QStatusBar *bar)
{
    // Labels nested deeper, inside another widget on the bar, are not counted as panels.
    return bar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
}

// The axes with a title, left, bottom, right, top.
QList<QAbstractAxis *> TitledAxes(QChart *chart)
{
    QList<QAbstractAxis *> axes;
    // The outer loop runs over the sides, so the order does not depend on the order in which the
    // axes were added to the chart.
    for (const Qt::Alignment side : {Qt::AlignLeft, Qt::AlignBottom, Qt::AlignRight, Qt::AlignTop})
        for (QAbstractAxis *axis : chart->axes())
            if (axis->alignment() == side && !axis->titleText().isEmpty())
                axes << axis;
    return axes;
}

// The header titles of a table: the column titles of a shown horizontal header, then the row titles of
// a shown vertical one.
struct THeaderCell
{
    Qt::Orientation Orientation;
    int Section;
};
// Flattens both headers into one index: with three columns and two rows, both headers shown, 0 to
// 2 are the columns and 3 and 4 the rows. Hiding the horizontal header moves the rows to 0 and 1.
QList<THeaderCell> HeaderCells(QTableView *table)
{
    QList<THeaderCell> cells;
    QAbstractItemModel *model = table->model();
    if (!model)
        return cells;
    if (!table->horizontalHeader()->isHidden())
        for (int column = 0; column < model->columnCount(); ++column)
            cells.append({Qt::Horizontal, column});
    if (!table->verticalHeader()->isHidden())
        for (int row = 0; row < model->rowCount(); ++row)
            cells.append({Qt::Vertical, row});
    return cells;
}
} // namespace

QObject *ElementAt(QWidget *widget, const QPoint &pos)
{
    QWidget *target = widget->childAt(pos);
    if (!target)
        target = widget;
    // Qt names its internal helper widgets with "qt_", such as a scroll area's viewport. The climb
    // leaves them for the control they serve, and stops at the widget asked about.
    while (target != widget && target->objectName().startsWith(QLatin1String("qt_")) &&
           target->parentWidget())
        target = target->parentWidget();
    // actionAt expects the position in the menu's own coordinates, not in those of the widget
    // searched.
    const QPoint local = target->mapFrom(widget, pos);
    QAction *action = nullptr;
    if (auto *menu = qobject_cast<QMenu *>(target))
        action = menu->actionAt(local);
    else if (auto *bar = qobject_cast<QMenuBar *>(target))
        action = bar->actionAt(local);
    else if (auto *button = qobject_cast<QToolButton *>(target))
        action = button->defaultAction();
    // A separator counts as no action, so the menu or bar itself is returned.
    if (action && !action->isSeparator())
        return action;
    return target;
}

QWidget *OwnerModule(QObject *element)
{
    // An action is no widget, so its parent widget stands in for it and is itself the first
    // candidate below. For a widget the search starts one level higher, so that it is not found as
    // its own owner.
    QWidget *widget = qobject_cast<QWidget *>(element);
    if (!widget)
        widget = qobject_cast<QWidget *>(element->parent());
    if (!widget)
        return nullptr;
    // Pop-ups are windows too, but are passed over, so an entry of a menu leads to the form or
    // frame above the menu.
    for (QWidget *above = element == widget ? widget->parentWidget() : widget; above;
         above = above->parentWidget())
        if ((above->isWindow() && above->windowType() != Qt::Popup) || qobject_cast<TFrame *>(above))
            return above;
    return widget->window();
}

// The order of the tests matters: a group box used as a tab page answers with its own title, not
// with the tab's text. A control without a caption gets a pair of empty functions.
TTextAccess CaptionOf(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        return Access(label, &QLabel::text, &QLabel::setText);
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return Access(button, &QAbstractButton::text, &QAbstractButton::setText);
    if (auto *labelled = dynamic_cast<TLabelledControl *>(control)) {
        // Set as the label's own caption, which the control's name no longer replaces.
        if (TSubLabelBasic *label = labelled->EditLabel())
            return Access(label, &TSubLabelBasic::Caption, &TSubLabelBasic::SetCaption);
        return {};
    }
    if (auto *box = qobject_cast<QGroupBox *>(control))
        return Access(box, &QGroupBox::title, &QGroupBox::setTitle);
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
    // grandparent.
    auto *stack = qobject_cast<QStackedWidget *>(control->parentWidget());
    if (auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr) {
        // The page's index is looked up at each call, since tabs can be moved or removed in
        // between.
        return {[tabs, control] { return tabs->tabText(tabs->indexOf(control)); },
                [tabs, control](const QString &text) { tabs->setTabText(tabs->indexOf(control), text); }};
    }
    if (control->isWindow())
        return Access(control, &QWidget::windowTitle, &QWidget::setWindowTitle);
    if (auto *view = qobject_cast<QChartView *>(control)) {
        QChart *chart = view->chart();
        return {[chart] { return chart->title().section(QLatin1Char('\n'), 0, 0); },
                [chart](const QString &text) {
                    // Only the first title line is the caption: setting "B" on "A\nx" gives
                    // "B\nx". Splitting an empty title still gives one entry, so index 0 exists.
                    QStringList title = chart->title().split(QLatin1Char('\n'));
                    title[0] = text;
                    chart->setTitle(title.join(QLatin1Char('\n')));
                }};
    }
    return {};
}

TLinesAccess LinesOf(QWidget *control)
{
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        return TextLines([memo] { return memo->toPlainText(); },
                         [memo](const QString &text) { memo->setPlainText(text); });
    if (auto *memo = qobject_cast<QTextEdit *>(control))
        return TextLines([memo] { return memo->toPlainText(); },
                         [memo](const QString &text) { memo->setPlainText(text); });
    if (auto *list = qobject_cast<QListWidget *>(control))
        return Indexed([list] { return list->count(); }, [list](int i) { return list->item(i)->text(); },
                       [list](int i, const QString &text) { list->item(i)->setText(text); }, false);
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return Indexed([combo] { return combo->count(); }, [combo](int i) { return combo->itemText(i); },
                       [combo](int i, const QString &text) { combo->setItemText(i, text); }, false);
    if (auto *tabs = qobject_cast<QTabWidget *>(control))
        return Indexed([tabs] { return tabs->count(); }, [tabs](int i) { return tabs->tabText(i); },
                       [tabs](int i, const QString &text) { tabs->setTabText(i, text); }, false);
    if (auto *tabs = qobject_cast<QTabBar *>(control))
        return Indexed([tabs] { return tabs->count(); }, [tabs](int i) { return tabs->tabText(i); },
                       [tabs](int i, const QString &text) { tabs->setTabText(i, text); }, false);
    if (auto *bar = qobject_cast<QStatusBar *>(control))
        return Indexed([bar] { return int(StatusPanels(bar).size()); },
                       [bar](int i) { return StatusPanels(bar).at(i)->text(); },
                       [bar](int i, const QString &text) { StatusPanels(bar).at(i)->setText(text); }, true);
    // A table's lines are its header titles, not its cells; the header list is rebuilt for each
    // access.
    if (auto *table = qobject_cast<QTableView *>(control)) {
        return Indexed([table] { return int(HeaderCells(table).size()); },
                       [table](int i) {
                           const THeaderCell cell = HeaderCells(table).at(i);
                           return table->model()->headerData(cell.Section, cell.Orientation).toString();
                       },
                       [table](int i, const QString &text) {
                           const THeaderCell cell = HeaderCells(table).at(i);
                           table->model()->setHeaderData(cell.Section, cell.Orientation, text);
                       },
                       false);
    }
    if (auto *view = qobject_cast<QChartView *>(control)) {
        // The places are fixed when the lines are read, before a missing line empties an axis title.
        QChart *chart = view->chart();
        return {[chart] {
                    QStringList lines;
                    for (QAbstractAxis *axis : TitledAxes(chart))
                        lines << axis->titleText();
                    return lines;
                },
                [chart](const QStringList &lines) {
                    // With two titled axes and one line, the first axis takes the line and the
                    // second is emptied.
                    const QList<QAbstractAxis *> axes = TitledAxes(chart);
                    for (qsizetype i = 0; i < axes.size(); ++i)
                        axes.at(i)->setTitleText(lines.value(i));
                }};
    }
    return {};
}

void ReadControl(QWidget *control, TProp &prop)
{
    const TTextAccess caption = CaptionOf(control);
    prop.Capt = caption.Get ? caption.Get() : QString();
    prop.Hint = control->toolTip();
    prop.Lines.clear();
    if (const TLinesAccess lines = LinesOf(control); lines.Get)
        for (const QString &line : lines.Get())
            prop.Lines.append({line, 0});
}

// The caption and tool tip are written even when empty, which clears them.
void WriteControl(QWidget *control, const TProp &prop)
{
    if (const TTextAccess caption = CaptionOf(control); caption.Set)
        caption.Set(prop.Capt);
    control->setToolTip(prop.Hint);
    // No lines means that the control's lines stay as they are; a text is cleared by passing one
    // empty line instead.
    if (prop.Lines.isEmpty())
        return;
    if (const TLinesAccess lines = LinesOf(control); lines.Set) {
        QStringList texts;
        for (const TText &line : prop.Lines)
            texts << line.Text;
        lines.Set(texts);
    }
}

} // namespace Local
