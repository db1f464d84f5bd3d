/*
 * Stores passes of measurements in a result database, on SQLite and on MariaDB, and checks what
 * was written and what comes back. A test fills List with one entry per point, makes a pass with
 * SetNewPass and hands both to SetResults, mostly through Store. The checks then read the tables
 * by SQL and compare them with the items still in memory, with the sample files on disk, or with
 * items and tables loaded from the database again. Some tests finish the new pass and select it
 * again first, so that the next store meets a pass that already has results.
 */
#include "series/Series.Results.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "foundation/base/tests/ErrorChain.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Result.h"
#include "series/tests/PassTestSupport.h"
#include "series/tests/SeriesSample.h"
#include "testsupport/Caught.h"

#include <QDir>
#include <QFile>
#include <QSqlError>

#include <limits>

namespace {

// The four points of the database (U1/P1, U1/P2, U2/P1, U2/P2) and a series of sample files for them; a
// point of the pattern without file has no measurement.
class PassResults : public PassDataBase, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        PassDataBase::SetUp();
        // The parameter is true for MariaDB. GTEST_SKIP returns from SetUp, so no points are
        // opened and no owner list is made; googletest then leaves out the test body but still
        // calls TearDown.
        if (!MakeDataBase(GetParam()))
            GTEST_SKIP() << MariaDbSkipped().toStdString();
        // Needs the open database and the Selection that MakeDataBase has just filled.
        Points.Open(Selection);
        TSyncItem::CreateOwnerList();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the list lets go of its items first, then the owner list goes, and
        // the base class comes last.
        List.Close();
        TSyncItem::FreeOwnerList();
        PassDataBase::TearDown();
    }

    // Items for the points whose flag is set, each from its own sample file ("M1", "M2" ...).
    void MakeSeries(std::initializer_list<bool> pattern)
    {
        // Lets a test call MakeSeries a second time to replace its series; the new items are
        // loaded from newly saved files, so names set on the old items are gone.
        List.Close();
        int point = 0;
        for (bool measured : pattern) {
            // Counted before the gap is checked, so a point without measurement uses up its
            // number: {true, true, false, true} gives M1, M2, null and M4, with the block numbers
            // 21, 22 and 24.
            ++point;
            if (!measured) {
                // The null entry keeps the positions in step, because an entry belongs to the
                // point at the same index.
                List.Add(nullptr);
                continue;
            }
            const QString path = SaveSample(Folder.Path(QStringLiteral("m%1.qzdx").arg(point)),
                                            {.Block = 20 + point, .Rows = 2});
            PSyncItem item = TSyncItem::CreateAndLoad(path);
            item->SetShortName(QStringLiteral("M%1").arg(point));
            List.Add(item);
        }
    }

    void Store(const PRule &rule)
    {
        // The callback runs once per point, measured or not: three measurements on four points
        // make 4 steps. The rule may be null.
        Data.SetResults(Points, Pass, List, Selection, rule, [this] { ++Steps; });
    }

    // Also used to fetch single ids. A query that fails or finds no row is reported as a test
    // failure by Scalar and comes back as 0, because an invalid QVariant converts to 0.
    int Count(const char *sql) { return Scalar(QString::fromLatin1(sql)).toInt(); }
    // Measurements, values and profiles that lost their result.
    int Orphans()
    {
        // Checks two levels, measurements against results, then values and profiles against
        // measurements. The sum is 0 when a deletion has left no such row behind.
        return Count("SELECT COUNT(*) FROM Measurement WHERE Result NOT IN (SELECT Id FROM Result)") +
               Count("SELECT COUNT(*) FROM Value WHERE Measurement NOT IN (SELECT Id FROM Measurement)") +
               Count("SELECT COUNT(*) FROM Profile WHERE Measurement NOT IN (SELECT Id FROM Measurement)");
    }

    TSampleFolder Folder;
    // Points, Pass and Data are built with the fixture, before SetUp has opened a database; the
    // points get their records in Points.Open.
    TLocationPoint Points{GetDataBaseSystem(), ltdPoint};
    TPassData Pass{GetDataBaseSystem(), ltdPass};
    TResultsData Data{GetDataBaseSystem()};
    TSyncList List;
    // Adds up over the Store calls of a test; Store does not reset it.
    int Steps = 0;
};

