/*
 * Tests how the older driver reads and writes the configuration of a box played by TOlderBox. Most
 * tests connect once and then change comm.Version.SoftBuild, so one connection covers several
 * firmware builds. They compare either the bytes that reached the box or the value the driver
 * makes of bytes placed in its memory. Others cover the transaction, in which a counting pass
 * between PrepareConfig and EndConfig must count the steps the real pass takes. The calibration
 * and init jobs are not answered by the older box itself, so tests queue their replies before the
 * call.
 */
#include "box/drivers/tests/OlderDriverFixture.h"

#include "box/drivers/Sensor.Spline.h"
#include "box/drivers/tests/SettingAccesses.h"
#include "box/protocol/Sensor.Errors.h"

#include <cmath>
#include <limits>

namespace {
// One write as "parameter/index=value bytes in hex".
std::string Describe(const TKonfigWrite &write)
{
    return std::to_string(write.Par) + "/" + std::to_string(write.Index) + "=" +
           write.Value.toHex().toStdString();
}

std::vector<std::string> Describe(const std::vector<TKonfigWrite> &writes)
{
    std::vector<std::string> texts;
    for (const TKonfigWrite &write : writes)
        texts.push_back(Describe(write));
    return texts;
}

// Slopes of 0.8 and 0.81 between the points, gentle enough for the spline check from build 58 on.
// The last two places are unused because Count is 3.
TCalib ThreePoints()
{
    TCalib calib;
    calib.Count = 3;
    calib.Raw = {0, 10000, 20000, 0, 0};
    calib.Force = {0, 8000, 16100, 0, 0};
    return calib;
}
} // namespace

using OlderConfig = OlderDriver;
OLDER_DRIVER_LINES(OlderConfig);

