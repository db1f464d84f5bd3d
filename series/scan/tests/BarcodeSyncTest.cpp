/*
 * Checks how measurements are matched to door scans and through them to the units of a body, on
 * SQLite and on MariaDB. Validate reads the scan list, relates the measurements to scans by time
 * or by their stored codes and names the body. AssignMessungen then fills a second list with an
 * entry for each requested point, and Synchronisierung removes the used scans from the batch
 * scanner's file. Source and destination share the same items, so state and code set during
 * assignment can be read from the test's own pointers.
 */
#include "ScanStandIns.h"

#include "database/tests/DataTestSupport.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/xml/SaxDates.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Points.h"
#include "series/scan/Series.BarcodeSync.h"
#include "series/tests/SeriesSample.h"
#include "testsupport/MariaDbServer.h"

#include <gtest/gtest.h>

namespace {

// 15 December 2026 at 10:00 plus minutes, as day count.
double At(double minutes)
{
    // A day count has the day as its unit, so minutes are divided by 1440: half a minute adds
    // about 0.00035.
    return DateTimeToDays(QDateTime(QDate(2026, 12, 15), QTime(10, 0))) + minutes / (24 * 60);
}

// A scan line of the batch scanner at 10:00 plus minutes.
QByteArray ZebraLine(int minutes, const char *code)
{
    // The date is fixed while QTime wraps at midnight, so minutes have to stay between -600 and
    // 839: 840 would give 00:00 of the same day instead of the next one.
    return QStringLiteral("15/12/2026,%1,1,%2\r\n")
        .arg(QTime(10, 0).addSecs(minutes * 60).toString(QStringLiteral("HH:mm:ss")),
             QString::fromLatin1(code))
        .toUtf8();
}

// The point types of the standard the measurements are made with.
TPointType PointType(int index)
{
    // Meas takes its rule from the same standard, so an index stands for the same type in a point
    // and in a measurement.
    return TRule::CreateRule(richtKfz1)->Point().TypeFromIndex(index);
}

// A result database (SQLite file or a catalog on the test's MariaDB server) with two bodies:
// body 1 with units "TUER-1" to "TUER-5" at locations 1 to 5 and a unit "OHNE-ORT" without location,
// body 2 with unit "W2-TUER-1" at location 1.
class BarcodeSync : public DataBusTest, public testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        const bool maria = QString::fromLatin1(GetParam()) == QStringLiteral("MariaDB");
        // Skipping leaves SetUp at once, but the framework still calls TearDown. Sync is null
        // then, and resetting an empty pointer does nothing.
        if (maria && !MariaDbSkipped().isEmpty())
            GTEST_SKIP() << MariaDbSkipped().toStdString();
        DataBusTest::SetUp();
        // Lives across the tests of the process, so each SQLite test gets a file name of its own:
        // Scan1, Scan2 and so on.
        static int number = 0;
        const TConnectInfo info =
            maria ? MariaDbInfo(NewCatalog()) : SQLiteInfo(QStringLiteral("Scan%1").arg(++number));
        const TLogin login{TMariaDbServer::User(), TMariaDbServer::Password()};
        Logins = {login, login, login};
        // The database has to be created before it can be opened and filled.
        TDataMain::CreateDataBase(info);
        GetDataBuild().Open(info, QString());
        // Parents come before the rows that refer to them: a unit names its body and location by
        // Id. Unit and location numbers differ on purpose: TUER-3 is unit 5 at location 3, while
        // unit 3 belongs to body 2.
        for (const char *sql : {
                 "INSERT INTO Customer (Id, Label) VALUES (1, 'Kunde')",
                 "INSERT INTO Project (Id, Customer, Label) VALUES (1, 1, 'Projekt')",
                 "INSERT INTO BodyType (Id, Label) VALUES (1, 'Waggon')",
                 "INSERT INTO Body (Id, Project, BodyType, Label) VALUES (1, 1, 1, 'Wagen 1'), (2, 1, 1, "
                 "'Wagen 2')",
                 "INSERT INTO Location (Id, BodyType, Label) VALUES (1, 1, 'Tür 1'), (2, 1, 'Tür 2'), "
                 "(3, 1, 'Tür 3'), (4, 1, 'Tür 4'), (5, 1, 'Tür 5')",
                 "INSERT INTO Unit (Id, Body, Location, Label, ScannerCode) VALUES "
                 "(1, 1, 1, 'U1', 'TUER-1'), (2, 1, 2, 'U2', 'TUER-2'), (3, 2, 1, 'U3', 'W2-TUER-1'), "
                 "(4, 1, NULL, 'U4', 'OHNE-ORT'), (5, 1, 3, 'U5', 'TUER-3'), (6, 1, 4, 'U6', 'TUER-4'), "
                 "(7, 1, 5, 'U7', 'TUER-5')",
             })
            GetDataBuild().Connection().Execute(QString::fromUtf8(sql));
        Sync = std::make_unique<TBarcodeSync>(GetDataBaseSystem(), System.Places());
    }

    void TearDown() override
    {
        // Sync was built on the database system, so it goes before the base class takes that down.
        Sync.reset();
        DataBusTest::TearDown();
    }

    // The batch scanner's file with these lines.
    QString Scans(const QByteArray &lines)
    {
        // A further call in the same test replaces the whole content under the same path, which
        // lets a test go through several scan lists.
        return WriteFile(System.AddDrive("sdx") + "/Scanned Barcodes/BARCODES.TXT", lines);
    }

    // A measurement of the point type made at 10:00 plus minutes.
    PSyncItem Meas(double minutes, TPointType type, const QString &code = QString())
    {
        PRule rule = TRule::CreateRule(richtKfz1);
        rule->LoadDefault();
        rule->SetPointType(type);
        PSyncItem item = TSyncItem::CreateMeas(rule, 0);
        item->SetZeitpunkt(At(minutes));
        // The tolerance is in days: 1e-7 is about 9 milliseconds, far below the half minute that
        // the closest case in these tests depends on.
        EXPECT_NEAR(item->Zeitpunkt(), At(minutes), 1e-7);
        EXPECT_EQ(item->SyncFile()->GetRule()->GetPointType(), type);
        // Without a code the item is left as created, so only its time can lead to a scan.
        if (!code.isEmpty())
            item->SetScanCode(code);
        return item;
    }

    // Puts the given pointers themselves into the list, without copying the items. Null entries
    // are allowed and stand for empty places.
    static TSyncList List(std::initializer_list<PSyncItem> items)
    {
        TSyncList list;
        for (const PSyncItem &item : items)
            list.Add(item);
        return list;
    }

    TScanStandIn System;
    std::unique_ptr<TBarcodeSync> Sync;
};