// The value cells of a rule's results, row by row.
std::vector<double> Cells(const TRule &rule)
{
    // The range check relies on the order of the key enumeration: columns from rkPeakForce to
    // rkSpeed count, others such as labels are passed over. The result is one flat list, so two
    // tables are equal when number, order and values of their cells agree. A NaN cell would make
    // even identical tables differ.
    const std::unique_ptr<TResults> table = TResults::CreateFromRule(rule);
    std::vector<double> cells;
    for (int row = 0; row < table->RowCount(); ++row)
        for (int col = 0; col < table->ColCount(); ++col)
            if (table->Col(col).FKey >= rkPeakForce && table->Col(col).FKey <= rkSpeed)
                cells.push_back(table->Cell(col, row).FValue);
    return cells;
}

QByteArray ForceBytes(TRow &row)
{
    TRowItem item;
    // Both sides of a comparison go through the same GetRow_F call, so equal rows give equal
    // bytes.
    row.GetRow_F(item, false);
    return item.Data;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Systems, PassResults, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("MariaDB") : std::string("SQLite");
                         });

TEST_P(PassResults, APassIsStoredAndLoadedBackIntoItsItems)
{
    MakeSeries({true, true, false, true});
    // The pass record exists from here on, before any result is stored; the UPDATE below already
    // needs its id.
    Pass.SetNewPass(Selection);
    // The tester comes as the window's property list writes it: into the new pass's record, by itself.
    Run(QStringLiteral("UPDATE Pass SET Operator = 1 WHERE Id = %1").arg(Pass.PassId()));
    Store(SeriesRule(richtKfz1, 0));
    EXPECT_EQ(Steps, 4);

    EXPECT_EQ(Count("SELECT COUNT(*) FROM Result"), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Box"), 1) << "one box is linked by every result";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Sensor"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM App"), 1);
    // Two rows and the final row each; force and travel beside the first row, force alone on the second.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Measurement"), 9);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Measurement WHERE `Index` = 0"), 3);
    // Three profiles per result, two from the first row and one from the second; the final row
    // adds none.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Profile"), 9);
    EXPECT_GT(Count("SELECT COUNT(*) FROM Value"), 9);

    for (int point : {1, 2, 4}) {
        SCOPED_TRACE(point);
        TSyncItem &item = *List[point - 1];
        // The item's short name is the label of its result. The temporary byte array lives until
        // the end of the full expression, so the pointer stays valid while Count runs.
        const int resultId = Count(
            QStringLiteral("SELECT Id FROM Result WHERE Label = 'M%1'").arg(point).toLatin1().constData());
        EXPECT_EQ(item.State(), TState::sDone);
        EXPECT_EQ(VariantToValid(
                      Scalar(QStringLiteral("SELECT Evaluation FROM Result WHERE Id = %1").arg(resultId))),
                  item.Valid());
        // The points run unit by unit, and within a unit by position. Point 4 is therefore unit 2
        // (4 > 2) and point 2 (4 % 2 is 0), point 1 is unit 1 and point 1.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT Unit FROM Result WHERE Id = %1").arg(resultId)).toInt(),
                  point <= 2 ? 1 : 2);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT Point FROM Result WHERE Id = %1").arg(resultId)).toInt(),
                  point % 2 == 1 ? 1 : 2);
        EXPECT_EQ(
            Scalar(QStringLiteral("SELECT BlockNumber FROM Result WHERE Id = %1").arg(resultId)).toInt(),
            20 + point);
        // The attachment holds the path of the work file as UTF-8 bytes, not the contents of the
        // file.
        EXPECT_EQ(QString::fromUtf8(
                      Scalar(QStringLiteral("SELECT Data FROM Attachment WHERE Result = %1 AND Type = 1")
                                 .arg(resultId))
                          .toByteArray()),
                  item.WorkFileName());

        // The file carries where it was measured and is synchronised with its result.
        TMeasFile disk(item.WorkFileName());
        // The file is opened anew from its path, so these checks show that storing wrote to the
        // disk and not just to the item in memory.
        const TPropBas &bas = disk.Rule().Prop.Bas;
        EXPECT_EQ(bas.Kunde.ToString(), "Kunde");
        EXPECT_EQ(bas.Objekt.ToString(), "Wagen 1");
        EXPECT_EQ(bas.System.ToString(), point <= 2 ? "U1" : "U2");
        EXPECT_EQ(bas.Messpunkt.ToString(), point % 2 == 1 ? "P1" : "P2");
        // Operator 1 was set by SQL alone, past the Pass object, so the name can reach the file
        // only if storing reads the pass record from the database.
        EXPECT_EQ(bas.Pruefer.ToString(), "Paul Prüfer");
        EXPECT_EQ(disk.MeasFile().FileInfo().SyncInfo, (TSyncInfo{resultId, smDataBase}));
    }

    // The stored files of the pass, one entry per point.
    TSyncList stored;
    Data.GetFileList(Points, Pass.PassId(), stored, true);
    // Stops the test here if entries are missing, since the checks below index up to 3.
    ASSERT_EQ(stored.Count(), 4);
    EXPECT_EQ(stored[2], nullptr);
    for (int i : {0, 1, 3}) {
        SCOPED_TRACE(i);
        ASSERT_NE(stored[i], nullptr);
        EXPECT_EQ(stored[i]->WorkFileName(), List[i]->WorkFileName());
        EXPECT_EQ(stored[i]->ShortName(), List[i]->ShortName());
        EXPECT_EQ(stored[i]->Valid(), List[i]->Valid());
        // The barcode belongs to the unit, not to the result: the first two points lie on U1 with
        // "U-1", the others on U2, whose NULL reads back as an empty text.
        EXPECT_EQ(stored[i]->ScanCode(), i < 2 ? "U-1" : "");
    }

    // A result read back into a measurement held in memory.
    for (int i : {0, 3}) {
        SCOPED_TRACE(i);
        TSyncItem &original = *List[i];
        // The item starts with a fresh rule and a result id and has no sample file behind it;
        // LoadResult fills in the rest. Items 0 and 3 cover one point of each unit.
        PSyncItem loaded = TSyncItem::CreateMeas(TRule::CreateRule(richtKfz1), stored[i]->ResultID());
        Data.LoadResult(Pass, *loaded, Selection);
        EXPECT_EQ(loaded->ShortName(), original.ShortName());
        EXPECT_EQ(loaded->Valid(), original.Valid());
        EXPECT_EQ(loaded->BlockNum(), original.BlockNum());
        EXPECT_EQ(loaded->MessNum(), original.MessNum());
        EXPECT_EQ(loaded->BoxID().SNr, original.BoxID().SNr);
        EXPECT_EQ(loaded->SensorID().SNr, original.SensorID().SNr);
        EXPECT_EQ(loaded->ScanCode(), i == 0 ? "U-1" : "");
        EXPECT_EQ(Cells(*loaded->SyncFile()->GetRule()), Cells(*original.SyncFile()->GetRule()));
        ASSERT_EQ(loaded->Rows().Count(), original.Rows().Count());
        EXPECT_EQ(ForceBytes(loaded->Rows()[0]), ForceBytes(original.Rows()[0]));
        EXPECT_NE(loaded->Rows()[0].S(), nullptr);
        EXPECT_EQ(loaded->Rows()[1].S(), nullptr);
        const TFileInfo &info = loaded->SyncFile()->FileInfo();
        // The name is put together from the labels of customer, project, inspection and body and
        // ends in the short name and a dot, as in "\M1."; it is not the path of the work file.
        EXPECT_TRUE(
            info.FileName.startsWith(QStringLiteral("MorvelData:\\Kunde\\Projekt\\Prüfung\\Wagen 1\\")))
            << info.FileName.toStdString();
        EXPECT_TRUE(info.FileName.endsWith(QStringLiteral("\\") + original.ShortName() + u'.'))
            << info.FileName.toStdString();
        EXPECT_EQ(info.SyncInfo, (TSyncInfo{stored[i]->ResultID(), smDataBase}));
        EXPECT_EQ(loaded->SyncFile()->GetRule()->Prop.Bas.System.ToString(), i == 0 ? "U1" : "U2");
    }
}

