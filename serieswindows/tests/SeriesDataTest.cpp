#include "app/main/Main.Messages.h"
#include "database/Data.Main.h"
#include "database/Data.Redirect.h"
#include "dbtree/Data.Properties.Agent.h"
#include "dbtree/DbSeries.MainDef.h"
#include "dbtree/DbSeries.MainSync.h"
#include "dbtree/DbTree.Agent.h"
#include "dbtree/tests/DbSeriesTestSupport.h"
#include "foundation/xml/SaxDates.h"
#include "measurement/Files.Meas.h"
#include "measurement/Measure.Main.h"
#include "measurement/tests/UploadSettings.h"
#include "series/Series.Common.h"
#include "serieswindows/Series.Data.Form.h"
#include "serieswindows/Series.Define.Form.h"
#include "serieswindows/Series.Frame.h"
#include "serieswindows/Series.FrameProperties.h"
#include "serieswindows/Series.ScannerPanel.h"
#include "serieswindows/SeriesWindows.h"
#include "serieswindows/tests/SeriesDrop.h"
#include "serieswindows/tests/SeriesWindowsTest.h"
#include "ui/tests/Screenshot.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeNodes.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolTip>
#include <QTreeView>

namespace {

// A main window that records which measurement it was asked to show; its own measurement stays empty.
class ShowingMain : public IMainForm
{
public:
    TTestUploadSettings Settings;
    mutable TMeas Shown{richtKein, Settings};

    void RefreshView() override {}
    void RenameFile(const QString &, const QString &) override {}
    void UpdateDirList() override {}
    bool LoadMeasFile(const QString &fileName) override
    {
        Loaded << fileName;
        return true;
    }
    bool QuerySaveChanges() override { return true; }
    TMeas &Meas() const override { return Shown; }
    void ForwardToSeries(TMeas &) override {}
    void FileMoved(const QString &, const QString &) override {}
    bool AssignMeasFile(int id, const std::function<std::unique_ptr<TMeasFile>(int)> &creator) override
    {
        Assigned << id;
        Built = creator(id) != nullptr;
        return true;
    }

    QStringList Loaded;
    QList<int> Assigned;
    bool Built = false;
};

// The series window, made with the recording main window, with the measurements' helpers.
class SeriesDataTest : public SeriesWindowsTest
{
protected:
    SeriesDataTest() { Links.Program.Main = &Main; }

    // Double-clicks the first measurement.
    static void ShowFirstMeasurement(TFormSeries &form)
    {
        QTreeView &list = *form.FrameSeries().ListMess();
        const QModelIndex first = list.model()->index(0, 0);
        ASSERT_TRUE(first.isValid());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(first).center());
    }

    ShowingMain Main;
};

INSTANTIATE_TEST_SUITE_P(Databases, SeriesDataTest, testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDb" : "SQLite"; });

TEST_P(SeriesDataTest, TheSeriesNameOpensTheDatabaseWindowWithItsTreeAndPropertyList)
{
    TFormSeriesData &form = OpenSeries();
    EXPECT_EQ(form.TreeView()->toolTip(), QStringLiteral("Selektion"));
    EXPECT_EQ(form.FrameProp().LabelProp()->text(), QStringLiteral("Eigenschaften für Durchgang"));
    EXPECT_EQ(form.ReportType(), repUser);
    EXPECT_FALSE(form.Action(QStringLiteral("Action4Lines"))->isVisible());
    TNode *customer = NodeOf(form.SeriesMain().TreeAgent(), QStringLiteral("Customer"), 1);
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->Text(), QStringLiteral("Kunde"));
    EXPECT_TRUE(ResultDatabaseAvailable());
}

TEST_P(SeriesDataTest, ClosingTheUnchangedDefinitionReloadsTheTreeOnTheSeriesPath)
{
    TFormSeriesData &form = OpenSeries();
    ASSERT_TRUE(Drop(form, ScannedFiles(2, {})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.SeriesMain().Selection().Entity == eBody; }));
    const int pass = form.SeriesMain().Selection().Items(ePass);
    // Another program adds a customer while the window is open: only a reload shows it.
    Run(QStringLiteral("INSERT INTO Customer (Id, Label) VALUES (2, 'Kunde 2')"));

    TFormSeriesDefine &define = OpenDefine(form);
    EXPECT_EQ(define.windowTitle(), QStringLiteral("Vorgaben für Reihenmessung"));
    EXPECT_EQ(define.parentWidget(), &form) << "owned by the series window";
    EXPECT_TRUE(define.isWindow());
    Keep(define, "SeriesDefine");
    define.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return DefineWindow() == nullptr; }));

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return NodeOf(form.SeriesMain().TreeAgent(), "Customer", 2) != nullptr; }));
    const TNodePath &selected = form.SeriesMain().TreeAgent().Selection();
    EXPECT_EQ(selected.Entity, eBody);
    for (TEntity entity : {eCustomer, eProject, eInspection, eBody})
        EXPECT_EQ(selected.Items(entity), 1) << entity;
    EXPECT_EQ(form.SeriesMain().Selection().Items(ePass), pass) << "the new pass stays prepared";
}

