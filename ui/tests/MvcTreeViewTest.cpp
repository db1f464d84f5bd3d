/*
 * Drives a shown tree view with keys, mouse clicks, drags and drops, and checks how the adapter,
 * the agent and the nodes respond. A change of selection does not rebuild the context actions at
 * once but queues the rebuild, so a test must let the event loop run before it reads
 * Agent->MenuBuilds or uses the actions. Changes to the tree are checked by collecting the texts
 * of the root's children in order.
 */
#include "ui/tests/TreeFixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace {

class TreeViewTest : public TTreeFixture
{
protected:
    void SetUp() override
    {
        for (const char *name : {"Ahrens", "Brandt", "Claasen", "Dietz", "Ebert"})
            Records.Add(idCustomer, 0, QString::fromLatin1(name));
        View.setToolTip(QStringLiteral("Kundenbaum"));
        Load();
        View.show();
        View.setFocus();
        Adapter->SetSelected(Customer(QStringLiteral("Ahrens")));
        // Selecting Ahrens has queued a rebuild. It must run before the counter is cleared, or the
        // first rebuild counted in a test would be this one.
        QApplication::processEvents();
        Agent->MenuBuilds = 0;
    }
    QPoint Center(const char *name) const
    {
        return View.visualRect(Adapter->IndexOf(Customer(QString::fromLatin1(name)))).center();
    }
    QPoint Below() const { return {20, View.viewport()->height() - 5}; }
    // Sends a drag of the view's own nodes to the viewport point; answers whether the view took it.
    bool DragTo(QPoint at, bool drop)
    {
        // The index list stays empty: tests choose the dragged nodes by selecting them before the
        // call.
        const std::unique_ptr<QMimeData> data(Adapter->mimeData({}));
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(View.viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(View.viewport(), &move);
        // As in a real drag, a drop follows only an accepted move, and the move only an enter. The
        // result is the answer to the move, even when a drop was sent.
        if (move.isAccepted() && drop) {
            QDropEvent dropped(QPointF(at), Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
            QCoreApplication::sendEvent(View.viewport(), &dropped);
        }
        return move.isAccepted();
    }
    void SetCurrent(const QString &name)
    {
        View.selectionModel()->setCurrentIndex(Adapter->IndexOf(Customer(name)),
                                               QItemSelectionModel::ClearAndSelect);
    }
};

TEST_F(TreeViewTest, EveryKeyboardStepRebuildsTheContextActionsOnceAfterTheChange)
{
    for (const char *name : {"Brandt", "Claasen", "Dietz"}) {
        QTest::keyClick(&View, Qt::Key_Down);
        ASSERT_EQ(Adapter->GetSelected(), Customer(QString::fromLatin1(name)));
        // The key has already moved the selection, but the count is still the old one: the rebuild
        // waits for processEvents.
        const int before = Agent->MenuBuilds;
        QApplication::processEvents();
        EXPECT_EQ(Agent->MenuBuilds, before + 1) << name;
        EXPECT_EQ(Adapter->LastChanged(), Customer(QString::fromLatin1(name)));
    }
    EXPECT_EQ(Agent->MenuBuilds, 3);
    EXPECT_FALSE(Adapter->ActionList().Actions().isEmpty());
}

TEST_F(TreeViewTest, HandlingAMultiSelectionRebuildsOnlyAfterwardsAndOnlyWhenTheSelectionMoved)
{
    SelectNodes({Customer(QStringLiteral("Brandt")), Customer(QStringLiteral("Dietz"))});
    QApplication::processEvents();
    Agent->MenuBuilds = 0;
    QStringList handled;
    // With true the nodes are handled from the bottom up, Dietz before Brandt. The handler leaves
    // the selection alone, so nothing is rebuilt.
    Adapter->HandleSelections([&](TNode *node) { handled << node->Text(); }, true);
    QApplication::processEvents();
    EXPECT_EQ(handled, (QStringList{"Dietz", "Brandt"}));
    EXPECT_EQ(Agent->MenuBuilds, 0);

    // The handler moves the selection at every node: nothing while it runs, one rebuild for where it ended.
    Adapter->HandleSelections(
        [&](TNode *node) { SetCurrent(node->Text() == "Brandt" ? "Claasen" : "Ebert"); }, false);
    // Brandt moves the selection to Claasen, then Dietz moves it to Ebert: two moves, one rebuild,
    // and Ebert is the node it is made for.
    QApplication::processEvents();
    EXPECT_EQ(Agent->MenuBuilds, 1);
    EXPECT_EQ(Adapter->LastChanged(), Customer(QStringLiteral("Ebert")));
}

// The right button pressed and released through the window system, which asks for the context menu
// on the way, as it does for a user.
void RightClick(QTreeView &view, QPoint at)
{
    // The window handle exists only once the view has been shown, which SetUp does. A failed
    // ASSERT_NE leaves this helper but not the calling test. The point is mapped because the click
    // goes to the window, not the viewport.
    QWindow *window = view.window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::RightButton, {}, view.viewport()->mapTo(view.window(), at));
}

QStringList Texts(const QList<QAction *> &actions)
{
    QStringList texts;
    // Separators have no text of their own to compare, so a dash marks their place in the list.
    for (const QAction *action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

TEST_F(TreeViewTest, ARightClickSelectsTheNodeAndItsMenuKeepsItsActionsWhileOpen)
{
    QMenu *menu = Adapter->PopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("PopupMenu"));
    RightClick(View, Center("Claasen"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    // The selection's own rebuild would come now and take the open menu's actions away.
    QTest::qWait(50);
    EXPECT_EQ(Adapter->GetSelected(), Customer(QStringLiteral("Claasen")));
    EXPECT_EQ(Agent->MenuBuilds, 1) << "one build for the menu, none after it";
    EXPECT_EQ(Adapter->LastChanged(), Customer(QStringLiteral("Claasen")));
    EXPECT_EQ(Texts(menu->actions()), Texts(Adapter->ActionList().Actions()));
    EXPECT_TRUE(Texts(menu->actions()).contains(QStringLiteral("Kunde löschen")))
        << Texts(menu->actions()).join(',').toStdString();

    // Chosen with the keys: the first action inserts a customer before the clicked one.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible());
    QStringList customers;
    for (TNode *node : Nodes->Root()->Children()->Nodes())
        customers << node->Text();
    EXPECT_EQ(customers.size(), 6);
    // Claasen stood at index 2. An insertion before it moves it to 3, while an append would leave
    // it at 2.
    EXPECT_EQ(customers.indexOf(QStringLiteral("Claasen")), 3) << customers.join(',').toStdString();
}

TEST_F(TreeViewTest, TheSelectedNodesActionsAnswerTheirShortCutsInTheTree)
{
    SetCurrent(QStringLiteral("Dietz"));
    // The actions belong to Dietz only after the queued rebuild; without this step the shortcut
    // could still meet the actions of the earlier selection.
    QApplication::processEvents();
    // Ctrl+Del deletes the selected customer.
    QTest::keyClick(&View, Qt::Key_Delete, Qt::ControlModifier);
    QStringList customers;
    for (TNode *node : Nodes->Root()->Children()->Nodes())
        customers << node->Text();
    EXPECT_EQ(customers, (QStringList{"Ahrens", "Brandt", "Claasen", "Ebert"}));

    // Typed into the label editor, the same keys are the editor's: no action runs on the node.
    SetCurrent(QStringLiteral("Brandt"));
    QApplication::processEvents();
    View.edit(Adapter->IndexOf(Customer(QStringLiteral("Brandt"))));
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }));
    QWidget *editor = QApplication::focusWidget();
    int keys = 0;
    for (QAction *action : Adapter->ActionList().Actions())
        if (!action->shortcut().isEmpty()) {
            QTest::keySequence(editor, action->shortcut());
            ++keys;
        }
    // Without a shortcut among the actions the loop would send nothing, and the check below would
    // pass without testing anything.
    EXPECT_GT(keys, 0);
    customers.clear();
    for (TNode *node : Nodes->Root()->Children()->Nodes())
        customers << node->Text();
    EXPECT_EQ(customers, (QStringList{"Ahrens", "Brandt", "Claasen", "Ebert"}));
}

TEST_F(TreeViewTest, RebuildStillQueuedWhenTheTreeGoesIsDropped)
{
    QTest::keyClick(&View, Qt::Key_Down);
    // The tree goes while the rebuild caused by the key is still queued. Running the events
    // afterwards must not call into the destroyed objects; the view itself lives on without a
    // model.
    Agent.reset();
    QApplication::processEvents();
    EXPECT_EQ(View.model(), nullptr);
}

TEST_F(TreeViewTest, ItemPictureComesFromTheImageListByNameOrIndexWithinIt)
{
    TImageList byIndex;
    QPixmap red(8, 8);
    red.fill(Qt::red);
    QPixmap blue(8, 8);
    blue.fill(Qt::blue);
    byIndex.Add(red);
    byIndex.Add(blue, QStringLiteral("Kunde"));
    TImageList byName(true);
    byName.Add(red);
    byName.Add(blue, QStringLiteral("Kunde"));
    // Shown is the expected position in the list, -1 for no picture. In byIndex the name does not
    // count: index 0 with "Kunde" gives 0, and index 2 is past its two pictures. In byName a known
    // name wins, so "Kunde" gives 1 despite index 0. The unknown "Fremd" falls back to the index:
    // 0 gives 0, 7 gives -1.
    struct TCase
    {
        TImageList *Images;
        int Index;
        const char *Name;
        int Shown;
    } cases[] = {
        {&byIndex, 0, "", 0},     {&byIndex, 1, "", 1},      {&byIndex, 2, "", -1},
        {&byIndex, -1, "", -1},   {&byIndex, 0, "Kunde", 0}, {&byName, 0, "Kunde", 1},
        {&byName, 0, "Fremd", 0}, {&byName, 7, "Fremd", -1}, {nullptr, 0, "", -1},
    };
    TNode *node = Customer(QStringLiteral("Brandt"));
    for (const TCase &c : cases) {
        Adapter->SetImages(c.Images);
        node->SetImageIndex(c.Index);
        node->SetImageName(QString::fromLatin1(c.Name));
        EXPECT_EQ(Adapter->ImageOf(node), c.Shown) << c.Index << ' ' << c.Name;
        const QVariant decoration = Adapter->IndexOf(node).data(Qt::DecorationRole);
        EXPECT_EQ(decoration.isValid(), c.Shown >= 0) << c.Index << ' ' << c.Name;
        if (c.Shown >= 0) {
            EXPECT_EQ(decoration.value<QPixmap>().toImage().pixelColor(2, 2),
                      c.Shown == 0 ? QColor(Qt::red) : QColor(Qt::blue));
        }
    }
    // The image lists are locals of this test, so the adapter has to let go of them before they
    // are destroyed.
    Adapter->SetImages(nullptr);
}

TEST_F(TreeViewTest, ADragStartsOnlyPastThreePixelsWithTheLeftButtonHeld)
{
    Adapter->SetDragEnabled(true);
    const QPoint at = Center("Brandt");
    QTest::mousePress(View.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseMove(View.viewport(), at + QPoint(0, 3));
    EXPECT_EQ(Agent->DragStarts, 0) << "three pixels are still a click";
    QTest::mouseMove(View.viewport(), at + QPoint(0, 5));
    EXPECT_EQ(Agent->DragStarts, 1);
    QTest::mouseRelease(View.viewport(), Qt::LeftButton, {}, at + QPoint(0, 5));

    Adapter->SetDragEnabled(false);
    QTest::mousePress(View.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseMove(View.viewport(), at + QPoint(0, 12));
    QTest::mouseRelease(View.viewport(), Qt::LeftButton, {}, at + QPoint(0, 12));
    EXPECT_EQ(Agent->DragStarts, 1) << "a tree without dragging starts none";
}

TEST_F(TreeViewTest, TheCursorShowsMoveOrCopyOfOneOrSeveralNodes)
{
    Adapter->SetDragEnabled(true);
    const struct
    {
        std::vector<const char *> Selected;
        TDragType Answer;
        TDragCursor Cursor;
    } cases[] = {
        {{"Brandt"}, dtMove, dcDrag}, {{"Brandt", "Dietz"}, dtMove, dcMultiDrag},
        {{"Brandt"}, dtCopy, dcCopy}, {{"Brandt", "Dietz"}, dtCopy, dcMultiCopy},
        {{"Brandt"}, dtNone, dcNone},
    };
    // The agent's answers are stored under the node texts and overwritten from case to case. No
    // drop is sent, so the tree stays the same throughout. The answer picks move or copy, the
    // number of selected nodes the single or multiple cursor.
    for (const auto &c : cases) {
        std::vector<TNode *> nodes;
        for (const char *name : c.Selected) {
            nodes.push_back(Customer(QString::fromLatin1(name)));
            Agent->DragAnswers.insert(QString::fromLatin1(name), c.Answer);
        }
        SelectNodes(nodes);
        EXPECT_EQ(DragTo(Center("Ahrens"), false), c.Answer != dtNone)
            << c.Selected.size() << ' ' << c.Answer;
        EXPECT_EQ(Adapter->DragCursor(), c.Cursor) << c.Selected.size() << ' ' << c.Answer;
    }
}

TEST_F(TreeViewTest, ADropOnEmptySpaceGoesToTheRoot)
{
    Adapter->SetDragEnabled(true);
    ASSERT_FALSE(View.indexAt(Below()).isValid()) << "the point lies below the last node";
    Adapter->SetSelected(Customer(QStringLiteral("Brandt")));
    ASSERT_TRUE(DragTo(Below(), true));
    QStringList customers;
    for (TNode *node : Nodes->Root()->Children()->Nodes())
        customers << node->Text();
    // Brandt leaves index 1 and becomes the last child, so the drop moved it and made no copy.
    EXPECT_EQ(customers, (QStringList{"Ahrens", "Claasen", "Dietz", "Ebert", "Brandt"}));
    const QModelIndex root = Adapter->IndexOf(Nodes->Root());
    EXPECT_EQ(Adapter->index(Adapter->rowCount(root) - 1, 0, root).data().toString(), "Brandt")
        << "the view shows it last too";
}

TEST_F(TreeViewTest, TheHintFollowsTheMouseFromNodeToEmptySpace)
{
    const struct
    {
        QPoint At;
        const char *Hint;
    } steps[] = {
        {Center("Brandt"), "Kunde mit Aufbauten"},
        {Below(), "Kundenbaum"},
        {Center("Dietz"), "Kunde mit Aufbauten"},
    };
    // The view's own hint from SetUp must come back over empty space, and the node's hint again
    // after that.
    for (const auto &step : steps) {
        QTest::mouseMove(View.viewport(), step.At);
        EXPECT_EQ(View.toolTip(), QString::fromLatin1(step.Hint)) << step.At.y();
    }
}

} // namespace
