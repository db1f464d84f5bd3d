/*
 * Runs the operation-set agent and the table agent against a cursor of five rows and compares what
 * the cursor, the entries and the view hold afterwards. The fixture loads the cursor into the
 * agent and then empties the view's call log, so a test sees just the calls it caused. A test
 * typically selects rows in the view, starts an operation or a move on the entries and reads the
 * names back from both sides, which must agree. Menus and drag and drop go through the same
 * entries. The agent's hooks and the change handler write to one list, which makes their order
 * testable.
 */
#include "ui/tests/MvcFakeViews.h"
#include "ui/tests/MvcRows.h"
#include "uicore/mvc/MVC.Data.List.h"
#include "uicore/mvc/MVC.OpSetEntries.h"
#include "uicore/mvc/MVC.TableEntries.h"
#include "uicore/mvc/MVC.Types.h"

#include "testsupport/Caught.h"

#include <gtest/gtest.h>

namespace {

constexpr int RowEntity = 1;

// An operation-set agent whose hooks a test sets and whose notifications it writes down.
template <class TBase>
class TScriptedAgent : public TBase
{
public:
    using TBase::TBase;

    // Shared by the hooks below and by the OnSetChanged handler of the fixture, so one comparison
    // checks the order across all of them.
    QStringList Notes;
    // Import and Imports are set apart on purpose of the cases: quNone with no imports makes an
    // append add one empty record, while quSel with no imports adds nothing.
    TQuant Import = quNone;
    int Imports = 0;
    // dtNone stands for "accept what was proposed", so a test cannot make the agent refuse a drag
    // by setting it.
    TDragType DragAnswer = dtNone;
    // When true, Allow returns true for every operation and the base class is not asked at all.
    bool AllowAgentOps = false;

    bool Allow(TOperation op) override { return AllowAgentOps || TBase::Allow(op); }
    void NotifyBeforeOp(TOperation op) override { Notes << "before " + TOperationStrings::AsString(op); }
    void NotifyAfterOp(int source, TOperation op) override
    {
        Notes << QStringLiteral("after %1 %2").arg(TOperationStrings::AsString(op)).arg(source);
    }
    void Operation(TOperation op) override { Notes << "operation " + TOperationStrings::AsString(op); }
    TQuant HasImport() override { return Import; }
    int ImportCount() override { return Imports; }
    // Writes into the record the data set currently stands on and leaves positioning to the
    // caller. The index goes into the caption, so index 0 gives "neu0" and the names later show in
    // which order the records were filled.
    void ImportDataSet(int index) override
    {
        Notes << QStringLiteral("import %1").arg(index);
        this->Entries()->DataSet()->SetCaption(QStringLiteral("neu%1").arg(index));
    }
    TDragType Dragging(IOpSetAdapter *, int, TDragType dragType) override
    {
        return DragAnswer == dtNone ? dragType : DragAnswer;
    }
    // A drop without a source view arrives with a null item and is noted with ID 0, as in "drop 0
    // 0 7".
    void DragDrop(TEntryList *item, int index, int target) override
    {
        Notes << QStringLiteral("drop %1 %2 %3").arg(item ? item->DataID() : 0).arg(index).arg(target);
    }
    // Names the first agent operation and no other, which lets a test tell an altered action from
    // one left without a caption.
    void AlterAction(QAction *action, const TActionExt &actionExt) override
    {
        if (actionExt.Op == opAgent0)
            action->setText("Prüfen");
    }
};

// Rows "r1" ... "r5" in a cursor of entity 1 and the types Name and Active, shown through a set or table
// agent with a recording table view.
template <class TAgentBase, class TColl>
struct Operations : ::testing::Test
{
    using TAgent = TScriptedAgent<TAgentBase>;

