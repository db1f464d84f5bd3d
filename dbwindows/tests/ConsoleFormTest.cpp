/*
 * Works the console window as a user would, on an SQLite database made anew for each test. Two
 * combo boxes lead to the data: the first picks the kind of source, the second the table or view
 * by its position in the schema; Run takes the other way, through typed SQL. Both ways end in the
 * grid's data set, the record count and the state of the export menu. Views with parameters pass
 * through the modal parameter dialog, which a callback set up beforehand answers.
 */
#include "DbWindowsTestSupport.h"
#include "database/tests/DataTestSupport.h"

#include "dbaccess/Db.DataSet.h"
#include "dbwindows/DBGridsX.h"
#include "dbwindows/Data.Console.h"
#include "dbwindows/Data.ConsoleForm.h"
#include "dbwindows/Data.ParamAgent.h"
#include "dbwindows/Data.Parameter.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.Tables.h"
#include "schema/Schema.ViewItems.h"
#include "schema/Schema.ViewSql.h"
#include "ui/controls/HexDump.Form.Vcl.h"
#include "ui/mvc/MVC.ListAdapter.Vcl.h"
#include "uicore/mvc/MVC.Entry.h"
#include "uicore/mvc/MVC.EntryTypes.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// The console window on a new SQLite result database, opened by its factory as the program does.
class ConsoleForm : public DataBusTest
{
protected:
    void SetUp() override
    {
        DataBusTest::SetUp();
        const TConnectInfo info = SQLiteInfo(QStringLiteral("Konsole"));
        // A file left by an earlier test would bring its records along; the tests insert Id 1
        // again and expect exact counts.
        QFile::remove(info.Source);
        TDataMain::CreateDataBase(info);
        GetDataBuild().Open(info, QString());
        GetDataBuild().Close();
        Form.reset(
            static_cast<TFormConsole *>(TDbConsoleFactory::CreateConsoleForm(QStringLiteral("Console"))));
        Form->resize(900, 520);
        Form->show();
    }
    void TearDown() override
    {
        // The window goes first, while what the base fixture set up still exists.
        Form.reset();
        DataBusTest::TearDown();
    }
    void Run(const QString &sql)
    {
        // Choosing a table or view leaves its select in the editor, so the text is cleared before
        // the new statement is typed.
        Form->SqlText()->setPlainText(QString());
        Form->SqlText()->setFocus();
        QTest::keyClicks(Form->SqlText(), sql);
        Click(Form->ButtonExecute());
    }
    // Gives the schema position of the first view with parameters, which also serves as its index
    // in the second combo box, or -1 when there is none.
    int ViewWithParameters() const
    {
        for (TSchemaView *view : GetSchema().Views()) {
            if (view->Parameters().Count() > 0)
                return view->GetPos();
        }
        return -1;
    }

    std::unique_ptr<TFormConsole> Form;
};

TEST_F(ConsoleForm, TheWindowNamesTheDatabaseAndShowsATableWithItsCount)
{
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Datenbank Konsole [Konsole]"));
    EXPECT_EQ(Form->SourceSelect()->count(), 5);
    EXPECT_EQ(Form->SourceSelect()->itemText(1), QStringLiteral("Tabellen"));
    Choose(Form->SourceSelect(), 1);
    Choose(Form->TableSelect(), GetSchema().Tables().Find(QStringLiteral("Customer"))->GetPos());
    ASSERT_NE(Form->DBGrid()->DataSet(), nullptr);
    EXPECT_TRUE(Form->SqlText()->toPlainText().contains(QLatin1String("Customer")));
    // No records: nothing to export.
    EXPECT_EQ(Form->Records()->value(), 0);
    EXPECT_FALSE(Form->MenuExport()->isEnabled());

    Run(QStringLiteral("INSERT INTO Customer (Id, Label) VALUES (1, 'Eins')"));
    // Leaving the tables and coming back shows the table anew, so that the count takes in the
    // inserted record.
    Choose(Form->SourceSelect(), 0);
    Choose(Form->SourceSelect(), 1);
    EXPECT_EQ(Form->Records()->value(), 1);
    EXPECT_TRUE(Form->MenuExport()->isEnabled());
    SaveShot(*Form, QStringLiteral("Console-Table"));
}

