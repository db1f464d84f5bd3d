/*
 * Drives a control list bound to a list cursor and checks what its items show and how clicks,
 * drags, scrolling, export and reloads act on it. The fixture fills the cursor, registers the
 * entry types and names the panel's labels before the factory binds the list to the agent, and
 * then loads. Tests send mouse and drag events to the list's viewport and read the outcome from
 * the list, the agent and the record order in the cursor. The items share one panel, which is
 * refilled for an item when that item is drawn.
 */
#include "ui/controls/ControlList.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "ui/mvc/MVC.CtrlListAdapter.Vcl.h"
#include "ui/mvc/MVC.ListAction.Vcl.h"
#include "ui/mvc/MVC.ListFactory.Vcl.h"
#include "ui/tests/MvcRows.h"
#include "ui/tests/Screenshot.h"
#include "uicore/mvc/MVC.Data.List.h"
#include "uicore/mvc/MVC.EntryTypes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

constexpr int RowEntity = 1;

// Counts drag starts and does not pass them to the base class, so a test can check the threshold
// and then send the drag events itself. Debugs stays empty until a test hooks OnDebug up to it.
class TDragSetAgent : public TOpSetAgent
{
public:
    using TOpSetAgent::TOpSetAgent;
    int Starts = 0;
    QStringList Debugs;
    void StartDrag() override { ++Starts; }
};

// Rows "a" to "e" (counts 10 to 50) shown in a control list whose item panel holds the labels Name and
// lblCount, three items high.
struct ControlLists : ::testing::Test
{
    ControlLists()
    {
        cursor.SetEntity(RowEntity);
        cursor.Open();
        for (const char *name : {"a", "b", "c", "d", "e"}) {
            cursor.Append();
            cursor.SetCaption(QString::fromLatin1(name));
            // Append has already counted the new row, so the first gets 1 * 10 = 10 and the fifth
            // 50.
            cursor.SetFieldValue("Count", cursor.GetRecordCount() * 10);
        }
        cursor.Post();
        TEntryTypeSet *types =
            base.Add(std::make_unique<TEntryTypeSet>("Zeilen", "Zeile", "Zeilen", RowEntity));
        for (const auto &[name, editType, fieldClass] :
             {std::tuple{"Name", etString, sfcLabel}, std::tuple{"Count", etInteger, sfcNone}}) {
            TTypeParam params;
            params.Name = params.Caption = QString::fromLatin1(name);
            params.EditType = editType;
            params.FieldClass = fieldClass;
            TEntryType::Add(*types, params);
        }
        list.setObjectName("Karten");
        QWidget *panel = list.ItemPanel();
        auto *layout = new QHBoxLayout(panel);
        nameLabel->setObjectName("Name");
        countLabel->setObjectName("lblCount");
        layout->addWidget(nameLabel);
        layout->addWidget(countLabel);
        panel->resize(200, 30);
        // Five items of 30 need 150 pixels and the viewport has 90, which leaves something to
        // scroll.
        list.resize(220, 3 * 30 + 2 * list.frameWidth());
        // Binding goes by object name, so the labels must be named and inside the panel before
        // this call.
        TListFactory::BuildContrList(&agent, &list, "lbl");
        agent.Load(&cursor, 0);
        list.show();
        list.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&list));
    }

    TControlListAdapter &Adapter() { return *dynamic_cast<TControlListAdapter *>(agent.Adapter()); }
    QPoint Center(int index) const { return list.ItemRect(index).center(); }
    // Walks the rows by index and moves the cursor as it goes, so afterwards the cursor stands on
    // the last row and not where the caller left it.
    QStringList CursorNames()
    {
        QStringList names;
        for (int row = 0; row < cursor.GetRecordCount(); ++row) {
            cursor.SetLocation(cursor.IdFromIndex(row));
            names << cursor.GetCaption();
        }
        return names;
    }

    TListCursor<TTestRow> cursor;
    TEntryTypeBase base;
    TControlList list;
    // Created without a parent; adding them to the panel's layout makes the panel their owner.
    QLabel *nameLabel = new QLabel;
    QLabel *countLabel = new QLabel;
    // Declared last and so destroyed first, while the cursor, type base and list it works with
    // still exist.
    TDragSetAgent agent{&base, RowEntity};
};

TEST_F(ControlLists, EachItemIsDrawnFromThePanelFilledWithItsRecord)
{
    Keep(list, "control_list");
    const QImage shown = list.viewport()->grab().toImage();
    EXPECT_EQ(list.ItemCount(), 5);
    for (int index = 0; index < 5; ++index) {
        // Fills the shared panel as painting would: index 2 puts c and 30 into the labels.
        list.OnBeforeDrawItem(index);
        EXPECT_EQ(nameLabel->text(), QString(QChar(u'a' + index)));
        EXPECT_EQ(countLabel->text(), QString::number((index + 1) * 10)) << "bound after the prefix lbl";
    }
    EXPECT_NE(shown.copy(list.ItemRect(0)), shown.copy(list.ItemRect(1))) << "the items differ on screen";
}

