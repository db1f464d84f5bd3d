#include "database/Data.Main.h"
#include "dbtree/Data.Properties.Agent.h"
#include "dbtree/DbSeries.MainDef.h"
#include "dbtree/DbSeries.MainSync.h"
#include "dbtree/DbTree.Agent.h"
#include "dbtree/tests/DbTreeTestSupport.h"
#include "foundation/xml/SaxDates.h"
#include "measurement/Rule.Points.h"
#include "series/tests/SeriesSample.h"
#include "serieswindows/Series.Data.Form.h"
#include "serieswindows/Series.Define.Form.h"
#include "serieswindows/Series.Frame.h"
#include "serieswindows/Series.FrameProperties.h"
#include "serieswindows/tests/SeriesDrop.h"
#include "serieswindows/tests/SeriesWindowsTest.h"
#include "ui/mvc/MVC.TreeView.h"
#include "ui/tests/Screenshot.h"
#include "uicore/dialogs/Messaging.Messages.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeNodes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

class SeriesDefineTest : public SeriesWindowsTest
{
protected:
    static TTreeViewAdapter &Adapter(TFormSeriesDefine &define)
    {
        return *static_cast<TTreeViewAdapter *>(define.TreeView()->model());
    }
    // The first node of the type with that text, loading children on the way.
    static TNode *Named(TFormSeriesDefine &define, const QString &typeName, const QString &text)
    {
        return FindLoading(define.SeriesMain().TreeAgent().Nodes()->Root(), [&](TNode &node) {
            return node.NodeType()->Name() == typeName && node.Text() == text;
        });
    }
    // Right-clicks the node through the window system, as a user's click comes, and answers the tree's
    // context menu once it is open.
    static QMenu *RightClick(TFormSeriesDefine &define, const TNode &node)
    {
        QTreeView &view = *define.TreeView();
        const QModelIndex index = Adapter(define).IndexOf(&node);
        EXPECT_TRUE(index.isValid()) << node.Text().toStdString();
        view.scrollTo(index);
        const QPoint at = view.viewport()->mapTo(&define, view.visualRect(index).center());
        QTest::mouseClick(define.windowHandle(), Qt::RightButton, {}, at);
        QMenu *menu = Adapter(define).PopupMenu();
        return menu && QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
    }
    static QStringList Texts(const QMenu &menu)
    {
        QStringList texts;
        for (const QAction *action : menu.actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
    // The menu key on the focused tree: the window system asks the tree for its menu at the selected item.
    static QMenu *MenuKey(TFormSeriesDefine &define)
    {
        QTreeView &view = *define.TreeView();
        view.setFocus();
        const QPoint at = view.visualRect(view.currentIndex()).center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(&view, &request);
        QMenu *menu = Adapter(define).PopupMenu();
        return menu && QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
    }
    // The window as the user sees it with its open menu on top.
    static void KeepWithMenu(QWidget &window, QMenu &menu, const char *name)
    {
        const QByteArray folder = qgetenv("MORV_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QPixmap shot = window.grab();
        QPainter painter(&shot);
        painter.drawPixmap(window.mapFromGlobal(menu.pos()), menu.grab());
        painter.end();
        shot.save(QString::fromLocal8Bit(folder) + u'/' + QLatin1String(name) + QStringLiteral(".png"));
    }
    // Clicks the menu's action of that text.
    static void Choose(QMenu &menu, const QString &text)
    {
        for (QAction *action : menu.actions())
            if (action->text() == text) {
                QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
                return;
            }
        ADD_FAILURE() << text.toStdString() << " not in " << Texts(menu).join(',').toStdString();
    }
    // Clicks the value of the row of that name in the property list, types the text and ends with Return.
    static void EditProperty(QTreeView &list, const QString &name, const QString &text)
    {
        const QModelIndex cell = ValueCell(list, name);
        ASSERT_TRUE(cell.isValid()) << name.toStdString();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(cell).center());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return qobject_cast<QLineEdit *>(QApplication::focusWidget()) &&
                   QApplication::focusWidget() != &list;
        }));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // Clicks the value of the row of that caption and the item of that text in the list it offers.
    static void Pick(QTreeView &list, const QString &caption, const QString &item)
    {
        const QModelIndex cell = ValueCell(list, caption);
        ASSERT_TRUE(cell.isValid()) << caption.toStdString();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(cell).center());
        QListWidget *choices = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return (choices = qobject_cast<QListWidget *>(QApplication::focusWidget())) != nullptr;
        })) << caption.toStdString();
        const QList<QListWidgetItem *> found = choices->findItems(item, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << item.toStdString() << " in " << caption.toStdString();
        choices->scrollToItem(found.first());
        QTest::mouseClick(choices->viewport(), Qt::LeftButton, {},
                          choices->visualItemRect(found.first()).center());
    }
    // Opens the check list of the row of that caption, ticks what is not ticked with the space key and
    // ends with Return; answers the list's texts.
    static QStringList Tick(QTreeView &list, const QString &caption)
    {
        const QModelIndex cell = ValueCell(list, caption);
        EXPECT_TRUE(cell.isValid()) << caption.toStdString();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(cell).center());
        QListWidget *checks = nullptr;
        if (!QTest::qWaitFor([&] {
                return (checks = qobject_cast<QListWidget *>(QApplication::focusWidget())) != nullptr;
            })) {
            ADD_FAILURE() << "no check list for " << caption.toStdString();
            return {};
        }
        QStringList texts;
        for (int row = 0; row < checks->count(); ++row) {
            texts << checks->item(row)->text();
            if (checks->item(row)->checkState() != Qt::Checked)
                QTest::keyClick(checks, Qt::Key_Space);
            QTest::keyClick(checks, Qt::Key_Down);
        }
        QTest::keyClick(checks, Qt::Key_Return);
        return texts;
    }
    // The id of the record of that table with that label, 0 when there is none.
    int IdOf(const char *table, const QString &label)
    {
        return Scalar(QStringLiteral("SELECT COALESCE(MAX(Id), 0) FROM %1 WHERE Label = '%2'")
                          .arg(QLatin1String(table), label))
            .toInt();
    }
    // Right-clicks the node, chooses the action, names the new record and answers its id once it is
    // written.
    int Create(TFormSeriesDefine &define, const TNode &node, const QString &action, const char *table,
               const QString &name)
    {
        QMenu *menu = RightClick(define, node);
        if (!menu)
            return 0;
        Choose(*menu, action);
        TypeName(name);
        int id = 0;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (id = IdOf(table, name)) > 0; })) << name.toStdString();
        return id;
    }
};