TEST_P(PassResults, LoadingOneResultAfterAnotherSeesWhatWasStoredInBetween)
{
    MakeSeries({true, false, false, false});
    Pass.SetNewPass(Selection);
    Store(nullptr);
    // Finishing the pass and selecting it again turns the new pass into an existing one, so the
    // stores below update its results.
    Pass.FinishNewPass();
    Pass.SetPass(Selection);
    const int first = Count("SELECT Id FROM Result WHERE Label = 'M1'");
    // Each call makes a new item, so an outdated name could not come from the item, only from
    // something kept between two loads.
    const auto load = [&](int resultId) {
        PSyncItem loaded = TSyncItem::CreateMeas(TRule::CreateRule(richtKfz1), resultId);
        Data.LoadResult(Pass, *loaded, Selection);
        return loaded->ShortName();
    };
    // Has to come before the other stores: it gives Data the chance to keep what it read, which
    // the later loads must not fall back on.
    EXPECT_EQ(load(first), "M1");

    // Stored through another window's results: the point's result gets another label, a point gains one.
    MakeSeries({true, true, false, false});
    List[0]->SetShortName(QStringLiteral("Neu"));
    TResultsData other(GetDataBaseSystem());
    // Written past Data, which gets no notice of the change. The step callback may be empty.
    other.SetResults(Points, Pass, List, Selection, nullptr, {});
    const int second = Count("SELECT Id FROM Result WHERE Label = 'M2'");
    // The old id still finds the result, so the second store changed the row in place.
    EXPECT_EQ(load(first), "Neu");
    EXPECT_EQ(load(second), "M2");

    // And through these results.
    List[1]->SetShortName(QStringLiteral("Neu 2"));
    Store(nullptr);
    EXPECT_EQ(load(second), "Neu 2");

    // A result another program added to the pass.
    Run(QStringLiteral("INSERT INTO Result (Id, Pass, Unit, Point, Label) VALUES (%1, %2, 2, 1, 'Fremd')")
            .arg(second + 50)
            .arg(Pass.PassId()));
    // The row has neither measurements nor box nor sensor, and still loads. With second at 2 the
    // inserted id is 52, and 102 below is an id that the pass does not have.
    EXPECT_EQ(load(second + 50), "Fremd");
    const EMorvellant missing = Caught<EMorvellant>([&] { load(second + 100); });
    EXPECT_TRUE(QString::fromUtf8(missing.what()).contains(QStringLiteral("fehlt im Durchgang")))
        << missing.what();
}

