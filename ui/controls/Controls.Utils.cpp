/*
 * Event filters, timers and scroll-bar signals add drag scrolling, node expansion, Tab reporting
 * and list synchronisation to existing Qt views. Events pass through eventFilter to the HookEvent
 * of the concrete helper, whose result decides whether the view still gets them. Drag events go on
 * to a TAutoScroller, whose timer scrolls by ScrollLine. In a hooked list a moved scroll bar leads
 * to Notify and the installed handlers, and TListViewSync puts itself in as such a handler to move
 * a partner list. A sync must be deleted before its utilities, as its handler points back into it.
 */
#include "ui/controls/Controls.Utils.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QDragMoveEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTreeView>

namespace {

// Blocks the painting of a widget for a scope, also when the scope is left by an exception.
class TNoUpdates
{
public:
    // The former state is kept, so a scope inside an already blocked widget does not switch
    // painting back on too early.
    explicit TNoUpdates(QWidget *widget) : m_widget(widget), m_enabled(widget->updatesEnabled())
    {
        widget->setUpdatesEnabled(false);
    }
    ~TNoUpdates() { m_widget->setUpdatesEnabled(m_enabled); }
    TNoUpdates(const TNoUpdates &) = delete;
    TNoUpdates &operator=(const TNoUpdates &) = delete;

private:
    QWidget *m_widget;
    bool m_enabled;
};

constexpr int ScrollIntervalMs = 100;
constexpr int AutoExpandTickMs = 100;
constexpr int AutoExpandTicks = 16;

} // namespace

// The slider action moves by the bar's own single step and stops at its range, so at an end the
// value stays the same; ScrollTo relies on that to notice the end.
void ScrollLine(QAbstractScrollArea *control, TScrollDirection direction)
{
    switch (direction) {
    case sdNone:
        break;
    case sdUp:
        control->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case sdDown:
        control->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case sdLeft:
        control->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case sdRight:
        control->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    }
}

TAutoScroller::TAutoScroller(QAbstractScrollArea *control, int intervalMs)
    : m_control(control), m_interval(intervalMs)
{
    connect(&m_timer, &QTimer::timeout, this, &TAutoScroller::Tick);
}

// Each event decides afresh: anything but a leave resets the direction and so stops the timer. In
// a control 200 pixels high, a leave at y = 6 or less scrolls up, at 180 or more down, and between
// 7 and 179 not at all.
void TAutoScroller::Drag(const QEvent &event)
{
    m_scroll = sdNone;
    if (event.type() == QEvent::DragLeave) {
        const int y = m_control->mapFromGlobal(QCursor::pos()).y();
        if (y <= 6)
            m_scroll = sdUp;
        else if (y >= m_control->height() - 20)
            m_scroll = sdDown;
    }
    if (m_scroll == sdNone)
        m_timer.stop();
    else
        m_timer.start(m_interval);
}

void TAutoScroller::Tick()
{
    // A drag that ends outside the control sends it no further event, so the button is polled
    // here; with sdNone the call below does nothing.
    if (!QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) {
        m_timer.stop();
        m_scroll = sdNone;
    }
    ScrollLine(m_control, m_scroll);
}

TViewUtils::TViewUtils(QWidget *view) : m_view(view)
{}

TViewUtils::~TViewUtils()
{
    // The derived part is already destroyed here, so this call reaches the empty base version of
    // Hooked, not an override.
    SetHook(false);
}

void TViewUtils::SetHook(bool active)
{
    if (active == m_hooked || !m_view)
        return;
    // Key events go to the view and drag events to its viewport, so both need the filter; a widget
    // that is no scroll area has no viewport and is skipped.
    for (QWidget *widget : {m_view.data(), Viewport()}) {
        if (!widget)
            continue;
        if (active)
            widget->installEventFilter(this);
        else
            widget->removeEventFilter(this);
    }
    // Set before Hooked is called, so that an override finds IsHooked already in the new state.
    m_hooked = active;
    Hooked(active);
}

