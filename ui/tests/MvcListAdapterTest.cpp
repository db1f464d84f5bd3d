/*
 * Exercises the adapters that show entries in a QTreeView, a set as a table with one row per
 * record and a single record as a property list, together with their in-place editors. The fixture
 * only queues its three types, so a test can change them before LoadSet or LoadSingle creates
 * them, fills the agent and shows the window. From there a test acts with mouse and keys as a user
 * would and checks the editor, the cell and the stored record. Focus, painting and hints arrive
 * through the event loop, which is why such checks wait.
 */
#include "ui/controls/Edit.Image.h"
#include "ui/controls/Rich.Edit.h"
#include "ui/controls/Rich.Frame.h"
#include "ui/controls/RichEditX.h"
#include "ui/mvc/MVC.ImageList.h"
#include "ui/mvc/MVC.ListAdapter.Vcl.h"
#include "ui/tests/MvcRows.h"
#include "ui/tests/Screenshot.h"
#include "uicore/mvc/MVC.Agents.h"
#include "uicore/mvc/MVC.Data.List.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.Types.h"

#include "testsupport/Caught.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int RowEntity = 1;

// An agent that lists the entries whose edit the view finished.
template <class TAgent>
class TWatchedAgent : public TAgent
{
public:
    // Keeps a reference to the caller's list, which has to outlive the agent.
    TWatchedAgent(TEntryTypeBase *base, int entity, QList<TEntry *> &edited)
        : TAgent(base, entity), FEdited(edited)
    {}
    void AfterEdit(TEntry *entry) override { FEdited << entry; }

private:
    QList<TEntry *> &FEdited;
};

// Rows "a", "b", "c" (counts 1 to 3, weights 0.5 apart) of entity 1 in a cursor, the types Name, Count
// and Weight, and a list view shown offscreen.
struct ListViews : ::testing::Test
{
    ListViews()
    {
        FillRows(cursor, RowEntity, {"a", "b", "c"});
        types = base.Add(std::make_unique<TEntryTypeSet>("Zeilen", "Zeile", "Zeilen", RowEntity));
        AddType("Name", etString, sfcLabel, 120).Hint = "Der Name der Zeile";
        AddType("Count", etInteger, sfcNone, 0);
        AddType("Weight", etDouble, sfcNone, 80);
        auto *layout = new QVBoxLayout(&form);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&view);
        form.resize(500, 200);
    }

    // Queues a type instead of creating it, so that tests can still edit pending[0] to pending[2],
    // which are Name, Count and Weight. The returned reference holds until the next push_back.
    TTypeParam &AddType(const QString &name, TEditType editType, TSchemaStdFieldClass fieldClass, int width)
    {
        pending.push_back({});
        TTypeParam &params = pending.back();
        params.Name = name;
        params.Caption = name;
        params.EditType = editType;
        params.FieldClass = fieldClass;
        params.ColWidth = width;
        return params;
    }

    // Emptying the queue makes a second load in one test reuse the types instead of adding them
    // twice.
    void CreateTypes()
    {
        for (const TTypeParam &params : pending)
            TEntryType::Add(*types, params);
        pending.clear();
    }

    // The adapter is built on the entries, and the load needs the adapter in place to fill the
    // view, hence the order. The id 0 loads all records.
    TListAdapterSet &LoadSet()
    {
        CreateTypes();
        setAgent = std::make_unique<TWatchedAgent<TSetAgent>>(&base, RowEntity, afterEdit);
        setAgent->SetEntries(std::make_unique<TEntrySet>(&base));
        auto *adapter = new TListAdapterSet(&view, setAgent->Entries());
        setAgent->SetAdapter(adapter);
        setAgent->Load(&cursor, 0);
        Show();
        return *adapter;
    }

    // Takes the same steps for one record, picked by its data id and not by its row; callers get
    // the id from IdFromIndex.
    TListAdapterSingle &LoadSingle(int dataID)
    {
        CreateTypes();
        listAgent = std::make_unique<TWatchedAgent<TListAgent>>(&base, RowEntity, afterEdit);
        listAgent->SetEntries(std::make_unique<TEntries>(&base));
        auto *adapter = new TListAdapterSingle(&view, listAgent->Entries());
        listAgent->SetAdapter(adapter);
        listAgent->Load(&cursor, dataID);
        Show();
        return *adapter;
    }

    void Show()
    {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    QString Cell(int row, int col) const { return view.model()->index(row, col).data().toString(); }
    QPoint Center(int row, int col) const { return view.visualRect(view.model()->index(row, col)).center(); }
    // Moves the cursor to the row and reads what is really stored, past the entries and the view.
    // The value comes back as text, so a flag reads "true" and a weight "1.5".
    QString Stored(int row, const char *field)
    {
        cursor.SetLocation(cursor.IdFromIndex(row));
        return cursor.GetFieldValue(QString::fromLatin1(field)).toString();
    }
    template <class TControl = QLineEdit>
    TControl *Editor(TListViewAdapter &adapter)
    {
        // The wait's result is not used: with no editor, or one of another class, the cast gives
        // null, and the tests check for that.
        WaitFor([&] { return adapter.Editor() && adapter.Editor()->hasFocus(); });
        return qobject_cast<TControl *>(adapter.Editor());
    }
    // The editor's rectangle in the list view's coordinates.
    QRect InView(QWidget *control) const
    {
        // geometry() is relative to the editor's parent, taken here to be the form; mapFrom needs
        // the form to be an ancestor of the view.
        return QRect(view.mapFrom(&form, control->geometry().topLeft()), control->size());
    }

    TListCursor<TTestRow> cursor;
    TEntryTypeBase base;
    TEntryTypeSet *types = nullptr;
    std::vector<TTypeParam> pending;
    QWidget form;
    // Child of the form by way of the layout, and declared after it so that it is destroyed first;
    // the form would otherwise try to delete a member.
    QTreeView view;
    // Declared before the agents, which write into it by reference.
    QList<TEntry *> afterEdit;
    std::unique_ptr<TSetAgent> setAgent;
    std::unique_ptr<TListAgent> listAgent;
};