// A load reads in a transaction of its own where the caller has none, and in the caller's where it has.
TEST_P(PassResults, ALoadEndsItsOwnTransactionAndLeavesTheCallersOpen)
{
    MakeSeries({true, false, false, false});
    Pass.SetNewPass(Selection);
    Store(nullptr);
    Pass.FinishNewPass();
    Pass.SetPass(Selection);
    const int resultId = Count("SELECT Id FROM Result WHERE Label = 'M1'");
    const auto scanCode = [&] {
        PSyncItem loaded = TSyncItem::CreateMeas(TRule::CreateRule(richtKfz1), resultId);
        Data.LoadResult(Pass, *loaded, Selection);
        return loaded->ScanCode();
    };
    EXPECT_EQ(scanCode(), "U-1");

    // Nothing stays open: the caller begins one, changes the unit's barcode, and reads the change.
    QSqlDatabase database = GetDataBuild().Connection().Database();
    // SQLite refuses to begin a transaction while another is open on the connection, so there this
    // also shows that the load above has ended its own.
    ASSERT_TRUE(database.transaction()) << database.lastError().text().toStdString();
    Run(QStringLiteral("UPDATE Unit SET ScannerCode = 'U-9' WHERE Id = 1"));
    // The change is not committed yet; the load sees it because it reads on the same connection.
    EXPECT_EQ(scanCode(), "U-9");
    // The load ended nothing of the caller's: its rollback takes the change back.
    ASSERT_TRUE(database.rollback()) << database.lastError().text().toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ScannerCode FROM Unit WHERE Id = 1")).toString(),
              QStringLiteral("U-1"));
    EXPECT_EQ(scanCode(), "U-1");
}

