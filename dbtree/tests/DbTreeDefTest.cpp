/*
 * Checks the definition tree, TTreeAgentDef, against a small database on SQLite and MariaDB, with
 * TTreeAgentSync beside it where the two trees differ. The fixture adds its rows first and then
 * loads the tree, so tests find nodes by type name and text. They act through the agent or
 * TNodeOps and compare the tree, the tables, the questions asked and the reports sent to
 * callbacks. A row inserted by a test itself needs another Load before the tree is examined.
 */
#include "dbtree/DbTree.AgentDef.h"
#include "dbtree/DbTree.AgentSync.h"
#include "dbtree/tests/DbTreeTestSupport.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/PropList.h"
#include "ui/mvc/MVC.TreeView.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeOps.h"

#include <QSqlQuery>

namespace {

// Searches depth first and tests the type itself before its children, so the first match from the
// top wins. Gives nullptr when no type below has the name.
TNodeType *TypeNamed(TNodeType *type, const QString &name)
{
    if (type->Name() == name)
        return type;
    for (const auto &child : type->ChildTypes())
        if (TNodeType *found = TypeNamed(child.get(), name))
            return found;
    return nullptr;
}

} // namespace

class DbTreeDefTest : public DbTreeTest, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        DbTreeTest::SetUp();
        // The skip leaves SetUp at once, so neither the extra rows nor the tree are made without a
        // database.
        if (!MakeDataBase(GetParam()))
            GTEST_SKIP() << MariaDbSkipped().toStdString();
        // A third unit at position 5 and a customer without projects.
        Run(QStringLiteral("INSERT INTO Unit (Id, Body, Position, Label) VALUES (3, 1, 5, 'U3')"));
        // The customer without projects serves the tests on missing children and on deletions that
        // find nothing to delete.
        Run(QStringLiteral("INSERT INTO Customer (Id, Label) VALUES (2, 'Leerkunde')"));
        Load(std::make_unique<TTreeAgentDef>(*Main));
    }
    TNodeType *Type(const QString &name) { return TypeNamed(Agent->RootType(), name); }
    // Gives the first column of each row as text, in the order of the query. A failing statement
    // is recorded as a test failure and yields an empty list, so the caller's comparison still
    // runs.
    QStringList Column(const QString &sql)
    {
        QStringList values;
        QSqlQuery query(GetDataBuild().Connection().Database());
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
        while (query.next())
            values << query.value(0).toString();
        return values;
    }
};

// The parameter false stands for SQLite and true for MariaDB; the lambda puts that name into the
// test's name.
INSTANTIATE_TEST_SUITE_P(Databases, DbTreeDefTest, testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDb" : "SQLite"; });

TEST_P(DbTreeDefTest, TreeOnTheViewWithUnnamedText)
{
    // The cast succeeds only if loading the tree has put its own adapter into the view as model.
    EXPECT_NE(dynamic_cast<TTreeViewAdapter *>(View.model()), nullptr);
    EXPECT_EQ(Agent->Nodes()->Unnamed(), QStringLiteral("[Unbenannt]"));
}

TEST_P(DbTreeDefTest, InspectionShowsItsPointsButNeverItsUsedLocations)
{
    // The tree's type is spelled "Inpection" while the table is "Inspection"; the lookup compares
    // names exactly as the tree has them.
    TNode *inspection = Find(QStringLiteral("Inpection"), QStringLiteral("Prüfung"));
    ASSERT_NE(inspection, nullptr);
    EXPECT_EQ(Children(inspection), QStringList({QStringLiteral("Point P1"), QStringLiteral("Point P2")}));
    // The table holds used locations of the rule, and the type exists in the tree's definition.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Used WHERE Inspection = 1")).toInt(), 2);
    EXPECT_EQ(Find(QStringLiteral("Used")), nullptr);
}

TEST_P(DbTreeDefTest, BodyImagesFollowTheProjectsTrade)
{
    // Both arrays are indexed by the trade's value, so their order must follow the enum from
    // trCommon to trBus. Index 2, for example, expects picture 9 on the body and 10 on the
    // category above it.
    const int groupImages[] = {8, 16, 10, 14, 12};
    const int bodyImages[] = {7, 15, 9, 13, 11};
    for (int trade = trCommon; trade <= trBus; ++trade) {
        Run(QStringLiteral("UPDATE Project SET Trade = %1 WHERE Id = 1").arg(trade));
        // The trade was changed by plain SQL, which the agent does not notice; it has to be told
        // that project 1 has changed.
        Agent->TradeChanged(1);
        TNode *body = Find(QStringLiteral("Body"), QStringLiteral("Wagen 1"));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->ImageIndex(), bodyImages[trade]) << "trade " << trade;
        EXPECT_EQ(body->Parent()->ImageIndex(), groupImages[trade]) << "trade " << trade;
        EXPECT_EQ(body->Parent()->NodeType()->Name(), QStringLiteral("Body Cat"));
    }
    // Other nodes keep their type's picture.
    TNode *unit = Find(QStringLiteral("Unit"), QStringLiteral("U1"));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->ImageIndex(), unit->NodeType()->ImageIndex());
}

