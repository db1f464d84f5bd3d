#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>

class QAbstractScrollArea;
class QTreeView;

enum TScrollDirection
{
    sdNone,
    sdUp,
    sdDown,
    sdLeft,
    sdRight
};

// Scrolls control one line (one row of an item view) in direction; sdNone does nothing.
void ScrollLine(QAbstractScrollArea *control, TScrollDirection direction);

// Scrolls a control while something dragged out of it rests beyond its top edge or near its bottom:
// a drag that leaves the control at most 6 pixels below its top scrolls it up, one that leaves it in
// its lowest 20 pixels scrolls it down, one line per interval, until the drag comes back or the left
// mouse button is released. The control is not owned and must outlive the scroller.
class TAutoScroller : public QObject
{
    Q_OBJECT

public:
    TAutoScroller(QAbstractScrollArea *control, int intervalMs);

    // Takes a drag event of the control (enter, move, leave, drop). A leave is placed by the mouse
    // cursor, as leave events carry no position.
    void Drag(const QEvent &event);

private:
    void Tick();

    QAbstractScrollArea *m_control;
    int m_interval;
    TScrollDirection m_scroll = sdNone;
    QTimer m_timer;
};

// Adds behaviour to an existing view without deriving from it: while hooked, the helper sees the view's
// events (and those of its viewport, where it has one) before the view does. The view is not owned; the
// helper is deleted before it or with it, and unhooks then.
class TViewUtils : public QObject
{
    Q_OBJECT

public:
    explicit TViewUtils(QWidget *view);
    ~TViewUtils() override;

    bool IsHooked() const { return m_hooked; }

protected:
    void SetHook(bool active);
    QWidget *View() const { return m_view; }
    // Called for every event of the hooked view and its viewport; true keeps the event from the view.
    virtual bool HookEvent(QEvent &event) = 0;
    // Told after the hook was installed or removed.
    virtual void Hooked(bool hooked);
    // True when event is Tab or Shift+Tab without Ctrl or Alt; backward tells which.
    static bool IsTabKey(const QEvent &event, bool &backward);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *Viewport() const;

    QPointer<QWidget> m_view;
    bool m_hooked = false;
};

// A view helper that may scroll its view while something is dragged out of it.
class TScrollViewUtils : public TViewUtils
{
    Q_OBJECT

public:
    explicit TScrollViewUtils(QAbstractScrollArea *view);

protected:
    // The scroller, made on first use with an interval of 100 ms.
    TAutoScroller &AutoScroller();
    QAbstractScrollArea *ScrollView() const;
    TAutoScroller *ExistingScroller() const { return m_autoScroller.get(); }

private:
    std::unique_ptr<TAutoScroller> m_autoScroller;
};

// Expands the tree node under a drag that rests on it for 16 ticks of 100 ms, and scrolls the tree
// while something is dragged out of it.
class TTreeViewUtils : public TScrollViewUtils
{
    Q_OBJECT

public:
    explicit TTreeViewUtils(QTreeView *treeView);

    void EnableDragAuto();

protected:
    bool HookEvent(QEvent &event) override;

private:
    void StartAutoExpand();
    void TrackDropNode(const QModelIndex &node);
    void StopAutoExpand();
    void AutoExpandTick();

    QTreeView *m_treeView;
    int m_autoExpTime = 0;
    QPersistentModelIndex m_autoExpNode;
    QTimer m_expandTimer;
};

// Scroll notifications with a direction, scrolling while something is dragged out, cell geometry and
// the Tab key for a list in report view (a tree view of one level with columns).
class TListViewUtils : public TScrollViewUtils
{
    Q_OBJECT

public:
    using TOnScroll = std::function<void(TScrollDirection direction)>;

    // A cell of the report view; (-1, -1) stands for none.
    struct TGridPoint
    {
        int Row = -1;
        int Col = -1;

