#include "FtdiStandIn.h"
#include "PtyPair.h"

#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/tests/TrafficLogText.h"
#include "box/transport/Sensor.ComPort.h"
#include "testsupport/Caught.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// The model is derived from the description, so an empty description gives btNone. Together with
// the FTDI flag set here, that makes the device idle.
TComPort FtdiPort(const QString &name, const QString &description, uint32_t location)
{
    return TComPort{name, description, ModelFromDescription(description),
                    true, location,    QDateTime::currentDateTime()};
}

} // namespace

TEST(ComPort, ModelFromDescription)
{
    // The match is case-sensitive and tolerates text after the model. "OTR2-2" also begins with
    // "OTR2", so the longer name has to win.
    const std::pair<const char *, TBoxType> cases[] = {
        {"Quarnetix OTR2-2 Kraftmessbox", btOTR2_2},
        {"Quarnetix OTR2", btOTR2},
        {"Quarnetix OT3", btOT3},
        {"quarnetix OT3", btNone},
        {"Quarnetix ", btNone},
        {"FT230X Basic UART", btNone},
        {"", btNone},
    };
    for (const auto &[description, model] : cases)
        EXPECT_EQ(ModelFromDescription(description), model) << description;
}

TEST(ComPort, UsbLocationKeepsWholePortNumbers)
{
    struct Case
    {
        int bus;
        const char *path;
        uint32_t location;
    };
    // The bus and each port number take one hex digit: bus 1 with path "2.1" gives 0x121. Port 12
    // becomes the digit C, which keeps "12" (0x1C) apart from "1.2" (0x112). Port 16 does not fit
    // a digit and gives 0, as do bus 0, an empty path and a path that is not numeric.
    const Case cases[] = {
        {1, "2.1", 0x121}, {3, "4", 0x34}, {1, "12", 0x1C}, {1, "1.2", 0x112},
        {1, "16", 0},      {0, "1", 0},    {1, "", 0},      {1, "1.x", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UsbLocation(c.bus, c.path), c.location) << c.bus << " " << c.path;
}

TEST(ComPort, MenuNameAndReplyTimes)
{
    TComDevice known(FtdiPort("/dev/ttyUSB0", "Quarnetix OT3", 0x11));
    TComDevice unknown(TComPort{"/dev/ttyS0", {}, btNone, false, 0, {}});
    EXPECT_EQ(known.MenuName(), "/dev/ttyUSB0 (OT3)");
    EXPECT_EQ(unknown.MenuName(), "/dev/ttyS0 (\?\?\?)");
    EXPECT_FALSE(known.IsIdle());
    EXPECT_FALSE(unknown.IsIdle());
    // Idle takes both an FTDI port and an unknown model. The first device above has a model and
    // the second is not FTDI, so neither counts.
    EXPECT_TRUE(TComDevice(FtdiPort("/dev/ttyUSB1", "", 0x12)).IsIdle());
    EXPECT_EQ(known.StdWaitTime(jobKalib), 150);
    EXPECT_EQ(known.StdWaitTime(jobStream), 200);
    EXPECT_EQ(known.StdWaitTime(jobVersion), 50);
    EXPECT_TRUE(known.HasFeature(dfHasBaudrate));
}

class ComDeviceOverPty : public testing::Test
{
protected:
    // The pty comes before the device because the device is built from its slave path; it is also
    // destroyed after it.
    PtyPair pty;
    TComDevice device{TComPort{pty.SlavePath(), {}, btNone, false, 0, {}}};
};

TEST_F(ComDeviceOverPty, CarriesPagesBothWays)
{
    device.Open();
    ASSERT_TRUE(device.IsOpen());
    TPage page{};
    page[0] = 0xAA;
    page[1] = 0x55;
    device.Write(page, 2);
    EXPECT_EQ(pty.ReadMaster(2, 1000), QByteArray("\xAA\x55"));
    // One read returns at most 100 bytes, so 150 bytes need at least two. The loop adds up the
    // parts and gives up after two seconds, so a lost byte fails the test instead of hanging it.
    pty.WriteMaster(QByteArray(150, '\x11'));
    int total = 0;
    QElapsedTimer timer;
    timer.start();
    while (total < 150 && timer.elapsed() < 2000) {
        const int got = device.Read(page);
        ASSERT_LE(got, 100);
        total += got;
    }
    EXPECT_EQ(total, 150);
    device.WakeUp();
    device.NoWakeUp();
    device.Close();
    EXPECT_FALSE(device.IsOpen());
}

TEST_F(ComDeviceOverPty, SwitchingTheBaudRateKeepsThePortOpen)
{
    device.Open();
    device.SwitchBaudrate(true);
    EXPECT_TRUE(device.IsOpen());
    TPage page{};
    page[0] = 0x42;
    device.Write(page, 1);
    EXPECT_EQ(pty.ReadMaster(1, 1000), QByteArray("\x42"));
}

TEST_F(ComDeviceOverPty, PulledPortIsALostLink)
{
    device.Open();
    pty.CloseMaster();
    TPage page{};
    // Up to 100 reads are allowed for the hang-up to show; the first exception leaves the loop.
    const ESensor e = Caught<ESensor>([&] {
        for (int i = 0; i < 100; ++i)
            device.Read(page);
    });
    EXPECT_EQ(e.Error(), errComm);
    EXPECT_TRUE(e.ComLost());
}

TEST(ComDevice, MissingPortFailsToOpenWithItsName)
{
    // A path in a fresh temporary directory is missing whatever ports the machine has.
    QTemporaryDir dir;
    TComDevice device(TComPort{dir.filePath("ttyUSB3"), {}, btNone, false, 0, {}});
    const ESensor e = Caught<ESensor>([&] { device.Open(); });
    EXPECT_EQ(e.Error(), errNoPort);
    EXPECT_EQ(e.Info(), dir.filePath("ttyUSB3"));
    // The operating system's error travels inside the ESensor. The assertion stops the test before
    // the next line would dereference a null pointer.
    ASSERT_NE(dynamic_cast<const EOSError *>(e.Inner()), nullptr);
    EXPECT_TRUE(dynamic_cast<const EOSError *>(e.Inner())->IsMissing());
}

TEST(ComManager, ScannedPortsUpdateTheList)
{
    TDeviceMan list;
    TComManager manager(list);
    manager.AddOrUpdate(FtdiPort("/dev/ttyUSB0", "Quarnetix OTR2", 0x11));
    // Marks the port as gone by hand. Finding it again with the same description must revive the
    // entry, not add a second one.
    list.Devices().front()->SetState(dsAbsent);
    manager.AddOrUpdate(FtdiPort("/dev/ttyUSB0", "Quarnetix OTR2", 0x11));
    ASSERT_EQ(list.Devices().size(), 1u);
    EXPECT_EQ(list.Devices().front()->State(), dsActive);
    // Same path but another model means another box: the old entry stays in the list as dsReplaced
    // and a new one follows it.
    manager.AddOrUpdate(FtdiPort("/dev/ttyUSB0", "Quarnetix OT3", 0x11));
    ASSERT_EQ(list.Devices().size(), 2u);
    EXPECT_EQ(list.Devices()[0]->State(), dsReplaced);
    EXPECT_EQ(list.Devices()[1]->BoxType(), btOT3);
    // The next scans find the new device; the replaced one never comes back.
    for (int scan = 0; scan < 2; ++scan) {
        // The reset turns the second entry to dsAbsent, so the dsActive expected below has to come
        // from AddOrUpdate.
        list.ResetDevices();
        manager.AddOrUpdate(FtdiPort("/dev/ttyUSB0", "Quarnetix OT3", 0x11));
        ASSERT_EQ(list.Devices().size(), 2u);
        EXPECT_EQ(list.Devices()[0]->State(), dsReplaced);
        EXPECT_EQ(list.Devices()[1]->State(), dsActive);
    }
}

TEST(ComManager, ScanningTheSystemNeverFails)
{
    TDeviceMan list;
    TComManager manager(list);
    // The result depends on the machine running the test, so no count or name is checked; an empty
    // list passes too.
    EXPECT_NO_THROW(manager.ScanDevices(smList));
    for (const auto &device : list.Devices())
        EXPECT_EQ(device->State(), dsActive);
}

class ComManagerWithDriver : public testing::Test
{
protected:
    FtdiStandIn standIn;
    // The list must be declared before the manager, which is constructed from it.
    TDeviceMan list;
    TComManager manager{list};
};

TEST_F(ComManagerWithDriver, IdentifiesIdlePortsByLocation)
{
    standIn.AddChip(9, 0x121, "FT1", "Quarnetix OT3");
    standIn.AddChip(9, 0x122, "FT2", "Quarnetix OTR2");
    TComDevice idle(FtdiPort("/dev/ttyUSB0", "", 0x122));
    // The port sits at 0x122, so it must take the second chip's description and not simply the
    // first one listed.
    EXPECT_TRUE(manager.ScanIdleDevices({&idle}));
    EXPECT_EQ(idle.Description(), "Quarnetix OTR2");
    EXPECT_EQ(idle.BoxType(), btOTR2);
}

TEST_F(ComManagerWithDriver, ChipWithoutLocationKeepsPortsWaiting)
{
    // Location 0 matches no port. The scan returns false, and the port keeps waiting with its
    // model unknown.
    standIn.AddChip(9, 0, "FT1", "Quarnetix OT3");
    TComDevice idle(FtdiPort("/dev/ttyUSB0", "", 0x121));
    EXPECT_FALSE(manager.ScanIdleDevices({&idle}));
    EXPECT_EQ(idle.BoxType(), btNone);
}

TEST_F(ComManagerWithDriver, MissingDriverLibraryMeansNoChips)
{
    // Waiting would not bring an answer without the library, so the scan reports true although the
    // port stays idle.
    TD2XX::SetLibraryPath("/nonexistent/libftd2xx.so");
    TComDevice idle(FtdiPort("/dev/ttyUSB0", "", 0x121));
    bool done = false;
    EXPECT_NO_THROW(done = manager.ScanIdleDevices({&idle}));
    EXPECT_TRUE(done);
    EXPECT_TRUE(idle.IsIdle());
}

TEST_F(ComManagerWithDriver, ProgramsTheModelTheBoxReported)
{
    standIn.AddChip(9, 0x121, "FT1", "Quarnetix OTR2");
    TComDevice device(FtdiPort("/dev/ttyUSB0", "Quarnetix OTR2", 0x121));
    // The box reports another model than the chip's description gives. This difference is what
    // makes ProgramDevice write to the chip.
    device.SetVersBoxType(btOT3);
    manager.ProgramDevice(device);
    EXPECT_EQ(standIn.ProgramCount(), 1);
    EXPECT_EQ(standIn.Description(0), "Quarnetix OT3");
    EXPECT_EQ(device.Description(), "Quarnetix OT3");
    EXPECT_EQ(device.BoxType(), btOT3);
    EXPECT_EQ(standIn.OpenCount(), 0);
}

TEST_F(ComManagerWithDriver, ProgramsNothingWhenTheChipIsRightOrUnknown)
{
    // The chip already holds the right text and only the device object is out of date, so the
    // model is taken over without programming.
    standIn.AddChip(9, 0x121, "FT1", "Quarnetix OT3");
    TComDevice stale(FtdiPort("/dev/ttyUSB0", "Quarnetix OTR2", 0x121));
    stale.SetVersBoxType(btOT3);
    manager.ProgramDevice(stale);
    EXPECT_EQ(standIn.ProgramCount(), 0);
    EXPECT_EQ(stale.BoxType(), btOT3);

    // No chip sits at 0x345, so the device keeps the model from its description even though the
    // box reported another.
    TComDevice elsewhere(FtdiPort("/dev/ttyUSB1", "Quarnetix OTR2", 0x345));
    elsewhere.SetVersBoxType(btOT3);
    manager.ProgramDevice(elsewhere);
    EXPECT_EQ(elsewhere.BoxType(), btOTR2);
}

TEST_F(ComManagerWithDriver, FailedProgrammingClosesTheChipAndIsReported)
{
    TTrafficLogText log;
    log.Open("Program");
    standIn.AddChip(9, 0x121, "FT1", "Quarnetix OTR2");
    TComDevice device(FtdiPort("/dev/ttyUSB0", "Quarnetix OTR2", 0x121));
    device.SetVersBoxType(btOT3);
    // Reading the EEPROM needs an open chip, so this failure tests that the handle is closed on
    // the error path too.
    standIn.Fail("FT_EEPROM_Read", 11);
    EXPECT_THROW(manager.ProgramDevice(device), EFT_Error) << "the user who asked learns that it failed";
    EXPECT_EQ(standIn.OpenCount(), 0);
    EXPECT_EQ(device.BoxType(), btOTR2);
    EXPECT_EQ(device.Description(), "Quarnetix OTR2");
    // The failure must reach the traffic log as well as the caller.
    log.WaitForLine("FT_EEPROM_Read");
}
