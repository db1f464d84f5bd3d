/*
 * Drives shown list, tree and edit widgets with synthetic keys, wheel turns and drag events and
 * checks what the utilities attached to them report or do. MakeList builds the list under test,
 * RecordedList adds utilities whose scroll notifications land in a vector, and ListViewSyncTest
 * couples two of those. The drag tests run in real time: they place the cursor, send a drag event
 * and then wait for a timer to scroll or expand. A window has to be exposed, or active where focus
 * matters, before input is sent to it.
 */
#include "testsupport/WaitFor.h"
#include "ui/controls/ComCtrlsX.h"
#include "ui/controls/Controls.Utils.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Sends a drag event of kind type at pos (viewport coordinates) to view's viewport, as a drag of the
// view's first row would, so that the view accepts it.
void SendDrag(QAbstractItemView &view, QEvent::Type type, const QPoint &pos = {})
{
    // mimeData hands its result over to the caller, and the drag events only point to it, so it is
    // held here until sendEvent has returned.
    const std::unique_ptr<QMimeData> data(view.model()->mimeData({view.model()->index(0, 0)}));
    QWidget *target = view.viewport();
    if (type == QEvent::DragEnter) {
        QDragEnterEvent event(pos, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &event);
    } else if (type == QEvent::DragMove) {
        QDragMoveEvent event(pos, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &event);
    } else {
        // A leave event carries no position, so pos goes unused; a test that cares where the drag
        // left sets the real cursor beforehand.
        QDragLeaveEvent event;
        QApplication::sendEvent(target, &event);
    }
}