TEST_P(OlderConfig, ParametersLandWhereAndHowTheFirmwareKeepsThem)
{
    Connect(60);
    struct Case
    {
        const char *name;
        uint16_t build;
        std::function<void(TSensorOTR2 &)> action;
        std::vector<std::string> writes;
    };
    // Expected values are in hex, low byte first. The rpm scale is kept in steps of 1/256: 2.5
    // becomes 640, which is 0x0280 and appears as 8002. The SPI value is 0 for off and scale + 1
    // for on, so scale 4 gives 05; builds before 63 get a plain 1. An empty list means that the
    // build lacks the parameter and nothing may be written.
    const Case cases[] = {
        {"shutdown",
         60,
         [](TSensorOTR2 &d) {
             // The time is kept in hundredths: 30 becomes 3000, which is 0x0BB8. The switch itself
             // is a write of its own, sent first.
             d.SetShutdown({true, 30});
         },
         {"12/0=01", "10/0=b80b"}},
        {"rpm scale", 60, [](TSensorOTR2 &d) { d.SetRpmScal(2.5); }, {"16/0=8002"}},
        {"rpm scale half down to even", 60, [](TSensorOTR2 &d) { d.SetRpmScal(0.5 / 256); }, {"16/0=0000"}},
        {"rpm scale half up to even", 60, [](TSensorOTR2 &d) { d.SetRpmScal(1.5 / 256); }, {"16/0=0200"}},
        {"save mode before 55",
         54,
         [](TSensorOTR2 &d) {
             // Before build 55 there is one flag, kept inverted: not saving every measurement is
             // written as 0. The second member has no place there.
             d.SetSaveMode({true, true});
         },
         {"12/1=00"}},
        {"save mode from 55",
         55,
         [](TSensorOTR2 &d) {
             // From build 55 both flags share a byte as bits 0 and 1, not inverted: 1 + 2 = 3.
             d.SetSaveMode({true, true});
         },
         {"12/2=03"}},
        {"spi before 59", 58, [](TSensorOTR2 &d) { d.SetSpiOut(true, 4); }, {}},
        {"spi without scale", 62, [](TSensorOTR2 &d) { d.SetSpiOut(true, 4); }, {"20/0=01"}},
        {"spi with scale", 63, [](TSensorOTR2 &d) { d.SetSpiOut(true, 4); }, {"20/0=05"}},
        {"spi off", 63, [](TSensorOTR2 &d) { d.SetSpiOut(false, 4); }, {"20/0=00"}},
        {"edit locks before 58",
         57,
         [](TSensorOTR2 &d) {
             d.SetEditFlags({true, true});
         },
         {}},
        {"edit locks",
         58,
         [](TSensorOTR2 &d) {
             // The second flag is bit 1, so it gives 02 when set alone.
             d.SetEditFlags({false, true});
         },
         {"2/1=02"}},
        {"eeprom before 58", 57, [](TSensorOTR2 &d) { d.SetEpromVers(true, 12341); }, {}},
        {"eeprom 0", 58, [](TSensorOTR2 &d) { d.SetEpromVers(true, 0); }, {}},
        {"sensor eeprom", 58, [](TSensorOTR2 &d) { d.SetEpromVers(true, 12341); }, {"7/7=3530"}},
        {"box eeprom", 58, [](TSensorOTR2 &d) { d.SetEpromVers(false, 77); }, {"9/4=4d00"}},
        {"standard before 71", 70, [](TSensorOTR2 &d) { d.SetRichtlinie(richtTutJ); }, {"2/0=22"}},
        {"standard from 71", 71, [](TSensorOTR2 &d) { d.SetRichtlinie(richtTutJ); }, {"2/0=22", "2/2=02"}},
        {"standard kept from 71",
         71,
         [](TSensorOTR2 &d) { d.SetRichtlinie(richtBaX4); },
         {"2/0=1e", "2/2=1e"}},
        {"limits",
         60,
         [](TSensorOTR2 &d) {
             // The first two values go to parameter 3, the other three to parameter 4. 65535 is
             // the largest that fits two bytes and must still be taken.
             d.SetLimits({800, 900, 1600, 65535, 0});
         },
         {"3/0=2003", "3/1=8403", "4/0=4006", "4/1=ffff", "4/2=0000"}},
        {"timings",
         60,
         [](TSensorOTR2 &d) {
             d.SetTimings({5000, 200, 1, 65535});
         },
         {"5/0=8813", "5/1=c800", "5/2=0100", "5/3=ffff"}},
        {"box id",
         60,
         [](TSensorOTR2 &d) {
             // Four writes, one for each member, with widths 2, 1, 1 and 2: 510 is 0x01FE and 354
             // is 0x0162.
             d.SetBoxID({510, 'C', 19, 354});
         },
         {"9/0=fe01", "9/1=43", "9/2=13", "9/3=6201"}},
        {"sensor id",
         60,
         [](TSensorOTR2 &d) {
             d.SetSensorID({99, 'A', 2, 2000});
         },
         {"7/0=6300", "7/1=41", "7/2=02", "7/3=d007"}},
        {"measuring configuration",
         60,
         [](TSensorOTR2 &d) {
             // Unlike an ID, the four members go out as one value of four bytes, in the order in
             // which they are declared.
             d.SetMessKonfig({3, 2, 1, 4});
         },
         {"14/0=03020104"}},
        {"calibration date",
         60,
         [](TSensorOTR2 &d) {
             // One value again: two bytes for the year (2024 is 0x07E8), then month and day, 17
             // being 0x11.
             d.SetCalDate({2024, 5, 17});
         },
         {"6/0=e8070511"}},
        {"calibration interval", 60, [](TSensorOTR2 &d) { d.SetCalTime(24); }, {"6/2=18"}},
        {"stiffness", 60, [](TSensorOTR2 &d) { d.SetStiffness(1200); }, {"16/1=b004"}},
        {"debug value", 60, [](TSensorOTR2 &d) { d.SetDebug(-2); }, {"17/0=feffffff"}},
        {"service flags", 60, [](TSensorOTR2 &d) { d.SetServiceFlags(0x01020304); }, {"17/1=04030201"}},
        {"adc register", 60, [](TSensorOTR2 &d) { d.SetAdcCal(3, 70000); }, {"13/3=70110100"}},
        {"measurement counter", 60, [](TSensorOTR2 &d) { d.SetMeasCount(1234); }, {"8/0=d2040000"}},
        {"error counter", 60, [](TSensorOTR2 &d) { d.ClearErrors(2); }, {"11/2=00000000"}},
        {"display", 60, [](TSensorOTR2 &d) { d.SetDisplayMux(true); }, {"18/0=01"}},
        {"compression", 60, [](TSensorOTR2 &d) { d.SetCompress(true); }, {"19/0=01"}},
        {"sequence", 60, [](TSensorOTR2 &d) { d.SetReihung(rQuintAuto); }, {"1/0=07"}},
        {"statistics", 60, [](TSensorOTR2 &d) { d.EnableStatistics(true); }, {"15/0=01"}},
        {"cycle times cleared",
         60,
         [](TSensorOTR2 &d) { d.ClearCycleTimes(); },
         {"15/1=ff7f", "15/2=0000", "15/3=00000000", "15/4=00000000", "15/5=00000000"}},
    };
    for (const Case &c : cases) {
        comm.Version.SoftBuild = c.build;
        // Taken before the action, so the writes of earlier cases are not compared.
        const int mark = Mark();
        c.action(*driver);
        const std::vector<TKonfigWrite> writes = KonfigWritesSince(mark);
        EXPECT_EQ(Describe(writes), c.writes) << c.name;
        for (const TKonfigWrite &write : writes)
            EXPECT_EQ(write.Op, opSchreiben) << c.name << ": outside a transaction writes are permanent";
    }
    EXPECT_EQ(box.Unexpected(), 0);
}

