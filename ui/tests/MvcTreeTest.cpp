/*
 * Checks a tree of nodes read from in-memory records and its display through a Qt item model:
 * loading on demand, levels left out of the display, paths, the idle queue behind the expand
 * buttons, and refreshing. A test fills Records, calls Load, then compares the nodes found through
 * Nodes and Customer with the items the view shows. The ids returned by Records.Add link the data:
 * they name the parent of later records and the items of a TSelPath.
 */
#include "ui/tests/Screenshot.h"
#include "ui/tests/TreeFixture.h"
#include "uicore/mvc/MVC.TreeOps.h"
#include "uicore/mvc/MVC.Types.h"

#include "foundation/base/Exceptions.h"
#include "testsupport/WaitFor.h"

#include <climits>

namespace {

// SetUp fills Records but leaves Load to the test, which can first add records, replace the whole
// set or choose other load parameters.
class TreeTest : public TTreeFixture
{
protected:
    // Two customers; Ahrens has one body, Brandt none.
    void SetUp() override
    {
        ahrens = Records.Add(idCustomer, 0, QStringLiteral("Ahrens"));
        Records.Add(idBody, ahrens, QStringLiteral("Limousine"));
        brandt = Records.Add(idCustomer, 0, QStringLiteral("Brandt"));
    }
    int ahrens = 0;
    int brandt = 0;
};

TEST_F(TreeTest, LoadsOnlyTheTopLevelUntilTheViewOpensANode)
{
    Load();
    // Items() indents by two spaces per level. Given an index, it lists what lies below that item
    // and starts again without indent.
    EXPECT_EQ(Items(), (QStringList{"Kunden", "  Ahrens", "  Brandt"}));
    TNode *customer = Customer("Ahrens");
    EXPECT_FALSE(customer->Extended());
    // Before the first idle step every shown node with child types gets its expand button at once.
    EXPECT_TRUE(Adapter->hasChildren(Adapter->IndexOf(customer)));
    EXPECT_TRUE(Adapter->canFetchMore(Adapter->IndexOf(customer)));

    View.expand(Adapter->IndexOf(customer));
    EXPECT_TRUE(customer->Extended());
    // The category with one child (SkipLevel 1) has no item: the body hangs directly below the customer.
    EXPECT_EQ(Items(Adapter->IndexOf(customer)), (QStringList{"Limousine"}));
}

TEST_F(TreeTest, CategoryWithSkipLevelOneGetsItsItemWithTheSecondChild)
{
    Load();
    TNode *customer = Customer("Ahrens");
    View.expand(Adapter->IndexOf(customer));
    // The category is fetched by its type because it has no item yet: the node exists, but HasView
    // is false while it holds one child.
    TNode *category = customer->TypedChild(customer->NodeType()->ChildTypes().front().get());
    ASSERT_NE(category, nullptr);
    EXPECT_FALSE(category->HasView());

    // The type passed is the body type, the category type's first child type. The second body
    // takes the category past its SkipLevel of 1, so it gets an item and both bodies move one
    // level down.
    ASSERT_TRUE(TNodeOps::Operation(*category, opAppend, category->NodeType()->ChildTypes().front().get(),
                                    QStringLiteral("Kombi")));
    EXPECT_TRUE(category->HasView());
    EXPECT_EQ(Items(Adapter->IndexOf(customer)), (QStringList{"Aufbauten", "  Limousine", "  Kombi"}));
    EXPECT_TRUE(View.isExpanded(Adapter->IndexOf(category)));
    Keep(View, "tree-category");
}

TEST_F(TreeTest, HasTypeWithAForeignTypeIsANodeTypeConflict)
{
    Load();
    TNode *customer = Customer("Ahrens");
    TNodeType *bodyType = customer->NodeType()->ChildTypes().front()->ChildTypes().front().get();
    try {
        customer->HasType(bodyType);
        FAIL() << "no exception";
    } catch (const EMvcError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Konflikt mit Knotentyp"));
    }
}

TEST_F(TreeTest, PathSelectsAnInactiveRecordOnlyForSelectOnlyTypes)
{
    struct TCase
    {
        TCanInactive Inact;
        bool Selected;
    };
    // Each case runs with a fresh record set. ciSelectOnly and ciEver let a path reach the
    // inactive customer, ciNever does not; after a plain load it is absent in all three cases.
    for (const TCase &c : {TCase{ciSelectOnly, true}, TCase{ciNever, false}, TCase{ciEver, true}}) {
        SCOPED_TRACE(int(c.Inact));
        Records = TMemRecords();
        const int inactive = Records.Add(idCustomer, 0, QStringLiteral("Claasen"), false);
        Records.Add(idCustomer, 0, QStringLiteral("Dietz"));
        Load({1, c.Inact, true});
        EXPECT_EQ(Customer("Claasen"), nullptr);
        TSelPath path;
        path.SetItem(idCustomer, inactive);
        TNode *selected = Nodes->Select(path, true, false);
        if (c.Selected) {
            ASSERT_NE(selected, nullptr);
            EXPECT_EQ(selected->Text(), QStringLiteral("Claasen"));
            EXPECT_EQ(Adapter->GetSelected(), selected);
        } else {
            // No match: the deepest node is the root, which is selected.
            EXPECT_EQ(selected, Nodes->Root());
            EXPECT_EQ(Customer("Claasen"), nullptr);
        }
    }
}

TEST_F(TreeTest, SelectedNodesPathLeadsBackToItAfterAReload)
{
    Load();
    TNode *customer = Customer("Ahrens");
    View.expand(Adapter->IndexOf(customer));
    TNode *body = Child(customer, "Limousine");
    TSelPath path;
    body->GetSelected(path);
    EXPECT_TRUE(path.IsItem(idCustomer, ahrens));
    EXPECT_TRUE(path.HasItem(idBody));

    // The path holds record ids, not node pointers, so it can be used after the reload. The
    // customer comes back collapsed, and Select has to load its children to reach the body.
    Nodes->ReloadTree();
    EXPECT_FALSE(Customer("Ahrens")->Extended());
    TNode *selected = Nodes->Select(path, true, false);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->Text(), QStringLiteral("Limousine"));
    EXPECT_EQ(Adapter->GetSelected(), selected);
}