// Turns the mouse wheel one notch towards the user (down) over widget.
void WheelDown(QWidget *widget)
{
    const QPointF at(20, 20);
    // Angle deltas count eighths of a degree: 120 is the 15 degrees of one usual notch, and the
    // negative sign turns the wheel towards the user.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// A list of rows in report view with three columns, shown in a window of its own.
std::unique_ptr<TListView> MakeList(int rows, int height = 200)
{
    auto list = std::make_unique<TListView>();
    list->setColumnCount(3);
    list->setColumnWidth(0, 60);
    list->setColumnWidth(1, 70);
    list->setColumnWidth(2, 80);
    // A stretched last section would fill the 260 pixels of the list, and column 2 would no longer
    // have the 80 pixels that the geometry test expects (60 + 70 + 80 is only 210).
    list->header()->setStretchLastSection(false);
    // Without a mode that takes drops the view would refuse the events of SendDrag.
    list->setDragDropMode(QAbstractItemView::DragDrop);

    // Each item adds itself to the list as a top-level row, so row numbers and texts of column 0
    // agree.
    for (int row = 0; row < rows; ++row)
        new TListItemX(list.get(), {QString::number(row), QStringLiteral("b"), QStringLiteral("c")});
    list->resize(260, height);
    list->show();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return the list.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    return list;
}

TEST(ListViewUtils, CellGeometryOfTheReportView)
{
    const auto list = MakeList(10);
    TListViewUtils utils(list.get());
    QRect cell;
    ASSERT_TRUE(utils.ItemRect(3, 2, cell));
    const QRect row = list->visualRect(list->model()->index(3, 0));
    // Columns 0 and 1 lie to the left of the cell, so it starts 60 + 70 = 130 pixels into the row.
    EXPECT_EQ(cell.left(), row.left() + 60 + 70) << "from the right edge of column 1";
    EXPECT_EQ(cell.width(), 80);
    EXPECT_EQ(cell.top(), row.top());
    // Valid rows are 0 to 9; the first one past the end and a negative one both yield false.
    EXPECT_FALSE(utils.ItemRect(10, 0, cell));
    EXPECT_FALSE(utils.ItemRect(-1, 0, cell));

    // The way back: the centre of the cell just found has to lead to row 3, column 2 again.
    const TListViewUtils::TGridPoint hit = utils.GetPointAt(cell.center().x(), cell.center().y());
    EXPECT_TRUE(TListViewUtils::TGridPoint::Equal(hit, TListViewUtils::TGridPoint::Create(3, 2)));
    ASSERT_TRUE(utils.ItemRect(hit, cell));
    EXPECT_EQ(cell.width(), 80);

    // Ten rows leave free space in the viewport, and a point 10 pixels under the last row hits
    // none of them.
    const QRect last = list->visualRect(list->model()->index(9, 0));
    const TListViewUtils::TGridPoint below = utils.GetPointAt(5, last.bottom() + 10);
    EXPECT_EQ(below.Row, -1);
    EXPECT_FALSE(below.Valid());

    // GetCursorPoint takes no coordinates but asks for the mouse position, so the cursor itself is
    // put on row 3.
    QCursor::setPos(list->viewport()->mapToGlobal(row.center()));
    EXPECT_EQ(utils.GetCursorPoint().Row, 3);

    // The downcast holds because MakeList fills the list with nothing but TListItemX.
    auto *item = static_cast<TListItemX *>(list->topLevelItem(3));
    item->SetHint(QStringLiteral("Punkt 3"));
    EXPECT_EQ(item->Hint(), QStringLiteral("Punkt 3"));
    EXPECT_EQ(list->model()->index(3, 2).data(Qt::ToolTipRole), QStringLiteral("Punkt 3"))
        << "over every cell";
}

// A list with utilities that record every scroll notification.
struct RecordedList
{
    explicit RecordedList(int rows) : list(MakeList(rows)), utils(list.get())
    {
        // The handler keeps this, so the object has to stay where it was built.
        utils.SetOnScroll([this](TScrollDirection direction) { notified.push_back(direction); });
    }

    // Declared before utils, which is built from it and, members being destroyed in reverse order,
    // is gone before the list is.
    std::unique_ptr<TListView> list;
    TListViewUtils utils;
    std::vector<TScrollDirection> notified;
};

TEST(ListViewUtils, KeysThatScrollNotifyWithTheirDirection)
{
    RecordedList recorded(50);
    recorded.list->setFocus();
    recorded.list->setCurrentItem(recorded.list->topLevelItem(0));
    // Moves the current row from 0 to 1, which is already visible, so nothing scrolls and nothing
    // may be notified.
    QTest::keyClick(recorded.list.get(), Qt::Key_Down);
    EXPECT_TRUE(recorded.notified.empty()) << "the top row stays";
    // The first page down may get no further than the last visible row; with 50 rows the second
    // one has to scroll.
    QTest::keyClick(recorded.list.get(), Qt::Key_PageDown);
    QTest::keyClick(recorded.list.get(), Qt::Key_PageDown);
    ASSERT_FALSE(recorded.notified.empty());
    EXPECT_EQ(recorded.notified.back(), sdDown);
    const int down = recorded.utils.TopIndex();
    EXPECT_GT(down, 0);
    QTest::keyClick(recorded.list.get(), Qt::Key_Home);
    EXPECT_EQ(recorded.notified.back(), sdUp);
    EXPECT_EQ(recorded.utils.TopIndex(), 0);
}

TEST(ListViewUtils, WheelAndScrollBarNotify)
{
    RecordedList recorded(50);
    WheelDown(recorded.list->viewport());
    // One notch is a single notification, whatever number of lines it moves.
    ASSERT_EQ(recorded.notified.size(), 1u);
    EXPECT_EQ(recorded.notified[0], sdDown);
    recorded.list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(recorded.notified.back(), sdUp);

    // The columns now add up to 60 + 70 + 600 = 730 pixels in a list 260 wide. The scroll bar
    // learns its new range only when the layout is done, hence the wait.
    recorded.list->setColumnWidth(2, 600);
    ASSERT_TRUE(WaitFor([&] { return recorded.list->horizontalScrollBar()->maximum() > 50; }));
    recorded.notified.clear();
    // A jump of 50 pixels from 0 is one change of value and so one notification, not one per
    // pixel.
    recorded.list->horizontalScrollBar()->setValue(50);
    ASSERT_EQ(recorded.notified.size(), 1u);
    EXPECT_EQ(recorded.notified[0], sdRight);
}

TEST(ListViewUtils, AHandlerSetLaterIsCalledAfterTheEarlierOne)
{
    RecordedList recorded(50);
    std::vector<int> order;
    // The second handler joins the one RecordedList set instead of replacing it: the single scroll
    // below has to show up in both vectors.
    recorded.utils.SetOnScroll([&](TScrollDirection) { order.push_back(2); });
    recorded.notified.clear();
    ScrollLine(recorded.list.get(), sdDown);
    EXPECT_EQ(recorded.notified, std::vector<TScrollDirection>{sdDown});
    EXPECT_EQ(order, std::vector<int>{2});
}

// Two lists of 50 and 30 rows side by side, kept at the same top row.
class ListViewSyncTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Coupling works one way per call, so each sync is told of the other's.
        longSync.SetSyncView(&shortSync);
        shortSync.SetSyncView(&longSync);
    }

    RecordedList longList{50};
    RecordedList shortList{30};
    // The syncs come after the lists so that they are destroyed first: a sync gives the utilities
    // their earlier handler back when it goes, and for that the utilities must still exist.
    TListViewSync longSync{longList.list.get(), longList.utils};
    TListViewSync shortSync{shortList.list.get(), shortList.utils};
};

