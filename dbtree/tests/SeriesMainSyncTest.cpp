/*
 * Checks the measuring series on a database, from loading files to writing, reloading and deleting
 * a pass. LoadMeasures finds the body or the stored pass for the files and sets the selection;
 * Write stores the results and marks the files with them, so that the same files later lead back
 * to their pass. Scans and changes of devices act on the choice of the body and on the reviews.
 * Most tests follow this path in order, as SyncPass and the stored pass depend on a write before
 * them.
 */
#include "dbtree/tests/DbSeriesTestSupport.h"

#include "database/Data.Main.h"
#include "dbtree/DbTree.Agent.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Result.h"
#include "series/Series.Common.h"
#include "series/Series.MessAgent.h"
#include "series/Series.Validate.h"
#include "ui/mvc/MVC.TreeMenu.h"
#include "uicore/mvc/MVC.Tree.h"
#include "uicore/mvc/MVC.TreeNodes.h"

namespace {

// Runs the fixture's tests on both databases, also the one that stands behind the unnamed
// namespace.
INSTANTIATE_TEST_SUITE_P(Databases, DbSeriesTest, testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDb" : "SQLite"; });

// Empty entries are skipped, so a position in the result need not match the position in the list.
QStringList FileNames(const TSyncList &list)
{
    QStringList names;
    for (const PSyncItem &item : list)
        if (item)
            names << item->WorkFileName();
    return names;
}

// Reads the file anew from disk, so it shows what was saved and not what an item in memory holds.
TSyncInfo SyncInfoOnDisk(const QString &path)
{
    return TMeasFile(path).MeasFile().FileInfo().SyncInfo;
}

TEST_P(DbSeriesTest, FilesWithoutScansGoToTheOnlyBodyAndAreWrittenAsANewPassUnderIt)
{
    const TSyncList files = Files(2);
    // Taken before loading, for comparison with the lists after loading and after writing.
    const QStringList paths = FileNames(files);
    Series->LoadMeasures(files);
    ASSERT_EQ(Series->Selection().Entity, eBody);
    EXPECT_EQ(Series->Selection().Items(eInspection), 1);
    EXPECT_EQ(Series->InspectInfo(), (TInspectInfo{1, richtKfz1, QString()}));
    // The pass already has an id before anything is written; the write below must use this one and
    // not create a second.
    const int prepared = Series->Selection().Items(ePass);
    EXPECT_GT(prepared, 0) << "a new pass is prepared for the body";
    EXPECT_TRUE(Series->NewPass());
    EXPECT_EQ(FileNames(Series->GetDataList()), paths);
    EXPECT_EQ(Series->ScanResult(), brNoScanner);
    EXPECT_EQ(Series->Common().Reviews().GetItem(revSelection).Msg, QString());
    EXPECT_EQ(Series->Common().Reviews().GetItem(revScanner).Msg, QStringLiteral("Barcode-Scanner fehlt"));

    const TSyncList &written = Write();
    // The progress counts points and not files: two measurements still give four steps.
    EXPECT_EQ(Progress.Max, 4) << "one row per point";
    EXPECT_EQ(Progress.Steps, 4);
    EXPECT_TRUE(Progress.Done);
    const int pass = Series->SyncPass();
    EXPECT_EQ(pass, prepared);
    // A point without a measurement gets no result row, so two of the four points have one.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Result WHERE Pass = %1").arg(pass)).toInt(), 2);
    EXPECT_EQ(FileNames(written), paths);

    // The tree stays on the path, now on the written pass, which shows under the body.
    EXPECT_EQ(Series->Selection().Entity, ePass);
    EXPECT_EQ(Series->Selection().Items(ePass), pass);
    EXPECT_EQ(Series->TreeAgent().Selection().Items(eBody), 1);
    TNode *body = NodeOf(QStringLiteral("Body"), 1);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(ChildIds(body, QStringLiteral("Pass")).contains(pass));
    EXPECT_FALSE(Series->NewPass());
    EXPECT_EQ(FileNames(Series->GetDataList()), paths) << "the stored measurements of the pass";
    for (const PSyncItem &item : Series->GetDataList()) {
        // The list can hold empty entries, which have no state to check.
        if (item) {
            EXPECT_EQ(item->State(), TState::sDone);
        }
    }

    // Each file on disk is that result and leads back to the pass.
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(SyncInfoOnDisk(path).SyncMode, smDataBase);
        // Loading the file as a new item proves that what is stored in it is enough to find the
        // pass.
        PSyncItem again = TSyncItem::CreateAndLoad(path);
        EXPECT_EQ(Series->SeriesModel().FindFilePass(*again->SyncFile()), pass);
    }
}

TEST_P(DbSeriesTest, FilesOfAStoredPassSelectThatPassWithItsWholePath)
{
    Series->LoadMeasures(Files(2));
    Write();
    const int pass = Series->SyncPass();
    const QStringList paths = FileNames(Series->GetDataList());
    // Closing and opening drops the selection, so the pass found below can come only from the
    // files.
    Series->CloseSeries();
    Series->OpenSeries();
    ASSERT_EQ(Series->Selection().Entity, eNone);

    TSyncList reloaded;
    reloaded.LoadFiles(paths);
    Series->LoadMeasures(reloaded);
    // Down to the result of the first file, whose row the list selects.
    EXPECT_EQ(Series->Selection().Entity, eResult);
    // A synchronised file carries the id of its result, and the selection must end at just that
    // id.
    EXPECT_EQ(Series->Selection().Items(eResult), reloaded[0]->SyncFile()->FileInfo().SyncInfo.DataSet);
    for (TEntity entity : {eCustomer, eProject, eInspection, eBody})
        EXPECT_EQ(Series->Selection().Items(entity), 1) << entity;
    EXPECT_EQ(Series->Selection().Items(ePass), pass);
    EXPECT_EQ(Series->TreeAgent().Selection().Items(ePass), pass) << "the tree shows the pass";
    EXPECT_EQ(Series->Common().Validate()->Durchgang(), pass);
    EXPECT_EQ(FileNames(Series->PassList()), paths);
    EXPECT_EQ(Series->Common().Reviews().GetItem(revScanner).Msg, QString())
        << "a stored pass is not scanned";
    EXPECT_EQ(FileNames(Series->GetDataList()), paths);
}

TEST_P(DbSeriesTest, AChangedFileOfAStoredPassStartsANewOne)
{
    Series->LoadMeasures(Files(2));
    Write();
    const QStringList paths = FileNames(Series->GetDataList());
    Series->CloseSeries();
    Series->OpenSeries();

    // Measured anew into the first file: another block.
    {
        // The scope ends the file object before the same path is loaded again.
        TMeasFile disk(paths[0]);
        // The block number is part of what ties a file to its stored result. With 99 the file no
        // longer fits, although it still carries the synchronisation.
        disk.Rule().Sen[0].Info.BlockNr = 99;
        disk.SaveFile(paths[0]);
    }
    TSyncList reloaded;
    reloaded.LoadFiles(paths);
    Series->LoadMeasures(reloaded);
    EXPECT_EQ(Series->Selection().Entity, eBody);
    EXPECT_TRUE(Series->NewPass());
    // Durchgang is 0 here, while a stored pass gives its id.
    EXPECT_EQ(Series->Common().Validate()->Durchgang(), 0);
}

TEST_P(DbSeriesTest, TheTreeKeepsStillWhileMeasurementsAreLoadedAndAfterAFailedWrite)
{
    QList<bool> canSwitch;
    // Notes during loading whether the user could switch at that moment.
    Series->OnTreeSwitch = [&](const TNodePath &) { canSwitch << Series->TreeAgent().CanSwitch(); };
    // Five measurements for the four points: the fifth has no point, which refuses the write.
    Series->LoadMeasures(Files(5));
    // Without an entry the next check would hold without having tested anything.
    ASSERT_FALSE(canSwitch.isEmpty());
    EXPECT_FALSE(canSwitch.contains(true)) << "no switch by the user while loading";
    EXPECT_TRUE(Series->TreeAgent().CanSwitch());
    ASSERT_EQ(Series->GetDataList().Count(), 5);

    // The write fails as a whole: no result row remains, not even for the four measurements that
    // have a point. The progress must still end and the tree be free again.
    EXPECT_ANY_THROW(Write());
    EXPECT_TRUE(Progress.Done);
    EXPECT_TRUE(Series->TreeAgent().CanSwitch());
    EXPECT_EQ(Series->SyncPass(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Result")).toInt(), 0);
}

TEST_P(DbSeriesTest, AWrittenPassGivesItsReportAndItsResultsAsMeasurements)
{
    Series->LoadMeasures(Files(2));
    Write();
    const int pass = Series->SyncPass();
    // Changed by SQL behind the series, so ReportType has to read it from the database.
    Run(QStringLiteral("UPDATE Pass SET ReportType = %1 WHERE Id = %2").arg(int(repAll)).arg(pass));
    EXPECT_EQ(Series->ReportType(), repAll);
    Series->SetReportPath(QStringLiteral("/tmp/Bericht.html"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Report FROM Pass WHERE Id = %1").arg(pass)).toString(),
              QStringLiteral("/tmp/Bericht.html"));

    for (const bool average : {false, true}) {
        SCOPED_TRACE(average);
        Series->SetOptions(average ? TROptions{roAverage} : TROptions{});
        const std::unique_ptr<TResultSet> set = Series->ResultSet();
        ASSERT_NE(set, nullptr);
        // Four entries although just two points were measured: the set follows the points. The
        // summary makes it five.
        EXPECT_EQ(set->Count(), average ? 5 : 4) << "one entry per point, the summary with average";
    }

    // Block 22 belongs to the second measurement, which the file built from the result must show
    // again as Messung 2.
    const int result = Scalar(QStringLiteral("SELECT Id FROM Result WHERE BlockNumber = 22")).toInt();
    const std::unique_ptr<TMeasFile> file = Series->FileFromResult(result);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Rule().Sen[0].Info.BlockNr, 22);
    EXPECT_EQ(file->Rule().Sen[0].Ergebnis.ID.Messung, 2);
}

TEST_P(DbSeriesTest, AfterTheDefinitionChangedTheTreeIsNewOnTheSamePath)
{
    Series->LoadMeasures(Files(2));
    ASSERT_EQ(Series->Selection().Entity, eBody);
    // The body is added past the series; AfterDataDef has to load the tree again to find it.
    Run(QStringLiteral("INSERT INTO Body (Id, Project, BodyType, Label) VALUES (2, 1, 1, 'Wagen 2')"));
    Series->AfterDataDef();
    EXPECT_NE(NodeOf(QStringLiteral("Body"), 2), nullptr);
    // The new tree has new nodes, so the selection must have been restored by its ids.
    EXPECT_EQ(Series->TreeAgent().Selection().Entity, eBody);
    EXPECT_EQ(Series->TreeAgent().Selection().Items(eBody), 1);
}

TEST_P(DbSeriesTest, DeletingAPassTakesTheSynchronisationOffItsFiles)
{
    Series->LoadMeasures(Files(2));
    Write();
    const int pass = Series->SyncPass();
    const QStringList paths = FileNames(Series->GetDataList());
    TNode *node = NodeOf(QStringLiteral("Pass"), pass);
    ASSERT_NE(node, nullptr);
    // Deletes through the menu's action and not by SQL, because the files have to be changed along
    // with the rows.
    TNodeMenu::DoAction(*Series->TreeAgent().Nodes(), {mtNorm, node, node->NodeType(), opDelete, quOne});

    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Pass WHERE Id = %1").arg(pass)).toInt(), 0);
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        // The mark is gone from the disk as well, so the file no longer leads to a pass; 0 stands
        // for none found.
        EXPECT_EQ(SyncInfoOnDisk(path).SyncMode, smUnSync);
        PSyncItem again = TSyncItem::CreateAndLoad(path);
        EXPECT_EQ(Series->SeriesModel().FindFilePass(*again->SyncFile()), 0);
    }
}

TEST_P(DbSeriesTest, ScansNamingABodySelectItWhenItHasOneRuleElseAskForTheRule)
{
    // The last two fields are the reviews expected after loading, with their kind, error flag and
    // text.
    struct Case
    {
        const char *name;
        QStringList scans;
        int files;
        bool secondRule;
        TEntity entity;
        TBarSyncRes scanResult;
        TReviewItem scanner;
        TReviewItem selection;
    };
    const QString noRule = QStringLiteral("Keine Prüfvorschrift gewählt");
    const Case cases[] = {
        {"both doors",
         {"U-1", "U-2"},
         4,
         false,
         eBody,
         brOk,
         {revScanner, false, "Barcode-Zuordnung erfolgreich"},
         {revSelection, false, ""}},
        {"one door of two",
         {"U-1"},
         2,
         false,
         eBody,
         brMissing,
         {revScanner, true, "Fehlende Messungen"},
         {revSelection, false, ""}},
        {"a body of two rules",
         {"U-1"},
         2,
         true,
         eNone,
         brValid,
         {revScanner, false, ""},
         {revSelection, true, noRule}},
    };
    // The cases share one database. The one with the second rule has to stay last, because its
    // rows remain and would make the body ambiguous for the others.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.secondRule) {
            Run(QStringLiteral(
                "INSERT INTO Inspection (Id, Project, Label, Position) VALUES (2, 1, 'Zweite', 2)"));
            // Rule 2 uses location 1 as well, so the body of U-1 now fits two rules.
            Run(QStringLiteral("INSERT INTO Used (Id, Inspection, Location) VALUES (3, 2, 1)"));
        }
        // Clears the selection and the list of the case before.
        Series->CloseSeries();
        Series->OpenSeries();
        // The scans must be there before the files are loaded, since loading reads them to find
        // the body.
        Scan(c.scans);
        Series->LoadMeasures(Files(c.files));
        // The scan names the body in each case, so its id is in the path even where the open
        // choice of a rule leaves the entity at eNone.
        EXPECT_EQ(Series->Selection().Items(eBody), 1);
        EXPECT_EQ(Series->Selection().Entity, c.entity);
        EXPECT_EQ(Series->ScanResult(), c.scanResult);
        for (const TReviewItem &expected : {c.scanner, c.selection}) {
            const TReviewItem &review = Series->Common().Reviews().GetItem(expected.Review);
            EXPECT_EQ(review.Error, expected.Error) << expected.Review;
            EXPECT_EQ(review.Msg, expected.Msg) << expected.Review;
        }
    }
}