TEST_F(TreeTest, SinglePathOfARootWithTwoChildrenIsEmpty)
{
    Load();
    TSelPath path;
    // The path follows a node while it is the only child. Two customers end it at the root, which
    // adds no item.
    EXPECT_EQ(Nodes->GetSinglePath(path), Nodes->Root());
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(TreeTest, SinglePathFollowsOnlyChildren)
{
    Records = TMemRecords();
    const int only = Records.Add(idCustomer, 0, QStringLiteral("Einzig"));
    Records.Add(idNote, only, QStringLiteral("Notiz 1"));
    Load();
    Customer("Einzig")->Extend(false);
    TSelPath path;
    // The customer has two children, its bodies' category and the note: the path ends there.
    EXPECT_EQ(Nodes->GetSinglePath(path)->Text(), QStringLiteral("Einzig"));
    EXPECT_TRUE(path.IsItem(idCustomer, only));
    EXPECT_FALSE(path.HasItem(idNote));
}

TEST(TreePath, SecondItemOfATypeIsRefusedAndLeavesThePath)
{
    TSelPath path;
    path.SetItem(idCustomer, 5);
    // A path holds one item per type. The second SetItem throws instead of replacing 5 by 6, and
    // the path can still be used afterwards with its first item.
    EXPECT_THROW(path.SetItem(idCustomer, 6), EMvcError);
    EXPECT_TRUE(path.IsItem(idCustomer, 5));
    EXPECT_FALSE(path.IsItem(idCustomer, 6));
}

TEST_F(TreeTest, IdleQueueSkipsANodeFreedWhileQueued)
{
    Records = TMemRecords();
    const int with = Records.Add(idCustomer, 0, QStringLiteral("A"));
    Records.Add(idCustomer, 0, QStringLiteral("B"));
    const int third = Records.Add(idCustomer, 0, QStringLiteral("C"));
    Records.Add(idNote, third, QStringLiteral("Notiz"));
    Q_UNUSED(with);
    Load({1, ciEver, true, true});
    EXPECT_TRUE(Nodes->IdleHandler()); // the queue exists from now on and is empty
    Nodes->Root()->Extend(true);       // shows A, B, C again, each queued
    TNode *a = Customer("A");
    TNode *b = Customer("B");
    TNode *c = Customer("C");
    EXPECT_FALSE(Adapter->hasChildren(Adapter->IndexOf(c))) << "no button until the idle step found records";
    // A's entry stays in the queue while its node goes, so the pointer must not be used from here
    // on.
    Nodes->Root()->RemoveChild(a);
    const int existsBefore = Records.Opened[amExists];

    // IdleHandler returns false after checking a node and true when it finds nothing left to
    // check. The queue holds A, B, C: A is passed over without a query and B is checked in the
    // same turn, so the count of amExists queries rises by exactly one.
    EXPECT_FALSE(Nodes->IdleHandler()); // skips A, checks B
    EXPECT_EQ(Records.Opened[amExists], existsBefore + 1);
    EXPECT_FALSE(Adapter->hasChildren(Adapter->IndexOf(b)));
    EXPECT_FALSE(Nodes->IdleHandler()); // checks C
    EXPECT_TRUE(Adapter->hasChildren(Adapter->IndexOf(c)));
    EXPECT_TRUE(Nodes->IdleHandler());
}

TEST_F(TreeTest, IdleTimerDecidesTheExpandButtonsOneNodePerTurn)
{
    Records.Add(idNote, ahrens, QStringLiteral("Rückruf"));
    Load({1, ciEver, true, true});
    // The timer's first turn creates the queue. The nodes shown by Load came before it and were
    // not queued, so the root is extended again to queue them.
    ASSERT_TRUE(WaitFor([&]() { return Nodes->HasIdleQueue(); }));
    Nodes->Root()->Extend(true);
    TNode *brandt = Customer("Brandt");
    TNode *ahrensNode = Customer("Ahrens");
    ASSERT_TRUE(WaitFor([&]() { return Adapter->hasChildren(Adapter->IndexOf(ahrensNode)); }));
    EXPECT_FALSE(Adapter->hasChildren(Adapter->IndexOf(brandt)));
    EXPECT_TRUE(Nodes->IdleHandler()) << "the timer left nothing in the queue";
}

TEST_F(TreeTest, CheckSelectedAllStopsAtTheFirstFailingNode)
{
    Records.Add(idCustomer, 0, QStringLiteral("Claasen"));
    Load();
    SelectNodes({Customer("Ahrens"), Customer("Brandt"), Customer("Claasen")});
    QStringList asked;
    const bool all = Nodes->CheckSelected(
        [&](TNode *node) {
            asked << node->Text();
            return node->Text() != QStringLiteral("Brandt");
        },
        aqAll);
    EXPECT_FALSE(all);
    EXPECT_EQ(asked, (QStringList{"Ahrens", "Brandt"}));
    asked.clear();
    // aqAll stops at the first false answer, aqExists at the first true one. Both are settled by
    // Brandt here, so Claasen is not asked in either run and the two lists are the same.
    EXPECT_TRUE(Nodes->CheckSelected(
        [&](TNode *node) {
            asked << node->Text();
            return node->Text() == QStringLiteral("Brandt");
        },
        aqExists));
    EXPECT_EQ(asked, (QStringList{"Ahrens", "Brandt"}));
}

TEST_F(TreeTest, RefreshKeepsTheExpansionOfDataNodes)
{
    Load();
    View.expand(Adapter->IndexOf(Customer("Ahrens")));
    int key = Qt::Key_F2;
    // The key goes in by reference and comes back as 0 when the tree has handled it. Unlike
    // ReloadTree, this refresh brings Ahrens back expanded.
    Nodes->KeyDown(key, Qt::ShiftModifier | Qt::ControlModifier, false);
    EXPECT_EQ(key, 0);
    TNode *customer = Customer("Ahrens");
    EXPECT_TRUE(customer->Extended());
    EXPECT_TRUE(View.isExpanded(Adapter->IndexOf(customer)));
    EXPECT_FALSE(Customer("Brandt")->Extended());
}

TEST_F(TreeTest, ShowInactiveMergesInactiveRecordsInTheirPlace)
{
    Records = TMemRecords();
    Records.Add(idCustomer, 0, QStringLiteral("A"));
    // B lies between A and C, so showing it must insert it in the middle; appending it would fail
    // the comparison.
    Records.Add(idCustomer, 0, QStringLiteral("B"), false);
    Records.Add(idCustomer, 0, QStringLiteral("C"));
    Load();
    EXPECT_EQ(Items(), (QStringList{"Kunden", "  A", "  C"}));
    Nodes->SetShowInactive(true);
    EXPECT_EQ(Items(), (QStringList{"Kunden", "  A", "  B", "  C"}));
    Nodes->SetShowInactive(false);
    EXPECT_EQ(Items(), (QStringList{"Kunden", "  A", "  C"}));
}

TEST_F(TreeTest, ShowInactiveTwiceReadsNothingTheSecondTime)
{
    Load();
    Nodes->SetShowInactive(true);
    const int reads = Records.Opened[amRead];
    Nodes->SetShowInactive(true);
    EXPECT_EQ(Records.Opened[amRead], reads);
}

TEST_F(TreeTest, SkipNodeHasNoItemWhileItIsTheOnlyChild)
{
    Records = TMemRecords();
    const int series = Records.Add(idCustomer, 0, QStringLiteral("Serie 1"));
    Records.Add(idNote, series, QStringLiteral("Messung 1"));
    TNodeParams note;
    note.TypeParam.TypeID = idNote;
    note.TypeParam.Caption = QStringLiteral("Messung");
    TNodeParams seriesParams;
    seriesParams.TypeParam.TypeID = idCustomer;
    seriesParams.TypeParam.Caption = QStringLiteral("Serie");
    // CanSkip leaves out the item of a series that is the only child; CanDublic allows the
    // opDublic operation used below.
    seriesParams.NodeParam.CanSkip = true;
    seriesParams.NodeParam.CanDublic = true;
    TRootParam root;
    root.Caption = QStringLiteral("Serien");
    View.setObjectName(QStringLiteral("Tree"));
    Agent = std::make_unique<TMemTreeAgent>(Records, [&]() {
        return std::make_unique<TRootType>(
            QStringLiteral("Root"), root,
            std::make_unique<TNodeType>(QStringLiteral("Series"), seriesParams,
                                        std::make_unique<TNodeType>(QStringLiteral("Measurement"), note)));
    });
    Agent->SetNodes(std::make_unique<TNodes>());
    Nodes = Agent->Nodes();
    // The adapter needs the finished TNodes, and it has to be attached before LoadTree. Its raw
    // pointer is taken first because the unique_ptr is empty once ownership has moved to the
    // agent.
    auto adapter = std::make_unique<TTreeViewAdapter>(View, *Nodes);
    Adapter = adapter.get();
    Agent->SetAdapter(std::move(adapter));
    Agent->LoadTree();
    EXPECT_EQ(Items(), (QStringList{"Serien", "  Messung 1"}));

    TNode *seriesNode = Customer("Serie 1");
    // The second series ends the only-child case: Serie 1 gets its own item, and its measurement
    // moves one level down.
    ASSERT_TRUE(
        TNodeOps::Operation(*seriesNode, opDublic, seriesNode->NodeType(), QStringLiteral("Serie 2")));
    EXPECT_TRUE(seriesNode->HasView());
    EXPECT_EQ(Items(), (QStringList{"Serien", "  Serie 1", "    Messung 1", "  Serie 2"}));
}

TEST_F(TreeTest, NodesOrderByTypeThenOrderThenText)
{
    Load();
    TNode *a = Customer("Ahrens");
    TNode *b = Customer("Brandt");
    EXPECT_LT(a->Compare(*b), 0);
    // Both nodes are customers, so with b's orders set to a's only the text is left to decide.
    b->SetOrders(a->Order(), a->SubOrder());
    EXPECT_LT(a->Compare(*b), 0) << "equal orders fall back to the text";
    EXPECT_EQ(a->Compare(*a), 0);
}

TEST_F(TreeTest, NodeIdsRunOutWithAnOverflowError)
{
    Load();
    // Loading the children of Ahrens needs new node ids. With the counter at its limit, Extend
    // must throw rather than wrap round to negative ids.
    Nodes->SetNextNodeID(INT_MAX);
    TNode *customer = Customer("Ahrens");
    EXPECT_THROW(customer->Extend(false), EIntOverflow);
}

TEST_F(TreeTest, DeletedAndDisabledTypesShapeTheTypeTree)
{
    TNodeParams gone;
    gone.TypeParam.TypeID = 40;
    gone.TypeParam.Deleted = true;
    TNodeParams kept;
    kept.TypeParam.TypeID = 41;
    TCatParam disabled;
    // A disabled category dissolves and hands its child types to the parent, while a deleted type
    // disappears. Kept therefore becomes a direct child of Parent at index 0, and Gone takes up no
    // index.
    disabled.Disabled = true;
    auto type = std::make_unique<TNodeType>(
        QStringLiteral("Parent"), TNodeParams{},
        MakeNodeTypes(
            std::make_unique<TNodeType>(QStringLiteral("Gone"), gone),
            std::make_unique<TCategory>(QStringLiteral("Group"), disabled,
                                        std::make_unique<TNodeType>(QStringLiteral("Kept"), kept))));
    ASSERT_EQ(type->ChildTypes().size(), 1u);
    EXPECT_EQ(type->ChildTypes().front()->Name(), QStringLiteral("Kept"));
    EXPECT_EQ(type->ChildTypes().front()->Parent(), type.get());
    EXPECT_EQ(type->ChildTypes().front()->Index(), 0);
}

TEST_F(TreeTest, LoadedTreeAsTheUserSeesIt)
{
    // The second body gives the category its item, Aufbauten. The note belongs to no category and
    // stands beside it, directly below the customer.
    Records.Add(idBody, ahrens, QStringLiteral("Kombi"));
    Records.Add(idNote, ahrens, QStringLiteral("Rückruf"));
    Load();
    View.show();
    View.expand(Adapter->IndexOf(Customer("Ahrens")));
    Nodes->Select(TSelPath(), false, false);
    Keep(View, "tree-loaded");
    EXPECT_EQ(Items(), (QStringList{"Kunden", "  Ahrens", "    Aufbauten", "      Limousine", "      Kombi",
                                    "    Rückruf", "  Brandt"}));
}

} // namespace