    // The order matters: the cursor needs its rows, and the agent its entries and view, before
    // Load connects them. The log is emptied last, because loading itself may call the view.
    Operations()
    {
        cursor.SetEntity(RowEntity);
        cursor.Open();
        for (int i = 1; i <= 5; ++i) {
            cursor.Append();
            cursor.SetCaption(QStringLiteral("r%1").arg(i));
        }
        // A single Post after the loop is enough for all five rows to be present; it completes the
        // row appended last.
        cursor.Post();
        // The singular and plural nouns given here turn up in the menu captions, as in "Zeile
        // einfügen" and "Zeilen einfügen".
        TEntryTypeSet *types =
            base.Add(std::make_unique<TEntryTypeSet>("Zeilen", "Zeile", "Zeilen", RowEntity));
        TTypeParam params;
        params.Name = "Name";
        params.EditType = etString;
        params.FieldClass = sfcLabel;
        TEntryType::Add(*types, params);
        // The same params object serves for the second type. All three fields are assigned again,
        // so nothing of the Name type carries over.
        params.Name = "Active";
        params.EditType = etBool;
        params.FieldClass = sfcActive;
        TEntryType::Add(*types, params);
        agent.SetEntries(std::make_unique<TColl>(&base));
        view = new TRecordingTableAdapter;
        agent.SetAdapter(view);
        // The view reads the agent's own entry collection through this pointer, so it has to be
        // set again if the agent gets other entries.
        view->Records = &agent.Entries()->Items();
        agent.Load(&cursor, 0);
        // Installed after Load, so changes reported while loading do not end up in Notes.
        agent.OnSetChanged = [this](TEntrySet *, TOperation op) {
            agent.Notes << "changed " + TOperationStrings::AsString(op);
        };
        view->Calls.clear();
    }

    QStringList CursorNames()
    {
        QStringList names;
        cursor.GetRecords([&](IDataSet &set) { names << set.GetCaption(); });
        return names;
    }
    // Reads what the set shows, independently of the cursor. Every entry list must have a type
    // called "Name", since the result of the search is dereferenced unchecked.
    QStringList SetNames()
    {
        QStringList names;
        for (const auto &list : agent.Entries()->Items())
            names << list->FindByName("Name", -1)->Value().toString();
        return names;
    }
    // quNone names no quantity, so the rows worked on come from the view's selection: with {4, 0,
    // 2} selected in a table, one opDelete removes three rows.
    void Run(TOperation op) { agent.Entries()->DoAction({op, quNone}); }

    // Members are destroyed in reverse order, so the agent goes before the type base and the
    // cursor it refers to. Keep it declared after both.
    TListCursor<TTestRow> cursor;
    TEntryTypeBase base;
    TAgent agent{&base, RowEntity};
    TRecordingTableAdapter *view = nullptr;
};

using OpSet = Operations<TOpSetAgent, TEntryOpSet>;
using Table = Operations<TTableAgent, TEntryTable>;

// The visible properties of one action as plain values, so that a whole menu can be written down
// as a table.
struct TShown
{
    QString caption;
    bool enabled;
    QKeySequence shortCut;
    int image;
};

QList<TShown> Shown(const TActionList &list)
{
    QList<TShown> shown;
    for (const QAction *action : list.Actions())
        shown.append({action->text(), action->isEnabled(), action->shortcut(), ActionImageIndex(action)});
    return shown;
}

// Without a selection just append, erase and export are enabled, as they need no selected row. The
// 16 rows have the indices 0 to 15, and other tests address actions by these positions, for
// example 12 and 13 for the moves and 15 for the export.
TEST_F(OpSet, TheMenuWithoutSelectionFollowsTheShortCutTable)
{
    TActionList list;
    ASSERT_TRUE(agent.Entries()->BuildActions(list));
    const QList<TShown> expected = {
        {"Zeile einfügen", false, QKeySequence("Ctrl+Ins"), 0},
        {"Zeile löschen", false, QKeySequence("Ctrl+Del"), 1},
        {"Zeile entfernen", false, QKeySequence(), 1},
        {"Zeile deaktivieren", false, QKeySequence("Shift+Ctrl+D"), 2},
        {"Zeile aktivieren", false, QKeySequence("Shift+Ctrl+A"), 3},
        {"Zeile zurücksetzen", false, QKeySequence("Del"), 5},
        {"Zeile umbenennen", false, QKeySequence("F2"), 6},
        {"-", true, QKeySequence(), -1},
        {"Zeile hinzufügen", true, QKeySequence("Shift+Ctrl+Ins"), 7},
        {"Zeile ersetzen", false, QKeySequence("Shift+Ctrl+Return"), 8},
        {"Alle Zeilen löschen", true, QKeySequence("Shift+Ctrl+Del"), 9},
        {"-", true, QKeySequence(), -1},
        {"Zeile nach oben", false, QKeySequence("Shift+Ctrl+Up"), 10},
        {"Zeile nach unten", false, QKeySequence("Shift+Ctrl+Down"), 11},
        {"-", true, QKeySequence(), -1},
        {"Zeilen exportieren", true, QKeySequence("Shift+Ctrl+S"), 12},
    };
    const QList<TShown> shown = Shown(list);
    // Stops the test on a different row count, since the loop below indexes both lists with the
    // same counter.
    ASSERT_EQ(shown.size(), expected.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].caption, expected[i].caption) << i;
        EXPECT_EQ(shown[i].enabled, expected[i].enabled) << expected[i].caption.toStdString();
        EXPECT_EQ(shown[i].shortCut, expected[i].shortCut) << expected[i].caption.toStdString();
        EXPECT_EQ(shown[i].image, expected[i].image) << expected[i].caption.toStdString();
    }
    // The table compares the text "-" alone, which an ordinary action could carry too, so one such
    // row is checked for being a real separator.
    EXPECT_TRUE(list.Actions()[7]->isSeparator());
}

