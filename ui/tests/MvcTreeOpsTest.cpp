/*
 * Tests the operations on tree nodes: duplicate, insert, delete, rename, step, drop and switching
 * off. SetUp stores two customers and three bodies as records, loads the tree from them and
 * expands one customer. A test then acts through TNodeOps, a key, a menu action or a drop, and
 * mostly compares two views of the result: the items the tree shows and the records behind them,
 * which must agree in content and order.
 */
#include "ui/mvc/MVC.TreeDrag.h"
#include "ui/mvc/MVC.TreeMenu.h"
#include "ui/tests/TreeFixture.h"
#include "uicore/mvc/MVC.TreeOps.h"

#include <QMimeData>
#include <QTest>

#include <algorithm>

namespace {

class TreeOpsTest : public TTreeFixture
{
protected:
    // Ahrens with the bodies Limousine, Kombi, Coupé; Brandt without bodies.
    void SetUp() override
    {
        // Add returns the id of the new record, which the bodies then name as their master;
        // customers have 0 there. The records must be complete before Load, and expand needs the
        // loaded node.
        ahrens = Records.Add(idCustomer, 0, QStringLiteral("Ahrens"));
        for (const char *body : {"Limousine", "Kombi", "Coupé"})
            Records.Add(idBody, ahrens, QString::fromUtf8(body));
        brandt = Records.Add(idCustomer, 0, QStringLiteral("Brandt"));
        Load();
        View.expand(Adapter->IndexOf(Customer("Ahrens")));
    }

    // Looks the node up by its text on each call, so tests ask again after an operation and do not
    // hold on to an old pointer.
    TNode *Body(const QString &text) const { return Child(Customer("Ahrens"), text); }
    QStringList BodyRecords(int master)
    {
        std::vector<int> ids = Records.Below(master, idBody);
        // Sorts by the stored order number, so the result shows what was saved and not what the
        // tree displays. Records with equal numbers keep the sequence that Below gave them.
        std::stable_sort(ids.begin(), ids.end(), [this](int left, int right) {
            return Records.Find(left)->Order < Records.Find(right)->Order;
        });
        QStringList result;
        for (int id : ids)
            result << Records.Find(id)->Caption;
        return result;
    }
    // The first child of the customer is the category node, and the bodies hang below that.
    QStringList BodyItems() { return Items(Adapter->IndexOf(Customer("Ahrens")->FirstChild())); }
    // The index list is empty, so the dragged nodes are those selected in the tree: select before
    // calling this.
    std::unique_ptr<QMimeData> Drag() { return std::unique_ptr<QMimeData>(Adapter->mimeData({})); }

