/*
 * Checks the OT3 driver outside of streams: connecting, reading and writing box settings,
 * configuration transactions, baud rate changes and single commands. No ticker thread runs, so the
 * tests call the driver directly and then look at the requests, writes and parameters that the
 * fake box recorded. Most tests bring the box online first and count only what is sent after that.
 * Settings pass through a counting pass that sends nothing and a real pass that has to take the
 * same steps. Some tests use a fresh rig per case to keep the cases apart.
 */
#include "box/drivers/Math.Spline.h"
#include "box/drivers/tests/Ot3Rig.h"
#include "box/drivers/tests/SettingAccesses.h"
#include "box/protocol/Sensor.Errors.h"
#include "foundation/base/DebugFlags.h"
#include "testsupport/Caught.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

namespace {
// A 16-bit value as the box stores it, low byte first. Negative values come out in two's
// complement: -5 gives FB FF.
QByteArray Word(int value)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>((value >> 8) & 0xFF));
    return bytes;
}

// Five points whose slope grows gently, from 4000 / 5000 = 0.8 to 4150 / 5000 = 0.83 force units
// per raw unit, so the spline can be written to the box.
TCalib FivePoints()
{
    TCalib calib;
    calib.Count = 5;
    calib.Raw = {0, 5000, 10000, 15000, 20000};
    calib.Force = {0, 4000, 8050, 12150, 16300};
    calib.Vorlast = 12;
    calib.NoTara = true;
    return calib;
}

// The parameter, operation and value bytes of the configuration requests, in order.
struct TKonfigRequest
{
    uint8_t Op;
    uint8_t Par;
    QByteArray Value;
    bool operator==(const TKonfigRequest &) const = default;
};
} // namespace

class SensorOT3 : public testing::TestWithParam<TFakeLink>
{
protected:
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void Online() { ASSERT_TRUE(rig.ConnectSoon()) << "the box did not come online"; }

    std::vector<TKonfigRequest> KonfigRequests()
    {
        std::vector<TKonfigRequest> found;
        // The value starts at byte 3, after the operation, the parameter and one more byte, so a
        // request has to be at least three bytes long.
        for (const TSegment &request : rig.box.Requests(jobKonfig2))
            found.push_back(
                {request.Dat[0], request.Dat[1],
                 QByteArray(reinterpret_cast<const char *>(request.Dat.data()) + 3, request.Len - 3)});
        return found;
    }

    // The parameters of the read requests alone, in the order in which they were sent.
    std::vector<uint8_t> ReadParams()
    {
        std::vector<uint8_t> read;
        for (const TKonfigRequest &request : KonfigRequests())
            if (request.Op == opLesen)
                read.push_back(request.Par);
        return read;
    }

    TOt3Rig rig{GetParam()};
    TSensorOT3 &driver = *rig.driver;
};

// Every test runs over both links, in process and through a pseudo-terminal.
INSTANTIATE_TEST_SUITE_P(Links, SensorOT3, testing::Values(TFakeLink::InProcess, TFakeLink::Pty),
                         FakeLinkName<testing::TestParamInfo<TFakeLink>>);

TEST_P(SensorOT3, ComesOnlineAndReadsTheSensorIdentity)
{
    // Set before connecting, because the identity is read while the box comes online.
    rig.ot3.SetParam(5, Word(1234));
    rig.ot3.SetParam(18, QByteArray(1, 'B'));
    rig.ot3.SetParam(6, Word(4321));
    EXPECT_FALSE(driver.GetOnline());
    Online();
    EXPECT_TRUE(driver.GetOnline());
    EXPECT_EQ(driver.GetMode(), smReady);
    EXPECT_EQ(ReadParams(), (std::vector<uint8_t>{5, 18, 6}));
    const TErgebnis ergebnis = driver.MeasResult();
    // Parameters 5, 18 and 6 supply the first, second and last field of the identity.
    EXPECT_EQ(ergebnis.Sensor, (TId{1234, 'B', 0, 4321}));
    EXPECT_EQ(ergebnis.CalTime, 12) << "the interval the driver starts with";
}