TEST_F(OpSet, ASelectedRowEnablesItsOperations)
{
    view->Select({0});
    TActionList list;
    agent.Entries()->BuildActions(list);
    // Looks the action up by caption at each call and reads its present state, so the same lambda
    // serves again after the update below. A misspelt caption is reported as a failure instead of
    // passing as "disabled".
    const auto enabled = [&](const char *caption) {
        for (const QAction *action : list.Actions())
            if (action->text() == QString::fromUtf8(caption))
                return action->isEnabled();
        ADD_FAILURE() << caption;
        return false;
    };
    EXPECT_TRUE(enabled("Zeile einfügen"));
    EXPECT_TRUE(enabled("Zeile löschen"));
    EXPECT_TRUE(enabled("Zeile umbenennen"));
    EXPECT_TRUE(enabled("Zeile deaktivieren"));
    EXPECT_FALSE(enabled("Zeile aktivieren")) << "every selected row is active";
    EXPECT_FALSE(enabled("Zeile nach oben")) << "the first row cannot move up";
    EXPECT_TRUE(enabled("Zeile nach unten"));
    // The list is not rebuilt for the new selection; DoUpdate refreshes each existing action
    // instead. The last row, index 4, may move up but not down, the reverse of row 0. The cast
    // relies on the recording view creating its actions as TTestAction.
    view->Select({4});
    for (QAction *action : list.Actions())
        agent.Entries()->DoUpdate(action, static_cast<TTestAction *>(action)->Ext);
    EXPECT_TRUE(enabled("Zeile nach oben"));
    EXPECT_FALSE(enabled("Zeile nach unten"));
}

TEST_F(OpSet, NounsOfAnImportingAgentAndAgentOperations)
{
    agent.Import = quSel;
    agent.AllowAgentOps = true;
    TActionList list;
    agent.Entries()->BuildActions(list);
    EXPECT_EQ(list.Actions()[0]->text(), "Zeilen einfügen");
    // The 16 rows of the standard menu are followed by one action for each of the ten agent
    // operations, at the indices 16 to 25.
    EXPECT_EQ(list.Count(), 26);
    QAction *check = list.Actions()[16];
    EXPECT_EQ(check->text(), "Prüfen");
    EXPECT_EQ(ActionImageIndex(check), 13);
    EXPECT_TRUE(check->shortcut().isEmpty());
    EXPECT_EQ(list.Actions()[17]->text(), "") << "an agent operation has no caption of its own";

    // This base holds no type set for entity 5, so there is no noun to put in front of the verb;
    // the space between them remains.
    TEntryTypeBase empty;
    TScriptedAgent<TOpSetAgent> without(&empty, 5);
    without.SetEntries(std::make_unique<TEntryOpSet>(&empty));
    without.SetAdapter(new TRecordingTableAdapter);
    TActionList bare;
    without.Entries()->BuildActions(bare);
    EXPECT_EQ(bare.Actions()[0]->text(), " einfügen") << "without a type set the noun is empty";
}