TEST_F(ListViews, ASetShowsOneRowPerRecordAndOneColumnPerType)
{
    LoadSet();
    ASSERT_EQ(view.model()->rowCount(), 3);
    ASSERT_EQ(view.model()->columnCount(), 3);
    EXPECT_EQ(view.model()->headerData(2, Qt::Horizontal).toString(), "Weight");
    for (int row = 0; row < 3; ++row) {
        TEntryList *record = setAgent->Entries()->Items().Items(row);
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(Cell(row, col), record->Items(col)->DisplayValue()) << row << "/" << col;
    }
    EXPECT_EQ(Cell(1, 0), "b");
    Keep(form, "list_set");
}

TEST_F(ListViews, ColumnsFollowTheTypesAndKeepWiderWidths)
{
    TListAdapterSet &adapter = LoadSet();
    EXPECT_EQ(view.header()->sectionSize(1), 50) << "a new column of a type without width";
    EXPECT_EQ(view.header()->sectionSize(2), 80);

    TEntryTypeSet wide("Breit", 2);
    // Five columns W0 to W4 meet widths of 120, 50 and 80: the first grows to 200, the next two
    // are already wider than 30 and stay, and the last two are new and start at 30.
    for (int width : {200, 30, 30, 30, 30}) {
        TTypeParam params;
        params.Name = params.Caption = QStringLiteral("W%1").arg(wide.Count());
        params.EditType = etString;
        params.ColWidth = width;
        TEntryType::Add(wide, params);
    }
    adapter.LoadColumns(&wide);
    ASSERT_EQ(view.model()->columnCount(), 5);
    EXPECT_EQ(view.model()->headerData(4, Qt::Horizontal).toString(), "W4");
    EXPECT_EQ(view.header()->sectionSize(0), 200) << "a narrower column grows to the type's width";
    EXPECT_EQ(view.header()->sectionSize(1), 50) << "a wider column keeps its width";
    EXPECT_EQ(view.header()->sectionSize(4), 30);

    // Narrowed below the 80 its type asks for, so the next load has to widen it again.
    view.header()->resizeSection(2, 40);
    adapter.LoadColumns(types);
    ASSERT_EQ(view.model()->columnCount(), 3) << "the two surplus columns are gone";
    EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(view.header()->sectionSize(0), 200);
    EXPECT_EQ(view.header()->sectionSize(2), 80);

    TEntryTypeSet empty("Leer", 3);
    EXPECT_EQ(Caught<EMvcError>([&] { adapter.LoadColumns(&empty); }).message(),
              "Die Liste hat keine Spalten: keine Eintragstypen");
    EXPECT_TRUE(view.updatesEnabled()) << "the update bracket is closed on failure too";
}