TEST_P(DbSeriesTest, LosingTheScannerIsShownAsAReviewNotAnError)
{
    Scan({QStringLiteral("U-1")});
    Series->LoadMeasures(Files(2));
    ASSERT_EQ(Series->Selection().Entity, eBody);
    // The scanner must be there first, or its loss below would prove nothing.
    ASSERT_NE(Series->BarcodeSync().Reader().Scanner(), nullptr);
    ASSERT_TRUE(Series->NewPass());

    // The simulated scanner never stays through a change of devices.
    Series->DeviceChange();
    EXPECT_EQ(Series->ScanResult(), brNoScanner);
    const TReviewItem &review = Series->Common().Reviews().GetItem(revScanner);
    // The text is the same as for a series that never had a scanner, and the error flag stays off.
    EXPECT_FALSE(review.Error);
    EXPECT_EQ(review.Msg, QStringLiteral("Barcode-Scanner fehlt"));
}

TEST_P(DbSeriesTest, AScannerFoundLoadsTheMeasurementsAgainWhenTheWindowAllows)
{
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        Series->CloseSeries();
        Series->OpenSeries();
        // Without the simulation's file the scanner of a run before is gone.
        QFile::remove(Scanner.DataFolder() + QStringLiteral("Barcodes/Barcodes-O.txt"));
        // Makes the series notice that the scanner is gone, so that both runs start without one.
        Series->DeviceChange();
        Series->LoadMeasures(Files(2));
        ASSERT_EQ(Series->BarcodeSync().Reader().Scanner(), nullptr);
        int asked = 0;
        // Set only after loading, so the count covers the question raised by the new scanner.
        Series->OnCanMeasChange = [&] {
            ++asked;
            return allowed;
        };
        Scan({QStringLiteral("U-2")});
        Series->DeviceChange();
        // The window is asked once, whatever it answers. The scanner is taken over in both cases;
        // the answer decides only about loading again.
        EXPECT_EQ(asked, 1);
        EXPECT_NE(Series->BarcodeSync().Reader().Scanner(), nullptr);
        // Loaded again, the new scanner's list is read.
        EXPECT_EQ(Series->BarcodeSync().Reader().List().size(), allowed ? 1u : 0u);
    }
}

