#include "app/limits/Frame_Note.h"
#include "app/limits/Frame_Prop.h"
#include "app/limits/Rule.Forms.h"
#include "app/main/Main.Dialogs.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/registry/tests/TempHives.h"
#include "measurement/Files.Meas.h"
#include "measurement/Measure.Options.h"
#include "measurement/Rule.Result.h"
#include "measurement/tests/MeasSample.h"
#include "series/Series.Common.h"
#include "series/Series.Expr.Sync.h"
#include "series/Series.MessAgent.h"
#include "series/Series.PunktAgent.h"
#include "series/Series.Template.h"
#include "series/tests/SeriesSample.h"
#include "serieswindows/Series.Expr.Form.h"
#include "serieswindows/Series.Frame.h"
#include "serieswindows/Series.OptionForm.h"
#include "serieswindows/SeriesWindows.h"
#include "serieswindows/tests/SeriesDrop.h"
#include "testsupport/Caught.h"
#include "ui/controls/ExtCtrlsX.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/RichEditX.h"
#include "ui/tests/DialogBusFixture.h"
#include "ui/tests/Screenshot.h"
#include "uicore/dialogs/Messaging.Messages.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
constexpr TRichtlinie Standard = richtKfz1;

// A point of the template: a title, or a blank point for an empty title.
PPunkt Point(const QString &title)
{
    if (title.isEmpty())
        return TPunkt::Create();
    return TPunkt::Create(QString(), title, QString(), ptNone, TemplateRulePoint(Standard), false, false,
                          TLimit());
}

// Answers the next run of the file dialog with name; an empty name cancels it.
void Answer(QFileDialog &dialog, const QString &name, const QString &filter = QString())
{
    QTimer::singleShot(0, &dialog, [&dialog, name, filter] {
        if (name.isEmpty()) {
            dialog.reject();
            return;
        }
        if (!filter.isEmpty())
            dialog.selectNameFilter(filter);
        if (QWidget *focus = dialog.focusWidget())
            focus->clearFocus();
        dialog.selectFile(name);
        static_cast<QDialog &>(dialog).accept();
    });
}

class SeriesExprTest : public DialogBusFixture
{
protected:
    TempHives hives;
    TSampleFolder folder;
    TMeasOptions measOptions;

    void SetUp() override
    {
        DialogBusFixture::SetUp();
        measOptions.SensPath = folder.Path(QStringLiteral("Messungen"));
        SetProgramMeasOptions(&measOptions);
    }
    void TearDown() override
    {
        SetProgramMeasOptions(nullptr);
        SetDebugFlags({});
        DialogBusFixture::TearDown();
    }

    // A template of the standard with object "Halle 3", a remark and points of these titles.
    QString WriteTemplate(const QString &name, const QStringList &titles, bool noEdit = false)
    {
        TPunkt::CreateOwnerList();
        const QString path = folder.Path(name);
        std::unique_ptr<ITemplate> written = TTemplate::Create(path);
        written->NewRule(Standard);
        TRule &rule = *written->GetRule();
        rule.Prop.Bas.Objekt = string64(QStringLiteral("Halle 3"));
        rule.Bemerkung = QStringLiteral("Vorlagenbemerkung");
        for (const QString &title : titles)
            written->Punkte().Add(Point(title));
        written->SetNoEditPunkte(noEdit);
        written->SaveFile(path);
        TPunkt::FreeOwnerList();
        return path;
    }

    // The window as the form manager leaves it: shown, its start after showing done.
    std::unique_ptr<TFormSeriesExpr> Shown(const QString &startFile = QString())
    {
        auto form = std::make_unique<TFormSeriesExpr>(nullptr, TSeriesProgram{});
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        if (!startFile.isEmpty()) {
            TStartNotice notice(startFile);
            QCoreApplication::sendEvent(form.get(), &notice);
        }
        form->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->SeriesExpr().Rule() != nullptr; }));
        QTest::qWait(0);
        return form;
    }

    // Measurements 1 to count of one block, or each of a block of its own from block on.
    QStringList Samples(int count, int block = 20, bool ownBlocks = false)
    {
        QStringList files;
        for (int k = 1; k <= count; ++k)
            files << SaveSample(folder.Path(QStringLiteral("m%1.qzdx").arg(k)),
                                {.Block = ownBlocks ? block + k : block, .MessNum = k, .Standard = Standard});
        return files;
    }

    static TPunktAgent &Points(TFormSeriesExpr &form)
    {
        return form.SeriesExpr().Common().Agents()->PunktAgent();
    }
    static QAction &Action(TFormSeriesExpr &form, const char *name)
    {
        return *form.Action(QString::fromLatin1(name));
    }
};