        static TGridPoint Create(int row, int col) { return {row, col}; }
        static bool Equal(const TGridPoint &a, const TGridPoint &b)
        {
            return a.Row == b.Row && a.Col == b.Col;
        }
        bool Valid() const { return Row >= 0 && Col >= 0; }
    };

    explicit TListViewUtils(QTreeView *listView);

    // The row shown at the top; 0 for an empty list.
    int TopIndex() const;
    // The rectangle of the cell (index, column) in viewport coordinates: the first column's rectangle
    // moved one column at a time. False for a row that does not exist.
    bool ItemRect(int index, int column, QRect &rect) const;
    bool ItemRect(const TGridPoint &point, QRect &rect) const { return ItemRect(point.Row, point.Col, rect); }
    // The cell at (x, y) of the viewport; row -1 below the last row.
    TGridPoint GetPointAt(int x, int y) const;
    // The cell under the mouse cursor.
    TGridPoint GetCursorPoint() const;

    bool EnableAutoScroll() const { return m_autoScroll; }
    void SetEnableAutoScroll(bool enable);
    // Tab and Shift+Tab stay in the list and are reported through TabPressed instead of moving the
    // focus (an in-place editor goes to the next cell with them).
    bool WantTab() const { return m_wantTab; }
    void SetWantTab(bool want);

    const TOnScroll &OnScroll() const { return m_onScroll; }
    // The handler installed before stays chained: a notification calls it first, then handler.
    void SetOnScroll(TOnScroll handler);
    // handler becomes the only handler, nothing chained before it.
    void ResetOnScroll(TOnScroll handler);

signals:
    void TabPressed(bool backward);

protected:
    bool HookEvent(QEvent &event) override;
    void Hooked(bool hooked) override;

private:
    void UpdateHook();
    void VerticalMoved();
    void HorizontalMoved(int value);
    void Notify(TScrollDirection direction);

    QTreeView *m_listView;
    TOnScroll m_onScroll;
    TOnScroll m_orgScroll;
    int m_scrollPos = 0;
    int m_horizontalPos = 0;
    bool m_autoScroll = false;
    bool m_wantTab = false;
    QMetaObject::Connection m_vertical;
    QMetaObject::Connection m_horizontal;
};

// Keeps two lists at the same top row (a list of points beside a list of measurements): scrolling one
// up or down scrolls its partner to the same top row, and where the partner cannot get there, the first
// list goes back to the partner's top row. Horizontal scrolling is not shared. The sync takes the place
// of the utilities' scroll handler and calls the one it replaced after its own work; deleted (before the
// utilities) it gives it back. The list view and the utilities are not owned.
class TListViewSync : public QObject
{
    Q_OBJECT

public:
    TListViewSync(QTreeView *listView, TListViewUtils &listUtils);
    ~TListViewSync() override;

    TListViewSync *SyncView() const { return m_syncView; }
    // Make two syncs partners of each other.
    virtual void SetSyncView(TListViewSync *partner);

    // Scrolls the own list line by line until index is its top row or it cannot scroll further; the
    // partner is not told. Answers whether index is the top row now.
    bool ScrollTo(int index);

private:
    void Scrolled(TScrollDirection direction);
    void SyncViews();

    QTreeView *m_listView;
    TListViewUtils &m_listUtils;
    bool m_noSync = false;
    TListViewUtils::TOnScroll m_orgScroll;
    QPointer<TListViewSync> m_syncView;
};

// Lets the Tab key reach an edit: Tab and Shift+Tab are reported through TabPressed instead of moving
// the focus, while WantTab is set.
class TEditUtils : public TViewUtils
{
    Q_OBJECT

public:
    explicit TEditUtils(QWidget *edit);

    bool WantTab() const { return m_wantTab; }
    void SetWantTab(bool want);

signals:
    void TabPressed(bool backward);

protected:
    bool HookEvent(QEvent &event) override;

private:
    bool m_wantTab = false;
};