void TViewUtils::Hooked(bool)
{}

QWidget *TViewUtils::Viewport() const
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(m_view.data());
    return area ? area->viewport() : nullptr;
}

bool TViewUtils::IsTabKey(const QEvent &event, bool &backward)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const auto &key = static_cast<const QKeyEvent &>(event);
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // Shift+Tab may come as Backtab or as Tab with Shift, and both count. The value means
    // something only when the result is true: Shift+A sets it as well, but returns false.
    backward = key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier);
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
}

bool TViewUtils::eventFilter(QObject *watched, QEvent *event)
{
    if (m_view && (watched == m_view || watched == Viewport()) && HookEvent(*event))
        return true;
    return QObject::eventFilter(watched, event);
}

TScrollViewUtils::TScrollViewUtils(QAbstractScrollArea *view) : TViewUtils(view)
{}

QAbstractScrollArea *TScrollViewUtils::ScrollView() const
{
    // The cast holds because the constructor takes nothing but a QAbstractScrollArea.
    return static_cast<QAbstractScrollArea *>(View());
}

TAutoScroller &TScrollViewUtils::AutoScroller()
{
    if (!m_autoScroller)
        m_autoScroller = std::make_unique<TAutoScroller>(ScrollView(), ScrollIntervalMs);
    return *m_autoScroller;
}

TTreeViewUtils::TTreeViewUtils(QTreeView *treeView) : TScrollViewUtils(treeView), m_treeView(treeView)
{
    connect(&m_expandTimer, &QTimer::timeout, this, &TTreeViewUtils::AutoExpandTick);
}

void TTreeViewUtils::EnableDragAuto()
{
    SetHook(true);
}

// Always false, so the tree goes on handling its own drags; events other than the four drag events
// leave before they reach the scroller.
bool TTreeViewUtils::HookEvent(QEvent &event)
{
    switch (event.type()) {
    case QEvent::DragEnter:
        StartAutoExpand();
        break;
    case QEvent::DragMove: {
        const auto &move = static_cast<const QDragMoveEvent &>(event);
        TrackDropNode(m_treeView->indexAt(move.position().toPoint()));
        break;
    }
    case QEvent::DragLeave:
    case QEvent::Drop:
        StopAutoExpand();
        break;
    default:
        return false;
    }
    if (TAutoScroller *scroller = ExistingScroller())
        scroller->Drag(event);
    return false;
}

void TTreeViewUtils::StartAutoExpand()
{
    // Called for its side effect: the scroller must exist before HookEvent asks for
    // ExistingScroller.
    AutoScroller();
    m_expandTimer.start(AutoExpandTickMs);
    m_autoExpTime = 0;
}

void TTreeViewUtils::TrackDropNode(const QModelIndex &node)
{
    // Moves within one node keep the count running, while a new node or empty space (an invalid
    // index) starts it at zero.
    if (node == m_autoExpNode)
        return;
    m_autoExpNode = node;
    m_autoExpTime = 0;
}

void TTreeViewUtils::StopAutoExpand()
{
    m_autoExpNode = QPersistentModelIndex();
    m_expandTimer.stop();
}

void TTreeViewUtils::AutoExpandTick()
{
    if (!m_autoExpNode.isValid())
        return;
    // A node entered between two ticks opens at the sixteenth tick after that, 1.5 to 1.6 seconds
    // later.
    if (++m_autoExpTime < AutoExpandTicks)
        return;
    if (!m_treeView->isExpanded(m_autoExpNode))
        m_treeView->expand(m_autoExpNode);
    // The next drag move starts counting again, on this node as on any other.
    m_autoExpTime = 0;
    m_autoExpNode = QPersistentModelIndex();
}

TListViewUtils::TListViewUtils(QTreeView *listView) : TScrollViewUtils(listView), m_listView(listView)
{}

int TListViewUtils::TopIndex() const
{
    // Taken from the viewport's corner, so a row that is only partly visible at the top still
    // counts as the top row.
    const QModelIndex top = m_listView->indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : 0;
}

