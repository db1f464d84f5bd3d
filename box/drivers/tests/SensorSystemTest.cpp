/*
 * Tests the base driver through a small model driver, partly against a scripted fake box on a pty
 * line and partly with a conversation that is never opened. Over the line, a test first goes
 * online with ConnectBox, then queues the replies it needs, runs driver calls and looks at the
 * requests the box recorded. The configuration tests rest on the two passes of a transaction:
 * after PrepareConfig the calls are only counted, after BeginSetConfig the same calls are sent.
 * The later tests need no box because they set the mode directly.
 */
#include "box/conversation/Sensor.Comm.h"
#include "box/conversation/fake/FakeBox.h"
#include "box/conversation/fake/FakeBoxPty.h"
#include "box/drivers/Sensor.OTR2.h"
#include "box/drivers/Sensor.Spline.h"
#include "box/drivers/tests/TestModelDriver.h"
#include "box/protocol/Sensor.Errors.h"
#include "testsupport/Caught.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {
QByteArray Bytes(std::initializer_list<int> values)
{
    // Each value is narrowed to one byte, so 0xAB keeps its bit pattern even where char is signed.
    QByteArray bytes;
    for (const int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

// A configuration reply: the operation echoed, parameter and index, then a value derived from them.
QByteArray KonfigEcho(TFakeBox &box, const TSegment &request)
{
    const uint8_t op = request.Dat[0];
    const uint8_t param = request.Dat[1];
    const uint8_t index = request.Dat[2];
    // The value of a read is built from the request, so each reply shows which one it belongs to.
    // Parameter 5, index 3 yields the bytes 3, 5, 0, 0, which is 3 | (5 << 8) as a word with the
    // low byte first. The two zeros fill the value up to four bytes.
    if (op == opLesen)
        return box.Frame(jobKonfig, Bytes({op, param, index, index, param, 0, 0}));
    // A write is answered with the three head bytes alone, without a value.
    return box.Frame(jobKonfig, Bytes({op, param, index}));
}

// The calibration block behind the operation byte, as the box stores it.
QByteArray KalibReply(int points)
{
    TKalib block;
    // Each pair holds the force first and the raw value second: i = 2 gives 300 and 3000, and the
    // tests find that 3000 in Raw[2].
    for (int i = 0; i < 3; ++i)
        block.Kal[i] = {static_cast<int16_t>(100 * (i + 1)), static_cast<int16_t>(1000 * (i + 1))};
    block.Vorlast = 7;
    block.NoTara = true;
    block.Kal2[0] = {400, 4000};
    block.Kal2[1] = {500, 5000};
    const QByteArray all = QByteArray(1, char(opLesen)) + RecordBytes(block);
    // The block is filled the same way for every count, so only the length tells the driver how
    // many points there are. The operation byte is part of the 16: three points give 16 bytes,
    // four give 20, five give 24.
    return all.left(16 + 4 * (points - 3));
}

// Five evenly spaced raw values whose forces rise by 4000, 4050, 4100 and 4150, a nearly straight
// curve. Tests that need a calibration to be refused spoil the raw values of a copy.
TCalib FivePoints()
{
    TCalib calib;
    calib.Count = 5;
    calib.Raw = {0, 5000, 10000, 15000, 20000};
    calib.Force = {0, 4000, 8050, 12150, 16300};
    calib.Vorlast = 12;
    return calib;
}

// Keeps processing events until the time is up instead of stopping at the first empty queue. The
// checks that nothing arrives depend on this, since a late call still gets its chance to show.
void RunQueuedCalls(int ms = 50)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
} // namespace

// Fixture with the driver on the main slot and the fake box at the other end. The constructor only
// wires things up; a test goes online by calling ConnectBox.
class DriverOverPty : public testing::Test
{
protected:
    DriverOverPty()
    {
        // The slot holds a plain pointer to a member of this fixture. It has to be set before
        // ConnectBox opens the conversation.
        SlotDevice[snMain] = &device;
        comm.SetSensorType(btOTR2);
    }
    // The destructor body runs before the members are destroyed, so the slot lets go of the device
    // while it still exists.
    ~DriverOverPty() override { SlotDevice[snMain] = nullptr; }

    void ConnectBox()
    {
        TBoxVersion version;
        version.TelMajor = 2;
        version.SoftBuild = 60;
        version.BoxID.IdNr = 272;
        box.Expect(jobVersion, RecordBytes(version));
        // The tracking step that follows going online polls the status.
        TStatusOTR2 status;
        // The driver takes its mode from this status. If it said smOff, GetOnline would stay false
        // even with the conversation online.
        status.Modus = smReady;
        // A standing reply serves every later poll too, so a test may call Ticker again without
        // queueing another status.
        box.Standing(jobStatus, RecordBytes(status));
        comm.Open();
        comm.Ticker();
        ASSERT_TRUE(comm.Online());
    }

    // Answers the next count configuration requests.
    void AnswerKonfig(int count)
    {
        // Each round queues the reply to one request, so the count has to match the words the test
        // will transfer: five for limits, four for times.
        for (int i = 0; i < count; ++i)
            box.ExpectWith(jobKonfig, KonfigEcho);
    }

    // The order of these members matters. Each one refers to an earlier one and they are destroyed
    // in reverse, so the driver can unbind itself from comm while comm is still alive.
    TFakeBox box;
    std::unique_ptr<TFakeBoxPty> line = std::make_unique<TFakeBoxPty>(box);
    TFakeBoxPtyDevice device{*line};
    TSensorComm comm{snMain, true, nullptr};
    TTestModelDriver driver{comm, snMain};
};

TEST_F(DriverOverPty, CountingPassCountsExactlyTheStepsOfTheRealPass)
{
    ConnectBox();
    const TLimits limits{800, 900, 1600, 3200, 0};
    const TCalib calib = FivePoints();
    // The sequence a configuration window runs: writes and reads of every kind.
    auto sequence = [&] {
        driver.SetLimits(limits);
        const TTimes times = driver.GetTimings();
        driver.SetCalib(calib);
        const TCalib read = driver.GetCalib();
        driver.GetConfigBytes(9, 1);
        return std::pair{times, read};
    };

    driver.PrepareConfig();
    EXPECT_TRUE(driver.IsInConfig());
    EXPECT_EQ(sequence(), std::pair(TTimes(), TCalib())) << "the counting pass reads nothing";
    // Five words of limits, four of times, one calibration written, one read and one read of raw
    // bytes make 12 steps.
    EXPECT_EQ(driver.ConfigCount(), 5 + 4 + 1 + 1 + 1);
    EXPECT_TRUE(box.Requests(jobKonfig).empty() && box.Requests(jobKalib).empty());

    std::vector<int> steps;
    driver.SetOnConfig([&](int step) { steps.push_back(step); });
    driver.BeginSetConfig(true);
    // Nine echoes cover the five writes of SetLimits and the four reads of GetTimings. The replies
    // below follow the order of the calls in sequence.
    AnswerKonfig(9);
    box.Expect(jobKalib, QByteArray(1, char(opSchreiben)));
    box.Expect(jobKalib, KalibReply(5));
    // GetConfigBytes comes last and gets a reply of its own with two value bytes.
    box.ExpectWith(jobKonfig, [](TFakeBox &peer, const TSegment &) {
        return peer.Frame(jobKonfig, Bytes({opLesen, 9, 1, 0xAB, 0xCD}));
    });
    const auto [times, read] = sequence();
    driver.EndSetConfig();
    driver.EndConfig();
    // The handler refers to the local vector steps, while the driver lives on in the fixture after
    // the test body ends, so the handler is removed here.
    driver.SetOnConfig({});

    EXPECT_EQ(steps.size(), std::size_t(driver.ConfigCount()));
    // The handler receives a running step number, so the last one must equal the counted total,
    // just as a progress display would need it.
    EXPECT_EQ(steps.back(), driver.ConfigCount());
    // The echo puts the index in the low byte and the parameter in the high byte: index 0 of
    // parameter 5 reads as 1280, index 3 as 1283.
    EXPECT_EQ(times.Dauer, 0 | (5 << 8));
    EXPECT_EQ(times.Pulsdauer, 3 | (5 << 8));
    EXPECT_EQ(read.Count, 5);
    EXPECT_FALSE(driver.IsInConfig());
    EXPECT_EQ(box.Unexpected(), 0);
    EXPECT_EQ(box.Pending(), 0);
    const auto writes = box.Requests(jobKonfig);
    // A fatal check, because writes[0] is accessed below.
    ASSERT_GE(writes.size(), 5u);
    EXPECT_EQ(writes[0].Dat[0], opSchreiben);
    EXPECT_EQ(writes[0].Len, 5) << "operation, parameter, index and a word";
}

TEST_F(DriverOverPty, WritesOfAVolatileTransactionGoToWorkingMemory)
{
    ConnectBox();
    driver.PrepareConfig();
    driver.SetStiffness(5);
    driver.SetTimings({1, 2, 3, 4});
    // With false, ConfigSetOnly holds for the transaction and WriteConfig sends opSetzen in place
    // of opSchreiben.
    driver.BeginSetConfig(false);
    AnswerKonfig(4);
    driver.SetTimings({1, 2, 3, 4});
    driver.EndSetConfig();
    driver.EndConfig();
    for (const TSegment &request : box.Requests(jobKonfig))
        EXPECT_EQ(request.Dat[0], opSetzen);
    // Outside a transaction writes are permanent again.
    AnswerKonfig(1);
    driver.SetConfig(16, 1, ktWord, 3);
    EXPECT_EQ(box.Requests(jobKonfig).back().Dat[0], opSchreiben);
}

TEST_F(DriverOverPty, NumbersThatDoNotFitTheirWidthAreRefusedBeforeSending)
{
    ConnectBox();
    struct Case
    {
        TKonfTyp typ;
        int32_t value;
        bool fits;
        QByteArray sent;
    };
    // A width accepts both the signed and the unsigned reading of its bits, so a word runs from
    // -32768 to 65535. The low byte goes first: -32768 is 0x8000 and is sent as 00 80.
    const Case cases[] = {
        {ktWord, 65535, true, Bytes({0xFF, 0xFF})},
        {ktWord, -32768, true, Bytes({0x00, 0x80})},
        {ktWord, 65536, false, {}},
        {ktWord, -32769, false, {}},
        {ktWord, 70000, false, {}},
        {ktByte, 255, true, Bytes({0xFF})},
        {ktByte, 256, false, {}},
        {ktByte, -129, false, {}},
        {ktLong, -2, true, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case &c : cases) {
        const std::size_t before = box.Requests(jobKonfig).size();
        if (!c.fits) {
            EXPECT_THROW(driver.SetConfig(3, 0, c.typ, c.value), ERangeError) << c.value;
            // Also in the counting pass, so that a transaction fails before its first write.
            driver.PrepareConfig();
            EXPECT_THROW(driver.SetConfig(3, 0, c.typ, c.value), ERangeError) << c.value;
            driver.EndConfig();
            // Neither attempt reached the line, outside a transaction or in the counting pass.
            // That is also why no reply is queued for these cases.
            EXPECT_EQ(box.Requests(jobKonfig).size(), before);
            continue;
        }
        AnswerKonfig(1);
        driver.SetConfig(3, 0, c.typ, c.value);
        const TSegment sent = box.Requests(jobKonfig).back();
        // Operation, parameter and index come before the value, so a byte makes 4, a word 5 and a
        // long 7.
        EXPECT_EQ(sent.Len, 3 + c.sent.size()) << c.value;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(sent.Dat.data()) + 3, c.sent.size()), c.sent)
            << c.value;
    }
}

