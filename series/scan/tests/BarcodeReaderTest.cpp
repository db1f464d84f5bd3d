/*
 * Checks how a barcode reader finds a scanner, reads its scan file and deletes used scans from it,
 * with a made-up drive, mount table and data folder in place of hardware. ReadList looks for the
 * scanner, returns a result and fills the list of scans. The caller marks scans as done, and
 * Synchronisierung then writes the batch scanner's file back without them. DeviceChange compares
 * the drives with what the reader knew before, so the tests add and remove drives between its
 * calls.
 */
#include "ScanStandIns.h"

#include "foundation/base/DebugFlags.h"
#include "series/scan/Series.BarcodeReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class BarcodeReader : public testing::Test
{
protected:
    // The debug flags outlive a test, so they are cleared here, which also happens after a failed
    // ASSERT has left the test body early.
    void TearDown() override { SetDebugFlags({}); }

    // The batch scanner's drive with its file.
    QString ZebraFile(const QByteArray &content)
    {
        return WriteFile(System.AddDrive("sdx") + "/Scanned Barcodes/BARCODES.TXT", content);
    }

    TScanStandIn System;
};

// The comment, the empty line and the line of blanks stand between the scans on purpose: line
// numbers then differ from list positions, and a rewrite that drops or alters such lines shows up.
const QByteArray ZebraScans = "; Scanner 4711\r\n"
                              "15/12/2026,10:00:00,1,TUER-1\r\n"
                              "\r\n"
                              "15/12/2026,10:05:00,1,TUER-2\r\n"
                              "  \r\n"
                              "15/12/2026,10:10:00,1,TUER-3\r\n";

TEST_F(BarcodeReader, ReadsTheScansWithTheirLines)
{
    ZebraFile(ZebraScans);
    TBarcodeReader reader(System.Places());
    ASSERT_EQ(reader.ReadList(), srReady);
    ASSERT_EQ(reader.List().size(), 3u);
    // Lines count from zero and include those without a scan: TUER-2 is the second scan but stands
    // on the fourth line, so its number is 3.
    const int lines[] = {1, 3, 5};
    const char *codes[] = {"TUER-1", "TUER-2", "TUER-3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reader.List()[std::size_t(i)].Code, codes[i]);
        EXPECT_EQ(reader.List()[std::size_t(i)].Line, lines[i]);
    }
    EXPECT_TRUE(dynamic_cast<TZebra *>(reader.Scanner()));
}

TEST_F(BarcodeReader, TellsWhatTheFileGave)
{
    // The byte-order mark is a literal of its own because a hex escape takes in every hex digit
    // after it: the A of the scan would otherwise become part of the last escape.
    const struct
    {
        const char *name;
        QByteArray content;
        bool file;
        TScanResult result;
    } cases[] = {
        {"no scanner", "", false, srNoScanner},
        {"empty file", "", true, srEmpty},
        {"comments and blank lines", "; nothing\n\n   \n;x,y\n", true, srEmpty},
        {"one scan without final line break", "A,1,10:00,15/12/2026", true, srReady},
        {"a byte-order mark before the first scan",
         "\xEF\xBB\xBF"
         "A,1,10:00,15/12/2026\r\n",
         true, srReady},
        {"a bad line among good ones", "A,1,10:00,15/12/2026\nB,1,10:00\n", true, srDefect},
        {"an impossible date", "A,1,10:00,31/02/2026\n", true, srDefect},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TScanStandIn system;
        // In the case without the file its folder still exists and holds another file, so the name
        // decides and not a missing folder.
        if (c.file)
            system.WriteDataFile("Barcodes/Barcodes.txt", c.content);
        else
            system.WriteDataFile("Barcodes/other.txt", "");
        TBarcodeReader reader(system.Places());
        if (!c.file) {
            EXPECT_EQ(reader.ReadList(), srNoScanner);
            continue;
        }
        EXPECT_EQ(reader.ReadList(), c.result);
        // One bad line costs the whole list: of "A,1,10:00,15/12/2026" and "B,1,10:00" the first
        // is fine, yet the list stays empty.
        EXPECT_EQ(reader.List().empty(), c.result != srReady);
    }
}

TEST_F(BarcodeReader, AScannerWithoutFileHasNoScans)
{
    System.AddDrive("sdx");
    TBarcodeReader reader(System.Places());
    // A mounted drive is enough to count as a scanner, so the missing file gives srEmpty and not
    // srNoScanner.
    EXPECT_EQ(reader.ReadList(), srEmpty);
    EXPECT_TRUE(reader.Scanner());
}

TEST_F(BarcodeReader, FindingTheScannerSetsItsClock)
{
    ZebraFile(ZebraScans);
    TBarcodeReader reader(System.Places());
    reader.ReadList();
    ASSERT_EQ(System.Commands.size(), 2u);
    // The cast is needed where char is signed, as the byte would then be negative and never equal
    // 0xC2.
    EXPECT_EQ(quint8(System.Commands[1].first[0]), 0xC2);
    reader.ReadList();
    EXPECT_EQ(System.Commands.size(), 2u) << "the scanner is kept";
}