TEST_P(OlderConfig, ReadingsAreConvertedAsTheFirmwareKeepsThem)
{
    Connect(60);
    older.SetParam(12, 0, 1, 1);
    // 3050 hundredths must read as 30: the remainder is dropped.
    older.SetParam(10, 0, 3050, 2);
    const TShutdown shutdown = driver->GetShutdown();
    EXPECT_TRUE(shutdown.Enabled);
    EXPECT_EQ(shutdown.Time, 30);

    older.SetParam(16, 0, 640, 2);
    EXPECT_DOUBLE_EQ(driver->GetRpmScal(), 2.5);

    older.SetParam(15, 0, 1, 1);
    // One tick is 1.627604167 in the driver's unit, so 1000 ticks read as 1627.604167 and 3000 as
    // three times that.
    older.SetParam(15, 1, 1000, 2);
    older.SetParam(15, 2, 3000, 2);
    // Read as a signed number this sum would be -1; it must be taken as 4294967295 ticks.
    older.SetParam(15, 3, 0xFFFFFFFF, 4);
    older.SetParam(15, 4, 12, 4);
    older.SetParam(15, 5, 1000, 4);
    const TCycleTimes cycles = driver->GetCycleTimes();
    EXPECT_TRUE(cycles.Enabled);
    EXPECT_NEAR(cycles.Min, 1627.604167, 1e-6);
    EXPECT_NEAR(cycles.Max, 3 * 1627.604167, 1e-6);
    EXPECT_NEAR(cycles.Sum, 4294967295.0 * 1.627604167, 1) << "a tick sum is never negative";
    EXPECT_EQ(cycles.Count, 12);
    // A stored 1000 gives a single tick, so this value is kept in thousandths of a tick.
    EXPECT_NEAR(cycles.Stab, 1.627604167, 1e-9);

    // Kept as E8 07 05 11: the low word is the year, then follow month 5 and day 0x11 = 17.
    older.SetParam(6, 0, 0x11050000 | 2024, 4);
    EXPECT_EQ(driver->GetCalDate(), (TDatum{2024, 5, 17}));
    older.SetParam(14, 0, 0x04010203, 4);
    EXPECT_EQ(driver->GetMessKonfig(), (TMessKonfig{3, 2, 1, 4}));
    // Kept as 07 02 F4 01: two single bytes, then the word 0x01F4 = 500.
    older.SetParam(11, 1, 0x01F40207, 4);
    EXPECT_EQ(driver->GetErrors(1), (TBoxError{7, 2, 500}));
    older.SetParam(7, 0, 99, 2);
    older.SetParam(7, 1, 'A', 1);
    older.SetParam(7, 2, 2, 1);
    older.SetParam(7, 3, 2000, 2);
    EXPECT_EQ(driver->GetSensorID(), (TId{99, 'A', 2, 2000}));
    // The low byte is the first number of the index and the high byte the second, so 0x0305 reads
    // as {5, 3}.
    older.SetParam(1, 1, 0x0305, 2);
    EXPECT_EQ(driver->MeasIndex(), (TMessIndex{5, 3}));
    older.SetParam(1, 6, 1, 1);
    EXPECT_TRUE(driver->MemoryFull());
    older.SetParam(7, 5, rsToOld, 1);
    EXPECT_EQ(driver->RomStatus(), rsToOld);
    older.SetParam(17, 2, 4711, 4);
    EXPECT_EQ(driver->ExecutionTime(), 4711);
}

