/*
 * Checks the window base class TFormSeries through ProbeSeries, a subclass that replaces its hooks
 * with plain fields and counters. A window test gets its form from Shown, which waits until the
 * work after showing has run, then drops files, calls methods or triggers actions and reads the
 * counters and the window's state. The question about unsaved changes is answered by a listener
 * that SetUp registers and that reads the fixture's fields, so these have to be set before the
 * window asks. The export name is checked on the static function alone, without a window.
 */
#include "app/charts/Chart.Series.h"
#include "app/charts/Chart.View.h"
#include "app/paint/Paint.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/registry/tests/TempHives.h"
#include "measurement/Rule.Classes.h"
#include "series/tests/SeriesSample.h"
#include "serieswindows/Series.Form.h"
#include "serieswindows/tests/SeriesDrop.h"
#include "ui/tests/DialogBusFixture.h"
#include "ui/tests/Screenshot.h"
#include "uicore/dialogs/Messaging.Messages.h"

#include <QAction>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QProgressBar>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
// A series that records what the window asks of it.
class ProbeSeries : public TFormSeries
{
public:
    using TFormSeries::TFormSeries;
    TROptions Options;
    PRule Rule = TRule::CreateRule(richtKfz1);
    // Returned by HasChanges whatever the flags passed to it, so a test turns unsaved changes on
    // and off without editing a measurement.
    bool Changes = false;
    int Loaded = 0;
    int Closed = 0;
    int AfterShows = 0;
    QStringList Reloaded;

    using TFormSeries::BuildCharts;
    void SetOptions(TROptions options) override { Options = options; }
    TROptions GetOptions() const override { return Options; }

protected:
    // Counts after the base class has finished, so that a count of 1 tells Shown that the start is
    // over, not merely begun.
    void AfterShow() override
    {
        TFormSeries::AfterShow();
        ++AfterShows;
    }
    bool HasChanges(int) const override { return Changes; }
    const TSyncList &Synchronize() override { return Messungen(); }
    // Throws so that a test that reaches the report painter by mistake fails instead of going on
    // with a null painter.
    std::unique_ptr<TPainter> CreatePainter() override { throw std::logic_error("no report here"); }
    void FilesLoaded() override { ++Loaded; }
    void CloseEdit() override {}
    void AfterExport(const QString &) override {}
    const PRule &SeriesRule() const override { return Rule; }
    int SeriesBlockNr() const override { return 7; }
    bool ReloadFile(const QString &fileName) override
    {
        Reloaded << fileName;
        return true;
    }
    // Does not call the base class: the count alone shows whether closing got past the question
    // about changes.
    void CloseSeries() override { ++Closed; }
};

class SeriesFormTest : public DialogBusFixture
{
protected:
    TempHives hives;
    TSampleFolder folder;

    // The window as the form manager leaves it: shown, its start after showing done.
    std::unique_ptr<ProbeSeries> Shown(const TSeriesProgram &program = {})
    {
        auto form = std::make_unique<ProbeSeries>(nullptr, program);
        // The unique_ptr owns the window. With delete-on-close left on, close() would have Qt
        // delete it as well, and a test could not read Closed afterwards.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        // qWaitFor runs the event loop while it waits, which lets work queued by show() take
        // place. Expecting exactly 1 also fails if the start has run twice by then.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->AfterShows == 1; }));
        return form;
    }

    // The discard question is answered with Discard and NoMore, and counted.
    int Asked = 0;
    // False by default, so a test that does not set it refuses to discard and the window has to
    // stay open.
    bool Discard = false;
    bool NoMore = false;
    void SetUp() override
    {
        DialogBusFixture::SetUp();
        listen<TDlgMessageConfirmExt>([this](QObject *, TDlgMessageConfirmExt &message) {
            ++Asked;
            EXPECT_EQ(message.Value.Confirm, cfNoSave);
            EXPECT_EQ(message.Value.Subject, QStringLiteral("Messreihe"));
            message.Value.NoMore = NoMore;
            message.Confirmed = Discard;
        });
    }
};

// Reduces the paths to file names in list order, so that expectations do not depend on where the
// temporary folder lies.
QStringList Names(const TSyncList &list)
{
    QStringList names;
    for (const PSyncItem &item : list)
        names << QFileInfo(item->WorkFileName()).fileName();
    return names;
}
} // namespace