TEST_P(DbTreeDefTest, AllowedOperationsByTreeEntityAndDebugFlag)
{
    TTreeAgentSync sync(*Main);
    // The second view is a child of View, which deletes it. It therefore outlives sync, which ends
    // with the test body.
    ShowOnView(sync, *new QTreeView(&View));
    sync.LoadTree();
    struct TCase
    {
        // Sync chooses the tree and AllTables the debug flag. The flag opens insertion only: a Box
        // may then be inserted in the definition tree and a Body in the sync tree, while removing
        // a Box stays forbidden.
        bool Sync;
        bool AllTables;
        const char *Type;
        TOperation Op;
        bool Allowed;
    } cases[] = {
        {false, false, "Customer", opInsert, true},  {false, false, "Customer", opRemove, false},
        {false, false, "Customer", opAgent0, false}, {false, false, "Box", opInsert, false},
        {false, true, "Box", opInsert, true},        {false, true, "Box", opRemove, false},
        {false, false, "Box", opDisable, true},      {false, false, "Pass", opDelete, true},
        {false, false, "Pass", opErase, true},       {false, false, "Pass", opInsert, false},
        {false, false, "Result", opDelete, false},   {true, false, "Pass", opDelete, true},
        {true, false, "Body", opDelete, false},      {true, false, "Body", opInsert, false},
        {true, false, "Body", opEnable, true},       {true, true, "Body", opInsert, true},
        {true, true, "Body", opAgent1, false},
    };
    for (const TCase &c : cases) {
        // The flags are set in both directions on each round, so no case inherits them from the
        // one before.
        SetDebugFlags(c.AllTables ? TDebugFlags{debugAlleTabellen} : TDebugFlags{});
        TTreeAgent &agent = c.Sync ? static_cast<TTreeAgent &>(sync) : *Agent;
        // Each agent has its own type tree, so the type must come from the agent that is asked.
        TNodeType *type = TypeNamed(agent.RootType(), QString::fromLatin1(c.Type));
        ASSERT_NE(type, nullptr) << c.Type;
        EXPECT_EQ(agent.Allow(nullptr, c.Op, type), c.Allowed)
            << (c.Sync ? "sync " : "definition ") << c.Type << ' '
            << TOperationStrings::AsString(c.Op).toStdString() << (c.AllTables ? " all tables" : "");
    }
}

TEST_P(DbTreeDefTest, MissingChildrenAreReportedWithTheNodesText)
{
    QStringList reports;
    // The error flag is written as 1 or 0 before the message, so one string shows both.
    Agent->OnValidate = [&](bool error, const QString &msg) {
        reports << QStringLiteral("%1 %2").arg(error).arg(msg);
    };
    TNode *empty = Find(QStringLiteral("Customer"), QStringLiteral("Leerkunde"));
    ASSERT_NE(empty, nullptr);
    // Switching to a customer is enough to trigger the check: the empty one reports an error, and
    // the full one below reports no error with an empty text.
    Agent->Switch(empty);
    TNode *full = Find(QStringLiteral("Customer"), QStringLiteral("Kunde"));
    Agent->Switch(full);
    TNode *category = Find(QStringLiteral("Customer Cat"));
    ASSERT_NE(category, nullptr);
    // Starts as true so that the false expected below can only come from the call.
    bool more = true;
    Agent->Missing(category, Type(QStringLiteral("Customer")), more);
    EXPECT_FALSE(more);
    // The reports come in the order of the calls. The category gets the general wording with
    // "Elemente", the customer the one that names its projects.
    EXPECT_EQ(reports, QStringList({QStringLiteral("1 Leerkunde hat keine Projekte"), QStringLiteral("0 "),
                                    QStringLiteral("1 Kunden hat keine Elemente")}));
}