TEST_P(SeriesDataTest, UnpluggingTheScannerShowsItsLossInWindowTextColour)
{
    TFormSeriesData &form = OpenSeries();
    ASSERT_TRUE(Drop(form, ScannedFiles(2, {QStringLiteral("U-1")})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.SeriesMain().Selection().Entity == eBody; }));
    ASSERT_NE(form.SeriesMain().BarcodeSync().Reader().Scanner(), nullptr);
    EXPECT_NE(form.ScannerPanel()->text(), QStringLiteral("Barcode-Scanner fehlt"));

    // The simulated scanner never stays through a change of devices.
    form.DeviceChange();
    EXPECT_EQ(form.ScannerPanel()->text(), QStringLiteral("Barcode-Scanner fehlt"));
    EXPECT_EQ(form.ScannerPanel()->palette().color(QPalette::WindowText),
              QApplication::palette(form.ScannerPanel()).color(QPalette::WindowText));
    EXPECT_NE(form.ScannerPanel()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(form.ScannerPanel()->isVisible());
    Keep(form, "SeriesDataNoScanner");
}

TEST_P(SeriesDataTest, TheStatusBarFollowsThePointsListAndTheListsShowTheirColumnsWhole)
{
    TFormSeriesData &form = OpenSeries();
    ASSERT_TRUE(Drop(form, ScannedFiles(2, {QStringLiteral("U-1")})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.SeriesMain().Selection().Entity == eBody; }));

    // Every column of the points list as wide as its texts and in view; the property values take the
    // rest of their list and no more.
    QTreeView &points = *form.FrameSeries().ListPunkt();
    ASSERT_TRUE(QTest::qWaitFor([&] { return points.model()->rowCount() > 0; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QAbstractItemModel &model = *points.model();
    for (int column = 0; column < model.columnCount(); ++column) {
        int widest = points.header()->sectionSizeHint(column);
        for (int row = 0; row < model.rowCount(); ++row)
            widest = std::max(
                widest, points.fontMetrics().horizontalAdvance(model.index(row, column).data().toString()));
        EXPECT_GE(points.header()->sectionSize(column), widest)
            << model.headerData(column, Qt::Horizontal).toString().toStdString();
    }
    EXPECT_LE(points.header()->length(), points.viewport()->width()) << "no column cut off";
    QTreeView &props = *form.FrameProp().ListView();
    EXPECT_EQ(props.header()->length(), props.viewport()->width());

    // The third panel ends under the points list, however the window or the lists' divider moves.
    QSplitter &lists = *form.FrameSeries().PanelList();
    const std::function<void()> moves[] = {
        [&] { form.resize(1200, 700); },
        [&] {
            lists.setSizes({380, lists.width() - 380});
        },
        [&] { form.resize(900, 560); },
    };
    for (std::size_t i = 0; i < std::size(moves); ++i) {
        SCOPED_TRACE(i);
        const int before = points.width();
        moves[i]();
        ASSERT_TRUE(QTest::qWaitFor([&] { return points.width() != before; })) << "the points list resized";
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return form.StatusPanel(2)->width() == points.width() - form.StatusPanel(1)->width() + 6;
        })) << form.StatusPanel(2)->width()
            << " for a points list of " << points.width();
    }

    // The scanner panel: its picture at the left, the text from 18 pixels on.
    QLabel &scanner = *form.ScannerPanel();
    ASSERT_FALSE(scanner.text().isEmpty());
    const QImage shot = scanner.grab().toImage();
    // The first column from from on with a pixel clearly off the panel's background, -1 for none.
    const int background = scanner.palette().color(QPalette::Window).lightness();
    const auto inkColumn = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (std::abs(shot.pixelColor(x, y).lightness() - background) > 60)
                    return x;
        return -1;
    };
    EXPECT_GE(inkColumn(0, 16), 0) << "the scanner picture";
    EXPECT_EQ(inkColumn(16, 18), -1) << "nothing between picture and text";
    EXPECT_GE(inkColumn(18, shot.width()), 18) << "the text";
    Keep(form, "SeriesDataStatusBar");
}