// A2 and B1 are not dropped but come along because they share block 20 or 21 with a dropped file.
// C1, alone in block 22, has to stay out although it lies in the same folder.
TEST_F(SeriesFormTest, DroppedFilesBringTheirWholeBlocks)
{
    const QString a1 = SaveSample(folder.Path("A1.qzdx"), {.Block = 20, .MessNum = 1});
    SaveSample(folder.Path("A2.qzdx"), {.Block = 20, .MessNum = 2});
    const QString a3 = SaveSample(folder.Path("A3.qzdx"), {.Block = 20, .MessNum = 3});
    SaveSample(folder.Path("B1.qzdx"), {.Block = 21, .MessNum = 1});
    const QString b2 = SaveSample(folder.Path("B2.qzdx"), {.Block = 21, .MessNum = 2});
    SaveSample(folder.Path("C1.qzdx"), {.Block = 22, .MessNum = 1});
    const auto form = Shown();
    EXPECT_TRUE(form->acceptDrops());
    ASSERT_TRUE(Drop(*form, {a1, a3, b2}));
    Keep(*form, "SeriesWindow");
    EXPECT_EQ(Names(form->Messungen()), QStringList({"A1.qzdx", "A2.qzdx", "A3.qzdx", "B1.qzdx", "B2.qzdx"}));
    EXPECT_EQ(form->ExportFileName(), b2) << "the last dropped file names the export folder";
    // Three dropped files from two blocks count as one load: FilesLoaded is called once for the
    // drop, not once per file or block.
    EXPECT_EQ(form->Loaded, 1);
    // A second drop replaces the series' files.
    ASSERT_TRUE(Drop(*form, {b2}));
    EXPECT_EQ(Names(form->Messungen()), QStringList({"B1.qzdx", "B2.qzdx"}));
}