INSTANTIATE_TEST_SUITE_P(Databases, SeriesDefineTest, testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDb" : "SQLite"; });

TEST_P(SeriesDefineTest, AnOperatorBuildsTheMasterDataThroughTheTreesMenuForTheSeriesTree)
{
    TFormSeriesData &form = OpenSeries();
    TFormSeriesDefine &define = OpenDefine(form);
    TTreeAgentBasic &tree = define.SeriesMain().TreeAgent();
    TNode *first = NodeOf(tree, QStringLiteral("Customer"), 1);
    ASSERT_NE(first, nullptr);

    const int customer = Create(define, *first, QStringLiteral("Kunde einfügen"), "Customer", "Neukunde");
    ASSERT_GT(customer, 0);
    EXPECT_EQ(Adapter(define).GetSelected(), NodeOf(tree, QStringLiteral("Customer"), customer));
    EXPECT_EQ(define.SeriesMain().PropAgent().OpenEntity(), eCustomer) << "its properties show";
    EXPECT_EQ(define.FrameProp().LabelProp()->text(), QStringLiteral("Eigenschaften für Kunde \"Neukunde\""))
        << "under the name just typed";

    const struct
    {
        const char *ParentType;
        const char *Parent;
        const char *Action;
        const char *Table;
        const char *Master;
        const char *Name;
    } steps[] = {
        {"Customer", "Neukunde", "Projekt hinzufügen", "Project", "Customer", "Neuprojekt"},
        {"Project", "Neuprojekt", "Prüfobjekt hinzufügen", "Body", "Project", "Neuwagen"},
        {"Body", "Neuwagen", "Messstelle hinzufügen", "Unit", "Body", "Tor 1"},
        {"Project", "Neuprojekt", "Prüfvorschrift hinzufügen", "Inspection", "Project", "Neuvorschrift"},
        {"Inpection", "Neuvorschrift", "Messpunkt hinzufügen", "Point", "Inspection", "Neupunkt"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Name);
        TNode *parent = Named(define, QString::fromLatin1(step.ParentType), QString::fromUtf8(step.Parent));
        ASSERT_NE(parent, nullptr);
        const int id =
            Create(define, *parent, QString::fromUtf8(step.Action), step.Table, QString::fromUtf8(step.Name));
        ASSERT_GT(id, 0);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Id = %3")
                             .arg(QLatin1String(step.Master), QLatin1String(step.Table))
                             .arg(id))
                      .toInt(),
                  parent->DataID())
            << "below the clicked record";
        EXPECT_EQ(Adapter(define).GetSelected()->DataID(), id) << "the new record is selected";
    }
    TNode *unit = Named(define, QStringLiteral("Unit"), QStringLiteral("Tor 1"));
    ASSERT_NE(unit, nullptr);
    Click(*define.TreeView(), *unit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return define.SeriesMain().PropAgent().OpenEntity() == eUnit; }));
    EditProperty(*define.FrameProp().ListView(), QStringLiteral("Barcode"), QStringLiteral("U-77"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Scalar(QStringLiteral("SELECT ScannerCode FROM Unit WHERE Id = %1").arg(unit->DataID())) ==
               "U-77";
    }));
    Keep(define, "SeriesDefineBuilt");

    // Closed, the series window's tree shows the new body below the new rule.
    define.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return DefineWindow() == nullptr; }));
    const int body = IdOf("Body", QStringLiteral("Neuwagen"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return NodeOf(form.SeriesMain().TreeAgent(), "Body", body) != nullptr; }));
    const TNode *shown = NodeOf(form.SeriesMain().TreeAgent(), "Body", body);
    EXPECT_EQ(shown->Text(), QStringLiteral("Neuwagen"));
    QStringList above;
    for (const TNode *node = shown->Parent(); node; node = node->Parent())
        above << node->Text();
    EXPECT_TRUE(above.contains(QStringLiteral("Neuvorschrift")) && above.contains(QStringLiteral("Neukunde")))
        << above.join(',').toStdString();
}

