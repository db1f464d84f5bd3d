/*
 * Runs the main form against a stored layout of its menu bar and tool bar and follows that layout
 * full circle: written as CBOR, read back at the next start, edited in the customize window and
 * written again when the window closes. Started() builds a form and waits until its start has
 * finished. A test that needs a second start lets the first form die at the end of a block, since
 * a stored layout is taken over while a form starts. DragOf and Drop replace the mouse by handing
 * mime data straight to the models. The layout file and the debug flags outlive a test, so the
 * fixture resets both.
 */
#include "app/main/Main.Form.h"
#include "app/main/PlugIn.Menus.h"
#include "app/options/ActnMan.Layout.h"
#include "app/options/ActnManX.h"
#include "app/options/CustomForm.h"
#include "app/options/Unit_Options.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Exceptions.h"
#include "foundation/registry/tests/TempHives.h"
#include "testsupport/WaitFor.h"
#include "ui/tests/Screenshot.h"

#include <QAction>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
class CustomizeTest : public testing::Test
{
protected:
    // Declared first, so it is constructed before the options and destroyed after them.
    TempHives hives;
    TOptions options;
    // The same path that the form uses, so a file written by a test is the one the next start
    // finds.
    const QString layoutFile = TFormMain::GetActnManFileName();

    void SetUp() override
    {
        options.Load({QStringLiteral("Morvellant")});
        // A file left by an aborted run would otherwise be taken for a stored layout by the first
        // form of the test.
        QFile::remove(layoutFile);
    }
    void TearDown() override
    {
        QFile::remove(layoutFile);
        // The flags are global: the one that skips the stored layout would otherwise stay set for
        // the tests that follow.
        SetDebugFlags({});
    }
    // Returns a form whose queued idle work is done and whose file history exists. The checks are
    // EXPECT because an ASSERT cannot be used in a function that returns a value; after a timeout
    // the form is still handed out and the test runs on with it.
    std::unique_ptr<TFormMain> Started()
    {
        auto form = std::make_unique<TFormMain>(options, QStringList{QStringLiteral("Morvellant")});
        EXPECT_TRUE(WaitFor([&] { return form->PendingIdleActions() == 0 && form->FileHistory(); }));
        EXPECT_TRUE(WaitFor([&] { return form->PendingIdleActions() == 0; }));
        return form;
    }
    // Separators become "-", so that one list comparison covers the order, the number and the
    // grouping of the entries.
    static QStringList Captions(const QList<QAction *> &actions)
    {
        QStringList captions;
        for (const QAction *action : actions)
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return captions;
    }
    // Like Captions, but by object name, which identifies an action independently of the text it
    // shows.
    static QStringList Names(const QList<QAction *> &actions)
    {
        QStringList names;
        for (const QAction *action : actions)
            names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        return names;
    }
    // Writes CBOR past WriteLayout, so that a file can hold what WriteLayout would not produce.
    // The file is closed when the function returns, which puts the bytes on disk before a reader
    // opens it. A failing ASSERT leaves this helper but not the calling test.
    static void WriteCbor(const QString &fileName, const QCborValue &value)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(value.toCbor());
    }
};