// The measuring point a file on disk carries.
QString MesspunktOnDisk(const QString &path)
{
    TMeasFile disk(path);
    return disk.Rule().Prop.Bas.Messpunkt.ToString();
}
} // namespace

// The status bar tells a refusal from a reason by the kind of the review, whatever language its words
// are in: a refusal stands alone, a flagged reason follows the window's own introduction once.
TEST_F(SeriesExprTest, TheReviewsKindDecidesItsIntroductionInAnyLanguage)
{
    class TEnglish : public QTranslator
    {
    public:
        QString translate(const char *, const char *source, const char *, int) const override
        {
            const QByteArray text(source);
            if (text == "Abgleich nicht möglich:")
                return QStringLiteral("Cannot synchronise:");
            if (text == "Keine Messungen vorhanden")
                return QStringLiteral("No measurements");
            if (text == "Richtlinie verträgt sich nicht mit der Vorgabe")
                return QStringLiteral("The standard differs");
            return {};
        }
    } english;
    QCoreApplication::installTranslator(&english);
    const auto removed = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
    const auto form = Shown();
    EXPECT_EQ(form->StatusPanel(2)->text().toStdString(), "Cannot synchronise: No measurements");

    // A measurement of another standard than the series'.
    ASSERT_TRUE(Drop(*form, {SaveSample(folder.Path(QStringLiteral("kom.qzdx")), {.Standard = richtKom})}));
    EXPECT_EQ(form->StatusPanel(2)->text().toStdString(), "Cannot synchronise: The standard differs");
}

TEST_F(SeriesExprTest, WithoutTemplateTheWindowStartsWithANewOne)
{
    const auto form = Shown();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Messreihe"));
    EXPECT_EQ(form->FrameSeries().ListPunkt()->model()->rowCount(), 1) << "a free row for the first point";
    EXPECT_EQ(form->StatusPanel(2)->text(),
              QStringLiteral("Abgleich nicht möglich: Keine Messungen vorhanden"));
    EXPECT_FALSE(Action(*form, "ActionSync").isEnabled());
    ASSERT_NE(form->FrameProp(), nullptr);
    EXPECT_EQ(form->FrameProp()->Rule(), form->SeriesExpr().Rule()) << "the frame edits the series rule";
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("LabelNote"))->text(),
              QStringLiteral("Bemerkungen zu dieser Messreihe:"));
    // Saving a template that has no file yet asks for a name; a cancelled dialog saves nothing.
    bool asked = false;
    QTimer::singleShot(0, form.get(), [&] {
        asked = form->SaveVorlageDialog().isVisible();
        form->SaveVorlageDialog().reject();
    });
    Action(*form, "ActionSaveVorlage").trigger();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(form->SeriesExpr().TemplateFileName().isEmpty());
}

// A main window whose form manager has the named windows and the series windows registered, as the
// program makes them; the manager goes with it.
struct NamedWindows
{
    QWidget MainWindow;
    TSeriesLinks Links;
    TFormManager *Manager = TFormManager::Create(
        QStringLiteral("Main"), &MainWindow, QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));

    NamedWindows()
    {
        TDialogs::RegisterDialogs(*Manager);
        RegisterSeriesForms(*Manager, Links);
    }
    ~NamedWindows() { TFormManager::Free(); }
    NamedWindows(const NamedWindows &) = delete;
    NamedWindows &operator=(const NamedWindows &) = delete;
};

