/*
 * Takes scanned barcodes through their whole way into the database and back: ten sample files and
 * a scanner's text file are validated, assigned to the points of five doors, stored as a new pass
 * and then compared with what the files and the database hold. The fixture fills the database and
 * runs the test on SQLite and on MariaDB. The order counts: validation finds the body, the
 * selection must carry it before the points are opened, and the pass is finished only after its
 * results are stored. The helpers turn rules, tables and rows into plain vectors that can be
 * compared directly.
 */
#include "ScanStandIns.h"

#include "foundation/xml/SaxDates.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Points.h"
#include "measurement/Rule.Result.h"
#include "series/Series.Results.h"
#include "series/scan/Series.BarcodeSync.h"
#include "series/tests/PassTestSupport.h"
#include "series/tests/SeriesSample.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// File i belongs to door i / 2 + 1 and point i % 2 + 1, so file 7 is door 4, point P2.
constexpr int Doors = 5;
constexpr int PointsPerDoor = 2;

// The set-up writes these types to the points and the test expects them back, so both sides use
// the same index.
TPointType PointType(int index)
{
    return TRule::CreateRule(richtKfz1)->Point().TypeFromIndex(index);
}

// The value cells of a results table, row by row: the measured quantities with their ratings, an empty
// cell as nullopt.
std::vector<std::pair<std::optional<double>, TValid>> Cells(const TResults &table)
{
    std::vector<std::pair<std::optional<double>, TValid>> cells;
    for (int row = 0; row < table.RowCount(); ++row) {
        for (int col = 0; col < table.ColCount(); ++col) {
            const TGridValue &cell = table.Cell(col, row);
            // A range over the keys: it relies on the measured quantities lying next to each other
            // in the enumeration, from peak force to speed.
            if (table.Col(col).FKey >= rkPeakForce && table.Col(col).FKey <= rkSpeed)
                cells.emplace_back(cell.Exist() ? std::optional(cell.FValue) : std::nullopt, cell.FValid);
        }
    }
    return cells;
}

// A rule goes through a table of its own first, so the values in a file and those of a stored
// result are picked by the same columns.
std::vector<std::pair<std::optional<double>, TValid>> Cells(const TRule &rule)
{
    return Cells(*TResults::CreateFromRule(rule));
}

// The stored bytes of every channel of every row, force before travel.
std::vector<QByteArray> Profiles(TRows &rows)
{
    std::vector<QByteArray> profiles;
    for (int i = 0; i < rows.Count(); ++i) {
        TRowItem force;
        rows[i].GetRow_F(force, false);
        profiles.push_back(force.Data);
        // A row without travel gives one entry instead of two, so a lost channel also changes the
        // length of the list.
        if (rows[i].S()) {
            TRowItem travel;
            rows[i].GetRow_S(travel, false);
            profiles.push_back(travel.Data);
        }
    }
    return profiles;
}

// The pass database with five doors (units "U1" to "U5" with the labels "U-1" to "U-5" at "Tür 1" to
// "Tür 5"), each with the points "P1" and "P2" of the first two point types of the standard.
class ScannedPass : public PassDataBase, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        PassDataBase::SetUp();
        // On a skip the test body does not run, but TearDown still does, with Sync null.
        if (!MakeDataBase(GetParam()))
            GTEST_SKIP() << MariaDbSkipped().toStdString();
        // Doors 1 and 2 are in the database already, so unit 2 only needs its code and the loop
        // starts at door 3.
        Run(QStringLiteral("UPDATE Unit SET ScannerCode = 'U-2' WHERE Id = 2"));
        for (int door = 3; door <= Doors; ++door) {
            Run(QStringLiteral(
                    "INSERT INTO Location (Id, BodyType, Position, Label) VALUES (%1, 1, %1, 'Tür %1')")
                    .arg(door));
            // One arg() call replaces each %1, so door 3 becomes unit 3 at location 3 with label
            // U3 and code U-3.
            Run(QStringLiteral("INSERT INTO Unit (Id, Body, Location, Position, Label, ScannerCode) "
                               "VALUES (%1, 1, %1, %1, 'U%1', 'U-%1')")
                    .arg(door));
            Run(QStringLiteral("INSERT INTO Used (Id, Inspection, Location) VALUES (%1, 1, %1)").arg(door));
        }
        // Point id 1 gets the type at index 0 and id 2 the type at index 1, matching i % 2 in the
        // test.
        for (int point = 0; point < PointsPerDoor; ++point)
            Run(QStringLiteral("UPDATE Point SET Type = %1 WHERE Id = %2")
                    .arg(int(PointType(point)))
                    .arg(point + 1));
        Sync = std::make_unique<TBarcodeSync>(GetDataBaseSystem(), System.Places());
    }

    void TearDown() override
    {
        // The sync was made with the database system, so it goes before the base class takes the
        // database down.
        Sync.reset();
        PassDataBase::TearDown();
    }

    TScanStandIn System;
    std::unique_ptr<TBarcodeSync> Sync;
    TSampleFolder Folder;
};