TEST_F(ListViews, ASingleRecordIsAPropertyListWithoutItsPositionRow)
{
    AddType("Pos", etPosition, sfcNone, 0);
    // Brings the type queued last to the front: Pos, Name, Count, Weight.
    std::rotate(pending.begin(), pending.end() - 1, pending.end());
    TListAdapterSingle &adapter = LoadSingle(cursor.IdFromIndex(1));
    EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal).toString(), "Eigenschaft");
    EXPECT_EQ(view.model()->headerData(1, Qt::Horizontal).toString(), "Wert");
    EXPECT_EQ(view.header()->sectionSize(0), 250);
    EXPECT_EQ(view.header()->sectionSize(1), 500);
    Keep(form, "list_single");
    ASSERT_EQ(view.model()->rowCount(), 3) << "no row for the position";
    EXPECT_EQ(Cell(0, 0), "Name");
    EXPECT_EQ(Cell(0, 1), "b");
    EXPECT_EQ(Cell(1, 0), "Count");
    EXPECT_EQ(Cell(1, 1), "2");

    TEntry *count = listAgent->Entries()->Items().FindByName("Count", -1);
    adapter.StartEdit(count->EntryType());
    // Count is the third type but the second visible row, as the position has none; the point is
    // row, then column.
    EXPECT_EQ(adapter.EditIndex(), (TGridPoint{1, 1})) << "the edit addresses the row below the hidden one";
    QLineEdit *editor = Editor(adapter);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "2");
    // The old text is selected when the editor opens, so typing replaces it: "7" results and not
    // "27".
    QTest::keyClicks(editor, "7");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(count->Value().toInt(), 7);
    EXPECT_EQ(adapter.EditIndex(), (TGridPoint{2, 1})) << "Tab moves on to the next row";
    editor = Editor(adapter);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_FALSE(adapter.InEdit()) << "past the last row the edit stops";
}

TEST_F(ListViews, AnEmptyRecordShowsNoneAndTheHintsOverEmptySpaceAreTheListKinds)
{
    TListAdapterSingle &single = LoadSingle(cursor.IdFromIndex(0));
    // A record without entries still gets one row, which holds the message.
    TEntryList empty;
    single.LoadView(&empty);
    ASSERT_EQ(view.model()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "");
    EXPECT_EQ(Cell(0, 1), "Keine vorhanden");

    // Five pixels above the bottom edge, below the last row.
    const QPoint below(10, view.viewport()->height() - 5);
    QTest::mouseMove(view.viewport(), below);
    EXPECT_TRUE(WaitFor([&] { return view.toolTip() == "Keine Eigenschaften vorhanden"; }))
        << view.toolTip().toStdString();

    // Drops the first agent and its adapter before a second adapter is put on the same view.
    listAgent.reset();
    LoadSet();
    // Another point than before, so that the mouse really moves.
    QTest::mouseMove(view.viewport(), below + QPoint(5, 0));
    EXPECT_TRUE(WaitFor([&] { return view.toolTip() == "Keine Einträge vorhanden"; }))
        << view.toolTip().toStdString();
    QTest::mouseMove(view.viewport(), Center(0, 0));
    EXPECT_TRUE(WaitFor([&] { return view.toolTip() == "Der Name der Zeile"; })) << "the type's hint";
    // Returning true makes the handler's text count; for the second record it is "Zeile 2", the
    // index 1 plus one.
    setAgent->Adapter()->SetOnHint([](TEntry *entry, QString &hint) {
        hint = QStringLiteral("Zeile %1").arg(entry->EntryList()->Index() + 1);
        return true;
    });
    QTest::mouseMove(view.viewport(), Center(1, 0));
    EXPECT_TRUE(WaitFor([&] { return view.toolTip() == "Zeile 2"; })) << "OnHint overrides the type";
}

TEST_F(ListViews, AClickEditsInPlaceEnterStoresAndEscapeLeavesTheValue)
{
    TListAdapterSet &adapter = LoadSet();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(1, 0));
    QLineEdit *editor = Editor(adapter);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "b");
    QTest::keyClicks(editor, "Bolzen");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(adapter.InEdit());
    EXPECT_EQ(Stored(1, "Name"), "Bolzen") << "the collection wrote the edit";
    EXPECT_EQ(Cell(1, 0), "Bolzen");

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(2, 2));
    editor = Editor(adapter);
    ASSERT_NE(editor, nullptr);
    // Types over "1.5" and gives up, so the cursor must still hold the old weight.
    QTest::keyClicks(editor, "99");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(adapter.InEdit());
    EXPECT_EQ(Stored(2, "Weight"), "1.5");

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(0, 0));
    editor = Editor(adapter);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Achse");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(Stored(0, "Name"), "Achse") << "Tab commits";
    EXPECT_EQ(adapter.EditIndex(), (TGridPoint{0, 1})) << "and edits the next cell of the row";
    editor = Editor(adapter);
    ASSERT_NE(editor, nullptr);
    // The old count of 1 is selected and replaced; the letter does not get through, which leaves
    // "12".
    QTest::keyClicks(editor, "x12");
    EXPECT_EQ(editor->text(), "12") << "the number editor drops what is no digit";
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Stored(0, "Count"), "12");
}