TEST_P(BarcodeSync, AMeasurementBelongsToAScanOfTheHourBeforeIt)
{
    Scans(ZebraLine(0, "TUER-1"));
    // The scan has to come before the measurement and by no more than about an hour. At 59 minutes
    // it still counts, at 61 no longer; the same instant (0) is too early, half a minute later is
    // enough.
    const struct
    {
        double minutes;
        TBarSyncRes result;
        int body;
    } cases[] = {
        {59, brValid, 1}, {61, brTimeOut, 0}, {0, brTimeOut, 0}, {-1, brTimeOut, 0}, {0.5, brValid, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minutes);
        // The null entry in front has to be passed over: the result comes from the measurement
        // behind it.
        const TBarcodeSync::TValidation validation =
            Sync->Validate(List({nullptr, Meas(c.minutes, PointType(0))}));
        EXPECT_EQ(validation.Result, c.result);
        EXPECT_EQ(validation.Body, c.body);
    }
}

TEST_P(BarcodeSync, TheBodyIsThatOfTheScannedUnit)
{
    // Both scans lie within the hour before 10:05. NIEMAND matches no unit and must not get in the
    // way; W2-TUER-1 is the code of unit 3, which lies in body 2.
    Scans(ZebraLine(0, "NIEMAND") + ZebraLine(1, "W2-TUER-1"));
    const TBarcodeSync::TValidation validation = Sync->Validate(List({Meas(5, PointType(0))}));
    EXPECT_EQ(validation.Result, brValid);
    EXPECT_EQ(validation.Body, 2);
}

