#include "ScanStandIns.h"

#include "box/protocol/Sensor.Errors.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Exceptions.h"
#include "foundation/xml/SaxDates.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// The expected time in days, the unit of a scan's Time. Seconds default to 0 for lines that give
// only hours and minutes.
double At(int year, int month, int day, int hour, int minute, int second = 0)
{
    return DateTimeToDays(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

TEST(ScanLayouts, FieldsAndDatesAreReadByTheirFixedLayout)
{
    // The user's locale never decides how a scanner's date reads.
    const QLocale before;
    // With this locale 03/04/2026 would read as 4 March; the layouts must still give 3 April. The
    // default locale holds for the whole process, so it is put back at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Zebra lines give date, time, a field that is not used and the code; Opticon lines give code,
    // an unused field, time and date. Blanks, single digits, two-digit years and missing seconds
    // are accepted: " 3.4.26 , 9:15 ,x, TUER-7 " is TUER-7 on 3 April 2026 at 09:15:00.
    const struct
    {
        TScanItem (*parse)(const QString &);
        const char *line;
        const char *code;
        double time;
    } cases[] = {
        {&TZebra::ParseLayout, "03/04/2026,09:15:30,x,TUER-7", "TUER-7", At(2026, 4, 3, 9, 15, 30)},
        {&TZebra::ParseLayout, " 3.4.26 , 9:15 ,x, TUER-7 ", "TUER-7", At(2026, 4, 3, 9, 15)},
        {&TZebra::ParseLayout, "31/12/2025,23:59:59,,A,extra", "A", At(2025, 12, 31, 23, 59, 59)},
        {&TOpticon::ParseLayout, "TOR-2,1,09:15:30,03/04/2026", "TOR-2", At(2026, 4, 3, 9, 15, 30)},
        {&TOpticon::ParseLayout, "TOR-2,,7:05,29.02.24", "TOR-2", At(2024, 2, 29, 7, 5)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const TScanItem item = c.parse(c.line);
        EXPECT_EQ(item.Code, c.code);
        EXPECT_DOUBLE_EQ(item.Time, c.time);
        EXPECT_FALSE(item.Done);
    }
    QLocale::setDefault(before);
}

TEST(ScanLayouts, ALineOutsideTheLayoutIsRefused)
{
    const struct
    {
        TScanItem (*parse)(const QString &);
        const char *line;
    } cases[] = {
        {&TZebra::ParseLayout, "03/04/2026,09:15:30,x"},     // three fields
        {&TZebra::ParseLayout, "2026-04-03,09:15:30,x,A"},   // ISO date
        {&TZebra::ParseLayout, "04/31/2026,09:15:30,x,A"},   // month first
        {&TZebra::ParseLayout, "03/04/2026,9.15,x,A"},       // time with points
        {&TZebra::ParseLayout, "03/04/2026,24:00,x,A"},      // no such hour
        {&TOpticon::ParseLayout, "A,1,03/04/2026,09:15:30"}, // date and time swapped
        {&TOpticon::ParseLayout, "A,1,09:15:30,Apr 3 2026"}, // month name
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // A bad line raises an error instead of giving an item with a missing or wrong time.
        EXPECT_THROW(c.parse(c.line), EConvertError);
    }
}

TEST(ScanClock, TheVendorCommandCarriesTheLocalTime)
{
    const QByteArray cdb = TZebra::ClockCommand(QDateTime(QDate(2026, 12, 15), QTime(13, 45, 7)));
    // After three fixed bytes come second, minute, hour, day, month and year: 07 is 7 seconds, 2d
    // is 45 minutes, 0d is 13 hours, 0f the 15th, 0c December and 1a the year 26.
    EXPECT_EQ(cdb.toHex(' '), "c2 04 06 07 2d 0d 0f 0c 1a 00 00 00 00 00 00 00");
    // The year is one byte counted from 2000, so 2255 gives 255, the largest that fits. 1999 and
    // 2256 fall outside the byte and are refused. The cast is needed because char may be signed.
    EXPECT_EQ(quint8(TZebra::ClockCommand(QDateTime(QDate(2255, 1, 1), QTime(0, 0)))[8]), 255);
    EXPECT_THROW(TZebra::ClockCommand(QDateTime(QDate(1999, 12, 31), QTime(23, 59))), ERangeError);
    EXPECT_THROW(TZebra::ClockCommand(QDateTime(QDate(2256, 1, 1), QTime(0, 0))), ERangeError);
}

class ScannerFinding : public testing::Test
{
protected:
    // The debug flags are global; a flag left set would hide the scanners from the tests that
    // follow.
    void TearDown() override { SetDebugFlags({}); }

    TScanStandIn System;
};

TEST_F(ScannerFinding, TheBatchScannerIsTheFirstRemovableDriveThatAnswersAsIt)
{
    // A disk that cannot be opened is passed over without an error and receives no command.
    System.AddDrive("sdw", {.Opens = false});
    System.AddDrive("sdx", {.Vendor = "Kingston", .Product = "DataTraveler"});
    System.AddDrive("sdy", {.Vendor = "Symbol", .Product = "MC3000"});
    System.AddDrive("sdz", {.Vendor = "Symbol", .Product = "CS3070"}, false);
    const QString mount = System.AddDrive("sdv", {.Vendor = "Symbol", .Product = "CS3070"});
    // The folder and file are spelled differently from the default name, and the scanner must
    // answer the spelling found on the drive.
    WriteFile(mount + "/scanned barcodes/Barcodes.txt", "");
    System.AddDrive("sdu", {.Vendor = "Symbol", .Product = "CS3000"});

    const std::unique_ptr<TScanner> scanner = FindScanner(System.Places());
    // The cast gives null for a null pointer too, so this also covers that no scanner was found.
    ASSERT_TRUE(dynamic_cast<TZebra *>(scanner.get()));
    EXPECT_EQ(scanner->FileName(), mount + "/scanned barcodes/Barcodes.txt");
    EXPECT_TRUE(scanner->CanDelete());
    // The other vendor's drive, the other product and the scanner were asked; the fixed disk never.
    EXPECT_EQ(System.Commands.size(), 3u);
}

TEST_F(ScannerFinding, AScannerWithoutItsFileGetsTheFileNameAsWritten)
{
    const QString mount = System.AddDrive("sdx");
    const std::unique_ptr<TScanner> scanner = TZebra::Detect(System.Places());
    ASSERT_TRUE(scanner);
    EXPECT_EQ(scanner->FileName(), mount + "/Scanned Barcodes/BARCODES.TXT");
}

TEST_F(ScannerFinding, OtherVendorsDrivesLeaveTheDeskFiles)
{
    // The product alone is not enough: the vendor has to match as well. The desk file is then
    // found in spite of the case of its folder, and it comes before the simulation file.
    System.AddDrive("sdx", {.Vendor = "SanDisk", .Product = "CS3000"});
    const QString desk = System.WriteDataFile("barcodes/BARCODES.TXT", "");
    System.WriteDataFile("Barcodes/Barcodes-O.txt", "");
    const std::unique_ptr<TScanner> scanner = FindScanner(System.Places());
    ASSERT_TRUE(dynamic_cast<TOpticon *>(scanner.get()));
    EXPECT_EQ(scanner->FileName(), desk);
    EXPECT_FALSE(scanner->CanDelete());
    EXPECT_TRUE(scanner->IsPresent());
}

TEST_F(ScannerFinding, TheSimulationPrefersTheDeskLayoutsFile)
{
    // With only this file the simulation reads the Zebra layout, date first. As soon as the desk
    // layout's file exists too, a new search takes that one and the code is read from the first
    // field.
    const QString zebraLayout = System.WriteDataFile("Barcodes/BARCODES-Z.txt", "");
    std::unique_ptr<TScanner> scanner = FindScanner(System.Places());
    ASSERT_TRUE(dynamic_cast<TSimulation *>(scanner.get()));
    EXPECT_EQ(scanner->FileName(), zebraLayout);
    EXPECT_EQ(scanner->ParseLine("03/04/2026,09:15,x,A").Code, "A");
    EXPECT_FALSE(scanner->IsPresent());
    EXPECT_FALSE(scanner->CanDelete());

    const QString deskLayout = System.WriteDataFile("Barcodes/Barcodes-O.txt", "");
    scanner = FindScanner(System.Places());
    ASSERT_TRUE(scanner);
    EXPECT_EQ(scanner->FileName(), deskLayout);
    EXPECT_EQ(scanner->ParseLine("B,1,09:15,03/04/2026").Code, "B");
}

TEST_F(ScannerFinding, NoneIsFoundWithoutFilesOrUnderTheDebugFlag)
{
    EXPECT_EQ(FindScanner(System.Places()), nullptr);
    System.AddDrive("sdx");
    System.WriteDataFile("Barcodes/Barcodes.txt", "");
    // Both a matching drive and a desk file are in place, so only the flag can be the reason that
    // none is found. No command may be sent, so the flag has to be looked at before the drives.
    SetDebugFlags({debugKeinScanner});
    EXPECT_EQ(FindScanner(System.Places()), nullptr);
    EXPECT_TRUE(System.Commands.empty());
}

TEST_F(ScannerFinding, ADeviceThatRefusesTheInquiryRaisesItsError)
{
    // The disk opens but its command fails. Unlike a disk that cannot be opened, this ends the
    // search with the error.
    System.AddDrive("sdx", {.Fails = true});
    EXPECT_THROW(FindScanner(System.Places()), EOSError);
}

TEST_F(ScannerFinding, TheBatchScannerIsPresentWhileMountedAndAnswering)
{
    System.AddDrive("sdx");
    const std::unique_ptr<TScanner> scanner = FindScanner(System.Places());
    ASSERT_TRUE(scanner);
    EXPECT_TRUE(scanner->IsPresent());
    // The disks are keyed by device path, and a change here takes effect with the next command.
    System.Disks["/dev/sdx"].Fails = true;
    EXPECT_FALSE(scanner->IsPresent()) << "a failing inquiry means gone";
    System.Disks["/dev/sdx"].Fails = false;
    // The disk answers again, so only the missing mount makes the scanner absent.
    System.Unmount("sdx");
    EXPECT_FALSE(scanner->IsPresent());
    System.AddDrive("sdx", {.Opens = false});
    EXPECT_FALSE(scanner->IsPresent());
}

TEST_F(ScannerFinding, PreparingSetsTheBatchScannersClock)
{
    System.AddDrive("sdx");
    const std::unique_ptr<TScanner> scanner = FindScanner(System.Places());
    ASSERT_TRUE(scanner);
    // Finding the scanner has already sent an inquiry; without clearing, the count below would
    // include it.
    System.Commands.clear();
    // The clock is read before and after the call, because the hour may change in between; either
    // hour is accepted.
    const QDateTime before = QDateTime::currentDateTime();
    EXPECT_TRUE(scanner->Prepare());
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(System.Commands.size(), 1u);
    // A reference into the command list: use it only before the next command is sent, which may
    // move the list's storage.
    const QByteArray &cdb = System.Commands[0].first;
    EXPECT_EQ(System.Commands[0].second, 8);
    EXPECT_EQ(cdb.size(), 16);
    EXPECT_EQ(cdb.left(3), QByteArray("\xC2\x04\x06"));
    EXPECT_EQ(int(quint8(cdb[8])), before.date().year() - 2000);
    const int hour = quint8(cdb[5]);
    EXPECT_TRUE(hour == before.time().hour() || hour == after.time().hour()) << hour;

    // Neither a failing command nor a disk that cannot be opened may raise an error here; Prepare
    // answers false.
    System.Disks["/dev/sdx"].Fails = true;
    EXPECT_FALSE(scanner->Prepare());
    System.Disks["/dev/sdx"].Opens = false;
    EXPECT_FALSE(scanner->Prepare());
}

} // namespace