TEST_P(PassResults, SavingAnOlderPassDeletesTheResultOfAPointThatLostItsMeasurement)
{
    MakeSeries({true, true, false, false});
    Pass.SetNewPass(Selection);
    Store(nullptr);
    Pass.FinishNewPass();
    Pass.SetPass(Selection);
    ASSERT_FALSE(Pass.IsNew(Selection));
    const int kept = Count("SELECT Id FROM Result WHERE Label = 'M2'");

    // Against the first series, point 1 loses its measurement, point 2 keeps one and point 3 gains
    // one, so a single store has to delete, update and insert.
    MakeSeries({false, true, true, false});
    Store(nullptr);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Result"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Result WHERE Label = 'M1'"), 0);
    EXPECT_EQ(Count("SELECT Id FROM Result WHERE Label = 'M2'"), kept) << "the point kept its row";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Result WHERE Label = 'M3'"), 1);
    // Two results with three rows each, two measured and the final one; the rows of M2 were
    // replaced and not added to.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Measurement"), 6);
    EXPECT_EQ(Orphans(), 0);

    // Deleting the pass takes everything below it.
    Run(QStringLiteral("DELETE FROM Pass"));
    // Counts cannot be negative, so the sum is 0 only if the deletion reached each of the four
    // tables.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Measurement") + Count("SELECT COUNT(*) FROM Value") +
                  Count("SELECT COUNT(*) FROM Profile") + Count("SELECT COUNT(*) FROM Attachment"),
              0);
}

TEST_P(PassResults, AnUndefinedRatingIsStoredAsNull)
{
    MakeSeries({true, true, false, false});
    List[0]->SetValid(fUndef);
    List[1]->SetValid(fBad);
    Pass.SetNewPass(Selection);
    Store(nullptr);
    // Asked with isNull because toInt turns NULL into 0 as well, the number that a bad rating is
    // stored as.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT Evaluation FROM Result WHERE Label = 'M1'")).isNull());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Evaluation FROM Result WHERE Label = 'M2'")).toInt(), 0);

    TSyncList stored;
    Data.GetFileList(Points, Pass.PassId(), stored, true);
    ASSERT_EQ(stored.Count(), 4);
    EXPECT_EQ(stored[0]->Valid(), fUndef);
    EXPECT_EQ(stored[1]->Valid(), fBad);
}

TEST_P(PassResults, AMeasurementWithoutPointIsReportedBeforeAnythingIsWritten)
{
    // Five entries for four points: the fifth has no point to go to.
    MakeSeries({true, true, false, false, true});
    Pass.SetNewPass(Selection);
    const EMorvellant error = Caught<EMorvellant>([&] { Store(nullptr); });
    EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("M5"))) << error.what();
    EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("keinen Messpunkt"))) << error.what();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Result"), 0);
    // No step was reported, so the check of the whole series comes before the first point is
    // handled.
    EXPECT_EQ(Steps, 0);
}