TEST_F(ListViews, OnlyAPlainLeftClickWithinThreePixelsStartsAnEdit)
{
    struct Case
    {
        const char *name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        QPoint moved;
        bool edits;
    };
    // The limit is a straight-line distance: (2, 2) is about 2.83 pixels away and counts as a
    // click, (3, 1) is about 3.16 and does not.
    const Case cases[] = {
        {"still", Qt::LeftButton, {}, {0, 0}, true},
        {"three pixels", Qt::LeftButton, {}, {3, 0}, true},
        {"diagonal within three pixels", Qt::LeftButton, {}, {2, 2}, true},
        {"just over three pixels", Qt::LeftButton, {}, {3, 1}, false},
        {"right button", Qt::RightButton, {}, {0, 0}, false},
        {"ctrl", Qt::LeftButton, Qt::ControlModifier, {0, 0}, false},
        {"shift", Qt::LeftButton, Qt::ShiftModifier, {0, 0}, false},
    };
    TListAdapterSet &adapter = LoadSet();
    for (const Case &c : cases) {
        const QPoint at = Center(1, 0);
        QTest::mousePress(view.viewport(), c.button, c.modifiers, at);
        QTest::mouseRelease(view.viewport(), c.button, c.modifiers, at + c.moved);
        EXPECT_EQ(adapter.InEdit(), c.edits) << c.name;
        // Closes whatever the case opened, so that the next one starts without an editor.
        adapter.EndEdit();
    }
}

TEST_F(ListViews, TypingALetterRenamesAndEnterMovesTheCursorDown)
{
    TListAdapterSet &adapter = LoadSet();
    view.setCurrentIndex(view.model()->index(0, 0));
    QTest::keyClick(&view, Qt::Key_K);
    EXPECT_FALSE(adapter.InEdit()) << "without aoCanKey a key does not rename";

    adapter.SetOptions(TAdapterOptions{aoCanKey});
    // The key goes to the view, not to an editor. It opens one and becomes its first letter, so
    // "eil" completes "keil".
    QTest::keyClick(&view, Qt::Key_K, Qt::NoModifier);
    ASSERT_TRUE(adapter.InEdit());
    QLineEdit *editor = Editor(adapter);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(WaitFor([&] { return editor->text() == "k"; })) << editor->text().toStdString();
    QTest::keyClicks(editor, "eil");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Stored(0, "Name"), "keil");
    EXPECT_TRUE(WaitFor([&] { return view.currentIndex().row() == 1; })) << "the cursor moved one row down";
}

TEST_F(ListViews, OnSelectedFiresForOneSelectedRowOnly)
{
    TListAdapterSet &adapter = LoadSet();
    // Needed so that the Ctrl click below adds a row to the selection instead of being limited to
    // one.
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    QList<int> selected;
    adapter.SetOnSelected([&](int entity, int dataID) {
        EXPECT_EQ(entity, RowEntity);
        selected << dataID;
    });
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(2, 1));
    EXPECT_EQ(selected, QList<int>{cursor.IdFromIndex(2)});
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, Center(0, 1));
    EXPECT_EQ(selected.size(), 1) << "two rows are selected now";

    adapter.SetOnSelected(nullptr);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(1, 1));
    EXPECT_EQ(selected.size(), 1) << "an unhooked event stays silent";
    // Selecting from code addresses the row by entity and data id, and replaces the earlier
    // selection.
    adapter.SelectItem(RowEntity, cursor.IdFromIndex(2));
    EXPECT_EQ(view.currentIndex().row(), 2);
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 1);
}

// A window that goes away takes its list view with it while the agent still holds the adapter: the events
// the dying view sends on its way out (it loses the focus) reach the adapter's filter when the view is no
// list view any more. The agent loads again (its adapter clears, without the cell editor's delegate, which
// went with the view), and the adapter is released after it.
TEST_F(ListViews, AViewDestroyedWithTheFocusLeavesItsAdapterBehindUnharmed)
{
    CreateTypes();
    listAgent = std::make_unique<TWatchedAgent<TListAgent>>(&base, RowEntity, afterEdit);
    listAgent->SetEntries(std::make_unique<TEntries>(&base));
    // Made on the heap, since the fixture's own view is a member and cannot be deleted early.
    // LoadSingle is bound to that view, so its steps are repeated here.
    auto *doomed = new QTreeView(&form);
    form.layout()->addWidget(doomed);
    listAgent->SetAdapter(new TListAdapterSingle(doomed, listAgent->Entries()));
    listAgent->Load(&cursor, cursor.IdFromIndex(0));
    Show();
    doomed->setFocus();
    ASSERT_TRUE(WaitFor([&] { return doomed->hasFocus(); }));
    delete doomed;
    listAgent->Load(&cursor, cursor.IdFromIndex(1));
    listAgent->SetAdapter(nullptr);
    EXPECT_EQ(listAgent->Entries()->Items().Items(0)->Value().toString(), "b")
        << "the agent loads and keeps its record without a view";
}