// A point's "Messbedingung" offers the point types of its rule's standard, not those of every standard: a
// point stored with a foreign type would never pair with the files measured by its rule. The rule's
// standard is read afresh, so a standard just changed in the list counts at once.
TEST_P(SeriesDefineTest, APointOffersThePointTypesOfItsRulesStandardOnly)
{
    TFormSeriesData &form = OpenSeries();
    TFormSeriesDefine &define = OpenDefine(form);
    TTreeAgentBasic &tree = define.SeriesMain().TreeAgent();
    QTreeView &list = *define.FrameProp().ListView();
    // Every point type of every standard, as the database's list of them holds them.
    const int allTypes = int(ptStair_Pro) + 1;
    for (const TRichtlinie standard : {richtBahn, richtTutX}) {
        SCOPED_TRACE(StandardName(standard).toStdString());
        Run(QStringLiteral("UPDATE Inspection SET Guideline = %1 WHERE Id = 1").arg(int(standard)));
        TNode *point = NodeOf(tree, QStringLiteral("Point"), 1);
        ASSERT_NE(point, nullptr);
        Click(*define.TreeView(), *point);
        ASSERT_TRUE(QTest::qWaitFor([&] { return define.SeriesMain().PropAgent().OpenEntity() == ePoint; }));
        const QModelIndex cell = ValueCell(list, QStringLiteral("Messbedingung"));
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(cell).center());
        QListWidget *choices = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (choices = qobject_cast<QListWidget *>(QApplication::focusWidget())) != nullptr; }));
        // "nicht spezifiziert" and the standard's own point types.
        const TPointTypes valid = TRulePoint::CreateRulePoint(standard)->ValidPoints();
        int offered = 0;
        for (int type = 0; type < allTypes; ++type)
            offered += type == ptNone || valid.contains(TPointType(type)) ? 1 : 0;
        EXPECT_EQ(choices->count(), offered) << "of " << allTypes << " point types";
        EXPECT_LT(choices->count(), allTypes);
        // The last one offered is stored as one of the standard's.
        QListWidgetItem *last = choices->item(choices->count() - 1);
        QTest::mouseClick(choices->viewport(), Qt::LeftButton, {}, choices->visualItemRect(last).center());
        const auto stored = [&] { return Scalar(QStringLiteral("SELECT Type FROM Point WHERE Id = 1")); };
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return !stored().isNull() &&
                   (stored().toInt() == ptNone || valid.contains(TPointType(stored().toInt())));
        })) << stored().toString().toStdString();
    }
}