TEST_P(DbTreeDefTest, DeletionQuestionsCountWhatGoes)
{
    TNode *empty = Find(QStringLiteral("Customer"), QStringLiteral("Leerkunde"));
    TNode *customer = Find(QStringLiteral("Customer"), QStringLiteral("Kunde"));
    TNode *body = Find(QStringLiteral("Body"), QStringLiteral("Wagen 1"));
    ASSERT_TRUE(empty && customer && body);
    // The customers' projects are loaded: a deletion counts what is there.
    EXPECT_TRUE(Children(empty).isEmpty());
    // Children expands the node, which loads the project that the question below is to count.
    EXPECT_EQ(Children(customer).size(), 1);
    TNodeType *project = Type(QStringLiteral("Project"));
    // Deleting all projects of a customer that has none: nothing to ask, and no.
    EXPECT_FALSE(Agent->Confirm({mtNorm, empty, project, opErase, quAll}));
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_TRUE(Agent->Confirm({mtNorm, customer, project, opErase, quAll}));
    // Renaming asks nothing.
    EXPECT_TRUE(Agent->Confirm({mtNorm, body, body->NodeType(), opName, quOne}));
    // Three confirmations have led to one question: the empty customer was refused and the
    // renaming accepted without asking.
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].startsWith(QStringLiteral("Projekt 1"))) << Questions[0].toStdString();
    // "Do not ask again" switches the question off for the type and the entity.
    AnswerNoMore = true;
    // The answer stays no for both deletions. The first is asked and refused; the second is
    // accepted because the question is now off, so the count of questions stops at 2.
    Answer = false;
    EXPECT_FALSE(Agent->Confirm({mtNorm, body, body->NodeType(), opDelete, quOne}));
    EXPECT_TRUE(Agent->Confirm({mtNorm, body, body->NodeType(), opDelete, quOne}));
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_FALSE(Main->DefAdapter().DelQuery(eBody));
    // Switches the question for bodies on again, as it was before the test.
    Main->DefAdapter().SetDelQuery(eBody, true);
}

TEST_P(DbTreeDefTest, DuplicatedBodyTakesItsUnitsRenumbered)
{
    QStringList news;
    Agent->OnNew = [&](TEntity entity, int id, int master) {
        // The new id is not known beforehand, so only its being greater than 1, the id of the
        // copied body, is recorded.
        news << QStringLiteral("%1 %2 %3").arg(int(entity)).arg(id > 1).arg(master);
    };
    TNode *body = Find(QStringLiteral("Body"), QStringLiteral("Wagen 1"));
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(TNodeOps::Operation(*body, opDublic, body->NodeType(), QStringLiteral("Wagen 2")));
    // The copy is found by its new label, as a subquery that the statements below insert in place
    // of an id.
    const QString copy = QStringLiteral("(SELECT Id FROM Body WHERE Label = 'Wagen 2')");
    // The third unit stands at position 5 in the source body and at 3 in the copy: the gap is
    // closed.
    EXPECT_EQ(Column(QStringLiteral("SELECT Position FROM Unit WHERE Body = %1 ORDER BY Position").arg(copy)),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Renumbering must keep the order, so U3 still comes last.
    EXPECT_EQ(Column(QStringLiteral("SELECT Label FROM Unit WHERE Body = %1 ORDER BY Position").arg(copy)),
              QStringList({QStringLiteral("U1"), QStringLiteral("U2"), QStringLiteral("U3")}));
    // A unit's barcode and serial number belong to the real door only.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Unit WHERE Body = %1 AND (ScannerCode IS NOT NULL "
                                    "OR SerialNumber IS NOT NULL)")
                         .arg(copy))
                  .toInt(),
              0);
    // One report for the whole operation: entity 4, a new id, and project 1 as master. The copied
    // units are not reported one by one.
    EXPECT_EQ(news, QStringList({QStringLiteral("4 1 1")}));
}

TEST_P(DbTreeDefTest, DuplicatedInspectionTakesItsPointsButNotItsUsedRows)
{
    TNode *inspection = Find(QStringLiteral("Inpection"), QStringLiteral("Prüfung"));
    ASSERT_NE(inspection, nullptr);
    ASSERT_TRUE(TNodeOps::Operation(*inspection, opDublic, inspection->NodeType(), QStringLiteral("Kopie")));
    const QString copy = QStringLiteral("(SELECT Id FROM Inspection WHERE Label = 'Kopie')");
    EXPECT_EQ(
        Column(QStringLiteral("SELECT Label FROM Point WHERE Inspection = %1 ORDER BY Position").arg(copy)),
        QStringList({QStringLiteral("P1"), QStringLiteral("P2")}));
    // The source inspection has two used rows, so a count of 0 shows that they were left out.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Used WHERE Inspection = %1").arg(copy)).toInt(), 0);
    // The source still has its two points, so they were copied and not moved.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Point WHERE Inspection = 1")).toInt(), 2);
}