// The program opens the window by its name through the form manager, which scans its look and shows it
// before the window's own start has run: the properties frame of the series' standard comes with that
// start, in view and editing the series rule.
TEST_F(SeriesExprTest, OpenedByItsNameTheWindowShowsThePropertiesFrameOfItsStandard)
{
    NamedWindows named;
    TFormManager *manager = named.Manager;

    manager->ShowForm(QStringLiteral("Series.Expr"), QString());
    auto *form = qobject_cast<TFormSeriesExpr *>(manager->FormLook(QStringLiteral("Series.Data")).Form());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->FrameProp() && form->FrameProp()->isVisible(); }));
    QTest::qWait(0);
    TFrameProp &frame = *form->FrameProp();
    const std::unique_ptr<TFrameProp> expected(GetFramePropClass(DefaultStandard())(nullptr));
    EXPECT_EQ(frame.metaObject(), expected->metaObject());
    EXPECT_EQ(frame.Rule(), form->SeriesExpr().Rule());
    EXPECT_TRUE(frame.EditPruefer->isVisible());
    const QRect inWindow(frame.mapTo(form, QPoint()), frame.size());
    EXPECT_TRUE(form->rect().contains(inWindow)) << "the whole frame lies in the window";
    EXPECT_GE(frame.height(), frame.EditPruefer->geometry().bottom()) << "the frame is not squeezed";
    // The left pane opens as wide as the frame's fields: none is cut off at its edge.
    for (QWidget *field : frame.findChildren<QWidget *>()) {
        if (!field->isVisible() || !(qobject_cast<QLineEdit *>(field) || qobject_cast<QComboBox *>(field) ||
                                     qobject_cast<QAbstractSpinBox *>(field)))
            continue;
        EXPECT_EQ(field->visibleRegion().boundingRect(), field->rect()) << field->objectName().toStdString();
    }
    // The wider pane leaves the lists less room; the points list still shows its columns whole.
    const QTreeView &points = *form->FrameSeries().ListPunkt();
    EXPECT_GE(points.viewport()->width(), points.header()->length());
    Keep(*form, "SeriesExprByName");
}

// The menu bar offers no menu that opens empty: the express series has nothing to view.
TEST_F(SeriesExprTest, TheMenuBarOffersNoEmptyMenu)
{
    const auto form = Shown();
    QStringList offered;
    for (QAction *action : form->menuBar()->actions())
        if (action->isVisible() && action->menu()) {
            offered << action->menu()->objectName();
            EXPECT_FALSE(action->menu()->isEmpty()) << action->menu()->objectName().toStdString();
        }
    EXPECT_FALSE(offered.contains(QStringLiteral("MenuAnsicht"))) << offered.join(u' ').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("MenuDatei")));
}

TEST_F(SeriesExprTest, ATemplateBringsItsPointsRemarkAndName)
{
    const QString path = WriteTemplate(QStringLiteral("Halle.qzrx"), {"A", "B", "C"}, true);
    const auto form = Shown(path);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Messreihe  [Halle]"));
    EXPECT_EQ(form->FrameSeries().ListPunkt()->model()->rowCount(), 4) << "three points and a free row";
    EXPECT_EQ(form->FrameNote().RichEdit()->toPlainText(), QStringLiteral("Vorlagenbemerkung"));
    EXPECT_EQ(form->FrameProp()->Rule(), form->SeriesExpr().Rule());
    EXPECT_EQ(form->SeriesExpr().Rule()->Prop.Bas.Objekt.ToString(), QStringLiteral("Halle 3"));
    EXPECT_FALSE(Points(*form).AllowEdit()) << "the template forbids editing its points";
    EXPECT_TRUE(form->close());
    EXPECT_EQ(form->DefaultFile(), path) << "the next start opens it again";

    SetDebugFlags({debugMesspunkteBearbeitbar});
    const auto again = Shown();
    EXPECT_EQ(again->SeriesExpr().TemplateFileName(), path);
    EXPECT_TRUE(Points(*again).AllowEdit()) << "the debug flag allows editing all the same";
}