// The series window works on the rule of the body its user chose; when the definitions close, it reads
// that rule anew: a standard changed and a point added there count at once, without choosing another
// rule first.
TEST_P(SeriesDefineTest, TheSeriesReadsItsRuleAnewWhenTheDefinitionsClose)
{
    TFormSeriesData &form = OpenSeries();
    TSeriesMainSync &series = form.SeriesMain();
    TNode *body = NodeOf(series.TreeAgent(), QStringLiteral("Body"), 1);
    ASSERT_NE(body, nullptr);
    Click(*form.TreeView(), *body);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return series.Selection().Entity == eBody && series.Selection().Items(eInspection) == 1; }));
    const QAbstractItemModel &points = *form.FrameSeries().ListPunkt()->model();
    const int rows = points.rowCount();
    ASSERT_GT(rows, 0);
    ASSERT_EQ(series.Rule()->Richtlinie(), richtKfz1);

    TFormSeriesDefine &define = OpenDefine(form);
    TTreeAgentBasic &tree = define.SeriesMain().TreeAgent();
    TNode *rule = NodeOf(tree, QStringLiteral("Inpection"), 1);
    ASSERT_NE(rule, nullptr);
    Click(*define.TreeView(), *rule);
    ASSERT_TRUE(QTest::qWaitFor([&] { return define.SeriesMain().PropAgent().OpenEntity() == eInspection; }));
    Pick(*define.FrameProp().ListView(), QStringLiteral("Richtlinie"), StandardName(richtBahn));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return Scalar(QStringLiteral("SELECT Guideline FROM Inspection WHERE Id = 1")).toInt() ==
               int(richtBahn);
    }));
    ASSERT_GT(Create(define, *NodeOf(tree, QStringLiteral("Inpection"), 1),
                     QStringLiteral("Messpunkt hinzufügen"), "Point", QStringLiteral("Punkt 3")),
              0);
    define.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return DefineWindow() == nullptr; }));

    EXPECT_TRUE(QTest::qWaitFor([&] { return series.Rule()->Richtlinie() == richtBahn; }))
        << StandardName(series.Rule()->Richtlinie()).toStdString();
    EXPECT_EQ(series.InspectInfo().Richtl, richtBahn);
    // Each unit of the body has the new point beside the two it had.
    EXPECT_TRUE(QTest::qWaitFor([&] { return points.rowCount() == rows * 3 / 2; })) << points.rowCount();
    EXPECT_EQ(series.Selection().Items(eBody), 1) << "the body stays chosen";
    Keep(form, "SeriesRuleReadAnew");
}

