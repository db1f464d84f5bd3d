/*
 * Tests table views over list cursors: dragging and dropping rows, editing a cell in place,
 * sorting by order numbers, reading the selection and the hint of an empty table. The fixture
 * gives two cursors the same five rows, and its tests begin with Load, which ties cursor, agent,
 * adapter and view together and shows the window. Mouse and drag events then go to a view's
 * viewport, and the outcome is read back from the view's model, the cursor and the notes of
 * TDragAgent. Drags over a row are sent as hand-made events, because the agent only counts the
 * start of a drag.
 */
#include "ui/mvc/MVC.ListAction.Vcl.h"
#include "ui/mvc/MVC.ListFactory.Vcl.h"
#include "ui/mvc/MVC.TableAdapter.Vcl.h"
#include "ui/tests/MvcRows.h"
#include "ui/tests/Screenshot.h"
#include "uicore/mvc/MVC.Data.List.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.Types.h"

#include "testsupport/Caught.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

// Shared by the cursors, the type set and both agents.
constexpr int RowEntity = 1;

// A table that takes the rows of every view.
class TOpenTable : public TEntryTable
{
public:
    using TEntryTable::TEntryTable;

protected:
    // Ignores the adapter, so a null one, from a drag that names no table view, passes as well.
    bool CanDropFrom(IOpSetAdapter *) override { return true; }
};

// A table agent that writes down the drag it is told of, and lets copying be asked for.
class TDragAgent : public TTableAgent
{
public:
    using TTableAgent::TTableAgent;
    // Counts calls since the last reset; tests that repeat a gesture set it back to 0 first.
    int Starts = 0;
    TDragType Wanted = dtMove;
    // The source adapter of the last drag over, and whether one was seen at all.
    IOpSetAdapter *Source = nullptr;
    // Needed beside Source, which is null both before any drag and after a drag without a source
    // adapter.
    bool Dragged = false;

    // Does not call the base class, so the mouse gesture goes on and the test itself can send the
    // drop.
    void StartDrag() override { ++Starts; }
    TDragType Dragging(IOpSetAdapter *adapter, int, TDragType dragType) override
    {
        Source = adapter;
        Dragged = true;
        // For rows of another adapter the answer is Wanted, whatever type was proposed. For the
        // agent's own adapter, or none, a proposed dtNone stands and any other type becomes
        // Wanted. With Wanted = dtCopy, a proposed dtNone gives dtCopy from another table but
        // dtNone from its own.
        return adapter && adapter != Adapter() ? Wanted : dragType == dtNone ? dtNone : Wanted;
    }
    // These three updates do nothing, so a change that a test finds in a cursor did not get there
    // through them.
    void UpdateData(TEntry *) override {}
    void UpdateData(int, const QString &) override {}
    void UpdateData(TEntrySet *, TOperation) override {}
};

// Rows "a" to "e" (counts 1 to 5) of entity 1 in two cursors, the types Name and Count, and table
// views shown offscreen side by side.
struct TableViews : ::testing::Test
{
    TableViews()
    {
        // SetEntity comes before Open, and one Post closes the whole run of appended rows. The
        // count is read after Append and so includes the new row: "a" gets 1 and "e" gets 5.
        for (auto *cursor : {&cursor1, &cursor2}) {
            cursor->SetEntity(RowEntity);
            cursor->Open();
            for (const char *name : {"a", "b", "c", "d", "e"}) {
                cursor->Append();
                cursor->SetCaption(QString::fromLatin1(name));
                cursor->SetFieldValue("Count", cursor->GetRecordCount());
            }
            cursor->Post();
        }
        TEntryTypeSet *types =
            base.Add(std::make_unique<TEntryTypeSet>("Zeilen", "Zeile", "Zeilen", RowEntity));
        // The order here is the order of the columns: Name is column 0 and Count is column 1,
        // which the tests address by number.
        for (const auto &[name, editType, fieldClass] :
             {std::tuple{"Name", etString, sfcLabel}, std::tuple{"Count", etInteger, sfcNone}}) {
            TTypeParam params;
            params.Name = params.Caption = QString::fromLatin1(name);
            params.EditType = editType;
            params.FieldClass = fieldClass;
            params.ColWidth = 90;
            TEntryType::Add(*types, params);
        }
        view1.setObjectName("Tabelle1");
        view2.setObjectName("Tabelle2");
        auto *layout = new QHBoxLayout(&form);
        layout->addWidget(&view1);
        layout->addWidget(&view2);
        layout->addWidget(&plain);
        // The height must leave free space under the five rows, as one test drags to a point just
        // above the lower edge and expects no row there.
        form.resize(700, 220);
    }