TEST_F(DriverOverPty, ConfigurationRepliesTooShortForTheirTypeAreLengthErrors)
{
    ConnectBox();
    // The reply carries one value byte where a word needs two.
    box.ExpectWith(jobKonfig, [](TFakeBox &peer, const TSegment &) {
        return peer.Frame(jobKonfig, Bytes({opLesen, 3, 0, 0x12}));
    });
    try {
        driver.GetConfig(3, 0, ktWord);
        // Without this line the test would pass if GetConfig returned normally.
        FAIL() << "no error";
    } catch (const ESensor &error) {
        EXPECT_EQ(error.Error(), errLen);
    }
}

TEST_F(DriverOverPty, CalibrationBlockLengthFollowsThePointCount)
{
    ConnectBox();
    for (const auto &[count, length] : {std::pair{3, 16}, {4, 20}, {5, 24}}) {
        TCalib calib = FivePoints();
        calib.Count = count;
        box.Expect(jobKalib, QByteArray(1, char(opSchreiben)));
        driver.SetCalib(calib);
        const TSegment sent = box.Requests(jobKalib).back();
        EXPECT_EQ(sent.Len, length) << count;
        EXPECT_EQ(sent.Dat[0], opSchreiben);
        // Offset 1 skips the operation byte. The block is larger than what three or four points
        // send, and the part that was not sent reads as zero.
        const TKalib block = sent.Get<TKalib>(1);
        EXPECT_EQ(block.Kal[1].Roh, 5000);
        EXPECT_EQ(block.Kal[1].Kraft, 4000);
        EXPECT_EQ(block.Vorlast, 12);
        EXPECT_EQ(block.Kal2[1].Roh, count == 5 ? 20000 : 0) << "only the points in use are sent";
    }
    // Reading runs from five points down to three, so a value left over from a longer reply would
    // show up in a shorter one.
    for (const auto &[points, count] : {std::pair{5, 5}, {4, 4}, {3, 3}}) {
        box.Expect(jobKalib, KalibReply(points));
        const TCalib calib = driver.GetCalib();
        EXPECT_EQ(calib.Count, count);
        EXPECT_EQ(calib.Vorlast, 7);
        EXPECT_TRUE(calib.NoTara);
        EXPECT_EQ(calib.Raw[2], 3000);
        // The fourth and fifth points come from Kal2; when the reply ends before them they must be
        // zero.
        EXPECT_EQ(calib.Force[3], count > 3 ? 400 : 0);
        EXPECT_EQ(calib.Raw[4], count > 4 ? 5000 : 0);
    }
}