TEST_F(ListViewSyncTest, TheShorterListGoesAsFarAsItCanAndTheLongerOneComesBack)
{
    // The limits make the numbers below meaningful: 40 has to lie beyond the short list's end, and
    // 3 within it.
    const int shortEnd = shortList.list->verticalScrollBar()->maximum();
    ASSERT_GT(shortEnd, 5);
    ASSERT_LT(shortEnd, 40);
    // If the short list can show row 20 at the top at most, it stops there, and the long list,
    // sent to 40, is pulled back to 20 as well, so both again show the same top row.
    longList.list->verticalScrollBar()->setValue(40);
    EXPECT_EQ(shortList.utils.TopIndex(), shortEnd);
    EXPECT_EQ(longList.utils.TopIndex(), shortEnd);

    // Both lists can reach row 3, and this time the short one leads, which covers the other
    // direction.
    shortList.list->verticalScrollBar()->setValue(3);
    EXPECT_EQ(longList.utils.TopIndex(), 3);
}

TEST_F(ListViewSyncTest, ASyncStepDoesNotEchoBack)
{
    WheelDown(longList.list->viewport());
    // The number of lines per notch is a setting of the platform, so it is read instead of
    // assumed. With 3 lines the long list reports one sdDown and the short one three.
    const int top = longList.utils.TopIndex();
    ASSERT_GT(top, 0);
    EXPECT_EQ(shortList.utils.TopIndex(), top);
    EXPECT_EQ(longList.notified, std::vector<TScrollDirection>{sdDown}) << "no second notification";
    EXPECT_EQ(shortList.notified, std::vector<TScrollDirection>(std::size_t(top), sdDown))
        << "the partner scrolled line by line";
}

