/*
 * Checks the context menus that the list factory puts on a QTreeView, with their actions,
 * shortcut, export dialog and table operations. A test builds the agent's entries on the view with
 * TListFactory, loads the cursor and shows the form; the first context menu or, for a table, the
 * first selection then creates the actions, so looking them up earlier finds nothing. Export runs
 * a modal file dialog, which Answer fills in from a timer armed beforehand. The files written are
 * read back as CSV text, JSON and XML and compared with the fixture's three rows.
 */
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "ui/mvc/MVC.ListAction.Vcl.h"
#include "ui/mvc/MVC.ListFactory.Vcl.h"
#include "ui/mvc/MVC.TableAdapter.Vcl.h"
#include "ui/tests/MvcRows.h"
#include "ui/tests/Screenshot.h"
#include "uicore/mvc/MVC.Data.List.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.OpSetEntries.h"

#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int RowEntity = 1;
using TTable = QList<QStringList>;

// A set agent whose lists may or may not be saved.
class TSaveAgent : public TSetAgent
{
public:
    using TSetAgent::TSetAgent;
    bool CanSave = true;
    bool CanSaveList() override { return CanSave; }
};

// A table agent that also wants the list's own menu.
class TTableWithListMenu : public TTableAgent
{
public:
    using TTableAgent::TTableAgent;
    // Answering true gives the table the save menu, which the last test finds in place of the
    // table's operations.
    bool SaveAsMenuOnly() override { return true; }
    // The agent is told of changes in three forms; the tests look at the view and the cursor, so
    // all three do nothing.
    void UpdateData(TEntry *) override {}
    void UpdateData(int, const QString &) override {}
    void UpdateData(TEntrySet *, TOperation) override {}
};

// Turns the list's menu off again, so that only the table's operations are left to build.
class TPlainTableAgent : public TTableWithListMenu
{
public:
    using TTableWithListMenu::TTableWithListMenu;
    bool SaveAsMenuOnly() override { return false; }
};

QString Prop(xmlNode *node, const QString &name)
{
    // The UTF-8 temporary lives until the end of this statement, long enough for the call.
    // xmlGetProp returns a copy that the caller must free, or null if the attribute is missing,
    // which ends up as an empty string.
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name.toUtf8().constData()));
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char *>(value)) : QString();
    xmlFree(value);
    return text;
}

// The rows of an exported XML list, the column names taken from its "columns" element.
TTable XmlRows(const QByteArray &bytes)
{
    TTable rows;
    // XML_PARSE_NONET keeps the parser off the network. The deleter is not run for a null
    // document.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(bytes.constData(), int(bytes.size()), "list.xml", nullptr, XML_PARSE_NONET),
        xmlFreeDoc);
    // ASSERT_* needs a void function, so a parse failure is recorded here and ends in an empty
    // table.
    EXPECT_NE(doc, nullptr) << bytes.constData();
    if (!doc)
        return rows;
    QStringList names;
    for (xmlNode *node = xmlDocGetRootElement(doc.get())->children; node; node = node->next) {
        // Whitespace between elements arrives as text nodes.
        if (node->type != XML_ELEMENT_NODE)
            continue;
        // This element has to precede the rows, as a row is read with the names gathered so far;
        // each name is the attribute looked up on the row.
        if (QByteArray(reinterpret_cast<const char *>(node->name)) == "columns") {
            for (xmlNode *column = node->children; column; column = column->next)
                if (column->type == XML_ELEMENT_NODE)
                    names << Prop(column, "name");
            continue;
        }
        QStringList row;
        for (const QString &name : names)
            row << Prop(node, name);
        rows << row;
    }
    return rows;
}

// Rows "a" to "c" with "Kraft [N]" values, a type set "Zeilen", and a list view named "Liste".
struct ListMenus : ::testing::Test
{
    ListMenus()
    {
        cursor.SetEntity(RowEntity);
        cursor.Open();
        for (const char *name : {"a", "b", "c"}) {
            cursor.Append();
            cursor.SetCaption(QString::fromLatin1(name));
            // Gives 10, 20 and 30, the values the export test expects.
            cursor.SetFieldValue("Count", cursor.GetRecordCount() * 10);
        }
        cursor.Post();
        TEntryTypeSet *types =
            base.Add(std::make_unique<TEntryTypeSet>("Zeilen", "Zeile", "Zeilen", RowEntity));
        for (const auto &[name, caption, editType, fieldClass] :
             {std::tuple{"Name", "Name", etString, sfcLabel},
              std::tuple{"Count", "Kraft [N]", etInteger, sfcNone}}) {
            TTypeParam params;
            params.Name = QString::fromLatin1(name);
            params.Caption = QString::fromUtf8(caption);
            params.EditType = editType;
            params.FieldClass = fieldClass;
            params.ColWidth = 100;
            TEntryType::Add(*types, params);
        }
        view.setObjectName("Liste");
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(&view);
        form.resize(400, 200);
    }