TEST_F(OpSet, ActionListHelpers)
{
    TActionList list;
    agent.Entries()->BuildActions(list);
    QAction *named = list.Actions()[15];
    EXPECT_EQ(FindActionByName(list, "MvcListSaveAs"), named);
    EXPECT_EQ(FindActionByName(list, "MvcListInsert"), list.Actions()[0]);
    // The search distinguishes upper and lower case.
    EXPECT_EQ(FindActionByName(list, "mvclistsaveas"), nullptr);
    QObject owner;
    owner.setObjectName("Reihen");
    // The owner's name is taken from the object the list is a child of, so the list needs this
    // parent before IsMvcListAction can report "Reihen".
    list.setParent(&owner);
    QString ownerName;
    EXPECT_TRUE(IsMvcListAction(named, ownerName));
    EXPECT_EQ(ownerName, "Reihen");
    EXPECT_FALSE(IsMvcListAction(list.Actions()[7], ownerName)) << "a separator has no name";
    EXPECT_TRUE(ShortCutUsed(list, QKeySequence("F2")));
    EXPECT_FALSE(ShortCutUsed(list, QKeySequence("F3")));
    // An empty key sequence does not count as used, although rows such as "Zeile entfernen" carry
    // exactly that.
    EXPECT_FALSE(ShortCutUsed(list, QKeySequence()));
    ClearActionList(list);
    EXPECT_EQ(list.Count(), 0);
    // The actions must also be gone as child objects, not just be missing from the list.
    EXPECT_TRUE(list.findChildren<QAction *>().isEmpty());
    // The owner was declared after the list and dies first. As a QObject it would delete its
    // children, among them this list, which lives on the stack.
    list.setParent(nullptr);
}

TEST(OperationVocabulary, TextsRowsAndSelectionRule)
{
    EXPECT_EQ(TOperationStrings::AsString(opSaveAs), "SaveAs");
    EXPECT_EQ(TOperationStrings::AsString(opAgent3), "Agent3");
    EXPECT_EQ(TEditOpStrings::AsString(opEditUndo), "Undo");
    EXPECT_EQ(TEditOpStrings::AsString(opEditSelect), "Select");
    QStringList edits;
    // A definition without a caption marks a separator and is written as "-".
    for (const TEditActionDef &row : EditActions)
        edits << (row.Caption ? EditActionCaption(row.Caption) + " " + QKeySequence(row.ShortCut).toString()
                              : "-");
    EXPECT_EQ(edits, (QStringList{"Rückgängig Ctrl+Z", "-", "Kopieren Ctrl+C", "Ausschneiden Ctrl+X",
                                  "Einfügen Ctrl+V", "Löschen Del", "-", "Alles markieren Ctrl+A"}));
    // These take the place of the question whether a selected record can change its state; each
    // gives the same answer for both states.
    const auto someActive = [](bool) { return true; };
    const auto noneDiffers = [](bool) { return false; };
    // Neighbouring rows show what decides. Disabling one record depends on canActive alone,
    // renaming works for quOne but not for quSel, and erasing needs no selection but at least one
    // record.
    const struct
    {
        TOperation op;
        TQuant quant;
        int count;
        bool canActive, available;
    } cases[] = {{opAppend, quNone, 0, false, true}, {opDublic, quNone, 0, false, true},
                 {opSaveAs, quNone, 0, false, true}, {opAgent4, quNone, 0, false, true},
                 {opDisable, quOne, 3, true, true},  {opDisable, quOne, 3, false, false},
                 {opEnable, quNone, 3, true, false}, {opRename, quOne, 3, false, true},
                 {opRename, quSel, 3, false, false}, {opErase, quNone, 1, false, true},
                 {opErase, quAll, 0, false, false},  {opInsert, quNone, 3, false, false},
                 {opMoveDn, quSel, 3, false, true},  {opReplace, quOne, 3, false, true}};
    // Each lambda has its own type, so both branches are wrapped to give the conditional a common
    // one.
    for (const auto &c : cases)
        EXPECT_EQ(OpAvailable(c.op, c.quant, c.count,
                              c.canActive ? std::function<bool(bool)>(someActive)
                                          : std::function<bool(bool)>(noneDiffers)),
                  c.available)
            << TOperationStrings::AsString(c.op).toStdString() << " " << int(c.quant);
    EXPECT_EQ(DeleteOps, (TOperations{opDelete, opRemove, opErase}));
    EXPECT_TRUE(StructOps.contains(opDublic));
    EXPECT_TRUE(AgentOps.contains(opAgent9));
    EXPECT_FALSE(AgentOps.contains(opAutoAppend));
}