TEST_P(SeriesDefineTest, RecordsMadeInTheDefinitionTakeTheScannedFilesAsAPassOfTheirBody)
{
    // Body types and their locations are kept outside this window: the sample's body type gets a third
    // location for the third unit.
    Run(QStringLiteral("INSERT INTO Location (Id, BodyType, Position, Label) VALUES (3, 1, 3, 'Tür 3')"));
    TFormSeriesData &form = OpenSeries();
    TFormSeriesDefine &define = OpenDefine(form);
    TTreeAgentBasic &tree = define.SeriesMain().TreeAgent();
    QTreeView &list = *define.FrameProp().ListView();
    // Whether the property list comes to show that record.
    const auto opened = [&](TEntity entity, int id) {
        return QTest::qWaitFor([&] {
            return define.SeriesMain().PropAgent().OpenEntity() == entity &&
                   tree.Selection().Items(entity) == id;
        });
    };
    // The texts the fixture's rule shows for its standard and its points' types, which the sample files
    // are measured by: the new rule is given the same in its property list.
    const auto shown = [&](const char *type, TEntity entity, int id, const char *caption) {
        TNode *node = NodeOf(tree, QString::fromLatin1(type), id);
        EXPECT_NE(node, nullptr) << type;
        if (!node)
            return QString();
        Click(*define.TreeView(), *node);
        EXPECT_TRUE(opened(entity, id));
        return ValueCell(list, QString::fromUtf8(caption)).data().toString();
    };
    const QString standard = shown("Inpection", eInspection, 1, "Richtlinie");
    const QString pointTypes[] = {shown("Point", ePoint, 1, "Messbedingung"),
                                  shown("Point", ePoint, 2, "Messbedingung")};
    ASSERT_FALSE(standard.isEmpty());

    const int customer = Create(define, *NodeOf(tree, QStringLiteral("Customer"), 1),
                                QStringLiteral("Kunde einfügen"), "Customer", QStringLiteral("Neukunde"));
    ASSERT_GT(customer, 0);
    const int project = Create(define, *Named(define, QStringLiteral("Customer"), QStringLiteral("Neukunde")),
                               QStringLiteral("Projekt hinzufügen"), "Project", QStringLiteral("Neuprojekt"));
    ASSERT_GT(project, 0);

    // The body of the sample's body type with a unit at each of its locations.
    const int body = Create(define, *Named(define, QStringLiteral("Project"), QStringLiteral("Neuprojekt")),
                            QStringLiteral("Prüfobjekt hinzufügen"), "Body", QStringLiteral("Neuwagen"));
    ASSERT_GT(body, 0);
    ASSERT_TRUE(opened(eBody, body));
    Pick(list, QStringLiteral("Objekttyp"), QStringLiteral("Waggon"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return Scalar(QStringLiteral("SELECT BodyType FROM Body WHERE Id = %1").arg(body)).toInt() == 1;
    }));
    const struct
    {
        const char *Name;
        const char *Barcode;
        const char *Location;
    } units[] = {{"Tor 1", "N-1", "Tür 1"}, {"Tor 2", "N-2", "Tür 2"}, {"Tor 3", "N-3", "Tür 3"}};
    QList<int> unitIds;
    for (const auto &unit : units) {
        SCOPED_TRACE(unit.Name);
        const int id = Create(define, *Named(define, QStringLiteral("Body"), QStringLiteral("Neuwagen")),
                              QStringLiteral("Messstelle hinzufügen"), "Unit", QString::fromUtf8(unit.Name));
        ASSERT_GT(id, 0);
        ASSERT_TRUE(opened(eUnit, id));
        Pick(list, QStringLiteral("Messort"), QString::fromUtf8(unit.Location));
        EditProperty(list, QStringLiteral("Barcode"), QString::fromLatin1(unit.Barcode));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return Scalar(QStringLiteral("SELECT ScannerCode FROM Unit WHERE Id = %1").arg(id)) ==
                   unit.Barcode;
        }));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT L.Label FROM Unit U JOIN Location L ON L.Id = U.Location "
                                        "WHERE U.Id = %1")
                             .arg(id))
                      .toString(),
                  QString::fromUtf8(unit.Location));
        unitIds << id;
    }

    // The rule of the sample's standard at every location of the body type with the sample's point types.
    const int rule =
        Create(define, *Named(define, QStringLiteral("Project"), QStringLiteral("Neuprojekt")),
               QStringLiteral("Prüfvorschrift hinzufügen"), "Inspection", QStringLiteral("Neuvorschrift"));
    ASSERT_GT(rule, 0);
    ASSERT_TRUE(opened(eInspection, rule));
    EXPECT_EQ(ValueCell(list, QStringLiteral("Objekttyp")).data().toString(), QStringLiteral("Waggon"))
        << "the one body type of the project";
    EXPECT_EQ(Tick(list, QStringLiteral("Messorte")), (QStringList{"Tür 1", "Tür 2", "Tür 3"}));
    EXPECT_EQ(ValueCell(list, QStringLiteral("Messorte")).data().toString(),
              QStringLiteral("Alle Messorte verwenden"));
    Pick(list, QStringLiteral("Richtlinie"), standard);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return Scalar(QStringLiteral("SELECT Guideline FROM Inspection WHERE Id = %1").arg(rule)) ==
               Scalar(QStringLiteral("SELECT Guideline FROM Inspection WHERE Id = 1"));
    }));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Used WHERE Inspection = %1").arg(rule)).toInt(), 3);
    QList<int> pointIds;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QString name = QStringLiteral("Punkt %1").arg(i + 1);
        const int id =
            Create(define, *Named(define, QStringLiteral("Inpection"), QStringLiteral("Neuvorschrift")),
                   QStringLiteral("Messpunkt hinzufügen"), "Point", name);
        ASSERT_GT(id, 0);
        ASSERT_TRUE(opened(ePoint, id));
        Pick(list, QStringLiteral("Messbedingung"), pointTypes[i]);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return Scalar(QStringLiteral("SELECT Type FROM Point WHERE Id = %1").arg(id)) ==
                   Scalar(QStringLiteral("SELECT Type FROM Point WHERE Id = %1").arg(i + 1));
        }));
        pointIds << id;
    }
    // The sample's rule uses the same body type's locations: retired, it leaves the new rule the only one
    // for the new body.
    QMenu *menu = RightClick(define, *NodeOf(tree, QStringLiteral("Inpection"), 1));
    ASSERT_NE(menu, nullptr);
    Choose(*menu, QStringLiteral("Prüfvorschrift deaktivieren"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Scalar(QStringLiteral("SELECT Active FROM Inspection WHERE Id = 1")).toInt() == 0; }));
    Keep(define, "SeriesDefineRoad");
    define.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return DefineWindow() == nullptr; }));

    // Two files measured at each new unit a minute apart, each pair a few minutes after its unit's scan.
    QStringList files;
    for (int i = 0; i < 6; ++i)
        files << SaveSample(
            Folder.Path(QStringLiteral("n%1.qzdx").arg(i + 1)),
            {.Block = 21 + i, .MessNum = i + 1, .MeasKind = i % 2, .Minute = 30 + 5 * (i / 2) + i % 2});
    TSyncList first;
    first.LoadFiles({files.first()});
    Scan({QStringLiteral("N-1"), QStringLiteral("N-2"), QStringLiteral("N-3")},
         DaysToDateTime(first[0]->Zeitpunkt()).addSecs(-60));
    ASSERT_TRUE(Drop(form, files));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.SeriesMain().Selection().Entity == eBody; }));
    EXPECT_EQ(form.SeriesMain().ScanResult(), brOk);
    EXPECT_EQ(form.SeriesMain().Selection().Items(eBody), body);
    EXPECT_EQ(form.SeriesMain().Selection().Items(eInspection), rule);
    // Back in the series window, whose property list shows the new pass.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.FrameProp().LabelProp()->text(), QStringLiteral("Eigenschaften für neuen Durchgang"));
    // The one operator is the first choice of the tester's row.
    QComboBox *tester = OpenChoices(*form.FrameProp().ListView(), QStringLiteral("Prüfer"));
    ASSERT_NE(tester, nullptr);
    QTest::keyClick(tester, Qt::Key_Down);
    QTest::keyClick(tester, Qt::Key_Return);
    EXPECT_EQ(ValueCell(*form.FrameProp().ListView(), QStringLiteral("Prüfer")).data().toString(),
              QStringLiteral("Paul Prüfer"));
    const int pass = form.SeriesMain().Selection().Items(ePass);
    ClickTool(form, "ActionSync");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.SeriesMain().SyncPass() == pass; }));

    TNode *written = NodeOf(form.SeriesMain().TreeAgent(), QStringLiteral("Pass"), pass);
    ASSERT_NE(written, nullptr);
    TNode *above = written->Parent();
    while (above && above->NodeType()->Name() != QStringLiteral("Body"))
        above = above->Parent();
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above->DataID(), body) << "the pass shows under the new body";
    Keep(form, "SeriesDataRoad");

    // One result per file, of the unit scanned before it.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Result WHERE Pass = %1").arg(pass)).toInt(),
              files.size());
    const auto stored = [&](int block, const char *column) {
        return Scalar(QStringLiteral("SELECT %3 FROM Result WHERE Pass = %1 AND BlockNumber = %2")
                          .arg(pass)
                          .arg(block)
                          .arg(QLatin1String(column)))
            .toInt();
    };
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(21 + i);
        EXPECT_EQ(stored(21 + i, "Unit"), unitIds[i / 2]);
        EXPECT_EQ(stored(21 + i, "MeasNumber"), i + 1);
    }
    // The points keep the order they were made in, and each unit's files go to them in turn.
    for (int point = 0; point < 2; ++point)
        EXPECT_EQ(
            Scalar(QStringLiteral("SELECT Position FROM Point WHERE Id = %1").arg(pointIds[point])).toInt(),
            point + 1);
    for (int unit = 0; unit < 3; ++unit) {
        SCOPED_TRACE(units[unit].Name);
        EXPECT_EQ(stored(21 + 2 * unit, "Point"), pointIds[0]);
        EXPECT_EQ(stored(22 + 2 * unit, "Point"), pointIds[1]);
    }
}