TEST_P(OlderConfig, ReadingsGatedByTheBuildGiveTheirNeutralValueWithoutAsking)
{
    Connect(60);
    // The box holds real values for all of these, whatever the build. A reading that ignored its
    // build would show them instead of the neutral value.
    older.SetParam(2, 1, 3, 1);
    older.SetParam(6, 2, 24, 1);
    older.SetParam(7, 7, 12341, 2);
    older.SetParam(20, 0, 5, 1);
    older.SetParam(21, 1, 40, 1);
    older.SetParam(21, 2, 41, 1);
    older.SetParam(21, 3, 2, 1);
    older.SetParam(21, 0, 90, 1);

    struct Case
    {
        const char *name;
        uint16_t build;
        std::function<std::string(TSensorOTR2 &)> read;
        std::string expected;
        int reads;
    };
    // The readers turn their results into text so that flags, pairs and optional values fit the
    // same table.
    const auto editFlags = [](TSensorOTR2 &d) {
        const TEditFlags flags = d.GetEditFlags();
        return std::to_string(flags.NoKind) + std::to_string(flags.NoMode);
    };
    const auto spiOut = [](TSensorOTR2 &d) {
        const TSpiOut out = d.GetSpiOut();
        return std::to_string(out.Enabled) + "/" + std::to_string(out.Scale);
    };
    const auto batteryState = [](TSensorOTR2 &d) {
        const std::optional<TBatteryState> battery = d.GetBatteryState();
        return battery ? std::to_string(battery->Level) + "/" + std::to_string(battery->State) : "none";
    };
    // With loaded set the driver reads 21/0, and the 90 found there also appears as the battery of
    // the status. Otherwise it reads 21/1 and the status keeps its 255.
    const auto batteryValue = [](bool loaded) {
        return [loaded](TSensorOTR2 &d) {
            const std::optional<uint8_t> value = d.GetBatteryValue(loaded);
            // The status is asked for after the value, because reading the value is what may
            // change it.
            return (value ? std::to_string(*value) : "none") + "/" + std::to_string(d.GetStatus().Battery);
        };
    };
    // The last column counts the reads that reached the box: 0 where the build is too old. The
    // neutral value is not always 0; the calibration interval falls back to 12. The battery state
    // needs two reads, 21/2 for the level and 21/3 for the state.
    const Case cases[] = {
        {"edit locks", 57, editFlags, "00", 0},
        {"edit locks", 58, editFlags, "11", 1},
        {"calibration interval", 66, [](TSensorOTR2 &d) { return std::to_string(d.GetCalTime()); }, "12", 0},
        {"calibration interval", 67, [](TSensorOTR2 &d) { return std::to_string(d.GetCalTime()); }, "24", 1},
        {"five points", 57, [](TSensorOTR2 &d) { return std::to_string(d.Has5Points()); }, "0", 0},
        {"five points", 58, [](TSensorOTR2 &d) { return std::to_string(d.Has5Points()); }, "1", 1},
        {"eeprom", 57, [](TSensorOTR2 &d) { return std::to_string(d.GetEpromVers(true)); }, "0", 0},
        {"eeprom", 58, [](TSensorOTR2 &d) { return std::to_string(d.GetEpromVers(true)); }, "12341", 1},
        {"spi", 58, spiOut, "0/0", 0},
        {"spi", 62, spiOut, "1/0", 1},
        {"spi", 63, spiOut, "1/4", 1},
        {"battery state", 61, batteryState, "none", 0},
        {"battery state", 62, batteryState, "41/2", 2},
        {"battery value", 61, batteryValue(false), "none/255", 0},
        {"battery value", 62, batteryValue(false), "40/255", 1},
        {"battery charged", 62, batteryValue(true), "90/90", 1},
    };
    for (const Case &c : cases) {
        comm.Version.SoftBuild = c.build;
        const int before = KonfigReads();
        EXPECT_EQ(c.read(*driver), c.expected) << c.name << " at build " << c.build;
        EXPECT_EQ(KonfigReads() - before, c.reads) << c.name << " at build " << c.build;
    }

    // 12341 gave five points above; one less does not.
    older.SetParam(7, 7, 12340, 2);
    EXPECT_FALSE(driver->Has5Points());
    // Before build 55 the lowest bit counts, inverted: 2 has it clear and reads as true, 1 has it
    // set and reads as false.
    older.SetParam(12, 1, 2, 1);
    comm.Version.SoftBuild = 54;
    EXPECT_EQ(driver->GetSaveMode(), (TSaveMode{true, false})) << "an even value saves not every measurement";
    older.SetParam(12, 1, 1, 1);
    EXPECT_FALSE(driver->GetSaveMode().NoSaveAll);
    comm.Version.SoftBuild = 55;
    // From build 55 the same 2 is bit 1 of the flags, so it sets the second member and leaves the
    // first clear.
    older.SetParam(12, 2, 2, 1);
    EXPECT_EQ(driver->GetSaveMode(), (TSaveMode{false, true}));
}