TEST_P(PassResults, TheRowsOfAPassAreWrittenAllOrNone)
{
    MakeSeries({true, true, false, false});
    List[1]->SetShortName(QStringLiteral("Boom"));
    // The two systems word the trigger differently, but in both it fails just the INSERT of the
    // label "Boom". The database undoes that one statement; whatever was written before it, such
    // as the rows of M1 or the box, has to be taken back by the rollback of the store.
    if (GetParam())
        Run(QStringLiteral("CREATE TRIGGER Boom BEFORE INSERT ON Result FOR EACH ROW BEGIN IF NEW.Label = "
                           "'Boom' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Boom'; END IF; END"));
    else
        Run(QStringLiteral("CREATE TRIGGER Boom BEFORE INSERT ON Result WHEN NEW.Label = 'Boom' "
                           "BEGIN SELECT RAISE(ABORT, 'Boom'); END"));
    Pass.SetNewPass(Selection);
    EXPECT_ANY_THROW(Store(nullptr));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Result"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Measurement"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Box"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Pass"), 1) << "the pass was made before";
}

TEST_P(PassResults, WithoutResultSynchronisationOnlyTheResultRowsAreWritten)
{
    MakeSeries({true, false, false, true});
    // Set after the series is loaded and before the store, which reads it: results and attachments
    // are written, the measurement rows are left out.
    SetDebugFlags(TDebugFlags{debugKeinErgebnisAbgleich});
    Pass.SetNewPass(Selection);
    Store(nullptr);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Result"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachment"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Measurement"), 0);
}

TEST_P(PassResults, AProgramLabelWithoutBlankLeavesNameAndVersionOfTheFile)
{
    MakeSeries({true, false, false, false});
    Pass.SetNewPass(Selection);
    Store(nullptr);
    const int resultId = Count("SELECT Id FROM Result");
    // The label is split at the blank. "Morvellant 7.02.5" gives the name and the version 7, 2, 0,
    // 5: "02" is read as 2, and the third number goes to the last field while the third field
    // stays 0. Without a blank neither name nor version is set.
    const struct
    {
        const char *label;
        QString app;
        TVersion version;
    } cases[] = {
        {"Morvellant", QString(), TVersion{}},
        {"Morvellant 7.02.5", QStringLiteral("Morvellant"), TVersion{7, 2, 0, 5}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.label);
        Run(QStringLiteral("UPDATE App SET Label = '%1'").arg(QString::fromLatin1(test.label)));
        PSyncItem loaded = TSyncItem::CreateMeas(TRule::CreateRule(richtKfz1), resultId);
        // Emptied before the load, so that for the label without blank the empty values show that
        // the load left both fields alone.
        loaded->SyncFile()->FileInfo().FileApp.clear();
        loaded->SyncFile()->FileInfo().AppVers = {};
        Data.LoadResult(Pass, *loaded, Selection);
        EXPECT_EQ(loaded->SyncFile()->FileInfo().FileApp, test.app);
        EXPECT_EQ(loaded->SyncFile()->FileInfo().AppVers, test.version);
    }
}

TEST_P(PassResults, ABoxAndASensorAlreadyInTheDatabaseAreLinked)
{
    MakeSeries({true, false, false, true});
    const TId box = List[0]->BoxID();
    const TId sensor = List[0]->SensorID();
    // Type and serial number are taken from the sample itself, as the store looks for a known box
    // by these. The ids 50 and 60 are chosen by the test, so the last check can tell that the
    // results link these very rows.
    Run(QStringLiteral("INSERT INTO Box (Id, Type, SerialNumber) VALUES (50, %1, %2)")
            .arg(box.IdNr)
            .arg(box.SNr));
    Run(QStringLiteral("INSERT INTO Sensor (Id, Type, SerialNumber) VALUES (60, %1, %2)")
            .arg(sensor.IdNr)
            .arg(sensor.SNr));
    Pass.SetNewPass(Selection);
    Store(nullptr);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Box"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Sensor"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Result WHERE Box = 50 AND Sensor = 60"), 2);
}