TEST_F(ListViewSyncTest, HorizontalScrollingIsNotShared)
{
    // Both lists get the wide column, so that the short one staying at 0 is not merely due to its
    // having nothing to scroll.
    longList.list->setColumnWidth(2, 600);
    shortList.list->setColumnWidth(2, 600);
    ASSERT_TRUE(WaitFor([&] { return longList.list->horizontalScrollBar()->maximum() > 80; }));
    longList.list->horizontalScrollBar()->setValue(80);
    EXPECT_EQ(shortList.list->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(longList.notified, std::vector<TScrollDirection>{sdRight});
}

TEST_F(ListViewSyncTest, AHiddenPartnerIsNotScrolled)
{
    shortList.list->hide();
    longList.list->verticalScrollBar()->setValue(10);
    EXPECT_EQ(shortList.utils.TopIndex(), 0);
    // The long list is not pulled back to the hidden partner's row 0 either.
    EXPECT_EQ(longList.utils.TopIndex(), 10);
}

TEST(ListViewSync, DeletingTheSyncGivesTheUtilitiesTheirHandlerBack)
{
    RecordedList recorded(50);
    // The sync puts its own handler in place and calls the recording one from it. After the reset
    // one more scroll must add exactly one entry: 2 in all, neither lost nor doubled.
    auto sync = std::make_unique<TListViewSync>(recorded.list.get(), recorded.utils);
    ScrollLine(recorded.list.get(), sdDown);
    EXPECT_EQ(recorded.notified.size(), 1u) << "the handler of before is chained";
    sync.reset();
    ScrollLine(recorded.list.get(), sdDown);
    EXPECT_EQ(recorded.notified.size(), 2u);
}

TEST(AutoScroller, ADragLeavingAcrossTheTopScrollsUpUntilTheButtonIsReleased)
{
    const auto list = MakeList(50);
    list->setAutoScroll(false); // only the utilities scroll while dragging
    TListViewUtils utils(list.get());
    utils.SetEnableAutoScroll(true);
    list->verticalScrollBar()->setValue(20);

    // Scrolling goes on only while the left button is down, so the application has to see it
    // pressed before the drag leaves.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(QGuiApplication::mouseButtons().testFlag(Qt::LeftButton));
    SendDrag(*list, QEvent::DragEnter, QPoint(10, 10));
    // Half the list's height is far from both the top and the bottom edge, so this leave must not
    // start the scrolling. The 400 ms would have been time for four lines.
    QCursor::setPos(list->mapToGlobal(QPoint(100, list->height() / 2)));
    SendDrag(*list, QEvent::DragLeave);
    EXPECT_FALSE(WaitFor([&] { return utils.TopIndex() != 20; }, 400)) << "left sideways at mid height";

    SendDrag(*list, QEvent::DragEnter, QPoint(10, 10));
    // Two pixels from the top edge count as leaving across the top, although the cursor is still
    // inside the list.
    QCursor::setPos(list->mapToGlobal(QPoint(100, 2)));
    SendDrag(*list, QEvent::DragLeave);
    QElapsedTimer elapsed;
    elapsed.start();
    // From 20 to 17 are three lines, about 300 ms at one line per 100 ms; the 250 below allows for
    // a timer that fires a little early.
    ASSERT_TRUE(WaitFor([&] { return utils.TopIndex() <= 17; }));
    EXPECT_GE(elapsed.elapsed(), 250) << "one line per 100 ms";

    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    // One more line is tolerated after the release, as a tick may already be on its way; a
    // scrolling that went on would make about four in 400 ms.
    const int stopped = utils.TopIndex();
    EXPECT_FALSE(WaitFor([&] { return utils.TopIndex() < stopped - 1; }, 400)) << "released";
}

TEST(AutoScroller, ADragComingBackStopsTheScrolling)
{
    const auto list = MakeList(50);
    list->setAutoScroll(false); // only the utilities scroll while dragging
    TListViewUtils utils(list.get());
    utils.SetEnableAutoScroll(true);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    SendDrag(*list, QEvent::DragEnter, QPoint(10, 10));
    // Five pixels above the bottom edge, which scrolls down from the initial top row 0.
    QCursor::setPos(list->mapToGlobal(QPoint(100, list->height() - 5)));
    SendDrag(*list, QEvent::DragLeave);
    ASSERT_TRUE(WaitFor([&] { return utils.TopIndex() >= 2; }));
    // Entering again ends the scrolling with the button still held. No further line is tolerated
    // here, unlike after a release.
    SendDrag(*list, QEvent::DragEnter, QPoint(10, 10));
    const int stopped = utils.TopIndex();
    EXPECT_FALSE(WaitFor([&] { return utils.TopIndex() != stopped; }, 400));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
}

// A tree of two collapsed nodes with children.
class TreeDragTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"Tore", "Türen"}) {
            // The tree owns its nodes and a node its children, so none of them is deleted here.
            auto *node = new QTreeWidgetItem(&tree, {QString::fromUtf8(name)});
            new QTreeWidgetItem(node, {QStringLiteral("Kind")});
        }
        tree.setDragDropMode(QAbstractItemView::DragDrop);
        tree.setAutoExpandDelay(-1); // only the tree's own counting expands
        tree.resize(200, 200);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }

    // The centre of a node's row in viewport coordinates, as SendDrag wants them. Valid while the
    // tree is shown and the row exists.
    QPoint At(int row) const { return tree.visualItemRect(tree.topLevelItem(row)).center(); }

    // The tree ticks every 100 ms and expands on the sixteenth tick after the move, so between 1.5 and 1.6 s
    // after it; a coarse timer may fire a little early, and the test's clock starts a moment late. A count
    // from the earlier move would measure a second less.
    static constexpr int ExpandDelayAsMeasured = 1400;

    TTreeView tree;
};