TEST_F(OpSet, AppendTakesTheImportsOrOneEmptyRecord)
{
    agent.Imports = 3;
    agent.Import = quAll;
    Run(opAppend);
    EXPECT_EQ(CursorNames().mid(5), (QStringList{"neu0", "neu1", "neu2"}));
    EXPECT_EQ(SetNames(), CursorNames());
    EXPECT_EQ(agent.Notes, (QStringList{"before Append", "import 0", "import 1", "import 2", "changed Append",
                                        "after Append 0"}));
    // Each import causes one Append and one numbered Reload; a single Reload without a number
    // closes the whole operation.
    EXPECT_EQ(view->Calls,
              (QStringList{"Append", "Reload(6)", "Append", "Reload(7)", "Append", "Reload(8)", "Reload"}));

    // The agent now brings no data of its own, so the append adds one empty record to the eight
    // present and makes nine.
    agent.Import = quNone;
    agent.Imports = 0;
    Run(opAppend);
    EXPECT_EQ(agent.Entries()->Items().Count(), 9);
    EXPECT_EQ(cursor.GetRecordCount(), 9);

    agent.Import = quSel;
    Run(opAppend);
    EXPECT_EQ(cursor.GetRecordCount(), 9) << "imports expected but none there";
}

// Both imports land before r2, the selected row at index 1, and keep their import order.
TEST_F(OpSet, InsertGoesBeforeTheSelectedRecord)
{
    view->Select({1});
    agent.Imports = 2;
    agent.Import = quOne;
    Run(opInsert);
    EXPECT_EQ(CursorNames(), (QStringList{"r1", "neu0", "neu1", "r2", "r3", "r4", "r5"}));
    EXPECT_EQ(SetNames(), CursorNames());
    // An entry's Index follows its place in the set, while its DataID stays with the record: r2
    // has moved from index 1 to 3 and still has ID 2.
    EXPECT_EQ(agent.Entries()->Items().Items(1)->Index(), 1);
    EXPECT_EQ(agent.Entries()->Items().Items(3)->DataID(), 2);
    EXPECT_EQ(view->Calls.filter("Insert"), (QStringList{"Insert(1)", "Insert(2)"}));
}

// The record is filled anew in its place, so the row count and the neighbours stay as they were.
TEST_F(OpSet, ReplaceRefillsTheSelectedRecord)
{
    view->Select({2});
    agent.Imports = 1;
    agent.Import = quOne;
    Run(opReplace);
    EXPECT_EQ(CursorNames(), (QStringList{"r1", "r2", "neu0", "r4", "r5"}));
    EXPECT_EQ(SetNames(), CursorNames());
}

TEST_F(OpSet, DeleteRemovesDataEntriesAndRowOrLeavesThemToDoDelete)
{
    view->Select({1});
    Run(opDelete);
    EXPECT_EQ(CursorNames(), (QStringList{"r1", "r3", "r4", "r5"}));
    EXPECT_EQ(SetNames(), CursorNames());
    EXPECT_EQ(view->Calls, (QStringList{"Delete(1)", "Reload"}));

    QList<int> handed;
    // With a handler set, the entry is handed over and neither record nor entry is removed; the
    // view just gets its Reload.
    agent.Entries()->DoDelete = [&](TEntryList *item) { handed << item->DataID(); };
    view->Select({0});
    agent.Notes.clear();
    view->Calls.clear();
    Run(opRemove);
    EXPECT_EQ(handed, QList<int>{1});
    EXPECT_EQ(CursorNames(), (QStringList{"r1", "r3", "r4", "r5"}));
    EXPECT_EQ(view->Calls, QStringList{"Reload"});
    // The change is announced as Delete although opRemove was run, whereas the notes before and
    // after name the operation that was started.
    EXPECT_EQ(agent.Notes, (QStringList{"before Remove", "changed Delete", "after Remove 0"}));
}