// The program keeps the series windows' links: every window the names make is handed to it, which is
// where the program connects the main window's signals, and the options dialog edits the window made
// last while that lives, asking for it each time it shows.
TEST_F(SeriesExprTest, AWindowMadeByItsNameIsHandedOnAndTheOptionsDialogReachesItWhileItLives)
{
    NamedWindows named;
    TSeriesLinks &links = named.Links;
    TFormManager *manager = named.Manager;
    QList<TFormSeries *> opened;
    links.OnOpened = [&opened](TFormSeries &series) { opened << &series; };

    manager->ShowForm(QStringLiteral("Series.Expr"), QString());
    QPointer<TFormSeriesExpr> form =
        qobject_cast<TFormSeriesExpr *>(manager->FormLook(QStringLiteral("Series.Data")).Form());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Messreihe"));
    EXPECT_EQ(opened, QList<TFormSeries *>{form.data()});
    EXPECT_EQ(links.Open, form);

    // The dialog as the look keeps it, or anew where closing freed it.
    const auto dialog = [manager] {
        return qobject_cast<TFormReiheOpt *>(manager->FormLook(QStringLiteral("Series.Option")).CreateForm());
    };
    ASSERT_NE(dialog(), nullptr);
    form->SetOptions({roNoChart});
    dialog()->show();
    EXPECT_EQ(dialog()->Options(), TROptions{roNoChart});
    dialog()->ShowOptions({roAverage});
    dialog()->accept();
    EXPECT_EQ(form->GetOptions(), TROptions{roAverage});

    form->setAttribute(Qt::WA_DeleteOnClose);
    form->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }));
    EXPECT_EQ(links.Open, nullptr);
    dialog()->show();
    EXPECT_EQ(dialog()->Options(), TROptions{}) << "the dialog does not reach the window gone";
    dialog()->accept();
}