    // The factory's table over view 1; an open table (takes every view's rows) over view 2.
    void Load()
    {
        // Must stay a void function, because ASSERT_TRUE leaves it with a plain return.
        TListFactory::BuildEntryTable(&agent1, &view1);
        // The entries are set first, since the adapter's constructor takes them from the agent.
        agent2.SetEntries(std::make_unique<TOpenTable>(&base));
        agent2.SetAdapter(new TListAdapterTable(&view2, agent2.Entries()));
        agent1.Load(&cursor1, 0);
        agent2.Load(&cursor2, 0);
        // Needed for the mouse to start a drag at all; in dmManual the same gesture starts none.
        for (TDragAgent *agent : {&agent1, &agent2})
            agent->Adapter()->SetDragMode(dmAutomatic);
        form.show();
        form.activateWindow();
        // An editor can only take the keyboard focus in an active window, so the editing test
        // depends on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Only for use after Load, which gives the agent its adapter; the result of the cast is
    // dereferenced directly.
    TListAdapterTable &Adapter1() { return *dynamic_cast<TListAdapterTable *>(agent1.Adapter()); }
    TListAdapterTable &Adapter2() { return *dynamic_cast<TListAdapterTable *>(agent2.Adapter()); }

    static QStringList Names(QTreeView &view)
    {
        QStringList names;
        for (int row = 0; row < view.model()->rowCount(); ++row)
            names << view.model()->index(row, 0).data().toString();
        return names;
    }
    // Goes by index and not by id, so a changed row order shows in the result. It moves the cursor
    // and leaves it on the last row, so a caller that reads fields must set the location again.
    static QStringList CursorNames(TListCursor<TTestRow> &cursor)
    {
        QStringList names;
        for (int row = 0; row < cursor.GetRecordCount(); ++row) {
            cursor.SetLocation(cursor.IdFromIndex(row));
            names << cursor.GetCaption();
        }
        return names;
    }
    static void Select(QTreeView &view, const QList<int> &rows)
    {
        // Clearing first makes the given rows the whole selection. The Rows flag extends each one
        // over all columns, without which selectedRows() would not report it.
        view.selectionModel()->clearSelection();
        for (int row : rows)
            view.selectionModel()->select(view.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static QList<int> Selected(QTreeView &view)
    {
        QList<int> rows;
        for (const QModelIndex &index : view.selectionModel()->selectedRows())
            rows << index.row();
        // Qt promises no order for selectedRows(), so the rows are sorted to be comparable with a
        // fixed list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static QPoint Center(QTreeView &view, int row, int col = 0)
    {
        return view.visualRect(view.model()->index(row, col)).center();
    }
    // Sends the drag of data over row of view and drops it there; answers whether the view took it.
    static bool DropOn(QTreeView &view, int row, const QMimeData *data, bool drop = true)
    {
        // The enter event goes ahead of the move, as in a real drag. The caller keeps ownership of
        // data and may send it several times.
        const QPointF at = Center(view, row);
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.viewport(), &move);
        // As in a real drag, a refused move is followed by no drop. With drop = false only the
        // answer to the move is tested and no row changes place.
        if (move.isAccepted() && drop) {
            QDropEvent dropped(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(view.viewport(), &dropped);
        }
        return move.isAccepted();
    }

    TListCursor<TTestRow> cursor1;
    TListCursor<TTestRow> cursor2;
    TEntryTypeBase base;
    // Declared before the views, which the layout makes its children: members die in reverse
    // order, so the views are gone before the form would delete its children.
    QWidget form;
    QTreeView view1;
    QTreeView view2;
    QTreeView plain;
    // The agents come last and are destroyed first, while the base, cursors and views they were
    // given still exist.
    TDragAgent agent1{&base, RowEntity};
    TDragAgent agent2{&base, RowEntity};
};

TEST_F(TableViews, DraggingARowWithTheMouseReordersTheTableAndItsData)
{
    Load();
    Keep(form, "table_views");
    // The pointer is first moved 2 pixels, which must not start a drag, and then 4 pixels from the
    // press, which must.
    const QPoint at = Center(view1, 0);
    QTest::mousePress(view1.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseMove(view1.viewport(), at + QPoint(0, 2));
    EXPECT_EQ(agent1.Starts, 0);
    QTest::mouseMove(view1.viewport(), at + QPoint(0, 4));
    EXPECT_EQ(agent1.Starts, 1) << "the drag started past the threshold";
    EXPECT_EQ(Selected(view1), QList<int>{0});

    const std::unique_ptr<QMimeData> data(Adapter1().mimeData({}));
    // Row "a" leaves index 0 and takes the index of the target: "b", "c", "d", "e" with "a" put in
    // at 3 gives "b", "c", "d", "a", "e".
    ASSERT_TRUE(DropOn(view1, 3, data.get()));
    QTest::mouseRelease(view1.viewport(), Qt::LeftButton, {}, Center(view1, 3));
    EXPECT_EQ(Names(view1), QStringList({"b", "c", "d", "a", "e"}));
    EXPECT_EQ(CursorNames(cursor1), QStringList({"b", "c", "d", "a", "e"})) << "the data set follows";
    EXPECT_EQ(Selected(view1), QList<int>{3}) << "the moved row stays selected";
    EXPECT_EQ(Adapter1().EditIndex().Row, -1) << "the drag opened no editor";
    EXPECT_FALSE(Adapter1().InEdit());
}

TEST_F(TableViews, AMoveOfUpToThreePixelsIsAClickAndFartherADrag)
{
    Load();
    // The distance counts as a straight line: {2, 2} is about 2.83 pixels and {3, 1} about 3.16,
    // so they fall on different sides of 3 although both add up to 4.
    const struct
    {
        QPoint moved;
        bool drags;
    } cases[] = {{{3, 0}, false}, {{2, 2}, false}, {{0, 4}, true}, {{3, 1}, true}};
    for (const auto &c : cases) {
        agent1.Starts = 0;
        const QPoint at = Center(view1, 1, 1);
        QTest::mousePress(view1.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(view1.viewport(), at + c.moved);
        QTest::mouseRelease(view1.viewport(), Qt::LeftButton, {}, at + c.moved);
        EXPECT_EQ(agent1.Starts, c.drags ? 1 : 0) << c.moved.x() << "," << c.moved.y();
        EXPECT_EQ(Adapter1().InEdit(), !c.drags) << "a click edits the cell in place";
        // Closes the editor that a click case has opened, so that the next press meets a plain
        // cell again.
        Adapter1().EndEdit();
    }
    Adapter1().SetDragMode(dmManual);
    agent1.Starts = 0;
    const QPoint at = Center(view1, 2);
    QTest::mousePress(view1.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseMove(view1.viewport(), at + QPoint(0, 8));
    QTest::mouseRelease(view1.viewport(), Qt::LeftButton, {}, at + QPoint(0, 8));
    EXPECT_EQ(agent1.Starts, 0) << "without automatic drag mode nothing is dragged";
}

TEST_F(TableViews, ARowIsEditedInPlaceWithKeys)
{
    Load();
    QTest::mouseClick(view1.viewport(), Qt::LeftButton, {}, Center(view1, 1, 1));
    ASSERT_TRUE(WaitFor([&] { return Adapter1().Editor() && Adapter1().Editor()->hasFocus(); }));
    auto *editor = qobject_cast<QLineEdit *>(Adapter1().Editor());
    ASSERT_NE(editor, nullptr);
    // Row 1 holds the count 2; without selecting it, the typed digits would be added to the old
    // text.
    editor->selectAll();
    QTest::keyClicks(editor, "42");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(view1.model()->index(1, 1).data().toString(), "42");
    // The cursor has a position of its own, so it is set to the edited row before the field is
    // read.
    cursor1.SetLocation(cursor1.IdFromIndex(1));
    EXPECT_EQ(cursor1.GetFieldValue("Count").toInt(), 42);
}

TEST_F(TableViews, RowsOfEqualOrderKeepTheirOrderAndOthersSortAscending)
{
    Load();
    Select(view1, {0, 2});
    // For "a" to "e" in turn: "b" and "e" have 1, "d" has 2, "a" and "c" have 3. Equal numbers
    // keep their old sequence, which gives b, e, d, a, c.
    const int orders[] = {3, 1, 3, 2, 1};
    TEntryListSet &items = agent1.Entries()->Items();
    for (int row = 0; row < 5; ++row)
        items.Items(row)->SetOrder(orders[row]);
    Adapter1().Move();
    EXPECT_EQ(Names(view1), QStringList({"b", "e", "d", "a", "c"}));
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(items.Items(row)->Index(), row) << "the records are numbered by their new rows";
    EXPECT_EQ(Selected(view1), (QList<int>{3, 4})) << "the selection moved with a and c";
}

TEST_F(TableViews, TheSourceViewsAdapterReachesTheTargetTable)
{
    Load();
    Select(view1, {1, 3});
    const std::unique_ptr<QMimeData> fromTable(Adapter1().mimeData({}));
    ASSERT_TRUE(DropOn(view2, 0, fromTable.get()));
    // The cast brings both sides to the same interface pointer type before they are compared.
    EXPECT_EQ(agent2.Source, static_cast<IOpSetAdapter *>(&Adapter1()));
    EXPECT_EQ(Adapter2().DragCursor(), dcMultiDrag);

    // The mime data is still the one made with two rows selected, yet the cursor is now that of a
    // single row: the rows are counted during the drag, from the current selection.
    Select(view1, {2});
    agent2.Wanted = dtCopy;
    ASSERT_TRUE(DropOn(view2, 1, fromTable.get(), false));
    EXPECT_EQ(Adapter2().DragCursor(), dcCopy);

    // A plain list view's own drag names no table view.
    plain.setModel(view1.model());
    // Naming the base class skips an override, so the data carries Qt's own item format and no
    // view.
    std::unique_ptr<QMimeData> fromPlain(
        view1.model()->QAbstractItemModel::mimeData({view1.model()->index(0, 0)}));
    ASSERT_NE(fromPlain, nullptr);
    // Both notes are preset to the opposite of what is expected, so that leftovers of the earlier
    // drags cannot satisfy the checks.
    agent2.Dragged = false;
    agent2.Source = &Adapter1();
    DropOn(view2, 1, fromPlain.get(), false);
    EXPECT_TRUE(agent2.Dragged);
    EXPECT_EQ(agent2.Source, nullptr);

    // Below the last row there is no target: the table is not asked.
    agent2.Dragged = false;
    QDragMoveEvent below(QPoint(20, view2.viewport()->height() - 3), Qt::MoveAction, fromTable.get(),
                         Qt::LeftButton, {});
    QCoreApplication::sendEvent(view2.viewport(), &below);
    EXPECT_FALSE(agent2.Dragged);
    EXPECT_FALSE(below.isAccepted());
}

TEST_F(TableViews, AnotherTableIsRefusedByAPlainTable)
{
    Load();
    Select(view2, {0});
    const std::unique_ptr<QMimeData> fromOther(Adapter2().mimeData({}));
    // The agent would answer dtMove for a foreign adapter, so the refusal does not come from it.
    EXPECT_FALSE(DropOn(view1, 2, fromOther.get()));
    EXPECT_EQ(Adapter1().DragCursor(), dcNone);
    EXPECT_EQ(Names(view1), QStringList({"a", "b", "c", "d", "e"}));
}

TEST(DragCursors, FollowDragTypeAndRowCount)
{
    // Two rows are enough for the multiple cursors, dtAgent2 looks like a move, and a count of 0
    // gives dcNone even for dtMove.
    const struct
    {
        TDragType type;
        int count;
        TDragCursor cursor;
    } cases[] = {{dtMove, 1, dcDrag},      {dtMove, 3, dcMultiDrag}, {dtCopy, 1, dcCopy},
                 {dtCopy, 2, dcMultiCopy}, {dtNone, 1, dcNone},      {dtAgent2, 2, dcMultiDrag},
                 {dtMove, 0, dcNone}};
    for (const auto &c : cases)
        EXPECT_EQ(DragCursorFor(c.type, c.count), c.cursor) << int(c.type) << "/" << c.count;
    EXPECT_NE(DragCursorImage(dcDrag).toImage(), DragCursorImage(dcMultiDrag).toImage());
    EXPECT_NE(DragCursorImage(dcCopy).toImage(), DragCursorImage(dcDrag).toImage());
}

TEST_F(TableViews, TheDragCarriesTheCursorsOfItsRowCount)
{
    Load();
    const struct
    {
        QList<int> rows;
        TDragCursor move;
        TDragCursor copy;
    } cases[] = {{{1}, dcDrag, dcCopy}, {{0, 2, 4}, dcMultiDrag, dcMultiCopy}};
    for (const auto &[rows, move, copy] : cases) {
        Select(view1, rows);
        const std::unique_ptr<QDrag> drag(Adapter1().CreateDrag());
        // Equal cache keys mean the very same pixmap, not just equal pixels, so DragCursorImage
        // has to return a shared image on repeated calls.
        EXPECT_EQ(drag->dragCursor(Qt::MoveAction).cacheKey(), DragCursorImage(move).cacheKey());
        EXPECT_EQ(drag->dragCursor(Qt::CopyAction).cacheKey(), DragCursorImage(copy).cacheKey());
        EXPECT_EQ(ViewFromMime(drag->mimeData()), quintptr(&view1));
    }
}

TEST_F(TableViews, SelectionsArriveInRowOrderAndPositionsNeedEntries)
{
    Load();
    QStringList seen;
    Adapter1().HandleSelections([&](TEntryList *item) { seen << item->Items(0)->DisplayValue(); });
    EXPECT_TRUE(seen.isEmpty()) << "no selection, no call";
    // Selected out of order on purpose: rows 4, 1, 2 must arrive as 1, 2, 4, and the item index is
    // the topmost of them.
    Select(view1, {4, 1, 2});
    Adapter1().HandleSelections([&](TEntryList *item) { seen << item->Items(0)->DisplayValue(); });
    EXPECT_EQ(seen, QStringList({"b", "c", "e"}));
    EXPECT_EQ(Adapter1().SelCount(), 3);
    EXPECT_EQ(Adapter1().GetItemIndex(), 1);
    EXPECT_TRUE(Adapter1().IsSelected(4));
    EXPECT_FALSE(Adapter1().IsSelected(3));

    // Its only row has no entries, which UpdatePosition must answer with an exception.
    TEntryListSet bare;
    bare.Add(std::make_unique<TEntryList>());
    EXPECT_THROW(Adapter1().UpdatePosition(&bare), EMvcError);
    EXPECT_TRUE(view1.updatesEnabled()) << "the update bracket is closed on failure too";
}

TEST_F(TableViews, AnEmptyTableSaysSoOverItsRows)
{
    Load();
    TListCursor<TTestRow> empty;
    empty.SetEntity(RowEntity);
    empty.Open();
    // Loading the same agent again replaces the five rows by those of the empty cursor.
    agent1.Load(&empty, 0);
    EXPECT_EQ(view1.model()->rowCount(), 0);
    QTest::mouseMove(view1.viewport(), QPoint(30, 30));
    // The hint is waited for, as it need not be set by the time the mouse event returns.
    EXPECT_TRUE(WaitFor([&] { return view1.toolTip() == "Keine Einträge vorhanden"; }))
        << view1.toolTip().toStdString();
}

} // namespace