TEST_F(CustomizeTest, LayoutFileKeepsTheBarsAndRefusesWhatItDidNotWrite)
{
    const auto form = Started();
    TActionLayout layout = form->ActionManager().Layout();
    layout.Tag = TActionLayout::OwnTag;
    layout.LargeIcons = true;
    ASSERT_EQ(layout.Bars.size(), 2);
    EXPECT_EQ(layout.Bars[0].Items.first().Caption, QStringLiteral("&Datei"));
    EXPECT_EQ(layout.Bars[0].Items.first().Tag, 100);
    WriteLayout(layout, layoutFile);
    // The comparison covers the whole layout, so a field that is compared but not stored would
    // show up here.
    EXPECT_EQ(ReadLayout(layoutFile), layout);

    // The map is complete from the tag down to the bar; what does not fit is the Kind of its
    // single item. ReadLayout therefore has to check the items too, not just the outer structure.
    QCborMap item{{QStringLiteral("Kind"), QStringLiteral("Unsinn")}};
    QCborMap bar{{QStringLiteral("Name"), QStringLiteral("ActionMenuBar")},
                 {QStringLiteral("Visible"), true},
                 {QStringLiteral("Items"), QCborArray{item}}};
    QCborMap unknownKind{{QStringLiteral("Tag"), 113},
                         {QStringLiteral("LargeIcons"), false},
                         {QStringLiteral("Bars"), QCborArray{bar}}};
    QCborMap textTag = unknownKind;
    textTag[QStringLiteral("Tag")] = QStringLiteral("113");
    QCborMap noBars = unknownKind;
    noBars.remove(QStringLiteral("Bars"));
    // Four kinds of damage: an unknown item kind, a tag stored as text instead of a number, a
    // missing list of bars, and an array where the outer map belongs. Each has to end in
    // EReadError with the file name in its message; ADD_FAILURE is reached when nothing was thrown
    // and prints the value that got through.
    for (const QCborValue &damaged :
         {QCborValue(unknownKind), QCborValue(textTag), QCborValue(noBars), QCborValue(QCborArray{1, 2})}) {
        WriteCbor(layoutFile, damaged);
        try {
            ReadLayout(layoutFile);
            ADD_FAILURE() << damaged.toDiagnosticNotation().toStdString();
        } catch (const EReadError &error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("Die Menüanpassungen in \"%1\" sind beschädigt").arg(layoutFile));
        }
    }
    // Plain text instead of a CBOR map. Read as CBOR, its first letter (0x6B) announces a text of
    // 11 bytes, of which 10 follow.
    QFile garbage(layoutFile);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("kein Layout");
    // Closing flushes the text; without it ReadLayout could still find an empty file.
    garbage.close();
    EXPECT_THROW(ReadLayout(layoutFile), EReadError);
}

// A stored layout is used only when the program wrote it: its menus without action take the caption
// of their tag, an action that does not exist (yet) keeps its place hidden.
TEST_F(CustomizeTest, StoredLayoutIsLoadedOnlyWhenItIsTheProgramsOwn)
{
    // Both are filled from a form that is gone at the end of the block. The design captions are
    // what later starts must show whenever the stored layout is passed over.
    QStringList design;
    TActionLayout layout;
    {
        const auto form = Started();
        design = Captions(form->menuBar()->actions());
        layout = form->ActionManager().Layout();
    }
    // The stored caption "Hilfe" differs from the "&?" expected below, which proves that the
    // caption comes from the tag 800. The last entry names an action that no form in this test
    // has.
    const TLayoutItem help = TLayoutItem::MakeMenu(
        QStringLiteral("Hilfe"), 800,
        {TLayoutItem::MakeAction(QStringLiteral("FileExit")), TLayoutItem::MakeSeparator(),
         TLayoutItem::MakeAction(QStringLiteral("PlugIn2305"), 2305)});
    // A menu without a tag has nothing to look a caption up by and keeps the stored one.
    const TLayoutItem mine = TLayoutItem::MakeMenu(QStringLiteral("Mein Menü"));
    layout.Bars[0].Items = {help, mine};
    layout.Bars[1].Visible = false;

    // Both passes store the same bars, so the tag alone decides whether the form takes them over.
    // The file is written before Started(), because the form reads it while starting.
    for (const int tag : {TActionLayout::OwnTag, 112}) {
        layout.Tag = tag;
        WriteLayout(layout, layoutFile);
        const auto form = Started();
        if (tag == TActionLayout::OwnTag) {
            EXPECT_EQ(Captions(form->menuBar()->actions()),
                      (QStringList{QStringLiteral("&?"), QStringLiteral("Mein Menü")}));
            const QList<QAction *> items = form->menuBar()->actions().first()->menu()->actions();
            EXPECT_EQ(Names(items), (QStringList{QStringLiteral("FileExit"), QStringLiteral("-"),
                                                 QStringLiteral("PlugIn2305")}));
            EXPECT_FALSE(items.last()->isVisible());
            // The search begins at the menu bar but finds an entry inside its first menu, even
            // though that entry is hidden.
            EXPECT_EQ(FindClientByTag({form->menuBar()}, 2305).Action, items.last())
                << "a plug-in finds its place";
            // isHidden reports whether the bar itself was hidden, whereas isVisible would also be
            // false while its window is not shown.
            EXPECT_TRUE(form->findChild<QToolBar *>()->isHidden());
            EXPECT_FALSE(form->Action(QStringLiteral("Funktion"))->isChecked());
        } else {
            EXPECT_EQ(Captions(form->menuBar()->actions()), design) << "another version's layout";
            EXPECT_FALSE(form->findChild<QToolBar *>()->isHidden());
        }
    }

    // Opening for writing cuts the file left by the last pass to zero length.
    QFile empty(layoutFile);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    {
        const auto form = Started();
        EXPECT_EQ(Captions(form->menuBar()->actions()), design);
    }
    EXPECT_FALSE(QFile::exists(layoutFile)) << "an empty file is damaged and goes";

    // This layout would be accepted, so the design captions below can come from nothing but the
    // debug flag, which has to be set before the form starts.
    layout.Tag = TActionLayout::OwnTag;
    WriteLayout(layout, layoutFile);
    SetDebugFlags({debugAnpassungenNichtLaden});
    const auto form = Started();
    EXPECT_EQ(Captions(form->menuBar()->actions()), design);
}