// The list's export writes what its items show: a column per bound entry type, titled with its caption.
TEST_F(ControlLists, TheExportWritesEachItemAsItsControlsShowIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("karten.csv");
    // SaveAs waits in the file dialog, so the answer is queued beforehand and runs in the dialog's
    // own event loop.
    QTimer::singleShot(0, &list, [&] {
        auto *dialog = list.findChild<QFileDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Liste speichern unter");
        dialog->selectNameFilter(FileFormatFilter(ftCsv));
        dialog->selectFile(file);
        // accept is protected in QFileDialog but public in QDialog; the virtual call still ends in
        // the file dialog's version.
        static_cast<QDialog *>(dialog)->accept();
    });
    Adapter().SaveAs();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll().mid(3);
    EXPECT_EQ(text, "Name;Count\r\na;10\r\nb;20\r\nc;30\r\nd;40\r\ne;50\r\n");
}

TEST_F(ControlLists, AClickSelectsTheRecordAndBuildsTheSetsMenu)
{
    QList<int> selected;
    agent.Adapter()->SetOnSelected([&](int, int dataID) { selected << dataID; });
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, Center(2));
    EXPECT_EQ(list.ItemIndex(), 2);
    // The callback gets the record's id, not the item's index.
    EXPECT_EQ(selected, QList<int>{cursor.IdFromIndex(2)});
    QAction *up = TPopupActions::FindAction(&list, "MvcListMoveUp");
    ASSERT_NE(up, nullptr);
    up->trigger();
    EXPECT_EQ(CursorNames(), QStringList({"a", "c", "b", "d", "e"}));
    EXPECT_EQ(list.ItemIndex(), 1) << "the moved item stays selected";

    QTest::mousePress(list.viewport(), Qt::RightButton, {}, Center(0));
    QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, Center(0));
    EXPECT_EQ(list.ItemIndex(), 0) << "a right click selects the item under the mouse for the menu";
}

TEST_F(ControlLists, DraggingAnItemPastThreePixelsMovesIt)
{
    agent.Adapter()->SetDragMode(dmAutomatic);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, Center(0));
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, Center(0));
    // Three pixels from the press point start nothing, four do.
    QTest::mouseMove(list.viewport(), Center(0) + QPoint(3, 0));
    EXPECT_EQ(agent.Starts, 0);
    QTest::mouseMove(list.viewport(), Center(0) + QPoint(0, 4));
    EXPECT_EQ(agent.Starts, 1);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, Center(0) + QPoint(0, 4));

    agent.OnDebug = [&](const QString &text) { agent.Debugs << text; };
    // StartDrag is replaced, so no real drag carries data; the test builds it from the list and
    // plays enter, move and drop by hand.
    const std::unique_ptr<QMimeData> data(ViewMimeData(&list));
    const QPoint at = Center(2);
    // A drag enters a widget before it moves over it.
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(list.viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(list.viewport(), &move);
    ASSERT_TRUE(move.isAccepted());
    EXPECT_EQ(Adapter().DragCursor(), dcDrag);
    EXPECT_EQ(agent.Debugs.value(1), "Source = TControlList,  Target = TControlList [2]");
    QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(list.viewport(), &drop);
    // Dropping a on item 2 takes it out and puts it at index 2, behind c.
    EXPECT_EQ(CursorNames(), QStringList({"b", "c", "a", "d", "e"}));
}

TEST_F(ControlLists, AfterAFullReloadTheHotItemWaitsForElevenMouseMoves)
{
    const int alpha = list.HotColorAlpha();
    ASSERT_GT(alpha, 0);
    Adapter().Reload(nullptr);
    EXPECT_EQ(list.HotColorAlpha(), 0);
    for (int move = 1; move <= 11; ++move) {
        // Item and offset change with the number, so consecutive moves land on different points;
        // moves 1 to 10 keep the alpha at 0 and the eleventh restores it.
        QTest::mouseMove(list.viewport(), Center(move % 3) + QPoint(move, 0));
        EXPECT_EQ(list.HotColorAlpha(), move < 11 ? 0 : alpha) << move;
    }
}

TEST_F(ControlLists, ScrollingToTheEndShowsTheLastItemSelectedOrNot)
{
    agent.ScrollToEnd(false);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
    EXPECT_GT(list.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(list.ItemAt(QPoint(10, list.viewport()->height() - 5)), 4) << "the last item is visible";
    list.verticalScrollBar()->setValue(0);
    agent.ScrollToEnd(true);
    EXPECT_EQ(list.ItemIndex(), 4);
}

} // namespace

namespace {

// A list knows its items as soon as they are loaded, before it is painted; a list that dies before its
// agent (a window's child widgets go before the window's members) is let go: nothing reaches it, and
// it is no view of an adapter any more.
TEST_F(ControlLists, AListKnowsItsItemsOnLoadAndMayGoBeforeItsAgent)
{
    TDragSetAgent other{&base, RowEntity};
    auto *second = new TControlList;
    auto *label = new QLabel(second->ItemPanel());
    label->setObjectName("Name");
    TListFactory::BuildContrList(&other, second, "lbl");
    other.Load(&cursor, 0);
    EXPECT_EQ(second->ItemCount(), 5) << "counted before any paint";
    ASSERT_NE(TControlListAdapter::FromView(second), nullptr);

    // Active, so that its going deactivates its window while its viewport still filters events.
    second->show();
    second->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second));
    // Kept for its address alone: after the delete it may be looked up but not dereferenced.
    const QObject *gone = second;
    delete second;
    EXPECT_EQ(TControlListAdapter::FromView(gone), nullptr);
}

} // namespace