TEST_F(ListViews, ALongPathKeepsItsFileNameBehindAnEllipsisInTheMiddle)
{
    pending.front().EditType = etPath;
    pending.front().ColWidth = 260;
    TListAdapterSet &adapter = LoadSet();
    TEntry *path = setAgent->Entries()->Items().Items(0)->Items(0);
    // The path is far longer than 260 pixels, so the middle must give way and both ends remain.
    path->UpdateValue("/home/messung/auftraege/zweitausendsechsundzwanzig/pruefstand/bericht.csv", false);
    adapter.Refresh(path);
    const QString text = Cell(0, 0);
    EXPECT_TRUE(text.endsWith("bericht.csv")) << text.toStdString();
    EXPECT_TRUE(text.startsWith("/home")) << text.toStdString();
    EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
    Keep(form, "list_set_path");
}

TEST_F(ListViews, AListEditorFitsItsRowsAndCommitsByClickNotByArrowKeys)
{
    pending[1].Name = "Kind";
    pending[1].EditType = etList;
    for (int i = 1; i <= 50; ++i)
        pending[1].ValueList << QStringLiteral("Wahl %1").arg(i);
    pending[2].Name = pending[2].Caption = "Active";
    pending[2].EditType = etBool;
    QListWidget probe;
    probe.addItem("Wahl");
    // Measured on a throwaway list, so the expected heights follow the platform's font and style.
    const int rowHeight = probe.sizeHintForRow(0);
    TListAdapterSet &adapter = LoadSet();
    // Room for ten and a half rows below the list view's top.
    form.resize(500, 4 + 10 * rowHeight + rowHeight / 2);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(0, 1));
    auto *list = Editor<QListWidget>(adapter);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 50);
    // The half row is not used: the height is a whole number of rows plus 4 pixels.
    EXPECT_EQ(list->height(), 10 * rowHeight + 4) << "ten rows fit, not fifty";
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(adapter.InEdit());

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(0, 2));
    list = Editor<QListWidget>(adapter);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->height(), 2 * rowHeight + 4) << "two choices, two rows";
    Keep(form, "list_editor");
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_TRUE(adapter.InEdit()) << "the arrow key only moves";
    EXPECT_EQ(Stored(0, "Active"), "true");
    // Item 0 stands for false; the flag starts as true.
    const QPoint no = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, no);
    EXPECT_EQ(Stored(0, "Active"), "true") << "the click after the arrow key is still part of moving";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, no);
    EXPECT_FALSE(adapter.InEdit());
    EXPECT_EQ(Stored(0, "Active"), "false") << "a click commits";
}

TEST_F(ListViews, AMemoOnlyWidensAndAComboStaysInsideTheList)
{
    pending[0].EditType = etMemo;
    pending[2].Name = "Weight";
    pending[2].EditType = etHistory;
    pending[2].ColWidth = 400;
    TListAdapterSet &adapter = LoadSet();

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(1, 0));
    auto *memo = Editor<QPlainTextEdit>(adapter);
    ASSERT_NE(memo, nullptr);
    // The first editor opens in a cell of 120 pixels and keeps its own width; that width is then
    // the measure for the wider cell.
    const int memoWidth = memo->width();
    EXPECT_GT(memoWidth, view.header()->sectionSize(0)) << "a memo wider than its cell keeps its width";
    adapter.EndEdit();
    view.header()->resizeSection(0, memoWidth + 60);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(1, 0));
    memo = Editor<QPlainTextEdit>(adapter);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->width(), memoWidth + 60) << "in a wider cell it widens";
    adapter.EndEdit();

    // Back to 120, so the last column starts at 120 + 50 = 170 and its 400 pixels run past the 500
    // of the form. The click lands near the left edge, in the part that is visible.
    view.header()->resizeSection(0, 120);
    const QRect cell = view.visualRect(view.model()->index(1, 2));
    ASSERT_GT(cell.right(), view.width()) << "the cell reaches beyond the list";
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 20, cell.center().y()));
    auto *combo = Editor<QComboBox>(adapter);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(InView(combo).right(), view.rect().right() - 4) << "shifted left to end 4 pixels inside";
}