TEST_P(BarcodeSync, CodesWithoutUnitOrLocationAreIgnored)
{
    // The times would fit, but one code has no unit and the other's unit has no location. The
    // result is therefore brUnknown and not brTimeOut.
    Scans(ZebraLine(0, "NIEMAND") + ZebraLine(1, "OHNE-ORT"));
    const TBarcodeSync::TValidation validation = Sync->Validate(List({Meas(5, PointType(0))}));
    EXPECT_EQ(validation.Result, brUnknown);
    EXPECT_EQ(validation.Body, 0);
}

TEST_P(BarcodeSync, WithoutScansTheStoredCodesTellTheBody)
{
    const struct
    {
        const char *name;
        QString code;
        bool stored;
        TBarSyncRes result;
        int body;
    } cases[] = {
        {"code of body 2", "W2-TUER-1", false, brValid, 2},
        {"unknown code", "NIEMAND", false, brUnknown, 0},
        {"no code", "", false, brUnknown, 0},
        {"a measurement already in the database", "TUER-2", true, brEmpty, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PSyncItem item = Meas(5, PointType(0), c.code);
        // A measurement marked as stored no longer takes part: TUER-2 would lead to body 1, yet
        // the result is brEmpty with body 0.
        if (c.stored)
            item->SyncFile()->SetSyncInfo(smDataBase, 9);
        const TBarcodeSync::TValidation validation = Sync->Validate(List({item}));
        EXPECT_EQ(validation.Result, c.result);
        EXPECT_EQ(validation.Body, c.body);
    }
}

TEST_P(BarcodeSync, TheReadingOfTheListIsTheResultWithoutMeasurements)
{
    // No drive has been added yet. Each later call of Scans changes what the next Validate reads.
    EXPECT_EQ(Sync->Validate(TSyncList()).Result, brNoScanner);
    Scans("; leer\r\n");
    // A list with nothing but a null entry counts as one without measurements, so the state of the
    // scan list is returned.
    EXPECT_EQ(Sync->Validate(List({nullptr})).Result, brEmpty);
    Scans("kaputt\r\n");
    EXPECT_EQ(Sync->Validate(TSyncList()).Result, brDefect);
    EXPECT_EQ(Sync->Validate(List({Meas(5, PointType(0))})).Result, brDefect);
    // The code comes from the measurement itself, so the unreadable scan list does not matter
    // here.
    const TBarcodeSync::TValidation coded = Sync->Validate(List({Meas(5, PointType(0), "W2-TUER-1")}));
    EXPECT_EQ(coded.Result, brValid) << "a stored code still names the body";
    EXPECT_EQ(coded.Body, 2);
    Scans(ZebraLine(0, "TUER-1"));
    EXPECT_EQ(Sync->Validate(TSyncList()).Result, brValid);
    SetDebugFlags({debugKeinScanner});
    // A second object is built after the flag is set, since Sync has already found the scanner.
    // The drive and a valid scan are still there, but are not used.
    TBarcodeSync unscanned(GetDataBaseSystem(), System.Places());
    EXPECT_EQ(unscanned.Validate(List({Meas(5, PointType(0))})).Result, brUnknown);
    EXPECT_EQ(unscanned.Reader().Scanner(), nullptr);
}

TEST_P(BarcodeSync, OfTwoScansTenMinutesApartTheLaterOneTakesWhatFollowsIt)
{
    Scans(ZebraLine(0, "TUER-1") + ZebraLine(10, "TUER-2"));
    // Both scans lie within the hour before 10:12. The nearer one wins: TUER-2 is 2 minutes old,
    // TUER-1 is 12.
    PSyncItem item = Meas(12, PointType(0));
    TSyncList source = List({item});
    ASSERT_EQ(Sync->Validate(source).Body, 1);
    TSyncList destin;
    // The first number of a point is a location, here those of TUER-1 and TUER-2. Nothing was
    // measured at location 1, hence brMissing.
    EXPECT_EQ(Sync->AssignMessungen({{1, PointType(0)}, {2, PointType(0)}}, source, destin, 1), brMissing);
    ASSERT_EQ(destin.Count(), 2);
    // A point without measurement keeps its place as a null entry, so positions in the destination
    // match those of the points.
    EXPECT_EQ(destin[0], nullptr);
    EXPECT_EQ(destin[1], item);
    EXPECT_EQ(item->BarState(), bsAssinged);
    EXPECT_EQ(item->ScanCode(), "TUER-2");
    EXPECT_TRUE(destin.HasAssigned());
}

TEST_P(BarcodeSync, APointOfAnotherTypeTakesAPendingMeasurementOfItsUnitInTheSecondPass)
{
    const QString file =
        Scans("; Schicht 1\r\n" + ZebraLine(0, "TUER-1") + ZebraLine(1, "NIEMAND") + ZebraLine(30, "TUER-2"));
    // NIEMAND at 10:01 is nearer to both measurements, but has no unit, so both belong to TUER-1
    // at 10:00.
    PSyncItem main = Meas(5, PointType(0));
    PSyncItem other = Meas(7, PointType(2));
    TSyncList source = List({main, other});
    ASSERT_EQ(Sync->Validate(source).Result, brValid);
    TSyncList destin;
    // The first pass matches equal types, which gives main the first point. The second point wants
    // type 1, which nobody has, so it takes the pending measurement of type 2 because the unit is
    // the same.
    EXPECT_EQ(Sync->AssignMessungen({{1, PointType(0)}, {1, PointType(1)}}, source, destin, 1), brOk);
    ASSERT_EQ(destin.Count(), 2);
    EXPECT_EQ(destin[0], main);
    EXPECT_EQ(destin[1], other);
    EXPECT_EQ(other->BarState(), bsAssinged);
    EXPECT_EQ(other->ScanCode(), "TUER-1");

    // Only the scan that was used leaves the scanner's file.
    Sync->Synchronisierung();
    EXPECT_EQ(ReadFile(file), "; Schicht 1\r\n" + ZebraLine(1, "NIEMAND") + ZebraLine(30, "TUER-2"));
}

TEST_P(BarcodeSync, TheSimulationsFileIsNeverChanged)
{
    const QByteArray lines = "TUER-1,1,10:00:00,15/12/2026\r\nTUER-2,1,10:10:00,15/12/2026\r\n";
    const QString file = System.WriteDataFile("Barcodes/Barcodes-O.txt", lines);
    TSyncList source = List({Meas(3, PointType(0)), Meas(12, PointType(0))});
    TSyncList destin;
    ASSERT_EQ(Sync->Validate(source).Body, 1);
    // Both scans are used, 10:03 going to TUER-1 and 10:12 to TUER-2. In the batch scanner's file
    // both lines would now be deleted.
    EXPECT_EQ(Sync->AssignMessungen({{1, PointType(0)}, {2, PointType(0)}}, source, destin, 1), brOk);
    Sync->Synchronisierung();
    EXPECT_EQ(ReadFile(file), lines);
}

TEST_P(BarcodeSync, TheNearestMeasurementIsAssignedAndTheOthersStayPending)
{
    Scans(ZebraLine(0, "TUER-1"));
    // Not in the order of time: the later one comes first.
    PSyncItem late = Meas(20, PointType(0));
    PSyncItem early = Meas(5, PointType(0));
    TSyncList source = List({late, early});
    Sync->Validate(source);
    TSyncList destin;
    // There is one point for two measurements of TUER-1. The one 5 minutes after the scan wins
    // over the one after 20, although it stands second in the list. The other finds no free point,
    // which gives brPending.
    EXPECT_EQ(Sync->AssignMessungen({{1, PointType(0)}}, source, destin, 1), brPending);
    ASSERT_EQ(destin.Count(), 1);
    EXPECT_EQ(destin[0], early);
    EXPECT_EQ(early->BarState(), bsAssinged);
    EXPECT_EQ(late->BarState(), bsPending);
}

TEST_P(BarcodeSync, TheResultTellsWhatIsLeftOver)
{
    Scans(ZebraLine(0, "TUER-1") + ZebraLine(10, "TUER-2"));
    PSyncItem stored = Meas(2, PointType(0), "TUER-1");
    // This item is shared by the cases and counts as already stored. The check at the end of the
    // loop shows that it is never assigned, whether or not it is in the source.
    stored->SyncFile()->SetSyncInfo(smDataBase, 9);
    // The scans are at 10:00 and 10:10, so minutes 3 and 4 belong to TUER-1 and 13 to TUER-2,
    // while 300 is outside the hour of both. Such a stray gives brTooMuch if another measurement
    // was assigned, but brTimeOut if none was.
    const struct
    {
        const char *name;
        std::vector<PSyncItem> source;
        std::vector<TScanPoint> points;
        TBarSyncRes result;
    } cases[] = {
        {"each measurement at a point",
         {Meas(3, PointType(0)), Meas(13, PointType(0))},
         {{1, PointType(0)}, {2, PointType(0)}},
         brOk},
        {"one stored, one assigned", {stored, Meas(13, PointType(0))}, {{2, PointType(0)}}, brOk},
        {"a measurement no scan explains",
         {Meas(3, PointType(0)), Meas(300, PointType(0))},
         {{1, PointType(0)}},
         brTooMuch},
        {"two for one point", {Meas(3, PointType(0)), Meas(4, PointType(0))}, {{1, PointType(0)}}, brPending},
        {"a point without measurement",
         {Meas(3, PointType(0))},
         {{1, PointType(0)}, {2, PointType(0)}},
         brMissing},
        {"nothing assigned", {Meas(300, PointType(0))}, {{1, PointType(0)}}, brTimeOut},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TSyncList source;
        for (const PSyncItem &item : c.source)
            source.Add(item);
        // Has to come first for each source, since it relates these measurements to the scans that
        // the assignment then uses.
        Sync->Validate(source);
        TSyncList destin;
        EXPECT_EQ(Sync->AssignMessungen(c.points, source, destin, 1), c.result);
        // The destination has an entry for each point, even if nothing was assigned.
        EXPECT_EQ(destin.Count(), int(c.points.size()));
        EXPECT_EQ(stored->BarState(), bsNone);
    }
}

TEST_P(BarcodeSync, WithoutScannerOnlyStoredCodesAssign)
{
    TSyncList destin;
    // A source with only null entries ends early: the result is brValid and the destination stays
    // empty although a point was asked for.
    EXPECT_EQ(Sync->AssignMessungen({{1, PointType(0)}}, List({nullptr}), destin, 1), brValid);
    EXPECT_EQ(destin.Count(), 0);

    PSyncItem coded = Meas(3, PointType(0), "TUER-2");
    EXPECT_EQ(Sync->AssignMessungen({{1, PointType(0)}}, List({Meas(3, PointType(0))}), destin, 1),
              brNoScanner);
    EXPECT_FALSE(destin.HasAssigned());
    // The stored code TUER-2 leads to location 2, so the item lands at the second point. The first
    // stays empty, which gives brMissing instead of brNoScanner.
    EXPECT_EQ(Sync->AssignMessungen({{1, PointType(0)}, {2, PointType(0)}}, List({coded}), destin, 1),
              brMissing);
    EXPECT_EQ(destin[1], coded);
    EXPECT_TRUE(destin.HasAssigned());
}

TEST_P(BarcodeSync, AListReadAgainIsNotReachedThroughOldRelations)
{
    const QString file = Scans(ZebraLine(0, "TUER-1"));
    TSyncList source = List({Meas(5, PointType(0))});
    ASSERT_EQ(Sync->Validate(source).Result, brValid);
    // Changes the scan behind the same measurement. The next Validate reads the file again, and
    // what it relates has to replace the relation to TUER-1.
    WriteFile(file, ZebraLine(0, "TUER-2"));
    ASSERT_EQ(Sync->Validate(source).Result, brValid);
    TSyncList destin;
    // Both codes belong to body 1, so only the location tells them apart: the measurement has to
    // appear at location 2.
    EXPECT_EQ(Sync->AssignMessungen({{1, PointType(0)}, {2, PointType(0)}}, source, destin, 1), brMissing);
    EXPECT_EQ(destin[0], nullptr);
    EXPECT_EQ(destin[1], source[0]);
}

TEST_P(BarcodeSync, TenMeasurementFilesFindTheirPointsByTheSimulationsScans)
{
    // At each of five doors the operator scans its label and measures two points of its own types.
    TSampleFolder folder;
    QStringList files;
    // Even files get one type and odd files the other. This fits the points below, as file door *
    // 2 + point has the parity of its point.
    for (int i = 0; i < 10; ++i)
        files << SaveSample(folder.Path(QStringLiteral("m%1.qzdx").arg(i)),
                            {.MessNum = i + 1, .MeasKind = i % 2});
    TSyncList source;
    source.LoadFiles(files);
    ASSERT_EQ(source.Count(), 10);
    // The foreign code at 09:55 lies within the hour before the first measurements but has no
    // unit, so it must not take any of them.
    QByteArray scans = "; Simulation\r\nFREMD-9,1,09:55:00,15/12/2026\r\n";
    std::vector<TScanPoint> points;
    for (int door = 0; door < 5; ++door) {
        scans += QStringLiteral("TUER-%1,1,%2,15/12/2026\r\n")
                     .arg(door + 1)
                     .arg(QTime(10, 0).addSecs(door * 600).toString(QStringLiteral("HH:mm:ss")))
                     .toUtf8();
        for (int point = 0; point < 2; ++point) {
            // The box numbers its measurements in the order they were made.
            source[door * 2 + point]->SetZeitpunkt(At(door * 10 + 2 + point * 2));
            points.push_back({door + 1, PointType(point)});
        }
    }
    const QString file = System.WriteDataFile("Barcodes/Barcodes-O.txt", scans);

    const TBarcodeSync::TValidation validation = Sync->Validate(source);
    EXPECT_EQ(validation.Result, brValid);
    ASSERT_EQ(validation.Body, 1);
    TSyncList destin;
    EXPECT_EQ(Sync->AssignMessungen(points, source, destin, validation.Body), brOk);
    ASSERT_EQ(destin.Count(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(destin[i]);
        // Numbers follow the order of the points: entries 0 and 1 come from TUER-1, entries 8 and
        // 9 from TUER-5.
        EXPECT_EQ(destin[i]->MessNum(), i + 1);
        EXPECT_EQ(destin[i]->BarState(), bsAssinged);
        EXPECT_EQ(destin[i]->ScanCode(), QStringLiteral("TUER-%1").arg(i / 2 + 1));
    }
    EXPECT_TRUE(destin.HasAssigned());
    Sync->Synchronisierung();
    EXPECT_EQ(ReadFile(file), scans);
}

// SetUp compares the parameter with "MariaDB" and takes any other value as SQLite, so the spelling
// matters here.
INSTANTIATE_TEST_SUITE_P(Databases, BarcodeSync, testing::Values("SQLite", "MariaDB"));

} // namespace