TEST_P(SeriesDefineTest, TheContextKeyOffersTheBodysActionsADuplicateTakesItsUnitsAndDeletingAsksFirst)
{
    QStringList questions;
    bool answer = false;
    const int subscription = TDlgMessageConfirmExt::Subscribe([&](QObject *, TDlgMessageConfirmExt &message) {
        questions << QStringLiteral("%1 %2 %3")
                         .arg(message.Value.Subject)
                         .arg(message.Value.Count)
                         .arg(message.Value.Name);
        message.Confirmed = answer;
    });
    TFormSeriesData &form = OpenSeries();
    TFormSeriesDefine &define = OpenDefine(form);
    TTreeAgentBasic &tree = define.SeriesMain().TreeAgent();
    TNode *body = NodeOf(tree, QStringLiteral("Body"), 1);
    ASSERT_NE(body, nullptr);
    Click(*define.TreeView(), *body);
    ASSERT_TRUE(QTest::qWaitFor([&] { return define.SeriesMain().PropAgent().OpenEntity() == eBody; }));

    // The menu key asks the focused tree for the selected body's menu, named after the project's trade.
    QMenu *menu = MenuKey(define);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Texts(*menu),
              (QStringList{"Prüfobjekt einfügen", "Prüfobjekt löschen", "Prüfobjekt deaktivieren",
                           "Prüfobjekt duplizieren", "Prüfobjekt umbenennen", "-", "Messstelle hinzufügen",
                           "Alle Messstellen löschen"}));
    KeepWithMenu(define, *menu, "SeriesDefineMenu");
    Choose(*menu, QStringLiteral("Prüfobjekt duplizieren"));
    TypeName(QStringLiteral("Wagen 2"));
    int copy = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (copy = IdOf("Body", QStringLiteral("Wagen 2"))) > 0; }));
    const QString units = QStringLiteral("SELECT COUNT(*) FROM Unit WHERE Body = %1");
    EXPECT_EQ(Scalar(units.arg(copy)).toInt(), Scalar(units.arg(1)).toInt());
    EXPECT_GT(Scalar(units.arg(copy)).toInt(), 0);

    // Each deletion asks first: refused, the records stay; agreed, they go.
    const int unitCount = Scalar(units.arg(1)).toInt();
    const QString all = QStringLiteral("Messstellen %1 Wagen 2").arg(unitCount);
    const QString one = QStringLiteral("Prüfobjekt 1 Wagen 2");
    const struct
    {
        const char *Action;
        bool Agreed;
        QString Question;
        const char *Left;
        int Count;
    } steps[] = {
        {"Alle Messstellen löschen", false, all, "SELECT COUNT(*) FROM Unit WHERE Body = %1", unitCount},
        {"Alle Messstellen löschen", true, all, "SELECT COUNT(*) FROM Unit WHERE Body = %1", 0},
        {"Prüfobjekt löschen", false, one, "SELECT COUNT(*) FROM Body WHERE Id = %1", 1},
        {"Prüfobjekt löschen", true, one, "SELECT COUNT(*) FROM Body WHERE Id = %1", 0},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Action);
        SCOPED_TRACE(step.Agreed);
        answer = step.Agreed;
        ASSERT_EQ(Adapter(define).GetSelected(), NodeOf(tree, QStringLiteral("Body"), copy));
        const int asked = int(questions.size());
        menu = MenuKey(define);
        ASSERT_NE(menu, nullptr);
        Choose(*menu, QString::fromUtf8(step.Action));
        ASSERT_EQ(questions.size(), asked + 1);
        EXPECT_EQ(questions.last(), step.Question);
        EXPECT_EQ(Scalar(QString::fromLatin1(step.Left).arg(copy)).toInt(), step.Count);
    }
    EXPECT_EQ(NodeOf(tree, QStringLiteral("Body"), copy), nullptr);
    TDlgMessageConfirmExt::Unsubscribe(subscription);
}