TEST_F(ConsoleForm, ColumnsWiderThanTheLimitAreNarrowedAndATypedSelectIsShownAsTyped)
{
    // 120 wide letters push Label over the width limit, while the single digit in Id stays well
    // below it.
    Run(QStringLiteral("INSERT INTO Customer (Id, Label) VALUES (1, '%1')").arg(QString(120, u'W')));
    Choose(Form->SourceSelect(), 1);
    const QString typed = QStringLiteral("SELECT Id, Label, Label AS Kurz FROM Customer");
    Run(typed);
    TDBGridX *grid = Form->DBGrid();
    ASSERT_NE(grid->DataSet(), nullptr);
    EXPECT_EQ(Form->SqlText()->toPlainText(), typed);
    EXPECT_EQ(Form->Records()->value(), 1);
    TColumn *id = grid->GetColumn(QStringLiteral("Id"));
    TColumn *label = grid->GetColumn(QStringLiteral("Label"));
    ASSERT_TRUE(id && label);
    EXPECT_EQ(label->Width(), TFormConsole::MaxColumnWidth);
    EXPECT_LT(id->Width(), TFormConsole::MaxColumnWidth);
    EXPECT_GT(id->Width(), 0);
    // A new data set starts without a sort marker.
    EXPECT_EQ(grid->SortColumn(), nullptr);
}

TEST_F(ConsoleForm, ALargeTableShowsItsFirstPageAndCountAndItsLastRecordOnDemand)
{
    // The recursion starts at 1 and adds i + 1 while i is below 1000, so its last step turns 999
    // into 1000 and exactly 1000 records arise.
    Run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                       "INSERT INTO Customer (Id, Label) SELECT i, 'K' || i FROM n"));
    Run(QStringLiteral("SELECT Id, Label FROM Customer ORDER BY Id"));
    TDBGridX *grid = Form->DBGrid();
    TADODataSet *dataSet = grid->DataSet();
    ASSERT_NE(dataSet, nullptr);
    // The count is complete although the grid holds fewer rows, so it cannot be taken from the
    // rows fetched so far.
    EXPECT_EQ(Form->Records()->value(), 1000);
    EXPECT_TRUE(Form->MenuExport()->isEnabled());
    EXPECT_LT(grid->model()->rowCount(), 1000);
    EXPECT_FALSE(dataSet->AllFetched());

    // The navigator's last button goes to the last record, not to the last one fetched.
    QToolButton *last = nullptr;
    // The navigator's last button is recognised by its arrow.
    for (QToolButton *button :
         Form->findChild<QWidget *>(QStringLiteral("DBNavigator"))->findChildren<QToolButton *>()) {
        if (button->arrowType() == Qt::DownArrow)
            last = button;
    }
    ASSERT_NE(last, nullptr);
    Click(last);
    // Rows count from 0 and the identifiers from 1, so row 999 holds Id 1000.
    EXPECT_EQ(grid->currentIndex().row(), 999);
    EXPECT_EQ(grid->model()->index(grid->currentIndex().row(), 0).data().toInt(), 1000);
    EXPECT_TRUE(dataSet->AllFetched());
}

TEST_F(ConsoleForm, AViewAsksForItsParametersAndACancelLeavesItClosedWithItsSelectShown)
{
    const int position = ViewWithParameters();
    ASSERT_GE(position, 0);
    TSchemaView &view = *GetSchema().Views().At(position);
    Choose(Form->SourceSelect(), 2);
    // The views open only when picked.
    EXPECT_EQ(Form->DBGrid()->DataSet(), nullptr);

    int asked = 0;
    const QString first = TSchemaViewSql::ParameterName(view.Parameters().At(0));
    QVariant before;
    // Must be set up before Choose, because the modal dialog runs inside that call, which returns
    // once the dialog is closed. The counter proves that the callback ran; without it the
    // expectations inside could be skipped unnoticed.
    WhenModal<TFormParameter>([&](TFormParameter *dialog) {
        ++asked;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Parameter für ") + view.Name());
        EXPECT_EQ(dialog->ListView()->model()->rowCount(), view.Parameters().Count());
        // Read while the list already shows its defaults, for comparison after the cancel.
        before = Form->Console()->DataSet().ParamValue(first);
        SaveShot(*dialog, QStringLiteral("Parameter"));
        Click(dialog->ButtonCancel());
    });
    Choose(Form->TableSelect(), position);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Form->Console()->DataSet().GetActive());
    // Nothing shown in the list, not even a default, reached the data set.
    EXPECT_EQ(Form->Console()->DataSet().ParamValue(first), before);
    EXPECT_FALSE(Form->SqlText()->toPlainText().isEmpty());

    // Values typed in: the view opens with them.
    WhenModal<TFormParameter>([&](TFormParameter *dialog) {
        ++asked;
        auto *adapter = dynamic_cast<TListViewAdapter *>(dialog->Agent()->Adapter());
        ASSERT_NE(adapter, nullptr);
        TEntryList &entries = dialog->Agent()->Entries()->Items();
        for (int i = 0; i < entries.Count(); ++i) {
            // Boolean entries keep their value, since the steps below need a line edit to type
            // into.
            if (entries.Items(i)->EntryType()->EditType() == etBool)
                continue;
            adapter->StartEdit(entries.Items(i)->EntryType());
            ASSERT_TRUE(QTest::qWaitFor([&] { return adapter->Editor() && adapter->Editor()->hasFocus(); }));
            auto *editor = qobject_cast<QLineEdit *>(adapter->Editor());
            ASSERT_NE(editor, nullptr);
            // Selecting the text first makes the "2" replace a default value; otherwise it would
            // be added to it.
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("2"));
            QTest::keyClick(editor, Qt::Key_Return);
        }
        Click(dialog->ButtonOk());
    });
    // The same view is picked a second time, and asked == 2 shows that this brings the dialog up
    // again.
    Choose(Form->TableSelect(), position);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(u'\n').toStdString();
    EXPECT_TRUE(Form->Console()->DataSet().GetActive());
    EXPECT_EQ(Form->DBGrid()->DataSet(), &Form->Console()->DataSet());
    EXPECT_EQ(Form->Console()->DataSet().ParamValue(first).toString(), QStringLiteral("2"));
}