TEST_F(DriverOverPty, ACalibrationTheFirmwareSplineCannotHoldIsNeverWritten)
{
    ConnectBox();
    TCalib steep = FivePoints();
    // The forces stay as they are while the raw values shrink to steps of 10, so the first section
    // climbs 4000 / 10 = 400 per raw unit instead of 0.8.
    steep.Raw = {0, 10, 20, 30, 40};
    driver.Spline = true;
    EXPECT_THROW(driver.SetCalib(steep), ESpline);
    TCalib doubled = FivePoints();
    // Two points with the same raw value leave a section of width zero, for which no slope exists.
    doubled.Raw[3] = doubled.Raw[2];
    EXPECT_THROW(driver.SetCalib(doubled), ESpline);
    EXPECT_TRUE(box.Requests(jobKalib).empty());

    // A box without the spline takes the points as they are.
    driver.Spline = false;
    box.Expect(jobKalib, QByteArray(1, char(opSchreiben)));
    driver.SetCalib(steep);
    EXPECT_EQ(box.Requests(jobKalib).size(), 1u);
}

TEST_F(DriverOverPty, TrackingRecordsTheModeBeforeTheStep)
{
    EXPECT_EQ(driver.GetMode(), smOff);
    ConnectBox();
    EXPECT_EQ(driver.GetMode(), smReady);
    // ConnectBox ran one tracking step: it saved smOff as the last mode and then took smReady from
    // the status.
    EXPECT_EQ(driver.GetLastMode(), smOff);
    EXPECT_TRUE(driver.GetOnline());
    // The second step polls smReady again, so now both the current and the last mode are smReady.
    comm.Ticker();
    EXPECT_EQ(driver.GetLastMode(), smReady);
}