TEST_F(BarcodeReader, UsedScansAreDeletedFromTheBatchScannersFile)
{
    const QString file = ZebraFile(ZebraScans);
    TBarcodeReader reader(System.Places());
    ASSERT_EQ(reader.ReadList(), srReady);
    const int version = reader.ListVersion();
    reader.List()[0].Done = true;
    reader.List()[2].Done = true;
    reader.Synchronisierung();
    EXPECT_EQ(ReadFile(file), "; Scanner 4711\r\n"
                              "\r\n"
                              "15/12/2026,10:05:00,1,TUER-2\r\n"
                              "  \r\n");
    EXPECT_TRUE(reader.List().empty());
    EXPECT_NE(reader.ListVersion(), version);

    ASSERT_EQ(reader.ReadList(), srReady);
    ASSERT_EQ(reader.List().size(), 1u);
    EXPECT_EQ(reader.List()[0].Line, 2);
}

TEST_F(BarcodeReader, FilesStayAsTheyAreWhereNothingMayBeDeleted)
{
    const struct
    {
        const char *name;
        bool zebra;
        bool flag;
    } cases[] = {
        {"desk scanner", false, false},
        {"batch scanner under debugKeinScannerAbgleich", true, true},
    };
    const QByteArray desk = "A,1,10:00,15/12/2026\nB,1,10:05,15/12/2026\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TScanStandIn system;
        const QString file =
            c.zebra ? WriteFile(system.AddDrive("sdx") + "/Scanned Barcodes/BARCODES.TXT", ZebraScans)
                    : system.WriteDataFile("Barcodes/Barcodes.txt", desk);
        SetDebugFlags(c.flag ? TDebugFlags{debugKeinScannerAbgleich} : TDebugFlags{});
        TBarcodeReader reader(system.Places());
        ASSERT_EQ(reader.ReadList(), srReady);
        // With every scan done, a deletion in either case would change the file.
        for (TScanItem &scan : reader.List())
            scan.Done = true;
        reader.Synchronisierung();
        EXPECT_EQ(ReadFile(file), c.zebra ? ZebraScans : desk);
    }
}

TEST_F(BarcodeReader, AFileThatCannotBeWrittenBackIsLeftAlone)
{
    const QString file = ZebraFile("15/12/2026,10:00:00,1,TUER-1\n");
    TBarcodeReader reader(System.Places());
    ASSERT_EQ(reader.ReadList(), srReady);
    // Gives Synchronisierung a scan to delete, so that it has a reason to write.
    reader.List()[0].Done = true;
    // A folder in place of the file makes every write fail.
    QFile::remove(file);
    QDir().mkpath(file);
    EXPECT_NO_THROW(reader.Synchronisierung());
    EXPECT_TRUE(QFileInfo(file).isDir());
}

TEST_F(BarcodeReader, DeviceChangesFindAndLoseTheScanner)
{
    TBarcodeReader reader(System.Places());
    // Without a drive before or now, the first call reports nothing.
    TBarcodeReader::TDeviceChange change = reader.DeviceChange();
    EXPECT_FALSE(change.Changed);
    EXPECT_FALSE(change.Lost);

    System.AddDrive("sdx");
    change = reader.DeviceChange();
    EXPECT_TRUE(change.Changed);
    EXPECT_FALSE(change.Lost);
    EXPECT_TRUE(dynamic_cast<TZebra *>(reader.Scanner()));

    change = reader.DeviceChange();
    EXPECT_FALSE(change.Changed) << "still there";

    System.Unmount("sdx");
    // A loss sets both marks: Lost comes in addition to Changed.
    change = reader.DeviceChange();
    EXPECT_TRUE(change.Changed);
    EXPECT_TRUE(change.Lost);
    EXPECT_EQ(reader.Scanner(), nullptr);
}

TEST_F(BarcodeReader, ASimulationIsLookedForAgainAfterEachDeviceChange)
{
    System.WriteDataFile("Barcodes/Barcodes-O.txt", "A,1,10:00,15/12/2026\n");
    TBarcodeReader reader(System.Places());
    ASSERT_EQ(reader.ReadList(), srReady);
    // The simulation is given up at a device change although its file is still there, hence Lost
    // without any drive having gone.
    EXPECT_TRUE(reader.DeviceChange().Lost);
    const QString mount = System.AddDrive("sdx");
    EXPECT_TRUE(reader.DeviceChange().Changed);
    // The simulation's file still exists, so this also shows that a real drive is preferred to it.
    EXPECT_TRUE(reader.Scanner()->FileName().startsWith(mount));
}

} // namespace