TEST_F(ListViews, RichTextIsEditedInItsDialogAndOnlyOkStoresIt)
{
    pending[0].EditType = etRichtext;
    TListAdapterSet &adapter = LoadSet();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(1, 0));
    // The helper Editor waits for the editor itself to have the focus; for the dialog the test
    // waits until it is visible.
    auto *dialog = qobject_cast<TRichEditor *>(adapter.Editor());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->Editor()->toPlainText(), "b");
    QTest::keyClicks(dialog->Editor(), "ohrer");
    dialog->reject();
    EXPECT_FALSE(adapter.InEdit());
    EXPECT_EQ(Stored(1, "Name"), "b") << "cancelled";

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(1, 0));
    ASSERT_EQ(adapter.Editor(), dialog) << "the dialog is made once and reused";
    ASSERT_TRUE(WaitFor([&] { return dialog->isVisible(); }));
    // Typing at the end adds to the stored "b" and gives "bohrer".
    dialog->Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(dialog->Editor(), "ohrer");
    dialog->accept();
    EXPECT_FALSE(adapter.InEdit());
    EXPECT_FALSE(dialog->isVisible());
    // The field holds rich text, so it is loaded into a scratch editor and compared as plain text.
    TRichEdit stored;
    SetRichText(stored, Stored(1, "Name"));
    EXPECT_EQ(stored.toPlainText(), "bohrer");
}

TEST_F(ListViews, APictureEditorCommitsWhenItClosesWithAChangedPicture)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The picture has to be in the record before LoadSet reads the records.
    cursor.SetLocation(cursor.IdFromIndex(0));
    cursor.SetFieldValue("Bytes", png);
    cursor.Post();
    pending[1].Name = pending[1].Caption = "Bytes";
    pending[1].EditType = etPicture;
    TListAdapterSet &adapter = LoadSet();

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(0, 1));
    auto *picture = qobject_cast<TEditPicture *>(adapter.Editor());
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(WaitFor([&] { return picture->isVisible(); }));
    EXPECT_TRUE(picture->HasPicture());
    picture->close();
    EXPECT_FALSE(adapter.InEdit()) << "closed unchanged";
    // The cursor may stand elsewhere after the edit, so it is placed again before the field is
    // read.
    cursor.SetLocation(cursor.IdFromIndex(0));
    EXPECT_EQ(cursor.GetFieldValue("Bytes").toByteArray(), png);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(0, 1));
    ASSERT_TRUE(WaitFor([&] { return picture->isVisible(); }));
    // Clearing only changes the window's picture; closing the window is what commits it.
    picture->ActionClearExecute();
    picture->close();
    EXPECT_FALSE(adapter.InEdit());
    cursor.SetLocation(cursor.IdFromIndex(0));
    EXPECT_TRUE(cursor.GetFieldValue("Bytes").toByteArray().isEmpty()) << "the cleared picture was stored";
}

TEST_F(ListViews, APictureFileEditorTakesThePathOfThePictureWindowOnEnterButNotOnEscape)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("erste.png");
    const QString second = dir.filePath("zweite.png");
    for (const QString &file : {first, second}) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(file == first ? Qt::red : Qt::blue);
        ASSERT_TRUE(image.save(file));
    }
    cursor.SetLocation(cursor.IdFromIndex(0));
    cursor.SetFieldValue("Name", first);
    cursor.Post();
    pending[0].EditType = etPictFile;
    TListAdapterSet &adapter = LoadSet();

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(0, 0));
    QLineEdit *edit = Editor(adapter);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->actions().size(), 1) << "the button behind the path";
    edit->actions().first()->trigger();
    // The picture window is made by the button and is found below the form, while the line edit
    // stays open as the cell's editor.
    auto *picture = form.findChild<TEditPicture *>();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(WaitFor([&] { return picture->isVisible(); }));
    EXPECT_EQ(picture->FileName(), first);
    EXPECT_TRUE(picture->HasPicture());
    // Both rounds choose the second file; only the key that closes the window differs.
    picture->SetFileName(second);
    QTest::keyClick(picture, Qt::Key_Escape);
    EXPECT_FALSE(picture->isVisible());
    EXPECT_EQ(edit->text(), first) << "Escape leaves the path";

    edit->actions().first()->trigger();
    ASSERT_TRUE(WaitFor([&] { return picture->isVisible(); }));
    picture->SetFileName(second);
    QTest::keyClick(picture, Qt::Key_Return);
    EXPECT_FALSE(picture->isVisible());
    EXPECT_EQ(edit->text(), second) << "Enter takes the path over";
    ASSERT_TRUE(adapter.InEdit());
    // Enter in the picture window put the path into the edit only; a second Enter, in the edit,
    // writes it to the record.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Stored(0, "Name"), second);
}

// The values of these tests stay in the entries: the collection's OnEditDone takes the write over.
TEST_F(ListViews, ACheckListTicksWithTheKeyboardAndEnterCommits)
{
    pending[0].EditType = etCheckList;
    // The value of such a type is a list of flags in this order, so ticking the second gives
    // false, true, false.
    pending[0].ValueList = {"Rot", "Grün", "Blau"};
    TListAdapterSet &adapter = LoadSet();
    QList<TEntry *> done;
    setAgent->Entries()->OnEditDone = [&](TEntry *entry) { done << entry; };

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(0, 0));
    auto *list = Editor<QListWidget>(adapter);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(adapter.InEdit());
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.first()->Value().toList(), (QVariantList{false, true, false}));
    EXPECT_EQ(Cell(0, 0), "Grün");
}