TEST(SensorDriver, OneCancelPerMeasurement)
{
    TSensorComm comm{snMain, true, nullptr};
    TTestModelDriver driver{comm, snMain};
    driver.SetMode(smMeasure);
    driver.CancelMode();
    driver.CancelMode();
    // The second cancel finds the measurement already cancelled and sends nothing.
    EXPECT_EQ(driver.Commands, 1);
    driver.Command(cmNewMeas);
    driver.CancelMode();
    // The new measurement is a command itself and allows one more cancel: 1 + 1 + 1 = 3.
    EXPECT_EQ(driver.Commands, 3);

    // Idle: nothing is sent, but the measurement counts as cancelled.
    driver.Command(cmNewMeas);
    driver.SetMode(smReady);
    driver.CancelMode();
    driver.SetMode(smThreshold);
    driver.CancelMode();
    // Only the cmNewMeas above was added. The cancel in smReady used up the one allowed, so the
    // later one in smThreshold sends nothing either.
    EXPECT_EQ(driver.Commands, 4);
}

TEST(SensorDriver, StatusTextOfTheModes)
{
    TSensorComm comm{snMain, true, nullptr};
    TTestModelDriver driver{comm, snMain};
    const std::pair<TModus, const char *> cases[] = {
        {smResult, "Bereit (Ergebnis)"},
        {smThreshold, "Bereit (Schwelle)"},
        {smService, "Bereit (Service)"},
        {smMeasure, "Messung"},
        {smReady, "Bereit"},
    };
    // The conversation stays offline throughout, so the text depends on the mode alone.
    for (const auto &[mode, text] : cases) {
        driver.SetMode(mode);
        EXPECT_EQ(driver.StatusStr(), QString::fromUtf8(text));
    }
}