    int ahrens = 0;
    int brandt = 0;
};

TEST_F(TreeOpsTest, DuplicateLandsRightAfterItsSource)
{
    ASSERT_TRUE(TNodeOps::Operation(*Body("Limousine"), opDublic, Body("Limousine")->NodeType(),
                                    QStringLiteral("Limousine 2")));
    EXPECT_EQ(BodyItems(), (QStringList{"Limousine", "Limousine 2", "Kombi", "Coupé"}));
    EXPECT_EQ(BodyRecords(ahrens), (QStringList{"Limousine", "Limousine 2", "Kombi", "Coupé"}));

    // The last node is a case of its own, as no sibling follows to be moved back.
    ASSERT_TRUE(
        TNodeOps::Operation(*Body("Coupé"), opDublic, Body("Coupé")->NodeType(), QStringLiteral("Coupé 2")));
    EXPECT_EQ(BodyItems().back(), QStringLiteral("Coupé 2"));
}

TEST_F(TreeOpsTest, InsertPutsTheNewRecordBeforeTheNode)
{
    ASSERT_TRUE(
        TNodeOps::Operation(*Body("Kombi"), opInsert, Body("Kombi")->NodeType(), QStringLiteral("Cabrio")));
    EXPECT_EQ(BodyItems(), (QStringList{"Limousine", "Cabrio", "Kombi", "Coupé"}));
    EXPECT_EQ(BodyRecords(ahrens), (QStringList{"Limousine", "Cabrio", "Kombi", "Coupé"}));
    // The new record takes over the second place, and "Kombi" moves back by one.
    EXPECT_EQ(Body("Cabrio")->Order(), 2);
    EXPECT_EQ(Adapter->GetSelected(), Body("Cabrio"));
}

TEST_F(TreeOpsTest, DeleteAndEraseRemoveRecordsAndItems)
{
    ASSERT_TRUE(TNodeOps::Operation(*Body("Kombi"), opDelete, Body("Kombi")->NodeType()));
    EXPECT_EQ(BodyItems(), (QStringList{"Limousine", "Coupé"}));
    EXPECT_EQ(BodyRecords(ahrens), (QStringList{"Limousine", "Coupé"}));
    EXPECT_TRUE(Agent->Log.contains(QStringLiteral("Delete Kombi")));

    TNode *category = Customer("Ahrens")->FirstChild();
    // Erase on a category is given the type of its children, not its own: it removes the nodes of
    // that type and leaves the category standing.
    TNodeType *bodyType = category->NodeType()->ChildTypes().front().get();
    ASSERT_TRUE(TNodeOps::Operation(*category, opErase, bodyType));
    EXPECT_FALSE(category->HasChilds());
    EXPECT_TRUE(BodyRecords(ahrens).isEmpty());
    EXPECT_FALSE(category->Enabled(opErase, bodyType)) << "nothing left to erase";
}

TEST_F(TreeOpsTest, RenameToNothingShowsUnnamed)
{
    const QModelIndex index = Adapter->IndexOf(Body("Kombi"));
    ASSERT_TRUE(Adapter->flags(index) & Qt::ItemIsEditable);
    Adapter->setData(index, QString(), Qt::EditRole);
    EXPECT_EQ(index.data().toString(), QStringLiteral("Unbenannt"));
    // The stored caption is really empty; "Unbenannt" exists only in what the tree displays.
    EXPECT_EQ(BodyRecords(ahrens), (QStringList{"Limousine", "", "Coupé"}));
}

TEST_F(TreeOpsTest, ShiftCtrlDownMovesOnlyWhereThereIsRoom)
{
    struct TCase
    {
        const char *Body;
        Qt::Key Key;
        QStringList Expected;
    };
    // The cases build on each other, so their sequence matters. "Kombi" goes down to the end,
    // "Limousine" is already first and stays, and "Kombi" then comes back up. Steps past either
    // end change nothing.
    const std::vector<TCase> cases{
        {"Coupé", Qt::Key_Down, {"Limousine", "Kombi", "Coupé"}},
        {"Kombi", Qt::Key_Down, {"Limousine", "Coupé", "Kombi"}},
        {"Limousine", Qt::Key_Up, {"Limousine", "Coupé", "Kombi"}},
        {"Kombi", Qt::Key_Up, {"Limousine", "Kombi", "Coupé"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Body);
        Adapter->SetSelected(Body(QString::fromUtf8(c.Body)));
        QTest::keyClick(&View, c.Key, Qt::ShiftModifier | Qt::ControlModifier);
        EXPECT_EQ(BodyItems(), c.Expected);
        EXPECT_EQ(BodyRecords(ahrens), c.Expected);
    }
}

TEST_F(TreeOpsTest, StepOfASelectionWithAGapDoesNothing)
{
    // "Kombi" lies between the two selected nodes and is not selected, so they form no closed
    // block that could move by one.
    SelectNodes({Body("Limousine"), Body("Coupé")});
    TNodeOps::MoveStep(*Body("Limousine"), 1);
    EXPECT_EQ(BodyItems(), (QStringList{"Limousine", "Kombi", "Coupé"}));
}

TEST_F(TreeOpsTest, MenuOfACategoryOffersOnlyAppendAndErase)
{
    TNode *category = Customer("Ahrens")->FirstChild();
    Adapter->SetSelected(category);
    ASSERT_TRUE(Adapter->BuildMenu(category));
    QStringList texts;
    for (QAction *action : Adapter->ActionList().Actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Aufbau hinzufügen", "Alle Aufbauten löschen"}));
}

TEST_F(TreeOpsTest, MixedSelectionGivesAnEmptyMenu)
{
    // A customer and a body are of different types and share no menu. Two bodies, further down, do
    // get one.
    SelectNodes({Customer("Brandt"), Body("Kombi")});
    EXPECT_FALSE(Adapter->BuildMenu(Body("Kombi")));
    EXPECT_EQ(Adapter->ActionList().Count(), 0);

    SelectNodes({Body("Limousine"), Body("Kombi")});
    EXPECT_TRUE(Adapter->BuildMenu(Body("Kombi")));
}

TEST_F(TreeOpsTest, MenuActionRunsItsOperation)
{
    Adapter->SetSelected(Body("Kombi"));
    ASSERT_TRUE(Adapter->BuildMenu(Body("Kombi")));
    QAction *remove = nullptr;
    for (QAction *action : Adapter->ActionList().Actions())
        if (action->text() == QStringLiteral("Aufbau löschen"))
            remove = action;
    ASSERT_NE(remove, nullptr);
    // The operation runs within trigger(), so the records can be checked right after it.
    remove->trigger();
    EXPECT_EQ(BodyRecords(ahrens), (QStringList{"Limousine", "Coupé"}));
}

TEST_F(TreeOpsTest, DropIsRefusedWhenOneNodeCannotMove)
{
    SelectNodes({Body("Limousine"), Body("Kombi"), Body("Coupé")});
    const auto drag = Drag();
    const QModelIndex target = Adapter->IndexOf(Customer("Brandt"));
    // Row -1 means a drop on the target itself and not between its children. The drop is accepted
    // here first, so the later refusal is due to "Kombi" alone.
    EXPECT_TRUE(Adapter->canDropMimeData(drag.get(), Qt::MoveAction, -1, 0, target));
    Agent->DragAnswers.insert(QStringLiteral("Kombi"), dtNone);
    EXPECT_FALSE(Adapter->canDropMimeData(drag.get(), Qt::MoveAction, -1, 0, target));
    // One node that may not move stops the whole drop: the two others stay where they are too.
    EXPECT_FALSE(Adapter->dropMimeData(drag.get(), Qt::MoveAction, -1, 0, target));
    EXPECT_EQ(BodyRecords(ahrens).size(), 3);
}

TEST_F(TreeOpsTest, MoveByDropChangesTheMaster)
{
    Adapter->SetSelected(Body("Kombi"));
    const auto drag = Drag();
    // The target is the customer, not its category; the body's record still gets the customer as
    // its master.
    Adapter->dropMimeData(drag.get(), Qt::MoveAction, -1, 0, Adapter->IndexOf(Customer("Brandt")));
    EXPECT_EQ(BodyRecords(ahrens), (QStringList{"Limousine", "Coupé"}));
    EXPECT_EQ(BodyRecords(brandt), (QStringList{"Kombi"}));
    EXPECT_NE(Child(Customer("Brandt"), "Kombi"), nullptr);
}

TEST_F(TreeOpsTest, CopyOntoAnotherParentTakesTheTargetsMaster)
{
    // The agent's answer for this node is set to copy, so the source keeps its record and a second
    // one appears under Brandt.
    Agent->DragAnswers.insert(QStringLiteral("Kombi"), dtCopy);
    Adapter->SetSelected(Body("Kombi"));
    const auto drag = Drag();
    Adapter->dropMimeData(drag.get(), Qt::CopyAction, -1, 0, Adapter->IndexOf(Customer("Brandt")));
    EXPECT_EQ(BodyRecords(ahrens), (QStringList{"Limousine", "Kombi", "Coupé"}));
    EXPECT_EQ(BodyRecords(brandt), (QStringList{"Kombi"}));
    TNode *copy = Child(Customer("Brandt"), "Kombi");
    ASSERT_NE(copy, nullptr);
    // Goes from the copied node to its own record, which must name the new customer and not the
    // one it was copied from.
    EXPECT_EQ(Records.Find(copy->DataID())->Master, brandt);
}

TEST_F(TreeOpsTest, DeactivatedNodeLeavesTheTreeUnlessInactiveAreShown)
{
    TNode *brandtNode = Customer("Brandt");
    ASSERT_TRUE(TNodeOps::Operation(*brandtNode, opDisable, brandtNode->NodeType()));
    EXPECT_EQ(Customer("Brandt"), nullptr);
    EXPECT_FALSE(Records.Find(brandt)->Active);
    // Switching off takes the node out of the tree but keeps its record. With inactive ones shown
    // it appears again, and it is looked up anew before being switched on.
    Nodes->SetShowInactive(true);
    TNode *shown = Customer("Brandt");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(TNodeOps::Operation(*shown, opEnable, shown->NodeType()));
    EXPECT_TRUE(Records.Find(brandt)->Active);
}

} // namespace
