/*
 * Opens the database series windows through a real form manager and drives them as a user would,
 * with clicks and keys sent to the widgets. SetUp prepares the database, registers the forms and
 * replaces the factory of the series window. OpenSeries and then OpenDefine bring up the windows,
 * and the remaining helpers find nodes, cells and editors in them. Trees and editors may appear
 * late, so helpers wait for them in the event loop before they go on.
 */
#include "serieswindows/tests/SeriesWindowsTest.h"

#include "app/main/Main.Dialogs.h"
#include "dbtree/DbTree.Agent.h"
#include "dbtree/tests/DbTreeTestSupport.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/xml/SaxDates.h"
#include "serieswindows/Series.Data.Form.h"
#include "serieswindows/Series.Define.Form.h"
#include "serieswindows/SeriesWindows.h"
#include "ui/controls/FormLook.h"
#include "ui/controls/FormManager.h"
#include "ui/mvc/MVC.TreeView.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeNodes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

void SeriesWindowsTest::SetUp()
{
    PassDataBase::SetUp();
    // The skip returns from SetUp before the manager exists, so TearDown has to cope with a null
    // Manager.
    if (!MakeSeriesDataBase(GetParam()))
        GTEST_SKIP() << MariaDbSkipped().toStdString();
    // A modal definition window would hold up the trigger in OpenDefine until it was closed, and
    // the test could not go on to use it.
    SetDebugFlags({debugNichtModal});
    Manager = TFormManager::Create(QStringLiteral("Main"), &MainWindow,
                                   QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
    TDialogs::RegisterDialogs(*Manager);
    RegisterSeriesForms(*Manager, Links);
    // Set after the registration so that this factory is the one in force. It gives the window the
    // places of the test's scanner.
    Manager->FormLook(QStringLiteral("Series.Data")).FormClass = [this](QWidget *owner) -> QWidget * {
        return OpenedSeries(Links, new TFormSeriesData(owner, Links.Program, Scanner.Places()));
    };
}

void SeriesWindowsTest::TearDown()
{
    if (Manager) {
        // The windows go before the manager that lists them, and the definition window before the
        // series window it was opened from. Deleting a null pointer does nothing.
        for (const char *name : {"Series.Define", "Series.Data"})
            delete Manager->FormLook(QString::fromLatin1(name)).Form();
        TFormManager::Free();
    }
    SetDebugFlags({});
    DbSeriesDataBase::TearDown();
}

TFormSeriesData &SeriesWindowsTest::OpenSeries()
{
    Manager->ShowForm(QStringLiteral("Series.Data"), QString());
    auto *form = qobject_cast<TFormSeriesData *>(Manager->FormLook(QStringLiteral("Series.Data")).Form());
    EXPECT_NE(form, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->TreeView()->model()->rowCount() > 0; }));
    return *form;
}

TFormSeriesDefine &SeriesWindowsTest::OpenDefine(TFormSeriesData &form)
{
    form.Action(QStringLiteral("ActionDefine"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return DefineWindow() && DefineWindow()->isVisible(); }));
    TFormSeriesDefine &define = *DefineWindow();
    // A visible window may still have an empty tree, so the rows are waited for separately.
    EXPECT_TRUE(QTest::qWaitFor([&] { return define.TreeView()->model()->rowCount() > 0; }));
    return define;
}

TFormSeriesDefine *SeriesWindowsTest::DefineWindow()
{
    return qobject_cast<TFormSeriesDefine *>(Manager->FormLook(QStringLiteral("Series.Define")).Form());
}

TNode *SeriesWindowsTest::NodeOf(TTreeAgentBasic &agent, const QString &typeName, int id)
{
    // The type name is compared along with the id, so a record of another type with the same
    // number does not match.
    return FindLoading(agent.Nodes()->Root(), [&](TNode &node) {
        return node.NodeType()->Name() == typeName && node.DataID() == id;
    });
}

void SeriesWindowsTest::Click(QTreeView &view, const TNode &node)
{
    const QModelIndex index = static_cast<TTreeViewAdapter *>(view.model())->IndexOf(&node);
    ASSERT_TRUE(index.isValid());
    // The row is scrolled into view before its rectangle is taken. Outside the viewport the click
    // would miss it.
    view.scrollTo(index);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
}

void SeriesWindowsTest::TypeName(const QString &name)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // Selecting the old label first makes the typed name replace it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
}

QModelIndex SeriesWindowsTest::ValueCell(const QTreeView &list, const QString &caption)
{
    const QAbstractItemModel &model = *list.model();
    // Looks through the top-level rows with the caption in column 0 and the value in column 1. The
    // first match wins.
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.index(row, 0).data().toString() == caption)
            return model.index(row, 1);
    return {};
}

QComboBox *SeriesWindowsTest::OpenChoices(QTreeView &list, const QString &caption)
{
    const QModelIndex cell = ValueCell(list, caption);
    EXPECT_TRUE(cell.isValid()) << caption.toStdString();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(cell).center());
    // The editor is recognised by its focus: it counts as open once a combo box has the keyboard.
    if (!QTest::qWaitFor([] { return qobject_cast<QComboBox *>(QApplication::focusWidget()); })) {
        ADD_FAILURE() << "no choices for " << caption.toStdString();
        return nullptr;
    }
    auto *editor = qobject_cast<QComboBox *>(QApplication::focusWidget());
    EXPECT_TRUE(editor->isEditable());
    return editor;
}

void SeriesWindowsTest::TypeChoice(QTreeView &list, const QString &caption, const QString &text)
{
    QComboBox *editor = OpenChoices(list, caption);
    ASSERT_NE(editor, nullptr);
    editor->lineEdit()->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

void SeriesWindowsTest::ClickTool(TFormSeries &form, const char *action)
{
    auto *toolBar = form.findChild<QToolBar *>(QStringLiteral("ToolBar"));
    // widgetForAction gives null for an action that is not on the tool bar, which the assertion
    // below catches before the click.
    QWidget *button = toolBar->widgetForAction(form.Action(QString::fromLatin1(action)));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList SeriesWindowsTest::ScannedFiles(int count, const QStringList &labels)
{
    const TSyncList files = Files(count);
    QStringList paths;
    for (const PSyncItem &item : files)
        paths << item->WorkFileName();
    // The first file is read back for its measuring time, and the scan is set 120 seconds earlier:
    // measured at 10:02:00, scanned at 10:00:00. count must be at least 1, because the first path
    // is used unasked.
    TSyncList onDisk;
    onDisk.LoadFiles({paths.first()});
    Scan(labels, DaysToDateTime(onDisk[0]->Zeitpunkt()).addSecs(-120));
    return paths;
}