TEST_F(ListViews, ClosingTheDateCalendarEndsTheEditWithoutStoring)
{
    pending[1].Name = pending[1].Caption = "Time";
    pending[1].EditType = etDate;
    TListAdapterSet &adapter = LoadSet();
    QList<TEntry *> done;
    setAgent->Entries()->OnEditDone = [&](TEntry *entry) { done << entry; };

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(0, 1));
    auto *date = Editor<QDateEdit>(adapter);
    ASSERT_NE(date, nullptr);
    // The calendar's drop-down window, opened as its arrow button would.
    QWidget *calendar = date->calendarWidget()->window();
    calendar->show();
    ASSERT_TRUE(WaitFor([&] { return calendar->isVisible(); }));
    EXPECT_TRUE(adapter.InEdit()) << "opening the calendar keeps the edit";
    date->setDate(QDate(2026, 12, 14));
    // The same date is used in both rounds: hiding the calendar drops it, Enter in the edit
    // commits it.
    calendar->hide();
    EXPECT_FALSE(adapter.InEdit());
    EXPECT_TRUE(done.isEmpty());

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(0, 1));
    date = Editor<QDateEdit>(adapter);
    ASSERT_NE(date, nullptr);
    date->setDate(QDate(2026, 12, 14));
    QTest::keyClick(date, Qt::Key_Return);
    ASSERT_EQ(done.size(), 1) << "typed into the edit, the date is committed";
    EXPECT_EQ(done.first()->Value().toDate(), QDate(2026, 12, 14));
}

// Whether the shot of the view's viewport shows the list icon with its top left at the point.
bool ShowsIcon(const QImage &shot, QPoint topLeft, TListIcon icon)
{
    const QImage picture = ListIconImage(icon).toImage();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (shot.pixelColor(topLeft + QPoint(x, y)) != picture.pixelColor(x, y))
                return false;
    return true;
}

// One way of drawing the flag, with the pixel offsets that belong to it; iconLeft, hit and miss
// depend on the paint type and on the kind of list.
struct IconCase
{
    const char *name;
    bool single;
    TPaintType paintType;
    QAbstractItemView::SelectionBehavior selection;
    // The icon's left edge, a click on the icon and a click beside it, from the cell's left edge.
    int iconLeft;
    int hit;
    int miss;
    // A miss beside a text-and-icon cell edits it in place; the check box of an icon cell takes it
    // without change.
    bool missEdits;
};

// A list whose "Active" flag is drawn as a check box, alone or before its text.
struct IconCells : ListViews, ::testing::WithParamInterface<IconCase>
{
    // The base fixture has queued its types by now, so the third can be turned into the flag
    // before Load creates it.
    IconCells()
    {
        pending[2].Name = pending[2].Caption = "Active";
        pending[2].EditType = etBool;
        pending[2].PaintType = GetParam().paintType;
        view.setSelectionBehavior(GetParam().selection);
    }

    // The cell of the flag of record "b".
    QModelIndex Flag() const
    {
        // A property list has one row per type with the value in column 1; a set has one row per
        // record and one column per type. The flag is the third type and "b" the second record.
        return view.model()->index(GetParam().single ? 2 : 1, GetParam().single ? 1 : 2);
    }
    TEntry *FlagEntry()
    {
        // The same cell on the side of the entries; a single record needs no record index.
        return GetParam().single ? listAgent->Entries()->Items().Items(2)
                                 : setAgent->Entries()->Items().Items(1)->Items(2);
    }
    // Both adapters are returned as TListViewAdapter, so the test body need not tell them apart.
    TListViewAdapter &Load()
    {
        if (GetParam().single)
            return LoadSingle(cursor.IdFromIndex(1));
        return LoadSet();
    }
    bool Shows(TListIcon icon) const
    {
        const QRect cell = view.visualRect(Flag());
        // The icon sits one pixel below the cell's top; the view is grabbed anew with each call,
        // so the check can be polled.
        return ShowsIcon(view.viewport()->grab().toImage(), cell.topLeft() + QPoint(GetParam().iconLeft, 1),
                         icon);
    }
    void Click(int x)
    {
        const QRect cell = view.visualRect(Flag());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + x, cell.center().y()));
    }
};