TEST_P(SeriesDefineTest, SaveListWritesThePropertyListRowByRow)
{
    TFormSeriesData &form = OpenSeries();
    TFormSeriesDefine &define = OpenDefine(form);
    TNode *customer = NodeOf(define.SeriesMain().TreeAgent(), QStringLiteral("Customer"), 1);
    ASSERT_NE(customer, nullptr);
    Click(*define.TreeView(), *customer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return define.SeriesMain().PropAgent().OpenEntity() == eCustomer; }));
    QAction *save = define.findChild<QAction *>(QStringLiteral("ActionSaveList"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("Liste speichern"));

    const QString file = Folder.Root() + QStringLiteral("/Kunde.csv");
    QString title;
    QTimer::singleShot(0, &define, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        if (QWidget *focus = dialog->focusWidget())
            focus->clearFocus();
        dialog->selectFile(file);
        static_cast<QDialog *>(dialog)->accept();
    });
    define.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&define));
    QTest::keyClick(&define, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(title, QStringLiteral("Liste speichern unter"));

    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(saved.readAll().mid(3)).split(u'\n', Qt::SkipEmptyParts);
    QAbstractItemModel &rows = *define.FrameProp().ListView()->model();
    ASSERT_EQ(lines.size(), rows.rowCount() + 1) << "a title line and one per row";
    EXPECT_EQ(lines[0], QStringLiteral("Eigenschaft;Wert"));
    for (int row = 0; row < rows.rowCount(); ++row)
        EXPECT_EQ(lines[row + 1],
                  rows.index(row, 0).data().toString() + u';' + rows.index(row, 1).data().toString());
    EXPECT_TRUE(lines.contains(QStringLiteral("Bezeichnung;Kunde")));
}

