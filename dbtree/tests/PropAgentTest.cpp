/*
 * Checks the property agent against the database: what opening a record shows and writes, how
 * edits of a row are stored, and which callbacks report them. The fixture records validation
 * messages, changed rules and changed entities in lists. A test usually prepares rows by SQL,
 * opens a record, writes through Row and reads the tables back through Column or UsedOf. The last
 * tests bind the agent to real list views, one of them with mouse and keys.
 */
#include "dbtree/Data.Properties.Agent.h"
#include "dbtree/Data.Properties.h"
#include "dbtree/tests/DbTreeTestSupport.h"
#include "foundation/base/DebugFlags.h"
#include "ui/mvc/MVC.ListFactory.Vcl.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.ListEntries.h"

#include "testsupport/WaitFor.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>

class PropAgentTest : public DbTreeTest, public testing::WithParamInterface<bool>
{
protected:
    // The agent is built on Main, which the base SetUp creates, and comes after the database check
    // so that a skipped run makes none.
    void SetUp() override
    {
        DbTreeTest::SetUp();
        if (!MakeDataBase(GetParam()))
            GTEST_SKIP() << MariaDbSkipped().toStdString();
        Props = std::make_unique<TPropAgent>(*Main);
        Props->OnValidate = [this](bool error, const QString &msg) {
            // The message follows the blank even when it is empty, so a valid record is noted as
            // "gut " with a blank at its end.
            Validity << QStringLiteral("%1 %2").arg(error ? "Fehler" : "gut", msg);
        };
        Props->DataSets().OnUsedChanged = [this](int inspect) { UsedChanged << inspect; };
        Props->DataSets().OnTypeChanged = [this](TEntity entity) { TypesChanged << entity; };
    }
    void TearDown() override
    {
        // The debug flags are global and would reach into the next test. The agent goes before
        // Main, on which it was built.
        SetDebugFlags({});
        Props.reset();
        DbTreeTest::TearDown();
    }
    // Opens a record by its id alone, without the ids of the levels above it.
    void OpenRecord(TEntity entity, int id)
    {
        TSelectPath selection;
        selection.SetItems(entity, id);
        selection.SetSelection(entity, false, false, QString());
        Props->Open(selection);
    }
    // Looks the row up anew at each call, so after another record is opened it gives the row of
    // the current list and not a stale pointer.
    TEntry *Row(const char *name) const
    {
        return Props->Entries()->Items().FindByName(QString::fromLatin1(name), -1);
    }
    // Gives the first column of the result as text; NULL becomes an empty string. A failing query
    // is reported with its SQL and yields an empty list.
    QStringList Column(const QString &sql)
    {
        QStringList values;
        QSqlQuery query(GetDataBuild().Connection().Database());
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
        while (query.next())
            values << query.value(0).toString();
        return values;
    }
    QStringList UsedOf(int inspect)
    {
        // Sorted, so that the comparison does not depend on the order in which the rows were
        // written.
        return Column(
            QStringLiteral("SELECT Location FROM Used WHERE Inspection = %1 ORDER BY Location").arg(inspect));
    }
    // A second body type "Bus" with the locations 3, 4, 5 and a body of it in the project.
    void AddBusType()
    {
        // The body type comes first, as the locations and the body refer to it.
        Run(QStringLiteral("INSERT INTO BodyType (Id, Label) VALUES (2, 'Bus')"));
        Run(QStringLiteral("INSERT INTO Location (Id, BodyType, Position, Label) VALUES (3, 2, 1, 'Vorn'), "
                           "(4, 2, 2, 'Mitte'), (5, 2, 3, 'Hinten')"));
        Run(QStringLiteral("INSERT INTO Body (Id, Project, BodyType, Label) VALUES (2, 1, 2, 'Bus 1')"));
    }

    // The property list's view; it outlives the agent, which TearDown frees.
    QTreeView ListView;
    std::unique_ptr<TPropAgent> Props;
    QStringList Validity;
    QList<int> UsedChanged;
    QList<TEntity> TypesChanged;
};