TEST_P(IconCells, AClickOnTheIconTogglesTheFlagAndABesideDoesNot)
{
    TListViewAdapter &adapter = Load();
    // The two agents are of different classes, so the cast below gives both branches one type, the
    // common base on which OnEditChanged is set.
    QList<TEntry *> editDone;
    (GetParam().single ? static_cast<TBaseAgent *>(listAgent.get()) : setAgent.get())->OnEditChanged =
        [&](TEntry *entry) { editDone << entry; };
    TEntry *flag = FlagEntry();
    ASSERT_EQ(flag->EntryType()->PaintType(), GetParam().paintType);
    ASSERT_TRUE(flag->Value().toBool());
    EXPECT_TRUE(Shows(iconChecked));
    Keep(form, (std::string("list_icons_") + GetParam().name).c_str());

    Click(GetParam().hit);
    EXPECT_FALSE(flag->Value().toBool());
    EXPECT_FALSE(adapter.InEdit()) << "the click changed the value, no editor opens";
    // The toggle reports like a finished edit, once to the agent's event and once to AfterEdit.
    EXPECT_EQ(editDone, QList<TEntry *>{flag});
    EXPECT_EQ(afterEdit, QList<TEntry *>{flag});
    EXPECT_TRUE(WaitFor([&] { return Shows(iconUnchecked); })) << "the cell shows the new value";
    if (!GetParam().single) {
        EXPECT_EQ(Stored(1, "Active"), "false");
    }

    Click(GetParam().miss);
    EXPECT_FALSE(flag->Value().toBool());
    EXPECT_EQ(editDone.size(), 1) << "nothing changed, nothing committed";
    EXPECT_EQ(adapter.InEdit(), GetParam().missEdits);
    if (GetParam().missEdits) {
        EXPECT_NE(Editor<QListWidget>(adapter), nullptr);
    }
}

// In a set the icon is drawn at 32 with a width of 16, from (80 - 16) / 2, yet clicks at 10 and 50
// count too: the hot area is the first three quarters of the 80 pixels, up to 60, so 70 misses.
// The case names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lists, IconCells,
    ::testing::Values(
        // Centred in the first 80 pixels of the set's cell; its right quarter is no hot area.
        IconCase{"set", false, ptIcon, QAbstractItemView::SelectRows, 32, 10, 70, false},
        // Without row selection a set's press is the click; its release must not toggle back.
        IconCase{"set_cells", false, ptIcon, QAbstractItemView::SelectItems, 32, 50, 70, false},
        IconCase{"set_text", false, ptTextIcon, QAbstractItemView::SelectRows, 4, 10, 30, true},
        IconCase{"single", true, ptIcon, QAbstractItemView::SelectRows, 4, 10, 40, false},
        IconCase{"single_text", true, ptTextIcon, QAbstractItemView::SelectRows, 4, 20, 30, true}),
    [](const ::testing::TestParamInfo<IconCase> &info) { return std::string(info.param.name); });

TEST_F(ListViews, PaintedCellsOfASetMarkTheSelectedAndTheHotRow)
{
    pending[2].Name = pending[2].Caption = "Active";
    pending[2].EditType = etBool;
    pending[2].PaintType = ptIcon;
    pending[2].ColWidth = 120;
    TListAdapterSet &adapter = LoadSet();
    // This selects row 1 and the mouse then goes to row 2, which leaves row 0 as the plain one.
    view.setCurrentIndex(view.model()->index(1, 0));
    QTest::mouseMove(view.viewport(), Center(2, 0));
    const auto background = [&](int row) {
        const QRect cell = view.visualRect(view.model()->index(row, 2));
        // Three pixels from the right edge of a 120 pixel column is clear of the icon, so the
        // plain background is read.
        return view.viewport()->grab().toImage().pixelColor(cell.right() - 3, cell.center().y());
    };
    EXPECT_TRUE(WaitFor([&] { return background(2) == QColor(228, 246, 255); })) << "under the mouse";
    EXPECT_EQ(background(1), QColor(198, 230, 255)) << "selected";
    EXPECT_EQ(background(0), view.palette().color(QPalette::Base));
    Keep(form, "list_icons_marked");

    QTest::mouseMove(view.viewport(), Center(0, 0));
    EXPECT_TRUE(WaitFor([&] { return background(2) == view.palette().color(QPalette::Base); }))
        << "the mouse left the row";

    // While an editor has the focus, the selected row's name is no longer highlighted.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Center(2, 1));
    ASSERT_NE(Editor(adapter), nullptr);
    // The single letter "c" leaves the right end of the name cell free, so the pixel there shows
    // only the background.
    const QRect name = view.visualRect(view.model()->index(2, 0));
    EXPECT_TRUE(WaitFor([&] {
        return view.viewport()->grab().toImage().pixelColor(name.right() - 3, name.center().y()) ==
               view.palette().color(QPalette::Button);
    }));
    Keep(form, "list_icons_editing");
}

} // namespace