TEST_F(ConsoleForm, OnlyFixedParametersGiveAnEmptyList)
{
    const int position = ViewWithParameters();
    ASSERT_GE(position, 0);
    TSchemaView &view = *GetSchema().Views().At(position);
    // Any value makes a parameter a fixed one, which the dialog does not ask for.
    for (TSchemaParameter *parameter : view.Parameters())
        parameter->Value = 1;
    // Starts at -1, so that a 0 at the end must have been read from the open dialog.
    int rows = -1;
    WhenModal<TFormParameter>([&rows](TFormParameter *dialog) {
        rows = dialog->Agent()->Entries()->Items().Count();
        Click(dialog->ButtonOk());
    });
    EXPECT_TRUE(TFormParameter::Edit(Form->Console()->DataSet(), view, Form.get()));
    // The schema is shared with the other tests; values left here would keep their views from
    // asking for parameters.
    for (TSchemaParameter *parameter : view.Parameters())
        parameter->Value = QVariant();
    EXPECT_EQ(rows, 0);
}

TEST_F(ConsoleForm, TheParameterCursorWritesOnlyParametersTheCommandNames)
{
    TADODataSet &dataSet = Form->Console()->DataSet();
    dataSet.CommandText = QStringLiteral("SELECT * FROM Customer WHERE Id = :pIdent OR Label = :pLabel");
    TParamCursor cursor(dataSet);
    // pId is the beginning of pIdent in the command and still must not be written: names have to
    // match as a whole.
    for (const auto &[name, written] : {std::pair{"pIdent", true}, std::pair{"pLabel", true},
                                        std::pair{"pId", false}, std::pair{"pOther", false}}) {
        cursor.SetFieldValue(QString::fromLatin1(name), 5);
        EXPECT_EQ(cursor.GetFieldValue(QString::fromLatin1(name)).isValid(), written) << name;
    }
}

TEST_F(ConsoleForm, ABlobCellShowsItsBytesInAHexDump)
{
    Choose(Form->SourceSelect(), 1);
    Run(QStringLiteral("SELECT X'00414243FF' AS Data, 1 AS Nummer"));
    TDBGridX *grid = Form->DBGrid();
    ASSERT_NE(grid->DataSet(), nullptr);
    const int field = grid->DataSet()->FieldIndex(QStringLiteral("Data"));
    ASSERT_GE(field, 0);
    // The column is an expression without a declared type, so the type depends on the driver; the
    // hex dump needs a blob.
    if (grid->DataSet()->Fields()[std::size_t(field)].DataType != ftBlob)
        GTEST_SKIP() << "the driver reports the column as another type";
    const QModelIndex cell = grid->model()->index(0, grid->GetColumn(QStringLiteral("Data"))->Index());
    // A single click does nothing before the hex dump exists.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    EXPECT_EQ(Form->HexDump(), nullptr);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    ASSERT_NE(Form->HexDump(), nullptr);
    EXPECT_TRUE(Form->HexDump()->isVisible());
}

} // namespace