TEST(SensorDriver, LiveValuesReachTheMainThreadQueued)
{
    TSensorComm comm{snMain, true, nullptr};
    // Held by pointer so that the test can free the driver while a value is still queued.
    auto driver = std::make_unique<TTestModelDriver>(comm, snMain);
    std::vector<std::pair<int, int>> seen;
    bool onMain = true;
    driver->SetOnMeasure([&](int messwert, int rohwert) {
        // Once a call arrives on another thread the flag stays false, whatever follows.
        onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        seen.emplace_back(messwert, rohwert);
    });
    std::thread worker([&] { driver->LiveValue(160, 2000); });
    // Joining before the next LiveValue fixes the order in which the two values are queued, and
    // the comparison below relies on it.
    worker.join();
    driver->LiveValue(320, 4000);
    EXPECT_TRUE(seen.empty()) << "never called on the caller's thread";
    RunQueuedCalls();
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{160, 2000}, {320, 4000}}));
    EXPECT_TRUE(onMain);

    // A value still queued when the handler is cleared, or the driver freed, is dropped.
    driver->LiveValue(1, 1);
    driver->SetOnMeasure({});
    RunQueuedCalls();
    EXPECT_EQ(seen.size(), 2u);
    driver->SetOnMeasure([&](int messwert, int rohwert) { seen.emplace_back(messwert, rohwert); });
    driver->LiveValue(2, 2);
    driver.reset();
    RunQueuedCalls();
    EXPECT_EQ(seen.size(), 2u);
}

TEST(SensorDriver, FreeingTheDriverUnbindsTheConversation)
{
    TSensorComm comm{snMain, true, nullptr};
    {
        TTestModelDriver driver{comm, snMain};
        // The constructor of the driver binds all three handlers of the conversation.
        EXPECT_TRUE(comm.OnOnline && comm.OnOffline && comm.OnTracking);
        EXPECT_EQ(driver.Name(), QStringLiteral("OTR2"));
        ISensor &sensor = driver;
        EXPECT_EQ(sensor.Interface<ISetup>(), static_cast<ISetup *>(&driver));
        // An interface the driver does not implement is answered with nullptr, so callers can test
        // for a capability.
        EXPECT_EQ(sensor.Interface<IUpload>(), nullptr);
    }
    // The conversation outlives the driver here; a handler left bound would call into a destroyed
    // object.
    EXPECT_FALSE(comm.OnOnline || comm.OnOffline || comm.OnTracking);
    EXPECT_EQ(comm.Connected(), cOffline);
}

// The family of each standard comes with a driver's setup: a driver made without it would play the
// wrong profile or keep the wrong measuring kind, so it is refused at once.
TEST(DriverSetup, ADriverWithoutTheStandardsIsRefused)
{
    TSensorComm comm{snMain, true, nullptr};
    // The empty setup lacks the function that gives the family of a standard. The test model
    // passes one that answers bsfOther and is therefore accepted.
    EXPECT_THROW(TSensorOTR2(comm, snMain, TDriverSetup{}), EMorvellant);
}

// A model without a case for a setting raises a fault of the driver that names model and setting, in the
// counting pass too, instead of answering a value it never read or counting a step it never takes.
TEST(SensorDriver, ASettingTheModelLacksIsAFaultOfTheDriver)
{
    TSensorComm comm{snMain, true, nullptr};
    TTestModelDriver driver{comm, snMain};
    const auto fault = [](const std::function<void()> &access) {
        return Caught<ESensor>(access).message().toStdString();
    };
    for (const bool counting : {false, true}) {
        SCOPED_TRACE(counting ? "counting pass" : "outside a transaction");
        if (counting)
            driver.PrepareConfig();
        EXPECT_EQ(fault([&] {
                      driver.SetBoxID({50, 1, 0, 1000});
                  }),
                  "Der Treiber OTR2 kennt die Einstellung " + std::to_string(setBoxID) + " nicht");
        EXPECT_EQ(fault([&] { driver.GetMessKonfig(); }),
                  "Der Treiber OTR2 kennt die Einstellung " + std::to_string(setMessKonfig) + " nicht");
    }
    // The refused accesses of the counting pass added no step.
    EXPECT_EQ(driver.ConfigCount(), 0);
    driver.EndConfig();
}