// Started through the form manager, as the main window's series command starts it: a damaged template
// is reported once and no later start repeats it, so that the series opens the main window's block again;
// a good template given once is not read again (nor asked about) at every later start.
TEST_F(SeriesExprTest, ALaterStartRepeatsNeitherAFailedNorAnOpenTemplate)
{
    NamedWindows named;
    TFormManager *manager = named.Manager;
    int errors = 0;
    listen<TDlgMessageException>([&](QObject *, TDlgMessageException &) { ++errors; });
    listen<TDlgMessageError>([&](QObject *, TDlgMessageError &) { ++errors; });
    int asked = 0;
    listen<TDlgMessageConfirmExt>([&](QObject *, TDlgMessageConfirmExt &message) {
        ++asked;
        message.Confirmed = false;
    });
    const QString broken = folder.Path(QStringLiteral("Kaputt.qzrx"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keine Vorlage");
    file.close();
    // Every start of the series window ends with what the form manager posts after it.
    const auto start = [&](const QString &command) {
        manager->ShowForm(QStringLiteral("Series.Expr"), command);
        QTest::qWait(300);
    };

    start(broken);
    auto *form = qobject_cast<TFormSeriesExpr *>(manager->FormLook(QStringLiteral("Series.Data")).Form());
    ASSERT_NE(form, nullptr);
    // The report comes from the posted read, which a loaded machine may not have reached in the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return errors == 1; }));
    start(QString());
    start(QString());
    EXPECT_EQ(errors, 1) << "the damaged template is not handed on again";
    EXPECT_TRUE(manager->FormLook(QStringLiteral("Series.Data")).Command().isEmpty());

    const QString good = WriteTemplate(QStringLiteral("Gut.qzrx"), {"A", "B"});
    start(good);
    ASSERT_EQ(form->SeriesExpr().TemplateFileName(), good);
    form->FrameNote().OnChange(form->FrameNote());
    ASSERT_TRUE(form->BemDirty());
    start(QString());
    EXPECT_EQ(asked, 0) << "the open template is not read again, so nothing is asked";
    EXPECT_TRUE(form->BemDirty());
    EXPECT_EQ(errors, 1);
}

TEST_F(SeriesExprTest, AnUnreadableTemplateLeavesTheSeriesAsItWas)
{
    const QString path = WriteTemplate(QStringLiteral("Gut.qzrx"), {"A", "B"});
    const auto form = Shown(path);
    const QString broken = folder.Path(QStringLiteral("Kaputt.qzrx"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keine Vorlage");
    file.close();
    EXPECT_ANY_THROW(form->OpenTemplate(broken));
    EXPECT_EQ(form->SeriesExpr().TemplateFileName(), path);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Messreihe  [Gut]"));
    EXPECT_EQ(Points(*form).Punkte().Count(), 3);
}

// Row i pairs point i with measurement i, in the files and in the report alike: a blank point between
// named ones leaves its file's own measuring point and stays out of the report.
TEST_F(SeriesExprTest, SynchronisingAndTheReportPairByRow)
{
    const QString path = WriteTemplate(QStringLiteral("Reihe.qzrx"), {"A", "B", "C"});
    const auto form = Shown(path);
    const QStringList files = Samples(3);
    const QString own = MesspunktOnDisk(files[1]);
    ASSERT_TRUE(Drop(*form, {files[0]}));
    ASSERT_EQ(form->SeriesExpr().DataList().Count(), 4) << "the whole block, with the free row";
    // The operator empties the middle point.
    Points(*form).Punkte()[1]->SetMesspunkt(QString());
    ASSERT_TRUE(Points(*form).Punkte()[1]->Blank());

    ASSERT_TRUE(Action(*form, "ActionSync").isEnabled()) << form->StatusPanel(2)->text().toStdString();
    Action(*form, "ActionSync").trigger();
    EXPECT_EQ(MesspunktOnDisk(files[0]), QStringLiteral("A"));
    EXPECT_EQ(MesspunktOnDisk(files[1]), own);
    EXPECT_EQ(MesspunktOnDisk(files[2]), QStringLiteral("C"));

    const std::unique_ptr<TResultSet> set = form->SeriesExpr().BuildResultSet();
    ASSERT_EQ(set->Count(), 2);
    EXPECT_EQ((*set)[0].FPointID, QStringLiteral("A"));
    EXPECT_EQ((*set)[0].FMeasName, form->SeriesExpr().DataList()[0]->ShortName());
    EXPECT_EQ((*set)[1].FPointID, QStringLiteral("C"));
    EXPECT_EQ((*set)[1].FMeasName, form->SeriesExpr().DataList()[2]->ShortName());
}

// The pictures of the lists as the operator reads them: beside "Ja" the tick, beside "Nein" the cross,
// beside "--" none; no other cell of either list shows a cross.
TEST_F(SeriesExprTest, TheRatingsPictureSaysWhatItsTextSays)
{
    const auto form = Shown(WriteTemplate(QStringLiteral("Reihe.qzrx"), {"A", "B", "C"}));
    // The tagged format keeps a measurement rated neither way as it is.
    const struct
    {
        const char *File;
        TValid Rating;
        const char *Text;
        bool Tick;
        bool Cross;
    } rows[] = {{"m1.qzdx", fGood, "Ja", true, false},
                {"m2.qzdx", fBad, "Nein", false, true},
                {"m3.qzd", fUndef, "--", false, false}};
    QStringList files;
    for (int row = 0; row < 3; ++row) {
        const QString path = SaveSample(folder.Path(QString::fromLatin1(rows[row].File)),
                                        {.Block = 20, .MessNum = row + 1, .Standard = Standard});
        TMeasFile file(path);
        file.Rule().Valid = rows[row].Rating;
        file.SaveFile(path);
        files << path;
    }
    ASSERT_TRUE(Drop(*form, files));
    QTreeView &measurements = *form->FrameSeries().ListMess();
    const QAbstractItemModel &model = *measurements.model();
    int rating = -1;
    for (int column = 0; column < model.columnCount(); ++column)
        if (model.headerData(column, Qt::Horizontal).toString() == QStringLiteral("i.O."))
            rating = column;
    ASSERT_GE(rating, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    Keep(*form, "SeriesRatings");

    // The clearly red and the clearly green pixels of the picture at the left of a cell.
    struct TInk
    {
        int Red = 0;
        int Green = 0;
    };
    const auto ink = [](QTreeView &list, const QModelIndex &cell) {
        const QImage shot = list.viewport()->grab().toImage();
        const QRect rect = list.visualRect(cell);
        TInk found;
        for (int x = rect.left() + 4; x < rect.left() + 20; ++x)
            for (int y = rect.top() + 1; y < rect.top() + 17; ++y) {
                const QColor pixel = shot.pixelColor(x, y);
                found.Red += pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 90;
                found.Green += pixel.green() > 100 && pixel.red() < 80 && pixel.blue() < 130;
            }
        return found;
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(rows[row].Text);
        const QModelIndex cell = model.index(row, rating);
        ASSERT_EQ(cell.data().toString(), QString::fromUtf8(rows[row].Text));
        const TInk picture = ink(measurements, cell);
        EXPECT_EQ(picture.Green > 0, rows[row].Tick) << picture.Green;
        EXPECT_EQ(picture.Red > 0, rows[row].Cross) << picture.Red;
    }
    for (QTreeView *list : {form->FrameSeries().ListPunkt(), &measurements})
        for (int row = 0; row < list->model()->rowCount(); ++row)
            for (int column = 0; column < list->model()->columnCount(); ++column) {
                if (list == &measurements && column == rating)
                    continue;
                EXPECT_EQ(ink(*list, list->model()->index(row, column)).Red, 0)
                    << list->objectName().toStdString() << " " << row << " " << column;
            }
}

// Measurements of one block that share their ident would get one name in the object folder: the
// synchronisation refuses before it writes or moves any file, instead of stopping after the first.
TEST_F(SeriesExprTest, NamesClashingInTheObjectFolderStopTheSyncBeforeAnyFile)
{
    const auto form = Shown(WriteTemplate(QStringLiteral("Reihe.qzrx"), {"A", "B", "C"}));
    form->SetOptions({roMoveObjDir});
    const QStringList files = Samples(3);
    ASSERT_TRUE(Drop(*form, files));
    std::vector<QByteArray> before;
    for (const QString &file : files)
        before.push_back(MeasSample::FileBytes(file));

    const EMorvellant error =
        Caught<EMorvellant>([&] { form->SeriesExpr().Synchronisierung(*form, form->Messungen().Context); });
    EXPECT_TRUE(error.message().contains(QStringLiteral("Halle 3"))) << error.message().toStdString();
    for (int k = 0; k < files.size(); ++k) {
        EXPECT_EQ(MeasSample::FileBytes(files[k]), before[size_t(k)]) << files[k].toStdString();
        EXPECT_EQ(form->SeriesExpr().DataList()[k]->WorkFileName(), files[k]);
    }
    EXPECT_FALSE(QDir(measOptions.SensPath + QStringLiteral("/Halle 3")).exists());
}

TEST_F(SeriesExprTest, OnlyUnsavedChangesOfTheAskedKindCount)
{
    const auto form = Shown(WriteTemplate(QStringLiteral("Reihe.qzrx"), {"A"}));
    int asked = 0;
    listen<TDlgMessageConfirmExt>([&](QObject *, TDlgMessageConfirmExt &message) {
        ++asked;
        message.Confirmed = true;
    });
    form->FrameNote().OnChange(form->FrameNote());
    ASSERT_TRUE(form->BemDirty());
    EXPECT_TRUE(form->QuerySave(0));
    EXPECT_EQ(asked, 0) << "a changed remark is no change of the measurements";
    EXPECT_TRUE(form->QuerySave(1));
    EXPECT_EQ(asked, 1);
    form->SetOptions({roNoConfProp});
    EXPECT_TRUE(form->QuerySave(2));
    EXPECT_EQ(asked, 1) << "template changes are not asked about under roNoConfProp";
}

// Minimised and restored by the window system, the window goes on with the series as its user left it: no
// question, the changed remark and the loaded measurements kept, the template not read again.
TEST_F(SeriesExprTest, RestoredFromMinimisedTheSeriesGoesOnAsItWas)
{
    const auto form = Shown(WriteTemplate(QStringLiteral("Reihe.qzrx"), {"A", "B"}));
    int asked = 0;
    listen<TDlgMessageConfirmExt>([&](QObject *, TDlgMessageConfirmExt &message) {
        ++asked;
        message.Confirmed = true;
    });
    ASSERT_TRUE(Drop(*form, Samples(2)));
    const QString remark = QStringLiteral("Tor klemmt");
    form->FrameNote().SetText(remark);
    form->FrameNote().OnChange(form->FrameNote());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The files of the rows, empty for a row without one.
    const auto rows = [&form] {
        QStringList files;
        for (const PSyncItem &item : form->SeriesExpr().DataList())
            files << (item ? item->WorkFileName() : QString());
        return files;
    };
    const QStringList loaded = rows();
    ASSERT_EQ(loaded.count(QString()), loaded.size() - 2);

    form->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMinimized(); }));
    form->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isMinimized(); }));
    QTest::qWait(50);
    EXPECT_EQ(asked, 0) << "a question came";
    EXPECT_EQ(form->FrameNote().RichEdit()->toPlainText(), remark);
    EXPECT_TRUE(form->BemDirty());
    EXPECT_EQ(rows(), loaded);
}