bool TListViewUtils::ItemRect(int index, int column, QRect &rect) const
{
    const QAbstractItemModel *model = m_listView->model();
    if (!model || index < 0 || index >= model->rowCount())
        return false;
    rect = m_listView->visualRect(model->index(index, 0));
    // With column 0 at left 0 and 80 wide, column 1 50 wide and column 2 40 wide, asking for
    // column 2 moves the left edge to 80, then to 130, and ends with width 40. The column itself
    // is not checked; 0 or less gives the first column.
    for (int k = 1; k <= column; ++k) {
        rect.moveLeft(rect.left() + rect.width());
        rect.setWidth(m_listView->columnWidth(k));
    }
    return true;
}

TListViewUtils::TGridPoint TListViewUtils::GetPointAt(int x, int y) const
{
    const QModelIndex cell = m_listView->indexAt(QPoint(x, y));
    return cell.isValid() ? TGridPoint::Create(cell.row(), cell.column()) : TGridPoint();
}

TListViewUtils::TGridPoint TListViewUtils::GetCursorPoint() const
{
    const QPoint at = m_listView->viewport()->mapFromGlobal(QCursor::pos());
    return GetPointAt(at.x(), at.y());
}

void TListViewUtils::SetEnableAutoScroll(bool enable)
{
    m_autoScroll = enable;
    UpdateHook();
}

void TListViewUtils::SetWantTab(bool want)
{
    m_wantTab = want;
    UpdateHook();
}

void TListViewUtils::SetOnScroll(TOnScroll handler)
{
    // The chain is two handlers long: after A, B and C were set in turn, a notification calls B,
    // then C.
    m_orgScroll = std::move(m_onScroll);
    m_onScroll = std::move(handler);
    UpdateHook();
}

void TListViewUtils::ResetOnScroll(TOnScroll handler)
{
    m_orgScroll = nullptr;
    m_onScroll = std::move(handler);
    UpdateHook();
}

void TListViewUtils::UpdateHook()
{
    // The scroll handler needs the hook too, because Hooked is where the scroll bars are
    // connected.
    SetHook(bool(m_onScroll) || m_autoScroll || m_wantTab);
}

void TListViewUtils::Hooked(bool hooked)
{
    disconnect(m_vertical);
    disconnect(m_horizontal);
    if (!hooked)
        return;
    // The positions at hooking time are the base of the first comparison; without them the first
    // move could be reported in the wrong direction.
    m_scrollPos = TopIndex();
    m_horizontalPos = m_listView->horizontalScrollBar()->value();
    m_vertical = connect(m_listView->verticalScrollBar(), &QScrollBar::valueChanged, this,
                         &TListViewUtils::VerticalMoved);
    m_horizontal = connect(m_listView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                           &TListViewUtils::HorizontalMoved);
}

bool TListViewUtils::HookEvent(QEvent &event)
{
    bool backward = false;
    if (m_wantTab && IsTabKey(event, backward)) {
        emit TabPressed(backward);
        // Swallowing the key keeps Qt from moving the focus.
        return true;
    }
    switch (event.type()) {
    case QEvent::DragEnter:
        if (m_autoScroll)
            AutoScroller();
        [[fallthrough]];
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        if (m_autoScroll && ExistingScroller())
            ExistingScroller()->Drag(event);
        break;
    default:
        break;
    }
    return false;
}

// Every way of scrolling (keys, wheel, scroll bar, a changed size, code) ends in a moved scroll bar;
// a move that leaves the top row where it was is no scroll of the list.
void TListViewUtils::VerticalMoved()
{
    const int top = TopIndex();
    if (top == m_scrollPos)
        return;
    Notify(top > m_scrollPos ? sdDown : sdUp);
}

void TListViewUtils::HorizontalMoved(int value)
{
    // The signal comes only when the value changed, so not smaller means larger.
    const TScrollDirection direction = value < m_horizontalPos ? sdLeft : sdRight;
    m_horizontalPos = value;
    Notify(direction);
}