TEST_P(OlderConfig, NumbersThatDoNotFitTheirPlaceAreRefusedBeforeAnythingIsSent)
{
    // At build 63 the SPI scale is sent, so its limit applies too: 255 + 1 no longer fits a byte.
    Connect(63);
    const std::pair<const char *, std::function<void(TSensorOTR2 &)>> refused[] = {
        {"last limit too large",
         [](TSensorOTR2 &d) {
             // The bad value stands last on purpose: if values were checked one at a time while
             // sending, four writes would already be out.
             d.SetLimits({800, 900, 1600, 3200, 70000});
         }},
        {"negative threshold",
         [](TSensorOTR2 &d) {
             d.SetLimits({-1, 900, 1600, 3200, 0});
         }},
        {"pulse duration too long",
         [](TSensorOTR2 &d) {
             // One more than a two-byte value can hold.
             d.SetTimings({100, 100, 100, 65536});
         }},
        {"negative duration",
         [](TSensorOTR2 &d) {
             d.SetTimings({-5, 100, 100, 100});
         }},
        {"switch-off time too long",
         [](TSensorOTR2 &d) {
             // 656 becomes 65600 hundredths, above 65535; 655 would give 65500 and still fit.
             d.SetShutdown({true, 656});
         }},
        {"negative switch-off time",
         [](TSensorOTR2 &d) {
             d.SetShutdown({true, -1});
         }},
        {"switch-off time overflowing",
         [](TSensorOTR2 &d) {
             // Multiplied by 100 this is 3000000000, more than a 32-bit int holds, so the range
             // check must not work on a product that has already overflowed.
             d.SetShutdown({true, 30000000});
         }},
        {"rpm scale too large", [](TSensorOTR2 &d) { d.SetRpmScal(256.0); }},
        {"negative rpm scale", [](TSensorOTR2 &d) { d.SetRpmScal(-0.01); }},
        {"negative stiffness", [](TSensorOTR2 &d) { d.SetStiffness(-1); }},
        {"spi scale too large", [](TSensorOTR2 &d) { d.SetSpiOut(true, 255); }},
        {"adc register", [](TSensorOTR2 &d) { d.SetAdcCal(256, 1); }},
        {"error counter", [](TSensorOTR2 &d) { d.ClearErrors(-1); }},
        {"measuring kind", [](TSensorOTR2 &d) { d.SetMessart(256); }},
        {"event timing mode", [](TSensorOTR2 &d) { d.SetTimesEnable(true, 255); }},
    };
    for (const auto &[name, action] : refused) {
        const int mark = Mark();
        EXPECT_THROW(action(*driver), ERangeError) << name;
        // Nothing at all may have been sent, not even a read.
        EXPECT_TRUE(RequestsSince(mark).empty()) << name;
        // In the counting pass too, so that a transaction fails before its first write.
        driver->PrepareConfig();
        EXPECT_THROW(action(*driver), ERangeError) << name;
        driver->EndConfig();
    }
    // A NaN lies neither below nor above a limit, so comparisons with the range don't catch it; it
    // has an error type of its own.
    EXPECT_THROW(driver->SetRpmScal(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);

    // A stiffness or preload word that is no SmallInt cannot be read as one.
    older.SetParam(16, 1, 40000, 2);
    // 32768 is the first value that does not fit; 32767 below is the last that does.
    older.SetParam(16, 2, 32768, 2);
    EXPECT_THROW(driver->GetStiffness(), ERangeError);
    EXPECT_THROW(driver->GetPreload(), ERangeError);
    older.SetParam(16, 1, 32767, 2);
    EXPECT_EQ(driver->GetStiffness(), 32767);
}

TEST_P(OlderConfig, MeasuringKindFollowsBuildAndStandard)
{
    Connect(60);
    struct Case
    {
        uint16_t build;
        TRichtlinie standard;
        int value;
        uint32_t written;
    };
    // Before build 58 the box uses other numbers: under richtTutX 3 goes out as 1 and 2 as 0,
    // while build 58 gets the 3 unchanged. Negative kinds become 0. Kind 10 is sent as 3 under
    // richtBaX4, but stays 10 under richtKfz1.
    const Case cases[] = {
        {50, richtKein, 5, 2},  {55, richtTutX, 3, 1},  {55, richtTutX, 2, 0}, {58, richtTutX, 3, 3},
        {60, richtKein, -4, 0}, {60, richtBaX4, 10, 3}, {60, richtBaX, 11, 5}, {60, richtKfz1, 10, 10},
    };
    for (const Case &c : cases) {
        comm.Version.SoftBuild = c.build;
        // The standard comes first, because SetMessart chooses the number to send by it.
        driver->SetRichtlinie(c.standard);
        driver->SetMessart(c.value);
        EXPECT_EQ(older.Param(0, 0), c.written) << c.build << " " << int(c.standard) << " " << c.value;
    }

    // Without a standard the box is asked for its own.
    comm.Version.SoftBuild = 55;
    driver->SetRichtlinie(richtNil);
    // Put straight into the box, so the driver can learn the standard only by asking. That costs
    // the one read counted below, and the kind is then converted as for richtTutX at build 55: 3
    // becomes 1.
    older.SetParam(2, 0, richtTutX, 1);
    const int reads = KonfigReads();
    driver->SetMessart(3);
    EXPECT_EQ(KonfigReads() - reads, 1);
    EXPECT_EQ(older.Param(0, 0), 1u);
    EXPECT_EQ(driver->GetRichtlinie(), richtTutX);

    // A pulse standard's kind 10 lives in the driver: the box is not asked, and stored results carry it.
    comm.Version.SoftBuild = 60;
    driver->SetRichtlinie(richtBaX4);
    driver->SetMessart(10);
    const int before = KonfigReads();
    EXPECT_EQ(driver->GetMessart(), 10);
    EXPECT_EQ(KonfigReads(), before);
    TErgebnis stored;
    // The box stores the 3 that was sent for kind 10. The driver has to turn it back in the header
    // of a result.
    stored.Messtyp = {richtBaX4, 3};
    box.Expect(jobErgebnis, RecordBytes(stored));
    EXPECT_EQ(driver->MeasResult(0).Messtyp.Messart, 10);

    // Other kinds come from the box.
    driver->SetMessart(2);
    // Changed behind the driver's back: getting 4 and not 2 proves that the kind was read from the
    // box.
    older.SetParam(0, 0, 4, 1);
    EXPECT_EQ(driver->GetMessart(), 4);
}

TEST_P(OlderConfig, TheCountingPassCountsTheRealPassAndLeavesNothingBehind)
{
    // At build 55 setting a calibration also has to restore the date, and two of the readings
    // below are not available yet. The counting pass must get both right.
    Connect(55);
    older.SetParam(6, 0, 0x11050000 | 2020, 4);
    TLimits limits{800, 900, 1600, 3200, 0};
    // One function serves both passes, since a count holds only for the same calls in the same
    // order.
    auto sequence = [&] {
        driver->SetRichtlinie(richtBaX4);
        driver->SetMessart(10);
        driver->GetMessart();
        driver->SetSaveMode({true, false});
        driver->SetLimits(limits);
        driver->GetTimings();
        driver->SetShutdown({true, 30});
        driver->SetCalib(ThreePoints());
        driver->SetCalDate({2024, 5, 17});
        driver->GetCalTime();
        driver->Has5Points();
    };

    // A counting pass that is given up: the box receives nothing and the driver is as before.
    driver->PrepareConfig();
    // Sets kind 10 in the driver too; EndConfig has to undo that, as the checks below show.
    sequence();
    const int count = driver->ConfigCount();
    driver->EndConfig();
    EXPECT_TRUE(box.Requests(jobKalib).empty());
    EXPECT_TRUE(KonfigWrites().empty());
    EXPECT_TRUE(driver->Capabilities().KeepsMeasurements) << "the upload of stored measurements still works";
    EXPECT_EQ(driver->GetMessart(), 0) << "the kind of the box, not the one of the counting pass";

    // The whole transaction, into the working memory.
    std::vector<int> steps;
    // The callback gets the number of the step; the last one must equal the count, so a progress
    // display ends at its maximum.
    driver->SetOnConfig([&](int step) { steps.push_back(step); });
    driver->PrepareConfig();
    sequence();
    EXPECT_EQ(driver->ConfigCount(), count);
    const int mark = Mark();
    // false sends the values with opSetzen, to the working memory. After such a transaction the
    // driver no longer reports KeepsMeasurements.
    driver->BeginSetConfig(false);
    // Queued now because the counting pass before it sends no calibration; there the reply would
    // have been left over.
    box.Expect(jobKalib, QByteArray(1, char(opSchreiben)));
    sequence();
    driver->EndSetConfig();
    driver->EndConfig();
    // The callback refers to the local steps, so it is taken out before that goes away.
    driver->SetOnConfig({});

    EXPECT_EQ(static_cast<int>(steps.size()), count);
    EXPECT_EQ(steps.back(), count);
    const std::vector<TKonfigWrite> writes = KonfigWritesSince(mark);
    ASSERT_FALSE(writes.empty());
    for (const TKonfigWrite &write : writes)
        EXPECT_EQ(write.Op, opSetzen) << Describe(write);
    EXPECT_FALSE(driver->Capabilities().KeepsMeasurements);
    EXPECT_EQ(driver->GetMessart(), 10);
    // SetCalib puts back the old date of 2020 at this build, so the new year survives only because
    // SetCalDate comes later in the sequence.
    EXPECT_EQ(older.Param(6, 0), uint32_t(0x11050000 | 2024));
    EXPECT_EQ(box.Pending(), 0);

    // The temporary compression switch is no step of a transaction and goes out at once.
    driver->PrepareConfig();
    const int compressMark = Mark();
    // Sent even between PrepareConfig and EndConfig, where other settings are merely counted, and
    // with opSetzen although no BeginSetConfig came before it.
    driver->SetTempCompress(true);
    EXPECT_EQ(driver->ConfigCount(), 0);
    driver->EndConfig();
    const std::vector<TKonfigWrite> compress = KonfigWritesSince(compressMark);
    ASSERT_EQ(compress.size(), 1u);
    EXPECT_EQ(Describe(compress[0]), "19/0=01");
    EXPECT_EQ(compress[0].Op, opSetzen);
}

// Every setting of the older box is a configuration access: the real pass takes the steps that its
// counting pass counted, whichever parameters and jobs the setting goes to.
TEST_P(OlderConfig, EverySettingTakesTheStepsItsCountingPassCounted)
{
    // From build 71 on, the parameters that other tests here find missing on older builds are
    // available, so their accesses have steps to count.
    Connect(71);
    for (const TSettingAccess &access : SettingAccesses()) {
        SCOPED_TRACE(access.Name);
        // The older box has no standing answer for this job, and a reply queued for any other
        // access would stay pending.
        if (access.Name == "SetCalib")
            box.Expect(jobKalib, QByteArray(1, char(opSchreiben)));
        if (access.Name == "GetCalib")
            box.Expect(jobKalib, QByteArray(1, char(opLesen)) + RecordBytes(TKalib()));
        const TPassSteps steps = PassSteps(*driver, access);
        // Without this an access that counts nothing and does nothing would pass the comparison,
        // as 0 equals 0.
        EXPECT_GT(steps.Counted, 0);
        EXPECT_EQ(steps.Stepped, steps.Counted);
    }
    EXPECT_EQ(box.Pending(), 0);
    EXPECT_EQ(box.Unexpected(), 0);
}

TEST_P(OlderConfig, CalibrationOnOldFirmwareKeepsTheCalibrationDate)
{
    Connect(58);
    // Kept as E3 07 03 0A: 10 March 2019.
    older.SetParam(6, 0, 0x0A030000 | 2019, 4);
    int mark = Mark();
    box.ExpectWith(jobKalib, [this](TFakeBox &peer, const TSegment &) {
        // This firmware forgets its calibration date with new points.
        older.SetParam(6, 0, 0, 4);
        return peer.Frame(jobKalib, QByteArray(1, char(opSchreiben)));
    });
    driver->SetCalib(ThreePoints());
    std::vector<TSegment> sent = RequestsSince(mark);
    // Read the date, send the points, write the date back. The read has to come first, since the
    // box loses the date when it takes the points.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].Dat[0], opLesen);
    EXPECT_EQ(sent[1].Job, RequestLetter(jobKalib));
    EXPECT_EQ(sent[1].Len, 16);
    EXPECT_EQ(Describe(KonfigWritesSince(mark)), std::vector<std::string>{"6/0=e307030a"});
    EXPECT_EQ(older.Param(6, 0), uint32_t(0x0A030000 | 2019));

    // From build 59 the points go alone.
    comm.Version.SoftBuild = 59;
    mark = Mark();
    box.Expect(jobKalib, QByteArray(1, char(opSchreiben)));
    driver->SetCalib(ThreePoints());
    sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Job, RequestLetter(jobKalib));

    // With the firmware's spline (build 58) points it cannot hold are refused; before, they are taken.
    TCalib steep = ThreePoints();
    // The same forces over raw values a thousandth as large give a slope of 800 instead of 0.8.
    steep.Raw = {0, 10, 20, 0, 0};
    comm.Version.SoftBuild = 58;
    EXPECT_THROW(driver->SetCalib(steep), ESpline);
    comm.Version.SoftBuild = 57;
    mark = Mark();
    box.Expect(jobKalib, QByteArray(1, char(opSchreiben)));
    driver->SetCalib(steep);
    // One request each from builds 58, 59 and 57; the refused points never reached the box.
    EXPECT_EQ(box.Requests(jobKalib).size(), 3u);
    EXPECT_EQ(box.Pending(), 0);
}