TEST_F(TreeDragTest, ANodeTheDragRestsOnExpandsAfterSixteenTicks)
{
    SendDrag(tree, QEvent::DragEnter, At(0));
    // The enter event makes the view accept the drag; the count of ticks starts with the move.
    SendDrag(tree, QEvent::DragMove, At(0));
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(WaitFor([&] { return tree.topLevelItem(0)->isExpanded(); }));
    EXPECT_GE(elapsed.elapsed(), ExpandDelayAsMeasured);
    EXPECT_FALSE(tree.topLevelItem(1)->isExpanded());

    // Counting starts again with the next move; an expanded node stays expanded.
    SendDrag(tree, QEvent::DragMove, At(0));
    elapsed.restart();
    // 2000 ms is more than the 1.6 s of a full count, so a count that toggled the node would have
    // collapsed it by now.
    EXPECT_FALSE(WaitFor([&] { return !tree.topLevelItem(0)->isExpanded(); }, 2000));
}

TEST_F(TreeDragTest, MovingToAnotherNodeRestartsTheCountAndLeavingStopsIt)
{
    SendDrag(tree, QEvent::DragEnter, At(0));
    SendDrag(tree, QEvent::DragMove, At(0));
    // The condition never holds, so this merely lets the timers run for a second: about ten of the
    // sixteen ticks go by for node 0 before the drag moves on.
    ASSERT_FALSE(WaitFor([] { return false; }, 1000));
    SendDrag(tree, QEvent::DragMove, At(1));
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(WaitFor([&] { return tree.topLevelItem(1)->isExpanded(); }));
    EXPECT_GE(elapsed.elapsed(), ExpandDelayAsMeasured) << "counted from the move";
    EXPECT_FALSE(tree.topLevelItem(0)->isExpanded());

    tree.collapseAll();
    // Starts a count on node 0 that the leave event has to stop; the wait is again longer than a
    // full count.
    SendDrag(tree, QEvent::DragMove, At(0));
    SendDrag(tree, QEvent::DragLeave);
    EXPECT_FALSE(WaitFor([&] { return tree.topLevelItem(0)->isExpanded(); }, 2000));
}

// Two edits in a window; Tab moves the focus from the first unless the utilities want it.
TEST(EditUtils, WantTabKeepsTheTabKeyInTheEdit)
{
    QWidget window;
    // Qt's tab order follows the order of creation, so Tab leads from first to second.
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    second->move(0, 40);
    window.show();
    // Focus is only given within an active window; hasFocus would stay false without this.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TEditUtils utils(first);
    std::vector<bool> tabs;
    QObject::connect(&utils, &TEditUtils::TabPressed, [&](bool backward) { tabs.push_back(backward); });

    utils.SetWantTab(true);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(first->hasFocus());
    // Shift+Tab reaches a widget as Key_Backtab, and the signal reports it with backward set to
    // true.
    QTest::keyClick(first, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(tabs, (std::vector<bool>{false, true}));

    utils.SetWantTab(false);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    // The Tab that moved the focus was not reported: a key either emits the signal or moves on.
    EXPECT_EQ(tabs.size(), 2u);
}

TEST(ListViewUtils, WantTabReportsTabInsteadOfLeavingTheList)
{
    const auto list = MakeList(5);
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    TListViewUtils utils(list.get());
    int tabs = 0;
    QObject::connect(&utils, &TListViewUtils::TabPressed, [&] { ++tabs; });
    utils.SetWantTab(true);
    list->setFocus();
    QTest::keyClick(list.get(), Qt::Key_Tab);
    EXPECT_EQ(tabs, 1);
    // Wanting Tab is the only thing asked of these utilities, so the hook has to exist because of
    // it and go away with it.
    EXPECT_TRUE(utils.IsHooked());
    utils.SetWantTab(false);
    EXPECT_FALSE(utils.IsHooked()) << "nothing left to hook for";
}

} // namespace