// Builds the data that dragging these rows would carry. The caller owns the result, which is null
// when the list has nothing to drag for them.
QMimeData *DragOf(QListWidget &list, const QList<int> &rows)
{
    QModelIndexList indexes;
    for (const int row : rows)
        indexes << list.model()->index(row, 0);
    return list.model()->mimeData(indexes);
}

// Takes ownership of data and frees it whether the drop is accepted or not. Null data counts as a
// refused drop. The position is the row under parent before which the data is inserted; the number
// of children appends it.
bool Drop(QTreeWidget &tree, QMimeData *data, const QModelIndex &parent, int row)
{
    const std::unique_ptr<QMimeData> owned(data);
    return data && tree.model()->dropMimeData(data, Qt::CopyAction, row, 0, parent);
}

// A plug-in whose one entry goes to "Extras".
class OnePlugIn : public IPlugInMenuHost
{
public:
    QList<TPlugInState> PlugInStates() const override { return {{2, true}}; }
    // The item is filled for every index, but the result is true for index 0 alone, so the plug-in
    // offers a single entry.
    bool GetMenu(int, int index, TPlugInMenuItem &item) const override
    {
        item.Menu = 1;
        item.Caption = QStringLiteral("Etikett");
        item.Tag = 5;
        return index == 0;
    }
    void HandleMenu(int, int) override {}
    void UpdateMenu(int, int) override {}
    void SwitchLanguage(quint32) override {}
};