TEST_P(OlderConfig, ABoxThatIsReadyIsToldSoAgainAfterACalibrationValue)
{
    Connect(67);
    // Counts the ready commands among the requests since the mark.
    const auto readies = [this](int mark) {
        int count = 0;
        for (const TSegment &request : RequestsSince(mark))
            count += request.Job == RequestLetter(jobAuftrag) && request.Dat[0] == cmReady ? 1 : 0;
        return count;
    };
    int mark = Mark();
    driver->SetCalDate({2024, 1, 2});
    driver->SetCalTime(12);
    EXPECT_EQ(readies(mark), 2);
    // The ready command must follow the value it belongs to, so it is the last request.
    EXPECT_EQ(RequestsSince(mark).back().Job, RequestLetter(jobAuftrag)) << "after the value";

    // This mark covers the counting pass and the setting made while measuring, so the check at the
    // end judges both.
    mark = Mark();
    driver->PrepareConfig();
    driver->SetCalDate({2024, 1, 2});
    driver->EndConfig();
    // No measurement was started in the older box, so Advance leaves this mode as it is.
    older.SetStatus(smMeasure);
    Tick();
    driver->SetCalTime(12);
    EXPECT_EQ(readies(mark), 0) << "not in the counting pass, not while measuring";
}

TEST_P(OlderConfig, PreloadOfOldFirmwareComesWithTheCalibrationAndIsNoStep)
{
    Connect(58);
    TKalib block;
    block.Vorlast = 321;
    // Queued before PrepareConfig because the reading goes out in the counting pass as well.
    box.Expect(jobKalib, QByteArray(1, char(opLesen)) + RecordBytes(block));
    driver->PrepareConfig();
    EXPECT_EQ(driver->GetPreload(), 321) << "asked in the counting pass too";
    EXPECT_EQ(driver->ConfigCount(), 0);
    driver->EndConfig();
    EXPECT_EQ(box.Requests(jobKalib).back().Dat[0], opLesen);

    // From build 59 the preload is a parameter of its own, 16/2, and no calibration reply is
    // queued for it.
    comm.Version.SoftBuild = 59;
    older.SetParam(16, 2, 123, 2);
    EXPECT_EQ(driver->GetPreload(), 123);
}