// The operator's whole day: the series from a template, the dropped files synchronised into their
// object folder, the report exported as PDF, the template saved; the next start finds it all again.
TEST_F(SeriesExprTest, ASeriesFromTemplateToReportAndBack)
{
    const QString path = WriteTemplate(QStringLiteral("Halle.qzrx"), {"Tor 1", "Tor 2", "Tor 3"});
    QStringList moved;
    {
        const auto form = Shown(path);
        form->SetOptions({roMoveObjDir});
        // Files of one upload keep their names in the object folder only when their blocks differ.
        const QStringList files = Samples(3, 30, true);
        ASSERT_TRUE(Drop(*form, files));
        Action(*form, "ActionSync").trigger();
        for (const PSyncItem &item : form->SeriesExpr().DataList())
            if (item)
                moved << item->WorkFileName();
        ASSERT_EQ(moved.size(), 3);
        for (const QString &file : moved) {
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
            EXPECT_TRUE(file.contains(QStringLiteral("Halle 3"))) << file.toStdString();
        }
        for (const QString &file : files)
            EXPECT_FALSE(QFileInfo::exists(file)) << "moved into the object folder";
        EXPECT_EQ(MesspunktOnDisk(moved[2]), QStringLiteral("Tor 3"));
        ASSERT_TRUE(Action(*form, "ActionExport").isEnabled());

        const QString pdf = folder.Path(QStringLiteral("Report.pdf"));
        Answer(form->ExportDialog(), pdf, QStringLiteral("PDF (*.pdf)"));
        Action(*form, "ActionExport").trigger();
        ASSERT_TRUE(QFileInfo::exists(pdf));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(30000));
        const QString report = QString::fromUtf8(text.readAllStandardOutput());
        for (const char *expected : {"Tor 1", "Tor 2", "Tor 3", "Halle 3"})
            EXPECT_TRUE(report.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                      << report.toStdString();

        Keep(*form, "SeriesExpr");
        form->FrameNote().SetText(QStringLiteral("Nach dem Abgleich"));
        Action(*form, "ActionSaveVorlage").trigger();
        form->close();
    }
    const auto form = Shown();
    EXPECT_EQ(form->SeriesExpr().TemplateFileName(), path);
    EXPECT_EQ(form->FrameNote().RichEdit()->toPlainText(), QStringLiteral("Nach dem Abgleich"));
    form->LoadDropped(moved);
    ASSERT_EQ(form->SeriesExpr().DataList().ActiveCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(TSyncItem::GetSyncHint(form->SeriesExpr().DataList()[row]->State()),
                  QStringLiteral("Fertig abgeglichen"))
            << row;
    EXPECT_TRUE(Action(*form, "ActionExport").isEnabled()) << "synchronised, the report is offered at once";
}