// Covers two starts: the first form edits the bars in the customize window and has the layout
// written on closing, the second shows what was kept.
TEST_F(CustomizeTest, DialogEditsTheBarsAndTheLayoutIsKeptWhenItCloses)
{
    // Declared outside the block so that it outlives the form that holds a pointer to it.
    OnePlugIn plugIn;
    {
        const auto form = Started();
        QToolBar &toolBar = *form->findChild<QToolBar *>();
        const QStringList designTools = Names(toolBar.actions());
        form->AnpassenExecute();
        TFormCustomize *dialog = form->CustomizeDlg()->Form();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Anpassen"));
        EXPECT_FALSE(form->menuBar()->isEnabled()) << "the bars are in design mode";

        QStringList categories = dialog->Categories();
        EXPECT_EQ(categories.last(), QStringLiteral("(Alle Aktionen)"));
        EXPECT_TRUE(categories.contains(QStringLiteral("Datei")));
        auto &catList = *dialog->findChild<QListWidget *>(QStringLiteral("CatList"));
        auto &actionsList = *dialog->findChild<QListWidget *>(QStringLiteral("ActionsList"));
        auto &tree = *dialog->findChild<QTreeWidget *>(QStringLiteral("LayoutTree"));
        EXPECT_FALSE(DragOf(catList, {int(categories.size()) - 1})) << "\"(Alle Aktionen)\" is not dragged";

        // "FileExit" to the front of the tool bar.
        dialog->SelectCategory(int(categories.indexOf(QStringLiteral("(Alle Aktionen)"))));
        // The rows show captions, so the action is looked up by the name kept under UserRole. Left
        // at -1, the row stops the test before it is used for a drag.
        int exitRow = -1;
        for (int row = 0; row < actionsList.count(); ++row)
            if (actionsList.item(row)->data(Qt::UserRole).toString() == QLatin1String("FileExit"))
                exitRow = row;
        ASSERT_GE(exitRow, 0);
        // The top level of the tree holds the bars, the menu bar in row 0 and the tool bar in row
        // 1; their entries hang below them.
        const QModelIndex menuBar = tree.model()->index(0, 0);
        const QModelIndex toolBarIndex = tree.model()->index(1, 0);
        ASSERT_TRUE(Drop(tree, DragOf(actionsList, {exitRow}), toolBarIndex, 0));
        // The bar is waited for instead of being read right after the drop.
        ASSERT_TRUE(
            WaitFor([&] { return toolBar.actions().first()->objectName() == QLatin1String("FileExit"); }));
        EXPECT_FALSE(Drop(tree, TFormCustomize::NewMenuMimeData(), toolBarIndex, 0))
            << "no menus on the tool bar";

        // A new menu at the end of the menu bar, captioned "Hilfe", with a separator and "FileExit".
        const int menus = tree.model()->rowCount(menuBar);
        // Rows count from 0, so the old number of menus is both the place of the drop and
        // afterwards the row of the new menu: with 6 menus it lands in row 6.
        ASSERT_TRUE(Drop(tree, TFormCustomize::NewMenuMimeData(), menuBar, menus));
        QTreeWidgetItem *help = tree.topLevelItem(0)->child(menus);
        EXPECT_EQ(help->text(0), QStringLiteral("Neues Menü"));
        help->setText(0, QStringLiteral("Hilfe"));
        const QModelIndex helpIndex = tree.model()->index(menus, 0, menuBar);
        ASSERT_TRUE(Drop(tree, DragOf(actionsList, {exitRow}), helpIndex, 0));
        // Dropped at row 0 as well, the separator pushes "FileExit" to row 1, which gives the
        // order checked below.
        ASSERT_TRUE(Drop(tree, TFormCustomize::SeparatorMimeData(), helpIndex, 0));
        // The new name and both drops have to arrive before the menu is compared, so caption and
        // size are awaited together.
        ASSERT_TRUE(WaitFor([&] {
            const QAction *last = form->menuBar()->actions().last();
            return last->text() == QLatin1String("Hilfe") && last->menu()->actions().size() == 2;
        }));
        EXPECT_EQ(Names(form->menuBar()->actions().last()->menu()->actions()),
                  (QStringList{QStringLiteral("-"), QStringLiteral("FileExit")}));
        dialog->findChild<QTabWidget *>(QStringLiteral("Tabs"))->setCurrentIndex(1);
        Keep(*dialog, "Customize");

        // The tool bar hidden, then set back to its design.
        auto &bars = *dialog->findChild<QListWidget *>(QStringLiteral("ActionBarList"));
        // The list has the order of the tree: row 0 is the menu bar, row 1 the tool bar.
        ASSERT_EQ(bars.count(), 2);
        EXPECT_FALSE(bars.item(0)->flags() & Qt::ItemIsUserCheckable) << "the menu bar stays";
        bars.item(1)->setCheckState(Qt::Unchecked);
        EXPECT_TRUE(toolBar.isHidden());
        // The reset works on the selected bar, so the tool bar is made current first.
        bars.setCurrentRow(1);
        dialog->findChild<QTabWidget *>(QStringLiteral("Tabs"))->setCurrentIndex(0);
        Keep(*dialog, "CustomizeBars");
        // The reset brings back the entries and drops "FileExit" from the front, but not the
        // visibility: the second start still finds the bar hidden.
        dialog->findChild<QPushButton *>(QStringLiteral("ResetBtn"))->click();
        EXPECT_EQ(Names(toolBar.actions()), designTools);
        EXPECT_EQ(tree.topLevelItem(1)->child(0)->data(0, TLayoutTree::ActionRole).toString(),
                  QStringLiteral("FileOpen"))
            << "the tree follows a reset";

        // Categories added while the window is closed come before "(Alle Aktionen)" at the next show.
        dialog->findChild<QPushButton *>(QStringLiteral("CloseBtn"))->click();
        // Closing finishes through the event loop, so the test waits until the window is gone and
        // the layout is on disk.
        ASSERT_TRUE(WaitFor([&] { return !form->CustomizeDlg()->Form() && QFile::exists(layoutFile); }));
        EXPECT_TRUE(form->menuBar()->isEnabled());
        // This tag is why the next start shows "&?" although the menu was named "Hilfe".
        EXPECT_EQ(ActionTag(form->menuBar()->actions().last()), 800)
            << "the new menu is tagged by its caption";
        EXPECT_FALSE(form->Action(QStringLiteral("Funktion"))->isChecked());
        form->SetPlugInHost(&plugIn);
        // The host is set while the window is closed; the new category has to appear when the
        // window is shown again.
        form->UpdatePlugInMenus();
        form->AnpassenExecute();
        categories = form->CustomizeDlg()->Form()->Categories();
        EXPECT_TRUE(categories.contains(QStringLiteral("Plug-In")));
        EXPECT_EQ(categories.last(), QStringLiteral("(Alle Aktionen)"));
        form->CustomizeDlg()->Form()->close();
        ASSERT_TRUE(WaitFor([&] { return !form->CustomizeDlg()->Form(); }));
        // Detaches the plug-in before the form goes.
        form->SetPlugInHost(nullptr);
    }
    const auto form = Started();
    EXPECT_EQ(form->menuBar()->actions().last()->text(), QStringLiteral("&?"));
    EXPECT_EQ(ActionTag(form->menuBar()->actions().last()), 800);
    EXPECT_TRUE(form->findChild<QToolBar *>()->isHidden());
}

TEST_F(CustomizeTest, ShowNeedsAManagerAndAFreedManagerClosesTheWindow)
{
    const auto form = Started();
    TCustomizeDlg dlg(nullptr);
    try {
        // Show has to throw before a window exists, so the same dlg can be given a manager and
        // shown below.
        dlg.Show();
        ADD_FAILURE();
    } catch (const Exception &error) {
        EXPECT_EQ(error.message(), QStringLiteral("ActionManager muss zuerst zugewiesen werden"));
    }
    QMainWindow window;
    auto *toolBar = window.addToolBar(QStringLiteral("Leiste"));
    // Held by a plain pointer because the test deletes it itself while the window is open.
    auto *manager = new TActionManager(window, *window.menuBar(), *toolBar);
    bool closed = false;
    dlg.OnClose = [&] { closed = true; };
    dlg.SetActionManager(manager);
    dlg.Show();
    ASSERT_TRUE(dlg.Form());
    delete manager;
    // The window closes through the event loop after the delete; both the OnClose call and the
    // cleared Form() are awaited.
    EXPECT_TRUE(WaitFor([&] { return closed && !dlg.Form(); }));
}

} // namespace