TEST_F(SeriesFormTest, ADropWithoutFilesIsRefused)
{
    const auto form = Shown();
    QMimeData data;
    // The text looks like a file name, but the data carries no URLs, and text alone must not be
    // taken for a file.
    data.setText(QStringLiteral("A1.qzdx"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(form->Loaded, 0);
}

TEST(SeriesFormExportNameTest, ObjectOrBlockNumberThenTheDate)
{
    const QDate day(2026, 3, 9);
    struct Case
    {
        bool ByObject;
        const char *Object;
        int Block;
        const char *Name;
    };
    const Case cases[] = {
        {true, "A/B", 7, "A-B 2026-03-09"},   {false, "A/B", 7, "007 2026-03-09"},
        {true, "", 7, "007 2026-03-09"},      {true, "??", 12, "012 2026-03-09"},
        {false, "", 1234, "1234 2026-03-09"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFormSeries::ExportName(c.ByObject, QString::fromUtf8(c.Object), c.Block, day),
                  QString::fromUtf8(c.Name))
            << c.Object << " " << c.Block;
}

TEST_F(SeriesFormTest, ActionsFollowTheSeriesState)
{
    // Uploading is offered only while the main box keeps measurements (and an action not shown is never
    // enabled).
    bool keepsMeasurements = true;
    // The callback captures the local by reference, so changing keepsMeasurements later changes
    // what the window is told at its next UpdateActions.
    const auto form = Shown({nullptr, [&keepsMeasurements] { return keepsMeasurements; }});
    const auto enabled = [&form](const char *name) {
        return form->Action(QString::fromLatin1(name))->isEnabled();
    };
    // The values 0 to 7 run through the combinations of the three flags, so an action that depends
    // on the wrong flag shows up in at least one round.
    for (int flags = 0; flags < 8; ++flags) {
        form->UpdateActions(flags);
        EXPECT_EQ(enabled("ActionOpen"), bool(flags & sfOpen)) << flags;
        EXPECT_EQ(enabled("ActionUpload"), bool(flags & sfOpen)) << flags;
        EXPECT_EQ(enabled("ActionSync"), bool(flags & sfSync)) << flags;
        for (const char *name : {"ActionPreview", "ActionPrint", "ActionExport"})
            EXPECT_EQ(enabled(name), bool(flags & sfReport)) << name << " " << flags;
    }
    EXPECT_TRUE(form->Action(QStringLiteral("ActionUpload"))->isVisible());
    keepsMeasurements = false;
    form->UpdateActions(sfOpen);
    EXPECT_FALSE(form->Action(QStringLiteral("ActionUpload"))->isVisible()) << "no box that keeps a series";
    SetDebugFlags({debugImmerReport});
    // sfReport is left out on purpose: the export can be enabled here only through the debug flag.
    form->UpdateActions(sfOpen | sfSync);
    EXPECT_TRUE(enabled("ActionExport")) << "the report is always offered under the debug flag";
    // The debug flags outlive the window and the test, so they are cleared for the tests that
    // follow.
    SetDebugFlags({});
}

TEST_F(SeriesFormTest, TheFourLineSwitchLeavesAUserReportAlone)
{
    const auto form = Shown();
    QAction *fourLines = form->Action(QStringLiteral("Action4Lines"));
    EXPECT_EQ(form->ReportType(), repSingle);
    EXPECT_TRUE(fourLines->isVisible());
    fourLines->trigger();
    EXPECT_EQ(form->ReportType(), repAll);
    fourLines->trigger();
    EXPECT_EQ(form->ReportType(), repSingle);
    form->SetReportType(repUser);
    EXPECT_FALSE(fourLines->isVisible());
    // With a user report chosen the call must change nothing. Otherwise the user's report would
    // silently be replaced by repAll.
    form->Set4Lines(true);
    EXPECT_EQ(form->ReportType(), repUser);
    form->SetReportType(repAll);
    EXPECT_TRUE(fourLines->isVisible());
    // The type was set by SetReportType and not by the action, so the check mark has to follow the
    // report type.
    EXPECT_TRUE(fourLines->isChecked());
}

TEST_F(SeriesFormTest, UnsavedChangesAreAskedAboutUnlessTheOptionsSayNot)
{
    struct Case
    {
        bool Changes;
        TROptions Options;
        bool Discard;
        bool NoMore;
        bool Allowed;
        int Asked;
        TROptions After;
    };
    // Without changes, or with roNoConfirm set, saving is allowed and nothing is asked. Otherwise
    // the answer decides. In the last row NoMore adds roNoConfirm and has to keep roAverage, which
    // was set before.
    const Case cases[] = {
        {false, {}, false, false, true, 0, {}},
        {true, {roNoConfirm}, false, false, true, 0, {roNoConfirm}},
        {true, {}, false, false, false, 1, {}},
        {true, {}, true, false, true, 1, {}},
        {true, {roAverage}, true, true, true, 1, {roAverage, roNoConfirm}},
    };
    const auto form = Shown();
    for (const Case &c : cases) {
        // The rows share one window and one counter, so the count starts again at 0 and both
        // answers are set before QuerySave runs.
        Asked = 0;
        Discard = c.Discard;
        NoMore = c.NoMore;
        form->Changes = c.Changes;
        form->Options = c.Options;
        EXPECT_EQ(form->QuerySave(0), c.Allowed);
        EXPECT_EQ(Asked, c.Asked);
        EXPECT_EQ(form->Options, c.After);
    }
}

TEST_F(SeriesFormTest, ARefusedQuestionKeepsTheWindowOpen)
{
    const auto form = Shown();
    form->Changes = true;
    // Discard is still false, so the question is refused. close() then returns false and
    // CloseSeries must not have run.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Closed, 0);
    form->Changes = false;
    EXPECT_TRUE(form->close());
    EXPECT_EQ(form->Closed, 1);
}

TEST_F(SeriesFormTest, TheProgressDisablesTheWindowWhileItRuns)
{
    const auto form = Shown();
    form->ProgressStart(3);
    EXPECT_FALSE(form->isEnabled());
    EXPECT_TRUE(form->ProgressBar()->isVisible());
    form->ProgressStep();
    form->ProgressStep();
    EXPECT_EQ(form->ProgressBar()->value(), 2);
    // Two of the three announced steps were made: ending early still has to enable the window and
    // hide the bar.
    form->ProgressDone();
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(form->ProgressBar()->isVisible());
}

TEST_F(SeriesFormTest, TheReportChartHasALinePerRowNamedAfterItsMeasurement)
{
    const QString three = SaveSample(folder.Path("N1.qzdx"), {.Block = 30, .MessNum = 1, .Rows = 3});
    const QString one = SaveSample(folder.Path("N2.qzdx"), {.Block = 30, .MessNum = 2, .Rows = 1});
    const auto form = Shown();
    form->Messungen().LoadFiles({three, one});
    TChart *chart = form->BuildCharts(form->Messungen());
    ASSERT_NE(chart, nullptr);
    QStringList names;
    // Visibility is tested first, so the cast to a line series is made for visible series only.
    // Series without points are left out of the names.
    for (QAbstractSeries *series : chart->chart()->series())
        if (series->isVisible() && !static_cast<QLineSeries *>(series)->points().isEmpty())
            names << series->name();
    // A row number is added only where a measurement has several rows: N1 with three rows gives
    // "N1 [1]" to "N1 [3]", N2 with one row stays "N2".
    EXPECT_EQ(names, QStringList({"N1 [1]", "N1 [2]", "N1 [3]", "N2"}));
    form->Options = {roNoChart};
    EXPECT_EQ(form->BuildCharts(form->Messungen()), nullptr);
    form->Options = {};
    TSyncList empty;
    EXPECT_EQ(form->BuildCharts(empty), nullptr) << "no rows, no chart";
}