// At the window's first width, a refusal too long for the room beside the scanner's panel is cut with an
// ellipsis inside its own panel and shown whole as its tip; the scanner's panel beside it keeps its text
// whole. A short review fits and has no tip.
TEST_P(SeriesDataTest, ALongReviewIsCutInItsOwnPanelAndShownWholeAsItsTip)
{
    TFormSeriesData &form = OpenSeries();
    ASSERT_TRUE(Drop(form, ScannedFiles(2, {QStringLiteral("U-1")})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.SeriesMain().Selection().Entity == eBody; }));
    form.resize(900, 560);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.DeviceChange();
    QLabel &scanner = *form.ScannerPanel();
    ASSERT_EQ(scanner.text(), QStringLiteral("Barcode-Scanner fehlt"));
    QLabel &panel = *form.StatusPanel(2);
    // The tip the panel shows when the mouse rests on it; empty for none.
    const auto tip = [&panel] {
        QToolTip::hideText();
        // A tip goes a moment after it is told to.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        QHelpEvent rest(QEvent::ToolTip, panel.rect().center(), panel.mapToGlobal(panel.rect().center()));
        QApplication::sendEvent(&panel, &rest);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };

    const struct
    {
        QString Review;
        bool Cut;
    } reviews[] = {
        {QStringLiteral("Richtlinie verträgt sich nicht mit der Vorgabe"), true},
        {QStringLiteral("Kurz"), false},
    };
    for (const auto &review : reviews) {
        SCOPED_TRACE(review.Review.toStdString());
        form.SeriesMain().Common().Reviews().SetReview(revSync, true, review.Review);
        const QString shown = QStringLiteral("Abgleich nicht möglich: ") + review.Review;
        ASSERT_EQ(panel.text(), shown);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_LE(panel.geometry().right(), scanner.geometry().left()) << "the panels overlap";
        EXPECT_LE(scanner.geometry().right(), form.statusBar()->contentsRect().right());
        EXPECT_GE(scanner.contentsRect().width(),
                  TScannerPanel::TextOffset + scanner.fontMetrics().horizontalAdvance(scanner.text()))
            << "the scanner's text is cut";
        const bool cut = panel.contentsRect().width() < panel.fontMetrics().horizontalAdvance(shown);
        EXPECT_EQ(cut, review.Cut);
        EXPECT_EQ(tip().toStdString(), review.Cut ? shown.toStdString() : std::string());
        if (review.Cut)
            Keep(form, "SeriesDataLongReview");
    }
}

// The mouse over a greyed report button: the third status panel says why the button is greyed, with no
// tip of the button covering it, until the mouse leaves; then the review is back, which for a flagged
// review says that the synchronisation is refused. Over a button in use the panel keeps the review.
TEST_P(SeriesDataTest, TheGreyedReportButtonsSayWhyWhileTheMouseIsOverThem)
{
    // A second rule, so that the tree offers the rules to choose from.
    Run(QStringLiteral("INSERT INTO Inspection (Id, Project, Label) VALUES (2, 1, 'Zweite')"));
    TFormSeriesData &form = OpenSeries();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QLabel &panel = *form.StatusPanel(2);
    // A rule clicked, no body: the selection's review is flagged and the report out of reach.
    TNode *rule = NodeOf(form.SeriesMain().TreeAgent(), QStringLiteral("Inspection"), 2);
    ASSERT_NE(rule, nullptr);
    Click(*form.TreeView(), *rule);
    const TReviews &reviews = form.SeriesMain().Common().Reviews();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reviews.GetItem(revSelection).Error; }));
    const QString selection = reviews.GetItem(revSelection).Msg;
    ASSERT_FALSE(selection.startsWith(QStringLiteral("Abgleich"))) << selection.toStdString();
    const QString review = QStringLiteral("Abgleich nicht möglich: ") + selection;
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.text() == review; })) << panel.text().toStdString();

    auto &toolBar = *form.findChild<QToolBar *>(QStringLiteral("ToolBar"));
    const auto moveTo = [&form](QWidget &widget) {
        QTest::mouseMove(form.windowHandle(), widget.mapTo(&form, widget.rect().center()));
    };
    const struct
    {
        const char *Action;
        const char *Hint;
    } tools[] = {
        {"ActionPreview", "Vorschau nicht möglich wegen fehlendem Abgleich"},
        {"ActionPrint", "Drucken nicht möglich wegen fehlendem Abgleich"},
        {"ActionExport", "Export nicht möglich wegen fehlendem Abgleich"},
    };
    // The mouse comes into the window (over the lists: a window placed away from the offscreen cursor has
    // not had it yet), then goes from one button straight to the next along the tool bar.
    moveTo(*form.FrameSeries().ListMess());
    for (const auto &tool : tools) {
        SCOPED_TRACE(tool.Action);
        QWidget &button = *toolBar.widgetForAction(form.Action(QString::fromLatin1(tool.Action)));
        ASSERT_FALSE(button.isEnabled());
        moveTo(button);
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel.text() == QString::fromUtf8(tool.Hint); }))
            << panel.text().toStdString();
        EXPECT_TRUE(panel.isVisible());
        EXPECT_GE(panel.contentsRect().width(), panel.fontMetrics().horizontalAdvance(panel.text()))
            << "the hint is read whole";
        EXPECT_EQ(form.statusBar()->currentMessage(), QString()) << "the button's own tip covers the panel";
        if (QLatin1String(tool.Action) == QLatin1String("ActionPrint"))
            Keep(form, "SeriesDataGreyedPrint");
    }
    moveTo(*form.FrameSeries().ListMess());
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.text() == review; })) << panel.text().toStdString();
    Keep(form, "SeriesDataRefused");

    // A stored pass is reported: over its print button the panel goes on showing the review.
    ASSERT_TRUE(Drop(form, ScannedFiles(2, {QStringLiteral("U-1")})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.SeriesMain().Selection().Entity == eBody; }));
    const int pass = form.SeriesMain().Selection().Items(ePass);
    Run(QStringLiteral("UPDATE Pass SET Operator = 1 WHERE Id = %1").arg(pass));
    ClickTool(form, "ActionSync");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Action(QStringLiteral("ActionPrint"))->isEnabled(); }));
    const QString shown = panel.text();
    moveTo(*toolBar.widgetForAction(form.Action(QStringLiteral("ActionPrint"))));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.text(), shown);
}