TEST_P(OlderConfig, ClockAndInit)
{
    Connect(60);
    // The box keeps hundredths of a second, so 120 ms is stored as 12. A time that is no multiple
    // of 10 ms could not come back equal.
    const QDateTime time(QDate(2023, 12, 31), QTime(23, 59, 58, 120));
    driver->SetClock(time);
    EXPECT_EQ(older.Clock(), (TZeit{2023, 12, 31, 23, 59, 58, 12}));
    EXPECT_EQ(driver->GetClock(), time);

    TZeit broken;
    broken.Monat = 13;
    // A queued reply goes before the older box's own answer, so the driver sees month 13 and must
    // return an invalid time.
    box.Expect(jobUhr, QByteArray(1, char(opLesen)) + RecordBytes(broken));
    EXPECT_FALSE(driver->GetClock().isValid());

    box.Expect(jobInit, QByteArray(1, char(initMemory)));
    driver->Init(initMemory);
    const TSegment init = box.Requests(jobInit).back();
    EXPECT_EQ(init.Len, 1);
    EXPECT_EQ(init.Dat[0], initMemory);
    // Operation 0 marks a refusal, followed by the error pair. The driver must turn it into an
    // ESensor with errBoxOp.
    box.Expect(jobInit, QByteArray::fromHex("000405"));
    try {
        driver->Init(initSensor);
        FAIL() << "a refused init is no success";
    } catch (const ESensor &error) {
        EXPECT_EQ(error.Error(), errBoxOp);
    }
}