TEST_F(OpSet, EraseEmptiesDataAndView)
{
    Run(opErase);
    EXPECT_EQ(cursor.GetRecordCount(), 0);
    EXPECT_EQ(agent.Entries()->Items().Count(), 0);
    // An open editor is closed before the rows under it are cleared.
    EXPECT_EQ(view->Calls, (QStringList{"CloseEdit", "Clear", "Reload"}));
}

TEST_F(OpSet, DisableAndEnableTheSelectedRecord)
{
    view->Select({3});
    // Asks whether the selection holds a record that could be made active. Row 3 is active at
    // first, so the answer turns true only after it was disabled.
    EXPECT_FALSE(agent.Entries()->CanActive(true));
    Run(opDisable);
    EXPECT_FALSE(cursor.DataList()[3]->Active);
    EXPECT_EQ(agent.Entries()->Items().Items(3)->FindByClass(sfcActive, -1)->Value(), QVariant(false));
    EXPECT_TRUE(agent.Entries()->CanActive(true));
    Run(opEnable);
    EXPECT_TRUE(cursor.DataList()[3]->Active);
    EXPECT_EQ(agent.Notes.filter("changed"), (QStringList{"changed Disable", "changed Enable"}));
}

TEST_F(OpSet, MovingTheThirdOfFiveUpByFiveMakesItTheFirst)
{
    QStringList debug;
    agent.OnDebug = [&](const QString &line) { debug << line; };
    view->Select({2});
    // The distance is cut to what the row can travel: from index 2 the move by -5 ends at index 0.
    agent.Entries()->MoveBy(-5);
    EXPECT_EQ(SetNames(), (QStringList{"r3", "r1", "r2", "r4", "r5"}));
    EXPECT_EQ(CursorNames(), SetNames());
    // Positions are counted from 1 here: r1 goes from 1 to 2, r2 from 2 to 3 and r3 from 3 to 1.
    EXPECT_EQ(debug, QStringList{"[1->2]  [2->3]  [3->1]  "});
    EXPECT_EQ(view->GetItemIndex(), 0);
    // MoveBy was called directly, not through DoAction, so there are no notes before and after.
    EXPECT_EQ(agent.Notes, QStringList{"changed Move"});
    Run(opMoveDn);
    EXPECT_EQ(SetNames(), (QStringList{"r1", "r3", "r2", "r4", "r5"}));
    EXPECT_EQ(CursorNames(), SetNames());
    // The selection travels with the record: r3 is at index 1 now and is still the selected one.
    EXPECT_EQ(agent.Entries()->SelectedId(), 3);
}

// Agent operations and Reset are passed to the agent's Operation hook, framed by the usual notes.
// Rename and SaveAs end in the view instead.
TEST_F(OpSet, AgentOperationsRunThroughTheAgent)
{
    view->Select({0});
    Run(opAgent2);
    Run(opReset);
    EXPECT_EQ(agent.Notes,
              (QStringList{"before Agent2", "operation Agent2", "changed Agent2", "after Agent2 0",
                           "before Reset", "operation Reset", "changed Reset", "after Reset 0"}));
    Run(opRename);
    EXPECT_EQ(view->Calls.last(), "StartEdit(Name)");
    Run(opSaveAs);
    EXPECT_EQ(view->Calls.last(), "SaveAs");
}