TEST_P(SensorOT3, RefusesFirmwareItDoesNotSupport)
{
    struct Case
    {
        const char *name;
        void (*change)(TBoxVersion &);
    };
    const Case cases[] = {
        {"firmware 2.x", [](TBoxVersion &v) { v.SoftMajor = 2; }},
        {"build 80", [](TBoxVersion &v) { v.SoftBuild = 80; }},
        {"protocol 3.0", [](TBoxVersion &v) { v.TelMinor = 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TOt3Rig other(GetParam());
        // Every case starts from a supported version and changes a single number, so the refusal
        // can only come from that number.
        TBoxVersion version = TFakeOt3::SupportedVersion();
        c.change(version);
        other.ot3.SetVersion(version);
        EXPECT_EQ(Caught<ESensor>([&] { other.ConnectSoon(); }).Error(), errVers);
        EXPECT_FALSE(other.comm.Online());
        EXPECT_FALSE(other.driver->GetOnline());
        EXPECT_TRUE(other.box.Requests(jobKonfig2).empty()) << "nothing is asked of a box not taken into use";
    }
}

TEST_P(SensorOT3, TransactionHoldsBackBluetoothAndStandardWritesUntilItsEnd)
{
    Online();
    const std::size_t before = rig.box.Requests(jobKonfig2).size();
    // The same calls serve both passes. Four writes and one read make five steps, so a read counts
    // as a step too.
    const auto sequence = [&] {
        driver.SetRichtlinie(richtBaX3);
        driver.SetStiffness(-5);
        driver.SetBlueName(QStringLiteral("Tor 7"));
        driver.SetBoxID(TId{0, 0, 0, 99});
        driver.GetCalDate();
    };
    driver.PrepareConfig();
    sequence();
    EXPECT_EQ(driver.ConfigCount(), 5);
    EXPECT_EQ(rig.box.Requests(jobKonfig2).size(), before) << "the counting pass sends nothing";

    std::vector<int> steps;
    driver.SetOnConfig([&steps](int step) { steps.push_back(step); });
    driver.BeginSetConfig(true);
    sequence();
    // Parameters 8 (stiffness) and 7 (box identity) are written at once, while 19 (standard) and 4
    // (Bluetooth name) wait for EndSetConfig.
    EXPECT_EQ(rig.ot3.Writes(), (std::vector<uint8_t>{8, 7}));
    driver.EndSetConfig();
    driver.EndConfig();
    EXPECT_EQ(rig.ot3.Writes(), (std::vector<uint8_t>{8, 7, 19, 4})) << "held back, then in call order";
    // Steps count up from 1 without a gap and end at the number found by the counting pass.
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rig.ot3.Param(19), QByteArray(1, char(richtBaX3)));
    EXPECT_EQ(rig.ot3.Param(8), Word(-5));
    for (const TKonfigRequest &request : KonfigRequests())
        EXPECT_TRUE(request.Op == opLesen || request.Op == opSetzen) << "the newer box has one kind of write";
}

TEST_P(SensorOT3, AFailingHeldBackWriteStopsTheRestAndEndConfigDropsThem)
{
    Online();
    driver.BeginSetConfig(true);
    driver.SetRichtlinie(richtKfz1);
    driver.SetBlueName(QStringLiteral("Links"));
    // Refusing parameter 19 hits the first write held back, so the name behind it must not be sent
    // any more.
    rig.ot3.RefuseWrite(19);
    EXPECT_EQ(Caught<ESensor>([&] { driver.EndSetConfig(); }).Error(), errBoxOp);
    driver.EndConfig();
    // An empty second transaction would send whatever the failed one had left in the queue; the
    // list of writes has to stay empty.
    driver.BeginSetConfig(true);
    driver.EndSetConfig();
    driver.EndConfig();
    EXPECT_TRUE(rig.ot3.Writes().empty());
}

TEST_P(SensorOT3, BluetoothNameIsTenBytesOfTheBoxCodePage)
{
    Online();
    struct Case
    {
        QString name;
        QByteArray written;
        QString read;
    };
    const Case cases[] = {
        {QStringLiteral("Haupteingang"), QByteArray("Haupteinga"), QStringLiteral("Haupteinga")},
        {QStringLiteral("Tor7"), QByteArray("Tor7\0\0\0\0\0\0", 10), QStringLiteral("Tor7")},
        {QStringLiteral("  Tür 3 "), QByteArray("T\xFCr 3\0\0\0\0\0", 10), QStringLiteral("Tür 3")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        driver.SetBlueName(c.name);
        EXPECT_EQ(rig.ot3.Param(4), c.written);
        EXPECT_EQ(driver.GetBlueName(), c.read);
    }
    // The address has its highest byte first, unlike the 16-bit parameters.
    rig.ot3.SetParam(3, QByteArray::fromHex("010203040506"));
    EXPECT_EQ(driver.GetBlueAddr(), 0x010203040506u);

    const std::size_t before = rig.box.Requests(jobKonfig2).size();
    // In a counting pass the getters return 0 and an empty name without asking the box.
    driver.PrepareConfig();
    EXPECT_EQ(driver.GetBlueAddr(), 0u);
    EXPECT_TRUE(driver.GetBlueName().isEmpty());
    driver.EndConfig();
    EXPECT_EQ(rig.box.Requests(jobKonfig2).size(), before);
}

TEST_P(SensorOT3, CalibrationPointsTaringAndPreload)
{
    Online();
    rig.ot3.SetParam(24, QByteArray(1, 5));
    driver.SetCalib(FivePoints());
    const std::vector<TSegment> written = rig.box.Requests(jobKalib);
    // All five points and the preload go out in a single request.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].Len, 24);
    EXPECT_EQ(written[0].Dat[0], opSchreiben);
    // The structure starts after the operation byte. The value checked is the raw value of the
    // last point.
    EXPECT_EQ(written[0].Get<TKalib>(1).Kal2[1].Roh, 20000);
    EXPECT_EQ(driver.GetCalib(), FivePoints());
    EXPECT_EQ(driver.GetPointCount(), 5);
    EXPECT_EQ(driver.MeasResult().Offset, 12) << "the preload written is the one kept";

    TCalib steep = FivePoints();
    // Ten raw units now span 4000 force units, a slope of 400 instead of 0.8.
    steep.Raw = {0, 10, 20, 30, 40};
    EXPECT_THROW(driver.SetCalib(steep), ESpline);
    // The two requests are the first write and the read by GetCalib; the refused calibration adds
    // none.
    EXPECT_EQ(rig.box.Requests(jobKalib).size(), 2u) << "a spline the firmware cannot hold is never written";
}

TEST_P(SensorOT3, ParametersReadBackAsTheBoxKeepsThem)
{
    Online();
    rig.ot3.SetParam(8, Word(-2));
    EXPECT_EQ(driver.GetStiffness(), -2);
    rig.ot3.SetParam(15, Word(32767));
    EXPECT_EQ(driver.GetPreload(), 32767);
    // The stiffness is read as a signed word but the preload is not: 32768 raises an error instead
    // of turning into -32768.
    rig.ot3.SetParam(15, Word(32768));
    EXPECT_THROW(driver.GetPreload(), ERangeError);

    const TDatum date{2024, 5, 17};
    driver.SetCalDate(date);
    // 2024 is 07E8, stored low byte first, followed by month 05 and day 11 in hexadecimal.
    EXPECT_EQ(rig.ot3.Param(1), QByteArray::fromHex("e8070511"));
    EXPECT_EQ(driver.GetCalDate(), date);

    driver.SetMessKonfig(TMessKonfig{3, 9, 1, 1});
    // The last two fields are not kept by the box and read back as 0.
    EXPECT_EQ(driver.GetMessKonfig(), (TMessKonfig{3, 9, 0, 0}));
    rig.ot3.SetParam(19, QByteArray(1, char(200)));
    EXPECT_THROW(driver.GetRichtlinie(), ERangeError) << "a standard this program does not know";
}

// Whether a setting lives in the box, the stream or the driver, its real pass takes the steps that its
// counting pass counted.
TEST_P(SensorOT3, EverySettingTakesTheStepsItsCountingPassCounted)
{
    Online();
    for (const TSettingAccess &access : SettingAccesses()) {
        SCOPED_TRACE(access.Name);
        const TPassSteps steps = PassSteps(driver, access);
        EXPECT_EQ(steps.Stepped, steps.Counted);
    }
}

TEST_P(SensorOT3, ThresholdAndTimesOutside16BitsAreRefused)
{
    Online();
    const std::size_t before = rig.box.Requests().size();
    const TLimits kept{500, 1, 2, 3, 4};
    driver.SetLimits(kept);
    // The first two values lie just outside the signed 16-bit range on either side, the third far
    // outside.
    for (const int32_t threshold : {32768, -32769, 100000}) {
        SCOPED_TRACE(threshold);
        EXPECT_THROW(driver.SetLimits(TLimits{threshold, 0, 0, 0, 0}), ERangeError);
    }
    // Compared before the two limit values are set, since those are accepted and replace the kept
    // ones.
    EXPECT_EQ(driver.GetLimits(), kept);
    driver.SetLimits(TLimits{-32768, 0, 0, 0, 0});
    driver.SetLimits(TLimits{32767, 0, 0, 0, 0});

    const TTimes times{100, 20, 30, 0};
    driver.SetTimings(times);
    // Each set has one wrong field, so duration, pre-run and idle time are all tried. 65536 and -1
    // lie one step outside 0 to 65535.
    for (const TTimes wrong : {TTimes{65536, 0, 10, 0}, TTimes{-1, 10, 10, 0}, TTimes{100, 70000, 10, 0},
                               TTimes{100, 10, -5, 0}}) {
        SCOPED_TRACE(testing::Message() << wrong.Dauer << "/" << wrong.Vorlauf << "/" << wrong.Leerlauf);
        EXPECT_THROW(driver.SetTimings(wrong), ERangeError);
    }
    EXPECT_EQ(driver.GetTimings(), times);
    EXPECT_EQ(rig.box.Requests().size(), before) << "threshold and times stay in the program";
}

TEST_P(SensorOT3, FastRatesMeasureAtTheHighBaudRate)
{
    struct Case
    {
        uint8_t rate;
        bool switchable;
        bool high;
    };
    // Code 9 needs the high rate and 8 does not. Code 10 would be fast as well, but the debug flag
    // forbids switching.
    for (const Case c : {Case{9, true, true}, Case{8, true, false}, Case{10, false, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "rate " << int(c.rate) << (c.switchable ? "" : " without switching"));
        TOt3Rig slot(GetParam());
        ASSERT_TRUE(slot.ConnectSoon());
        // The flags apply beyond this rig, so they are cleared again before the next case. Setting
        // them after the ASSERT keeps a failed connection from leaving them set.
        SetDebugFlags(c.switchable ? TDebugFlags() : TDebugFlags{debugOhneBaudrateUmschaltung_OT3});
        slot.ot3.SetParam(17, QByteArray(1, char(c.rate)));
        slot.driver->OpenMeasure();
        EXPECT_EQ(slot.ot3.HighRate(), c.high);
        EXPECT_EQ(slot.box.LineHighRate(), c.high);
        // The box still answers, at whatever rate both run now.
        EXPECT_EQ(slot.driver->GetPointCount(), 0);
        slot.driver->CloseMeasure();
        SetDebugFlags({});
        EXPECT_FALSE(slot.ot3.HighRate());
        EXPECT_FALSE(slot.box.LineHighRate());
        using TCommand = std::pair<TAnweisung, uint16_t>;
        // Argument 2 selects the high rate and 1 the low one. Without a switch no command is sent
        // at all, not even on closing.
        const std::vector<TCommand> expected =
            c.high ? std::vector<TCommand>{{cmBaudrate, 2}, {cmBaudrate, 1}} : std::vector<TCommand>{};
        EXPECT_EQ(slot.ot3.Commands(), expected);
    }
}

TEST_P(SensorOT3, ConnectingFindsABoxLeftAtTheHighRate)
{
    rig.box.SetBoxHighRate(true);
    // The first attempt asks at the low rate and hears nothing; the second asks at the high rate.
    EXPECT_EQ(Caught<ESensor>([&] { rig.Connect(); }).Error(), errNoResp);
    Online();
    // Once found, the box is told to go back to the low rate, and this is the only command it
    // gets.
    EXPECT_EQ(rig.ot3.Commands(), (std::vector<std::pair<TAnweisung, uint16_t>>{{cmBaudrate, 1}}));
    EXPECT_FALSE(rig.ot3.HighRate());
    EXPECT_FALSE(rig.box.LineHighRate());
    EXPECT_EQ(ReadParams().size(), 3u) << "the sensor identity is read at the low rate";
}

TEST_P(SensorOT3, ABoxAtTheLowRateIsFoundByThePlainAttemptAfterTheHighOne)
{
    // Leaves the version request unanswered, so the first attempt fails although both sides run at
    // the low rate.
    rig.box.ExpectSilence(jobVersion);
    EXPECT_EQ(Caught<ESensor>([&] { rig.Connect(); }).Error(), errNoResp);
    // This attempt asks at the high rate, which the box at the low rate cannot understand.
    EXPECT_EQ(Caught<ESensor>([&] { rig.Connect(); }).Error(), errNoResp) << "the high-rate attempt";
    // The box behind a pseudo-terminal sees the line's rate on its next poll of the shared settings.
    EXPECT_TRUE(WaitFor([&] { return !rig.box.LineHighRate(); }));
    Online();
    // The box was at the low rate all along, so no rate command may have been sent.
    EXPECT_TRUE(rig.ot3.Commands().empty());
}

TEST_P(SensorOT3, ShutdownDisconnectsTheBoxAndGoesOffline)
{
    Online();
    driver.Command(cmShutdown);
    EXPECT_EQ(rig.ot3.Commands(), (std::vector<std::pair<TAnweisung, uint16_t>>{{cmDisconnect, 0}}));
    // The request is one byte long: the command goes out without an argument.
    EXPECT_EQ(rig.box.Requests(jobAuftrag).back().Len, 1);
    EXPECT_FALSE(rig.comm.Online());
    EXPECT_EQ(driver.GetMode(), smOff);
}

TEST_P(SensorOT3, TheBoxShowsARatingWhileIdle)
{
    Online();
    driver.ShowResult(fBad);
    driver.ShowResult(fGood);
    driver.ShowResult(fUndef);
    // fBad is sent as 1 and fGood as 0. fUndef sends nothing, but the driver still keeps it as the
    // current rating.
    EXPECT_EQ(rig.ot3.Commands(),
              (std::vector<std::pair<TAnweisung, uint16_t>>{{cmResult2, 1}, {cmResult2, 0}}));
    EXPECT_EQ(driver.Measure(maErgebnis).Bewertung, fUndef);
}

TEST_P(SensorOT3, PulseStandardsTakeTheMeasuringKindFromTheConfigurationWord)
{
    struct Case
    {
        TRichtlinie standard;
        int stored;
        uint16_t config;
        int kind;
    };
    // The first two cases differ only in the configuration word: 5000 turns the stored kind 0 into
    // 9, while 15500 leaves it at 0. The last case has the word 5000 again but another standard,
    // and the stored kind stays as it is.
    for (const Case c : {Case{richtBaX3, 0, 5000, 9}, Case{richtBaX3, 0, 15500, 0}, Case{richtBaX, 3, 0, 4},
                         Case{richtBaX6, 12, 5000, 12}, Case{richtKfz1, 0, 5000, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.standard) << " " << c.config);
        TOt3Rig slot(GetParam());
        // The word is set before connecting, so the box already has it when the driver first talks
        // to it.
        slot.ot3.SetConfigWord(c.config);
        ASSERT_TRUE(slot.ConnectSoon());
        slot.driver->SetRichtlinie(c.standard);
        slot.driver->SetMessart(c.stored);
        EXPECT_EQ(slot.driver->GetMessart(), c.kind);
    }
}