// The parameter goes to MakeDataBase: false is SQLite, true is MariaDB.
INSTANTIATE_TEST_SUITE_P(Systems, ScannedPass, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("MariaDB") : std::string("SQLite");
                         });

TEST_P(ScannedPass, TenScannedFilesAreStoredAsANewPassAndLoadBackAsTheyAre)
{
    // At each door the operator scans its label and measures its two points, in the box's order.
    QStringList files;
    // The files differ in number, kind and row count: file 4 has number 5, kind 0 and two rows.
    for (int i = 0; i < Doors * PointsPerDoor; ++i)
        files << SaveSample(Folder.Path(QStringLiteral("m%1.qzdx").arg(i)),
                            {.MessNum = i + 1, .MeasKind = i % PointsPerDoor, .Rows = 1 + i % 3});
    TSyncList source;
    source.LoadFiles(files);
    ASSERT_EQ(source.Count(), files.size());
    const QDateTime start(QDate(2026, 12, 15), QTime(10, 0));
    // The first line holds no scan; the validation must come out valid in spite of it.
    QByteArray scans = "; Simulation\r\n";
    for (int door = 0; door < Doors; ++door) {
        // Doors are scanned ten minutes apart and measured two and four minutes after their scan.
        // Door 2 is scanned at 10:10 and measured at 10:12 and 10:14, before door 3 is scanned at
        // 10:20, so the times alone tell which door a measurement belongs to.
        const QDateTime scanned = start.addSecs(door * 600);
        // Code, a further field, time and date, as in "U-2,1,10:10:00,15/12/2026".
        scans += QStringLiteral("U-%1,1,%2,%3\r\n")
                     .arg(door + 1)
                     .arg(scanned.toString(QStringLiteral("HH:mm:ss")),
                          scanned.toString(QStringLiteral("dd/MM/yyyy")))
                     .toUtf8();
        for (int point = 0; point < PointsPerDoor; ++point)
            source[door * PointsPerDoor + point]->SetZeitpunkt(
                DateTimeToDays(scanned.addSecs(120 + point * 120)));
    }
    System.WriteDataFile("Barcodes/Barcodes-O.txt", scans);

    const TBarcodeSync::TValidation validation = Sync->Validate(source);
    ASSERT_EQ(validation.Result, brValid);
    ASSERT_EQ(validation.Body, 1);
    // The points are opened for the selected body, so the body found by the validation has to be
    // set first.
    Selection.SetItems(eBody, validation.Body);
    TLocationPoint points(GetDataBaseSystem(), ltdPoint);
    points.Open(Selection);
    TSyncList series;
    ASSERT_EQ(Sync->AssignMessungen(points, source, series, validation.Body), brOk);
    ASSERT_EQ(series.Count(), files.size());

    TPassData pass(GetDataBaseSystem(), ltdPass);
    pass.SetNewPass(Selection);
    // The operator is written straight into the table, so the pass is set again afterwards. The
    // files are expected to name this operator as examiner.
    Run(QStringLiteral("UPDATE Pass SET Operator = 1 WHERE Id = %1").arg(pass.PassId()));
    pass.SetPass(Selection);
    TResultsData results(GetDataBaseSystem());
    int steps = 0;
    // The callback is called once for each stored measurement, ten times here.
    results.SetResults(points, pass, series, Selection, SeriesRule(richtKfz1, 0), [&] { ++steps; });
    pass.FinishNewPass();
    EXPECT_EQ(steps, files.size());

    TSyncList stored;
    results.GetFileList(points, pass.PassId(), stored, true);
    const std::unique_ptr<TResultSet> set =
        results.GetResults(points, pass.PassId(), false, TSyncList(), richtKfz1);
    // Fatal checks, because the loop below indexes both lists by file.
    ASSERT_EQ(stored.Count(), files.size());
    ASSERT_EQ(set->Count(), files.size());
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const int door = i / PointsPerDoor + 1;
        const QString point = QStringLiteral("P%1").arg(i % PointsPerDoor + 1);
        ASSERT_NE(stored[i], nullptr);
        EXPECT_EQ(stored[i]->WorkFileName(), files[i]) << "each file at the point it was measured at";
        EXPECT_EQ(stored[i]->ScanCode(), QStringLiteral("U-%1").arg(door));

        // The file carries where it was measured and is synchronised with its result.
        TMeasFile disk(files[i]);
        const TRule &rule = disk.Rule();
        EXPECT_EQ(rule.Prop.Bas.Kunde.ToString(), "Kunde");
        EXPECT_EQ(rule.Prop.Bas.Objekt.ToString(), "Wagen 1");
        EXPECT_EQ(rule.Prop.Bas.System.ToString(), QStringLiteral("U%1").arg(door));
        EXPECT_EQ(rule.Prop.Bas.Messpunkt.ToString(), point);
        EXPECT_EQ(rule.Prop.Bas.Pruefer.ToString(), "Paul Prüfer");
        // The link works both ways: the database knows the file's name, and the file keeps the id
        // of its result.
        EXPECT_EQ(disk.MeasFile().FileInfo().SyncInfo, (TSyncInfo{stored[i]->ResultID(), smDataBase}));

        // The result read back into a measurement held in memory is the file's.
        PSyncItem loaded = TSyncItem::CreateMeas(TRule::CreateRule(richtKfz1), stored[i]->ResultID());
        results.LoadResult(pass, *loaded, Selection);
        TRule &back = *loaded->SyncFile()->GetRule();
        EXPECT_EQ(loaded->Valid(), rule.Valid);
        EXPECT_EQ(stored[i]->Valid(), rule.Valid);
        EXPECT_EQ(loaded->MessNum(), i + 1);
        EXPECT_EQ(loaded->ScanCode(), QStringLiteral("U-%1").arg(door));
        EXPECT_EQ(back.GetPointType(), PointType(i % PointsPerDoor));
        // The values are compared with ==, so doubles must come back exactly and empty cells must
        // stay empty.
        EXPECT_EQ(Cells(back), Cells(rule));
        EXPECT_EQ(Profiles(loaded->Rows()), Profiles(disk.Rows()));
        const QString origin = loaded->SyncFile()->FileInfo().FileName;
        EXPECT_TRUE(origin.startsWith(QStringLiteral("MorvelData:\\Kunde\\Projekt\\Prüfung\\Wagen 1\\")))
            << origin.toStdString();
        EXPECT_TRUE(origin.endsWith(QStringLiteral("\\") + stored[i]->ShortName() + u'.'))
            << origin.toStdString();
        // The start checked above holds five backslashes and the end one more, so exactly one
        // folder level lies between the body and the short name.
        EXPECT_EQ(origin.count(u'\\'), 6) << origin.toStdString();

        const TResults &entry = (*set)[i];
        EXPECT_EQ(entry.FPointName, QStringLiteral("Tür %1: %2").arg(door).arg(point));
        EXPECT_EQ(entry.FMeasName, stored[i]->ShortName());
        EXPECT_EQ(Cells(entry), Cells(rule));
    }
}

} // namespace