INSTANTIATE_TEST_SUITE_P(Databases, PropAgentTest, testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDb" : "SQLite"; });

TEST_P(PropAgentTest, ProjectWithOneBodyTypeFillsANewInspectionRule)
{
    Run(QStringLiteral("INSERT INTO Inspection (Id, Project, Label) VALUES (2, 1, 'Neu')"));
    // Makes sure that the rows found after opening were written by the opening.
    ASSERT_TRUE(UsedOf(2).isEmpty());
    OpenRecord(eInspection, 2);
    // No row was edited: opening the rule was enough to store the two locations.
    EXPECT_EQ(UsedOf(2), QStringList({"1", "2"})) << "every location of the one body type is used";
    EXPECT_EQ(UsedChanged, QList<int>{2});
    ASSERT_NE(Row("BodyType"), nullptr);
    EXPECT_EQ(Row("BodyType")->Value().toInt(), 1);
    ASSERT_NE(Row("Location"), nullptr);
    // One flag for each location, in the same order as the names in the value list: both are used
    // here.
    EXPECT_EQ(Row("Location")->Value().toList(), (QVariantList{true, true}));
    EXPECT_EQ(Row("Location")->DisplayValue(), QStringLiteral("Alle Messorte verwenden"));
    EXPECT_EQ(Row("Location")->EntryType()->ValueList(), (QStringList{"Tür 1", "Tür 2"}))
        << "the check list names the locations";

    // With two body types in the project nothing is chosen for the user.
    AddBusType();
    // The project now has bodies of the types 1 and 2, so there is no single type to fill this
    // rule with.
    Run(QStringLiteral("INSERT INTO Inspection (Id, Project, Label) VALUES (3, 1, 'Offen')"));
    OpenRecord(eInspection, 3);
    EXPECT_TRUE(UsedOf(3).isEmpty());
    // Without a choice the value is null and not 0.
    EXPECT_TRUE(Row("BodyType")->Value().isNull());
    EXPECT_EQ(Row("Location")->DisplayValue(), QStringLiteral("Keine vorhanden"));
}

TEST_P(PropAgentTest, ChosenBodyTypeReplacesTheUsedLocationsAndTheCheckListEditsThem)
{
    AddBusType();
    OpenRecord(eInspection, 1);
    ASSERT_EQ(Row("BodyType")->Value().toInt(), 1);
    // Drops what the opening may have reported, so that the list below counts the write alone.
    UsedChanged.clear();
    // Changing the type drops the used locations 1 and 2 and enters those of type 2 in their
    // place.
    Row("BodyType")->WriteEntry(2);
    EXPECT_EQ(UsedOf(1), QStringList({"3", "4", "5"}));
    EXPECT_EQ(UsedChanged, QList<int>{1});
    EXPECT_EQ(Row("Location")->Value().toList(), (QVariantList{true, true, true}))
        << "the check list shows the new locations at once";

    // The flags follow the locations 3, 4 and 5, so the false in the middle removes 4.
    Row("Location")->WriteEntry(QVariantList{true, false, true});
    EXPECT_EQ(UsedOf(1), QStringList({"3", "5"}));
    EXPECT_EQ(Row("Location")->DisplayValue(), QStringLiteral("Einige Messorte verwenden"));
    Row("Location")->WriteEntry(QVariantList{false, false, false});
    EXPECT_TRUE(UsedOf(1).isEmpty());
    // The sign tells the two kinds apart: -1 is a warning, while the double location in a later
    // test gives 100 as an error.
    EXPECT_EQ(Row("Location")->Error(), -1) << "no location used is a warning";
}

TEST_P(PropAgentTest, TypedCompanyInFirmIsCreatedOnceAndStoredWithTheOperator)
{
    OpenRecord(eOperator, 1);
    ASSERT_NE(Row("Firm"), nullptr);
    // The row takes the company's name as text, whereas the operator's record stores the company's
    // id.
    Row("Firm")->WriteEntry(QStringLiteral("Neue Firma"));
    const QStringList ids = Column(QStringLiteral("SELECT Id FROM Company WHERE Label = 'Neue Firma'"));
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(Column(QStringLiteral("SELECT Company FROM Operator WHERE Id = 1")), ids);
    // The new company is reported as a change of its entity, although the record being edited is
    // an operator.
    EXPECT_EQ(TypesChanged, QList<TEntity>{eCompany});

    Run(QStringLiteral("INSERT INTO Operator (Id, Label) VALUES (2, 'Olga')"));
    OpenRecord(eOperator, 2);
    Row("Firm")->WriteEntry(QStringLiteral("Neue Firma"));
    // The one row is the company created for the first operator; the same name typed again leads
    // to its id.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Company")), QStringList{"1"})
        << "found, not added again";
    EXPECT_EQ(Column(QStringLiteral("SELECT Company FROM Operator WHERE Id = 2")), ids);
    Row("Firm")->WriteEntry(QVariant());
    // COUNT over a column leaves out NULL, so 0 proves that the reference was cleared and not
    // filled with some other value.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(Company) FROM Operator WHERE Id = 2")), QStringList{"0"});
}

TEST_P(PropAgentTest, LocationOfAnotherUnitOfTheBodyIsReportedDouble)
{
    OpenRecord(eUnit, 2);
    ASSERT_EQ(Validity.last(), QStringLiteral("gut "));
    TEntry *location = Row("Location");
    ASSERT_NE(location, nullptr);
    // Location 1 already belongs to another unit of the same body.
    location->WriteEntry(1);
    EXPECT_EQ(location->Error(), 100);
    // Built from the row's own caption, so a new wording of the caption does not break the check.
    EXPECT_EQ(Props->Error(), QStringLiteral("%1 doppelt").arg(location->EntryType()->Caption()));
    EXPECT_TRUE(Validity.last().startsWith(QStringLiteral("Fehler "))) << Validity.last().toStdString();
    // Writing a location that no other unit holds clears the error of the row and of the whole
    // record.
    location->WriteEntry(2);
    EXPECT_EQ(location->Error(), 0);
    EXPECT_TRUE(Props->Error().isEmpty());

    // The units of another body do not count.
    Run(QStringLiteral("INSERT INTO Body (Id, Project, BodyType, Label) VALUES (3, 1, 1, 'Wagen 3')"));
    Run(QStringLiteral("INSERT INTO Unit (Id, Body, Position, Label) VALUES (4, 3, 1, 'U4')"));
    // Unit 4 belongs to body 3, where location 1 is still free, although a unit of another body
    // has it.
    OpenRecord(eUnit, 4);
    Row("Location")->WriteEntry(1);
    EXPECT_EQ(Row("Location")->Error(), 0);
    EXPECT_EQ(Validity.last(), QStringLiteral("gut "));
}

TEST_P(PropAgentTest, AllFieldsFlagShowsHiddenFieldsInGroupThreeAndTheSourceInGroupFour)
{
    const auto groups = [this](bool allFields) {
        // Set before the agent is made and opened, because the rows are chosen then. Each call
        // uses its own agent, so no rows of the call before remain.
        SetDebugFlags(allFields ? TDebugFlags{debugAlleFelder} : TDebugFlags{});
        auto agent = std::make_unique<TPropAgent>(*Main);
        TSelectPath selection;
        selection.SetItems(eUnit, 1);
        selection.SetSelection(eUnit, false, false, QString());
        agent->Open(selection);
        QStringList rows;
        for (const auto &type : agent->TypeSet()->Types())
            rows << QStringLiteral("%1:%2").arg(type->Name()).arg(type->Group());
        return rows;
    };
    const QStringList normal = groups(false);
    EXPECT_FALSE(normal.contains("Id:2"));
    EXPECT_FALSE(normal.contains("Position:2"));
    EXPECT_TRUE(normal.contains("Label:0"));
    EXPECT_TRUE(normal.contains("Location:0"));
    EXPECT_TRUE(normal.contains("Body:2")) << normal.join(' ').toStdString();
    const QStringList all = groups(true);
    EXPECT_TRUE(all.contains("Entity:4")) << all.join(' ').toStdString();
    EXPECT_TRUE(all.contains("Id:3"));
    EXPECT_TRUE(all.contains("Position:3"));
    EXPECT_TRUE(all.contains("Body:3"));
    EXPECT_TRUE(all.contains("Label:0"));
    // Body only moves from group 2 to group 3 and does not count as a new row.
    EXPECT_EQ(all.size(), normal.size() + 4) << "Id, Position and the entity and source rows";
}

TEST_P(PropAgentTest, NewLocationJoinsTheRulesThatUsedAllOthers)
{
    Run(QStringLiteral("INSERT INTO Inspection (Id, Project, Label) VALUES (2, 1, 'Halb')"));
    // Rule 2 uses one of the two locations of body type 1, rule 1 uses both.
    Run(QStringLiteral("INSERT INTO Used (Id, Inspection, Location) VALUES (3, 2, 1)"));
    Run(QStringLiteral("INSERT INTO Location (Id, BodyType, Position, Label) VALUES (6, 1, 3, 'Tür 3')"));
    // The location was inserted by SQL, so the data sets have to be told of it before they can
    // adapt the rules.
    Props->DataSets().NewDataSet(eLocation, 6, 1);
    // Rule 1 had the locations 1 and 2, the whole body type, and gains 6. Rule 2 lacked location 2
    // and gains nothing.
    EXPECT_EQ(UsedOf(1), QStringList({"1", "2", "6"}));
    EXPECT_EQ(UsedOf(2), QStringList({"1"})) << "a rule that left a location out stays as it is";
    EXPECT_EQ(UsedChanged, QList<int>{1});
}

TEST_P(PropAgentTest, SyncAgentEditsTheSelectedPassAsANewOne)
{
    // A time far back, so that a time set on opening can be told from the stored one.
    Run(QStringLiteral("INSERT INTO Pass (Id, Time) VALUES (1, '2020-01-01 10:00:00')"));
    // A value that the pass does not have yet; finding it there later shows that it came from the
    // rule.
    Run(QStringLiteral("UPDATE Inspection SET ReportType = 2 WHERE Id = 1"));
    TPropAgentSync sync(*Main);
    TSelectPath selection;
    for (const TEntity entity : {eCustomer, eProject, eInspection, eBody})
        selection.SetItems(entity, 1);
    selection.SetItems(ePass, 1);
    // The path holds a pass, but the selected entity is the body: this is what makes the sync
    // agent treat the pass as a new one.
    selection.SetSelection(eBody, false, false, QString());
    sync.Open(selection);
    EXPECT_EQ(sync.OpenEntity(), eBody);
    EXPECT_EQ(Column(QStringLiteral("SELECT ReportType FROM Pass WHERE Id = 1")), QStringList{"2"});
    // The first 19 characters are date and time to the second, as in "2020-01-01 10:00:00";
    // anything behind them is cut off. The T in place of the blank gives the ISO form.
    const QDateTime stored = QDateTime::fromString(
        Column(QStringLiteral("SELECT Time FROM Pass WHERE Id = 1")).value(0).left(19).replace(u' ', u'T'),
        Qt::ISODate);
    EXPECT_GT(stored.date().year(), 2020) << "the time of the new pass is now";
}

TEST_P(PropAgentTest, AListViewShowsThePassRowsOfEveryGroup)
{
    Run(QStringLiteral("INSERT INTO Pass (Id, Time) VALUES (1, '2020-01-01 10:00:00')"));
    TSelectPath pass;
    pass.SetItems(ePass, 1);
    pass.SetSelection(ePass, false, false, QString());
    TSelectPath body;
    for (const TEntity entity : {eCustomer, eProject, eInspection, eBody})
        body.SetItems(entity, 1);
    body.SetItems(ePass, 1);
    body.SetSelection(eBody, false, false, QString());
    // Views outlive the agents bound to them.
    QTreeView syncView;
    TPropAgentSync sync(*Main);
    // The list view's factory gives the agent a collection of its own: it must show the same groups.
    const struct
    {
        const char *Case;
        TPropAgent *Agent;
        QTreeView *View;
        const TSelectPath *Selection;
    } cases[] = {{"a pass in the definitions", Props.get(), &ListView, &pass},
                 {"the new pass of a body", &sync, &syncView, &body}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Case);
        // The view is bound before the record is opened, so the rows have to arrive in a model
        // that is already attached.
        TListFactory::BuildEntryList(row.Agent, row.View);
        row.Agent->Open(*row.Selection);
        QStringList captions;
        for (int i = 0; i < row.View->model()->rowCount(); ++i)
            captions << row.View->model()->index(i, 0).data().toString();
        for (const char *caption : {"Prüfer", "Zeitpunkt", "Temperatur"})
            EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << captions.join(u',').toStdString();
        row.Agent->Close();
    }
}