void TListViewUtils::Notify(TScrollDirection direction)
{
    // A handler may replace the handlers; the copies keep the ones running alive.
    const TOnScroll orgScroll = m_orgScroll;
    const TOnScroll onScroll = m_onScroll;
    if (orgScroll)
        orgScroll(direction);
    if (onScroll)
        onScroll(direction);
    // Read again after the handlers, since one of them may have scrolled the list; the next move
    // is compared with where it ended up.
    m_scrollPos = TopIndex();
}

TListViewSync::TListViewSync(QTreeView *listView, TListViewUtils &listUtils)
    : m_listView(listView), m_listUtils(listUtils)
{
    m_listUtils.SetEnableAutoScroll(true);
    // The sync calls the handler of before itself, so the utilities must not chain it as well.
    m_orgScroll = m_listUtils.OnScroll();
    // Must follow the copy of OnScroll above, which this call overwrites.
    m_listUtils.ResetOnScroll([this](TScrollDirection direction) { Scrolled(direction); });
}

TListViewSync::~TListViewSync()
{
    // The utilities must not keep a handler that calls into this sync.
    m_listUtils.ResetOnScroll(m_orgScroll);
}

void TListViewSync::SetSyncView(TListViewSync *partner)
{
    // Sets this side only, so the partner needs its own call. Once the partner is deleted the
    // pointer turns null and SyncViews does nothing.
    m_syncView = partner;
}

void TListViewSync::Scrolled(TScrollDirection direction)
{
    // While ScrollTo moves this list, m_noSync keeps the move from being sent back to the partner;
    // the replaced handler hears of it all the same.
    if (!m_noSync && (direction == sdUp || direction == sdDown))
        SyncViews();
    if (m_orgScroll)
        m_orgScroll(direction);
}

void TListViewSync::SyncViews()
{
    if (!m_listView->isVisible() || !m_syncView || !m_syncView->m_listView->isVisible())
        return;
    // If this list goes to row 40 and the partner can get no further than row 30, ScrollTo fails
    // there and this list returns to row 30.
    if (!m_syncView->ScrollTo(m_listUtils.TopIndex()))
        ScrollTo(m_syncView->m_listUtils.TopIndex());
}

bool TListViewSync::ScrollTo(int index)
{
    if (m_listUtils.TopIndex() == index)
        return true;
    // The previous value is put back rather than false, so a nested call does not lift the block
    // of the outer one.
    const bool noSync = std::exchange(m_noSync, true);
    const auto restore = qScopeGuard([this, noSync] { m_noSync = noSync; });
    {
        const TNoUpdates noUpdates(m_listView);
        QScrollBar *bar = m_listView->verticalScrollBar();
        // Line by line, so that a list that scrolls by pixels gets there as well; a bar that no longer
        // moves is at its end.
        for (int top = m_listUtils.TopIndex(); top != index;) {
            const int before = bar->value();
            ScrollLine(m_listView, index > top ? sdDown : sdUp);
            if (bar->value() == before)
                break;
            const int now = m_listUtils.TopIndex();
            // Opposite signs mean that the step jumped over the target: for index 10, going from 8
            // to 12 gives 2 * -2 = -4. Stopping here prevents endless swinging around it.
            if ((now - index) * (top - index) < 0)
                break;
            top = now;
        }
    }
    return m_listUtils.TopIndex() == index;
}

TEditUtils::TEditUtils(QWidget *edit) : TViewUtils(edit)
{}

void TEditUtils::SetWantTab(bool want)
{
    m_wantTab = want;
    // Tab is the only event this helper wants, so the hook exists just as long as the wish.
    SetHook(want);
}

bool TEditUtils::HookEvent(QEvent &event)
{
    bool backward = false;
    if (!m_wantTab || !IsTabKey(event, backward))
        return false;
    emit TabPressed(backward);
    return true;
}