TEST_P(DbTreeDefTest, SelectBakStepsBackOnlyFromAtOrBelowTheEntity)
{
    QList<TEntity> switched;
    Agent->OnSwitch = [&](const TNodePath &selection) { switched << selection.Entity; };
    TNodePath selection;
    selection.SetItems(eCustomer, 1);
    selection.SetItems(eProject, 1);
    selection.SetItems(eBody, 1);
    selection.Entity = eBody;
    // The selection ends at the body, which lies above the unit, so stepping back from a unit
    // changes nothing and switches nothing.
    Agent->SelectBak(selection, eUnit);
    EXPECT_TRUE(switched.isEmpty());
    EXPECT_EQ(selection.Items(eBody), 1);
    // Now the selection is at the given entity: the body's id is cleared and the agent moves up to
    // the project.
    Agent->SelectBak(selection, eBody);
    EXPECT_EQ(selection.Items(eBody), 0);
    // An assertion, because back() below must not be called on an empty list.
    ASSERT_FALSE(switched.isEmpty());
    EXPECT_EQ(switched.back(), eProject);
    EXPECT_EQ(Agent->Selection().Items(eProject), 1);
}

TEST_P(DbTreeDefTest, PropListNamesTheShownRecordsFromTheTop)
{
    TNode *unit = Find(QStringLiteral("Unit"), QStringLiteral("U2"));
    ASSERT_NE(unit, nullptr);
    // The unit is selected through the adapter, and the list is then built from the agent's
    // selection.
    Agent->Adapter()->SetSelected(unit);
    TPropList list;
    Agent->GetPropList(list);
    QStringList texts;
    for (const auto &item : list)
        texts << item->Name() + u'=' + item->Value();
    // Only nodes with a record appear: the category between project and body adds no entry.
    EXPECT_EQ(texts, QStringList({QStringLiteral("Customer=Kunde"), QStringLiteral("Project=Projekt"),
                                  QStringLiteral("Body=Wagen 1"), QStringLiteral("Unit=U2")}));
}

TEST_P(DbTreeDefTest, OnlyTheDefinitionTreeAppendsDragsAndSelectsSeveral)
{
    // The view outlives the agent that adapts it.
    QTreeView syncView;
    TTreeAgentSync sync(*Main);
    ShowOnView(sync, syncView);
    sync.LoadTree();
    const struct
    {
        TTreeAgent *Agent;
        QTreeView *View;
        bool Editable;
    } cases[] = {{Agent.get(), &View, true}, {&sync, &syncView, false}};
    // One flag is compared with all three properties, so the sync tree must refuse each of them.
    // For its selection any mode but the extended one will do.
    for (const auto &c : cases) {
        EXPECT_EQ(c.Agent->Nodes()->CanAutoAppend(), c.Editable);
        EXPECT_EQ(c.View->viewport()->acceptDrops(), c.Editable);
        EXPECT_EQ(c.View->selectionMode() == QAbstractItemView::ExtendedSelection, c.Editable);
    }
}

TEST_P(DbTreeDefTest, ShowingAllBringsBackDeactivatedCustomers)
{
    Run(QStringLiteral("INSERT INTO Customer (Id, Label, Active) VALUES (3, 'Altkunde', 0)"));
    // SetUp loaded the tree before this customer existed, so it is loaded again, and the root is
    // looked up only afterwards.
    Load(std::make_unique<TTreeAgentDef>(*Main));
    TNode *root = Find(QStringLiteral("Customer Cat"));
    ASSERT_NE(root, nullptr);
    const QString inactive = QStringLiteral("Customer Altkunde");
    EXPECT_FALSE(Children(root).contains(inactive)) << Children(root).join(u'|').toStdString();
    // An active customer must still be listed; otherwise an empty list would pass the check above.
    EXPECT_TRUE(Children(root).contains(QStringLiteral("Customer Leerkunde")));
    // As the "Alle anzeigen" box of the definition window switches it.
    Agent->Nodes()->SetShowInactive(true);
    // The same root node is read again without another Load, so the switch alone must bring the
    // customer back.
    EXPECT_TRUE(Children(root).contains(inactive)) << Children(root).join(u'|').toStdString();
    Agent->Nodes()->SetShowInactive(false);
    // Switching off again must hide the customer even though its node has already been loaded.
    EXPECT_FALSE(Children(root).contains(inactive));
}