TEST_P(SeriesDataTest, TheRoutingActionFollowsTheSelectedRulesDocument)
{
    Run(QStringLiteral("INSERT INTO Inspection (Id, Project, Label, Document) VALUES (2, 1, 'Mit Zettel', "
                       "'Zettel.htm')"));
    TFormSeriesData &form = OpenSeries();
    QAction &route = *form.Action(QStringLiteral("ActionRouteShow"));
    EXPECT_FALSE(route.isEnabled()) << "nothing selected";
    const struct
    {
        int Inspection;
        bool Enabled;
    } cases[] = {{2, true}, {1, false}, {2, true}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Inspection);
        TNode *rule = NodeOf(form.SeriesMain().TreeAgent(), QStringLiteral("Inspection"), row.Inspection);
        ASSERT_NE(rule, nullptr);
        Click(*form.TreeView(), *rule);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return form.SeriesMain().Selection().Items(eInspection) == row.Inspection; }));
        EXPECT_EQ(route.isEnabled(), row.Enabled);
        EXPECT_EQ(form.Routing(), row.Enabled ? QStringLiteral("Zettel.htm") : QString());
    }
}

TEST_P(SeriesDataTest, DroppedFilesFindTheirBodyByTheScanAndAreWrittenAsAPassUnderIt)
{
    Run(QStringLiteral("INSERT INTO Body (Id, Project, BodyType, Label) VALUES (2, 1, 1, 'Wagen 2')"));
    Run(QStringLiteral("UPDATE Unit SET Body = 2 WHERE Id = 2"));
    // Two operators: the tester is the operator's choice, not the only one there is.
    Run(QStringLiteral("INSERT INTO Operator (Id, Label) VALUES (2, 'Olga Ostrowski')"));
    TFormSeriesData &form = OpenSeries();
    ASSERT_TRUE(Drop(form, ScannedFiles(2, {QStringLiteral("U-2")})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.SeriesMain().Selection().Entity == eBody; }));
    EXPECT_EQ(form.SeriesMain().ScanResult(), brOk);
    EXPECT_EQ(form.ScannerPanel()->text(), QStringLiteral("Barcode-Zuordnung erfolgreich"));
    EXPECT_EQ(form.SeriesMain().Selection().Items(eBody), 2) << "the scanned unit's body";
    EXPECT_EQ(form.FrameProp().LabelProp()->text(), QStringLiteral("Eigenschaften für neuen Durchgang"));
    EXPECT_TRUE(form.Action(QStringLiteral("ActionSync"))->isEnabled());
    EXPECT_FALSE(form.Action(QStringLiteral("ActionPreview"))->isEnabled());

    // The new pass's properties, the tester picked by typing the name into the row's editor.
    QTreeView &props = *form.FrameProp().ListView();
    for (const char *caption : {"Prüfer", "Zeitpunkt", "Report-Stil", "Bemerkung", "Temperatur", "Feuchte"})
        EXPECT_TRUE(ValueCell(props, QString::fromUtf8(caption)).isValid()) << caption;
    EXPECT_EQ(ValueCell(props, QStringLiteral("Prüfer")).data().toString(), QString());
    TypeChoice(props, QStringLiteral("Prüfer"), QStringLiteral("Olga Ostrowski"));
    EXPECT_EQ(ValueCell(props, QStringLiteral("Prüfer")).data().toString(), QStringLiteral("Olga Ostrowski"));
    Keep(form, "SeriesDataNewPass");

    const int pass = form.SeriesMain().Selection().Items(ePass);
    ClickTool(form, "ActionSync");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.SeriesMain().SyncPass() == pass; }));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Result WHERE Pass = %1").arg(pass)).toInt(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Operator FROM Pass WHERE Id = %1").arg(pass)).toInt(), 2)
        << "the pass carries the tester entered in its properties";
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Operator")).toInt(), 2) << "no operator made anew";
    TNode *written = NodeOf(form.SeriesMain().TreeAgent(), QStringLiteral("Pass"), pass);
    ASSERT_NE(written, nullptr);
    TNode *body = written->Parent();
    while (body && body->NodeType()->Name() != QStringLiteral("Body"))
        body = body->Parent();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->DataID(), 2) << "the pass shows under its body";
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Action(QStringLiteral("ActionPreview"))->isEnabled(); }))
        << "a stored pass is reported";
    Keep(form, "SeriesDataWritten");
}