TEST_F(OpSet, DropsOfAnotherViewChangeNothingHereButAreAnnounced)
{
    TRecordingTableAdapter other;
    agent.DragAnswer = dtCopy;
    EXPECT_TRUE(agent.Entries()->AcceptDrag(&other, 2));
    EXPECT_EQ(agent.Entries()->DragType(), dtCopy);
    // A copy from another view leaves the rows alone and does not reach the agent's DragDrop hook,
    // yet both notes are made and the source view is put into an update bracket.
    agent.Entries()->DragDrop(&other, 2);
    EXPECT_EQ(SetNames(), (QStringList{"r1", "r2", "r3", "r4", "r5"}));
    EXPECT_EQ(agent.Notes, (QStringList{"before DragDrop", "after DragDrop -1"}));
    EXPECT_EQ(other.Calls, (QStringList{"BeginUpdate", "EndUpdate"}));

    // The agent now passes the proposed type on. That is a move for the set's own view and a
    // refusal for any other source.
    agent.DragAnswer = dtNone;
    EXPECT_FALSE(agent.Entries()->AcceptDrag(&other, 2)) << "another view's rows are not moved here";
    EXPECT_TRUE(agent.Entries()->AcceptDrag(view, 2));
    EXPECT_EQ(agent.Entries()->DragType(), dtMove);
    view->Select({0});
    // r1 is dropped on index 3 and ends up exactly there, with r2 to r4 closing up.
    agent.Entries()->DragDrop(view, 3);
    EXPECT_EQ(SetNames(), (QStringList{"r2", "r3", "r4", "r1", "r5"}));

    // An agent type sends the drop to the hook. It gets the dragged entry with ID 5, its number 0
    // among the dragged ones and the target 1.
    agent.DragAnswer = dtAgent1;
    other.Select({4});
    other.Records = &agent.Entries()->Items();
    agent.Notes.clear();
    EXPECT_TRUE(agent.Entries()->AcceptDrag(&other, 1));
    agent.Entries()->DragDrop(&other, 1);
    EXPECT_EQ(agent.Notes, (QStringList{"before DragDrop", "drop 5 0 1", "after DragDrop -1"}));
    agent.Notes.clear();
    agent.Entries()->DragDrop(7);
    EXPECT_EQ(agent.Notes, (QStringList{"before DragDrop", "drop 0 0 7", "after DragDrop -1"}));
}

TEST_F(Table, RowsTwoAndFourMoveUpAsABlock)
{
    view->Select({1, 3});
    // The topmost selected row limits the whole selection: index 1 can rise by one, so both rows
    // move by one, from 1 and 3 to 0 and 2.
    agent.Entries()->MoveBy(-5);
    EXPECT_EQ(SetNames(), (QStringList{"r2", "r1", "r4", "r3", "r5"}));
    EXPECT_EQ(CursorNames(), SetNames());
    EXPECT_EQ(view->Selected, (QList<int>{0, 2}));
    EXPECT_FALSE(view->Calls.contains("Reload")) << "a table does not reload after a move";
    EXPECT_EQ(view->Calls.first(), "Move");
    EXPECT_EQ(agent.Notes, QStringList{"changed Move"});
}

TEST_F(Table, RowsFourAndFiveCannotMoveDown)
{
    view->Select({3, 4});
    // Row 5 is already last, so the selection has no room below and no move order is made.
    EXPECT_FALSE(agent.Entries()->SetMoveOrder(1));
    TActionList list;
    agent.Entries()->BuildActions(list);
    EXPECT_FALSE(list.Actions()[13]->isEnabled());
    EXPECT_EQ(list.Actions()[13]->text(), "Zeilen nach unten");
    EXPECT_TRUE(list.Actions()[12]->isEnabled());
    agent.Entries()->MoveBy(1);
    EXPECT_EQ(SetNames(), (QStringList{"r1", "r2", "r3", "r4", "r5"}));
    // A refused move does not reach the view at all.
    EXPECT_TRUE(view->Calls.isEmpty());
    view->Select({1, 4});
    agent.Entries()->MoveBy(-1);
    EXPECT_EQ(SetNames(), (QStringList{"r2", "r1", "r3", "r5", "r4"}));
    view->Select({0, 2});
    // The table starts as r2, r1, r3, r5, r4. The selected r2 and r3 go from 0 and 2 to 2 and 4,
    // and r1, r5 and r4 fill the free places 0, 1 and 3 in their old order.
    agent.Entries()->MoveBy(2);
    EXPECT_EQ(SetNames(), (QStringList{"r1", "r5", "r2", "r4", "r3"}));
    EXPECT_EQ(CursorNames(), SetNames());
}