TEST_P(PropAgentTest, OperatorIsRenamedInTheListWithMouseAndKeys)
{
    QTreeView &view = ListView;
    view.resize(520, 260);
    TListFactory::BuildEntryList(Props.get(), &view);
    QString renamed;
    Props->Factory().OnRename = [&renamed](TEntity, const QString &name) { renamed = name; };
    OpenRecord(eOperator, 1);
    view.show();
    // Mouse and keyboard events need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The row is found by its caption, which keeps the test free of the order of the fields; -1
    // means not found.
    int row = -1;
    for (int i = 0; i < view.model()->rowCount(); ++i)
        if (view.model()->index(i, 0).data().toString() == QStringLiteral("Name"))
            row = i;
    ASSERT_GE(row, 0);
    EXPECT_EQ(view.model()->index(row, 1).data().toString(), QStringLiteral("Paul Prüfer"));
    // Saves a picture of the list when the environment variable names a folder; otherwise this
    // step does nothing.
    if (const QByteArray folder = qgetenv("MORV_SCREENSHOTS"); !folder.isEmpty())
        view.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/prop_operator.png"));

    // A single click on the value column is enough to open the editor.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualRect(view.model()->index(row, 1)).center());
    // The editor may get the focus some time after the click. Any focus widget other than the view
    // itself is taken for it, and the cast below checks that it is a line edit.
    ASSERT_TRUE(
        WaitFor([&view] { return QApplication::focusWidget() && QApplication::focusWidget() != &view; }));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // With the old name selected, the typed text replaces it and is not added to it.
    editor->selectAll();
    QTest::keyClicks(editor, "Petra Prager");
    // Return commits the editor; the new name must then be both in the database and in the
    // callback.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Column(QStringLiteral("SELECT Label FROM Operator WHERE Id = 1")), QStringList{"Petra Prager"});
    EXPECT_EQ(renamed, QStringLiteral("Petra Prager")) << "the tree hears of the new name";
}