    void Show()
    {
        form.show();
        form.activateWindow();
        // A failed ASSERT leaves only this helper, not the test. Shortcuts and focus need the
        // active window, hence the wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Asks for the context menu over the first row, as a right click does.
    void ContextMenu()
    {
        const QPoint at = view.visualRect(view.model()->index(0, 0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        // sendEvent delivers at once, so the view has handled the request when this returns.
        QCoreApplication::sendEvent(view.viewport(), &event);
    }
    // The view's action lists (no Qt meta type of their own, so not found by findChild).
    QList<TActionList *> ActionLists()
    {
        QList<TActionList *> lists;
        for (QObject *child : view.children())
            if (auto *list = dynamic_cast<TActionList *>(child))
                lists << list;
        return lists;
    }
    QMenu *Menu() { return view.findChild<QMenu *>(QString(), Qt::FindDirectChildrenOnly); }
    // Answers the save dialog the list opens with the file of the format.
    void Answer(TFileFormat format, const QString &file)
    {
        // Answer must be called before the action is triggered: the dialog's own event loop runs
        // the timer, while the trigger does not return until the dialog is closed.
        QTimer::singleShot(0, &view, [this, format, file] {
            auto *dialog = view.findChild<QFileDialog *>();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Liste speichern unter");
            dialog->selectNameFilter(FileFormatFilter(format));
            // QFileDialog leaves its file name field alone while the field has the focus, so
            // selectFile would not put the name in.
            if (QWidget *focus = dialog->focusWidget())
                focus->clearFocus();
            dialog->selectFile(file);
            // accept is protected in QFileDialog but public in QDialog; the call is virtual and
            // still reaches the file dialog's version.
            static_cast<QDialog *>(dialog)->accept();
        });
    }
    static QByteArray Read(const QString &file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        // Skips the first three bytes, so the expected text and the parsers begin with the fourth.
        return f.readAll().mid(3);
    }

    TListCursor<TTestRow> cursor;
    TEntryTypeBase base;
    QWidget form;
    // The layout makes the view a child of the form. Declared after the form, it is destroyed
    // first and leaves its parent, which would otherwise try to delete a member.
    QTreeView view;
};

TEST_F(ListMenus, TheExportActionIsBuiltWithTheFirstMenuAndVisibleOnlyWhenListsMaySaved)
{
    for (const bool canSave : {true, false}) {
        TSaveAgent agent(&base, RowEntity);
        agent.CanSave = canSave;
        TListFactory::BuildEntrySet(&agent, &view);
        agent.Load(&cursor, 0);
        Show();
        // In the second pass this also shows that the first agent took its action with it when it
        // went.
        EXPECT_EQ(TPopupActions::FindAction(&view, "MvcListSaveAs"), nullptr)
            << "nothing before the first build";
        ContextMenu();
        QAction *action = TPopupActions::FindAction(&view, "MvcListSaveAs");
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), "Zeilen exportieren");
        EXPECT_EQ(action->isVisible(), canSave);
        EXPECT_EQ(action->isEnabled(), canSave) << "Qt disables what it hides";
        EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        EXPECT_EQ(action->property("ImageName").toString(), "SaveAs");
        EXPECT_FALSE(action->icon().isNull());
        ASSERT_NE(Menu(), nullptr);
        EXPECT_EQ(Menu()->isVisible(), canSave) << "a menu of invisible actions stays closed";
        if (canSave)
            Keep(*Menu(), "list_menu");
        // An open popup would take the input of the next pass.
        Menu()->close();
        EXPECT_EQ(TPopupActions::FindAction(&view, "MvcListSaveas"), nullptr) << "names are compared exactly";
    }
}

TEST_F(ListMenus, ADesignedMenuWithItemsIsLeftAlone)
{
    auto *designed = new QMenu(&view);
    designed->addAction("Eigenes");
    TSaveAgent agent(&base, RowEntity);
    TListFactory::BuildEntrySet(&agent, &view);
    agent.Load(&cursor, 0);
    // The untouched policy and the missing action list show that the factory hooked up nothing of
    // its own.
    EXPECT_EQ(view.contextMenuPolicy(), Qt::DefaultContextMenu);
    EXPECT_TRUE(ActionLists().isEmpty());
    EXPECT_EQ(designed->actions().size(), 1);
}

TEST_F(ListMenus, TheExportWritesTheListThatParsersReadBack)
{
    TSaveAgent agent(&base, RowEntity);
    TListFactory::BuildEntrySet(&agent, &view);
    agent.Load(&cursor, 0);
    Show();
    // The actions are built on the first menu request, so the menu is opened and closed once to
    // bring the shortcut into being.
    ContextMenu();
    Menu()->close();
    const TTable shown{{"a", "10"}, {"b", "20"}, {"c", "30"}};
    QTemporaryDir dir;

    // The short-cut works once the menu was built.
    view.setFocus();
    Answer(ftCsv, dir.filePath("liste.csv"));
    QTest::keyClick(&view, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // The key click returned only after the dialog did, so the file is there already.
    ASSERT_TRUE(QFile::exists(dir.filePath("liste.csv")));
    EXPECT_EQ(Read(dir.filePath("liste.csv")), "Name;Kraft [N]\r\na;10\r\nb;20\r\nc;30\r\n");

    QAction *action = TPopupActions::FindAction(&view, "MvcListSaveAs");
    Answer(ftJson, dir.filePath("liste.json"));
    action->trigger();
    const QJsonArray rows =
        QJsonDocument::fromJson(Read(dir.filePath("liste.json"))).object().value("Liste").toArray();
    TTable json;
    for (const QJsonValue &row : rows)
        json << QStringList{row["Name"].toString(), row["Kraft [N]"].toString()};
    EXPECT_EQ(json, shown);

    Answer(ftXml, dir.filePath("liste.xml"));
    action->trigger();
    EXPECT_EQ(XmlRows(Read(dir.filePath("liste.xml"))), shown);
}

TEST_F(ListMenus, ATablesOperationsExistFromTheFirstSelectionAndRunOnTheRows)
{
    TPlainTableAgent agent(&base, RowEntity);
    TListFactory::BuildEntryTable(&agent, &view);
    agent.Load(&cursor, 0);
    Show();
    // Row 2 is the last of three, so moving up is possible and moving down is not.
    view.selectionModel()->select(view.model()->index(2, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QAction *up = TPopupActions::FindAction(&view, "MvcListMoveUp");
    ASSERT_NE(up, nullptr) << "the selection built the menu";
    EXPECT_EQ(up->text(), "Zeile nach oben");
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(TPopupActions::FindAction(&view, "MvcListMoveDn")->isEnabled()) << "the last row";
    ASSERT_EQ(ActionLists().size(), 1);
    TActionList *list = ActionLists().first();
    const auto separator = std::find_if(list->Actions().begin(), list->Actions().end(),
                                        [](QAction *action) { return action->isSeparator(); });
    ASSERT_NE(separator, list->Actions().end());
    EXPECT_FALSE((*separator)->objectName().startsWith("MvcList")) << "a separator keeps its name";
    EXPECT_EQ((*separator)->property("ImageName").toString(), "Line");

    up->trigger();
    EXPECT_EQ(view.model()->index(1, 0).data().toString(), "c");
    // The move has to reach the data too: the cursor is put on its second record and must now read
    // "c", giving the order a, c, b.
    cursor.SetLocation(cursor.IdFromIndex(1));
    EXPECT_EQ(cursor.GetCaption(), "c");
    EXPECT_TRUE(TPopupActions::FindAction(&view, "MvcListMoveDn")->isEnabled())
        << "the new selection enabled moving down";
    ContextMenu();
    ASSERT_TRUE(Menu()->isVisible());
    Keep(*Menu(), "table_menu");
    Menu()->close();
}

TEST_F(ListMenus, OfTwoMenusWantedOnATableTheListsComesFirst)
{
    TTableWithListMenu agent(&base, RowEntity);
    TListFactory::BuildEntryTable(&agent, &view);
    agent.Load(&cursor, 0);
    // On the plain table agent a selection builds the table's operations; here it must not add a
    // second action list.
    view.selectionModel()->select(view.model()->index(0, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ContextMenu();
    EXPECT_NE(TPopupActions::FindAction(&view, "MvcListSaveAs"), nullptr);
    EXPECT_EQ(TPopupActions::FindAction(&view, "MvcListInsert"), nullptr) << "the table got no menu";
    EXPECT_EQ(ActionLists().size(), 1);
}

} // namespace