TEST_P(PassResults, TheResultsOfAPassGiveOneEntryPerPointAndTheSummary)
{
    MakeSeries({true, false, true, false});
    Pass.SetNewPass(Selection);
    Store(nullptr);
    const std::unique_ptr<TResultSet> set =
        Data.GetResults(Points, Pass.PassId(), true, TSyncList(), richtKfz1);
    // Four points, measured or not, and the summary as the last entry.
    ASSERT_EQ(set->Count(), 5);
    EXPECT_EQ((*set)[0].FMeasName, "M1");
    EXPECT_EQ((*set)[0].FPointName, "Tür 1: P1");
    EXPECT_EQ((*set)[1].FPointName, "Tür 1: P2");
    EXPECT_EQ((*set)[1].RowCount(), 0) << "a point without result";
    EXPECT_EQ((*set)[2].FMeasName, "M3");
    ASSERT_EQ((*set)[0].RowCount(), 3);
    const std::unique_ptr<TResults> original = TResults::CreateFromRule(*List[0]->SyncFile()->GetRule());
    // Compares which cells exist, not their values, over the two measured rows and the final row.
    // Both tables come from the same kind of rule, so a column index means the same in both.
    for (int col = 0; col < original->ColCount(); ++col) {
        if (original->Col(col).FKey < rkPeakForce || original->Col(col).FKey > rkSpeed)
            continue;
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ((*set)[0].Cell(col, row).Exist(), original->Cell(col, row).Exist())
                << col << " " << row;
    }
}

TEST_P(PassResults, WithdrawingAPassUnsynchronisesEveryFileAndPassesOverAMissingOne)
{
    MakeSeries({true, true, true, false});
    Pass.SetNewPass(Selection);
    Store(nullptr);
    // Copied before the list is closed, because the items are gone when the files are checked.
    const QStringList files{List[0]->WorkFileName(), List[1]->WorkFileName(), List[2]->WorkFileName()};
    List.Close();
    TSyncItem::ClearOwnerList();
    ASSERT_TRUE(QFile::remove(files[0]));
    // The list is empty by now, so the paths come from the database. The first file is missing,
    // and the two after it show that the run went on.
    Data.UnsyncFiles(Points, Pass.PassId());
    for (int i : {1, 2}) {
        TMeasFile disk(files[i]);
        EXPECT_EQ(disk.MeasFile().FileInfo().SyncInfo.SyncMode, smUnSync) << i;
    }
}

TEST_P(PassResults, ACellThatIsNotANumberWritesNoValue)
{
    MakeSeries({true, false, false, false});
    TRule &rule = *List[0]->SyncFile()->GetRule();
    // Set in each row of the rule, so that no row is left to supply a value of Type 1.
    for (TResItem &row : rule.Res)
        row.None.Fmax = std::numeric_limits<double>::quiet_NaN();
    Pass.SetNewPass(Selection);
    Store(nullptr);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Value WHERE Type = 1"), 0);
    EXPECT_GT(Count("SELECT COUNT(*) FROM Value WHERE Type = 2"), 0) << "the other cells are written";
}

// The database stores a profile as 16-bit samples or codec bytes: a force that neither holds (above
// 2047.9375 N off whole newtons, from a number list) refuses the pass, naming the row and the value, and
// nothing of it is written.
TEST_P(PassResults, AForceNoStoredFormHoldsRefusesThePassNamingItsRow)
{
    MakeSeries({true, true, false, false});
    // Index 1 is the second row, which the message counts from one as "Messreihe 2".
    List[1]->Rows()[1].F().SetText(QStringLiteral("0\n2100.5\n0"));
    Pass.SetNewPass(Selection);
    QString messages;
    // The text may sit in a nested exception, so the messages of the chain are joined and searched
    // together. If nothing is thrown, messages stays empty and the first check fails.
    try {
        Store(nullptr);
    } catch (const std::exception &error) {
        messages = ErrorChain(error).join(QLatin1Char('|'));
    }
    EXPECT_TRUE(messages.contains(QStringLiteral("Messreihe 2, Kraftwerte: Der Wert 2100")))
        << messages.toStdString();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Result"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Profile"), 0);
}