// The user ticks "Alle anzeigen": a deactivated customer comes into the tree beside the others, and goes
// again when the box is cleared.
TEST_P(SeriesDefineTest, TickingShowAllBringsBackADeactivatedCustomer)
{
    Run(QStringLiteral("INSERT INTO Customer (Id, Label, Active) VALUES (3, 'Altkunde', 0)"));
    TFormSeriesData &form = OpenSeries();
    TFormSeriesDefine &define = OpenDefine(form);
    auto *showAll = define.findChild<QCheckBox *>(QStringLiteral("CheckBoxInaktive"));
    ASSERT_NE(showAll, nullptr);
    EXPECT_EQ(showAll->text(), QStringLiteral("Alle anzeigen"));
    const auto shown = [&] {
        QStringList texts;
        const QAbstractItemModel &model = *define.TreeView()->model();
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int row = 0; row < model.rowCount(parent); ++row) {
                texts << model.index(row, 0, parent).data().toString();
                walk(model.index(row, 0, parent));
            }
        };
        walk({});
        return texts;
    };
    EXPECT_FALSE(shown().contains(QStringLiteral("Altkunde"))) << shown().join(u',').toStdString();
    ASSERT_TRUE(shown().contains(QStringLiteral("Kunde"))) << shown().join(u',').toStdString();
    QTest::mouseClick(showAll, Qt::LeftButton, {}, QPoint(8, showAll->height() / 2));
    ASSERT_TRUE(showAll->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown().contains(QStringLiteral("Altkunde")); }))
        << shown().join(u',').toStdString();
    Keep(define, "SeriesDefineShowAll");
    QTest::mouseClick(showAll, Qt::LeftButton, {}, QPoint(8, showAll->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown().contains(QStringLiteral("Altkunde")); }));
}

} // namespace