TEST_F(Table, ThreeSelectedRowsAreHandledInRowOrder)
{
    // Selected out of order on purpose of the check: the rows are worked through as 0, 2, 4.
    // Imports is still 0, yet each selected row gets its own import.
    view->Select({4, 0, 2});
    Run(opInsert);
    EXPECT_EQ(agent.Notes.filter("import"), (QStringList{"import 0", "import 1", "import 2"}));
    EXPECT_EQ(CursorNames(), (QStringList{"neu0", "r1", "r2", "neu1", "r3", "r4", "neu2", "r5"}));
    EXPECT_EQ(SetNames(), CursorNames());
    // The selection stays on r1, r3 and r5, which were pushed down by one, two and three places.
    EXPECT_EQ(view->Selected, (QList<int>{1, 4, 7}));
    Run(opDelete);
    EXPECT_EQ(CursorNames(), (QStringList{"neu0", "r2", "neu1", "r4", "neu2"}));
    EXPECT_EQ(SetNames(), CursorNames());
    // Each index already allows for the rows deleted before it: 1, then 4 - 1 = 3, then 7 - 2 = 5.
    EXPECT_EQ(view->Calls.filter("Delete"), (QStringList{"Delete(1)", "Delete(3)", "Delete(5)"}));
}

TEST_F(Table, ARowNumberColumnIsRefreshedAfterEveryChange)
{
    view->Select({1});
    Run(opDelete);
    EXPECT_FALSE(view->Calls.contains("UpdatePosition")) << "no row-number column";

    // A second type base whose only type is a position column. Its table loads the same cursor,
    // which has four records left after the delete above.
    TEntryTypeBase numbered;
    TEntryTypeSet *types = numbered.Add(std::make_unique<TEntryTypeSet>("Nummern", RowEntity));
    TTypeParam params;
    params.Name = "Nr";
    params.EditType = etPosition;
    TEntryType::Add(*types, params);
    TTableAgent table(&numbered, RowEntity);
    table.SetEntries(std::make_unique<TEntryTable>(&numbered));
    auto *tableView = new TRecordingTableAdapter;
    table.SetAdapter(tableView);
    tableView->Records = &table.Entries()->Items();
    table.Load(&cursor, 0);
    tableView->Select({0});
    for (TOperation op : {opInsert, opDelete, opMoveDn}) {
        tableView->Calls.clear();
        table.Entries()->DoAction({op, quNone});
        EXPECT_TRUE(tableView->Calls.contains("UpdatePosition"))
            << TOperationStrings::AsString(op).toStdString();
    }
    // The displayed row number counts from 1, so the entry at index 1 shows "2".
    EXPECT_EQ(table.Entries()->Items().Items(1)->Items(0)->DisplayValue(), "2");
}

TEST_F(Table, RefusesTheRowsOfAnotherTable)
{
    TRecordingTableAdapter other;
    other.Records = &agent.Entries()->Items();
    other.Select({0, 1, 2});
    // Even an agent type does not help here: a table accepts rows from its own view alone, unlike
    // the operation set. The refused drop then leaves no notes and no calls on the source.
    agent.DragAnswer = dtAgent0;
    EXPECT_FALSE(agent.Entries()->AcceptDrag(&other, 1));
    EXPECT_EQ(agent.Entries()->DragType(), dtNone);
    agent.Entries()->DragDrop(&other, 1);
    EXPECT_TRUE(agent.Notes.isEmpty());
    EXPECT_TRUE(other.Calls.isEmpty());

    view->Select({3, 4});
    EXPECT_TRUE(agent.Entries()->AcceptDrag(view, 0));
    agent.Entries()->DragDrop(view, 0);
    // The hook runs once per dragged row, with the row's ID, its number within the selection and
    // the target.
    EXPECT_EQ(agent.Notes, (QStringList{"before DragDrop", "drop 4 0 0", "drop 5 1 0", "after DragDrop -1"}));
}

// A control-list view: an operation-set view that is no table view.
struct TPlainOpSetView : TRecordingView<IOpSetAdapter>
{
    // Reports no selection; the overrides here are just what makes the view a complete class.
    int GetItemIndex() override { return -1; }
    QAction *GetAction(PActionExt &) override { return nullptr; }
    void Reload(TEntryList *) override {}
    void SetItemIndex(int) override {}
};

TEST_F(Table, TheHandleViewMustBeATable)
{
    TPlainOpSetView plain;
    EXPECT_EQ(Caught<EMvcError>([&] { agent.Entries()->SetHandleAdapter(&plain); }).message(),
              "Ungültige Typumwandlung");
    // Null is accepted as a handle view. It also lets go of the local view, which is destroyed
    // before the fixture's agent.
    agent.Entries()->SetHandleAdapter(nullptr);
}

} // namespace