TEST_P(SeriesDataTest, TheDefinitionWindowShowsARecordWithItsHintsAndRenamesItForTheSeriesTree)
{
    TFormSeriesData &form = OpenSeries();
    TFormSeriesDefine &define = OpenDefine(form);
    TTreeAgentBasic &tree = define.SeriesMain().TreeAgent();

    // A click on a record shows its properties with the hints of its node.
    TNode *customer = NodeOf(tree, QStringLiteral("Customer"), 1);
    ASSERT_NE(customer, nullptr);
    Click(*define.TreeView(), *customer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return define.SeriesMain().PropAgent().OpenEntity() == eCustomer; }));
    auto *nodeHint = define.findChild<QLabel *>(QStringLiteral("LabelNodeHint"));
    EXPECT_FALSE(define.FrameProp().LabelProp()->text().isEmpty());
    EXPECT_EQ(nodeHint->text(), define.SeriesMain().DataMain().Redirect().NodeHint(tree.Selection()));
    EXPECT_EQ(define.StatusPanel(0)->width(),
              define.findChild<QWidget *>(QStringLiteral("PanelTree"))->width());

    // Renamed in the tree with F2 as the user does.
    QTest::keyClick(define.TreeView(), Qt::Key_F2);
    TypeName(QStringLiteral("Kunde A"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return Scalar(QStringLiteral("SELECT Label FROM Customer WHERE Id = 1")).toString() == "Kunde A";
    }));
    Keep(define, "SeriesDefineRenamed");

    // Closed, the series window's tree shows the new name.
    define.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return DefineWindow() == nullptr; }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const TNode *shown = NodeOf(form.SeriesMain().TreeAgent(), QStringLiteral("Customer"), 1);
        return shown && shown->Text() == QStringLiteral("Kunde A");
    }));
}

TEST_P(SeriesDataTest, AMeasurementOfAStoredPassIsShownFromTheDatabaseAnyOtherFromItsFile)
{
    TFormSeriesData &form = OpenSeries();
    const QStringList paths = ScannedFiles(2, {});
    ASSERT_TRUE(Drop(form, paths));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.SeriesMain().Selection().Entity == eBody; }));
    ShowFirstMeasurement(form);
    EXPECT_EQ(Main.Loaded, QStringList{paths.first()});
    EXPECT_TRUE(Main.Assigned.isEmpty());

    const int pass = form.SeriesMain().Selection().Items(ePass);
    Run(QStringLiteral("UPDATE Pass SET Operator = 1 WHERE Id = %1").arg(pass));
    ClickTool(form, "ActionSync");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.SeriesMain().SyncPass() == pass; }));
    Main.Loaded.clear();
    ShowFirstMeasurement(form);
    EXPECT_TRUE(Main.Loaded.isEmpty());
    ASSERT_EQ(Main.Assigned.size(), 1);
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT Pass FROM Result WHERE Id = %1").arg(Main.Assigned.first())).toInt(),
        pass);
    EXPECT_TRUE(Main.Built) << "the measurement is built from its stored result";
}

} // namespace