TEST_P(DbSeriesTest, OptionsAreHandedToTheValidationAndKeptInTheDatabase)
{
    Series->SetOptions({roNoLimitError, roAverage});
    EXPECT_EQ(Series->Common().Validate()->Options(), (TROptions{roNoLimitError, roAverage}));
    Series->CloseSeries();
    // The column holds one bit for each option, at the position of its enum value. It is written
    // while the series is closed, so OpenSeries has to read it.
    Run(QStringLiteral("UPDATE Properties SET Options = %1").arg(1 << int(roNoChart)));
    Series->OpenSeries();
    EXPECT_EQ(Series->Options(), TROptions{roNoChart});
    // The options read on opening must reach the validation too, not just those set by SetOptions.
    EXPECT_EQ(Series->Common().Validate()->Options(), TROptions{roNoChart});
}

} // namespace

// The limit column names the limit at every point, also where the standard has one limit for every point
// and offers no point types (its points are of none).
TEST_P(DbSeriesTest, ThePointsListNamesTheLimitOfEveryPoint)
{
    Series->LoadMeasures(Files(2));
    const QAbstractItemModel *rows = PointsView.model();
    ASSERT_NE(rows, nullptr);
    // The columns are found by their headers, so their order may change; -1 means not found.
    int limit = -1;
    int title = -1;
    for (int column = 0; column < rows->columnCount(); ++column) {
        const QString header = rows->headerData(column, Qt::Horizontal).toString();
        if (header == QLatin1String("Grenzwert"))
            limit = column;
        else if (header == QLatin1String("Messpunkt"))
            title = column;
    }
    ASSERT_GE(limit, 0);
    ASSERT_GE(title, 0);
    QStringList shown;
    // Rows without a text in the point column are left out; the others become texts such as
    // "P1=100N".
    for (int row = 0; row < rows->rowCount(); ++row)
        if (!rows->index(row, title).data().toString().isEmpty())
            shown << rows->index(row, title).data().toString() + u'=' +
                         rows->index(row, limit).data().toString();
    // The rule's standard gives 100 N at every point.
    EXPECT_EQ(shown, QStringList({QStringLiteral("P1=100N"), QStringLiteral("P2=100N"),
                                  QStringLiteral("P1=100N"), QStringLiteral("P2=100N")}));
}
