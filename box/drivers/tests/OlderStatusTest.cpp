/*
 * Checks what the driver of the older box learns while connecting, which mode, texts and
 * capabilities it reports, and which requests its commands cause. The tests prepare parameters,
 * version or status through older, let the conversation run by Connect or Tick, and then compare
 * the driver's answers with the requests recorded by box. Parameters wanted at connect time must
 * be set before Connect, and a status set later reaches the driver with the next Tick. Some tests
 * change comm.Version.SoftBuild on the live connection, which works because the driver consults
 * the build when it is asked.
 */
#include "box/drivers/tests/OlderDriverFixture.h"

#include "box/protocol/Sensor.Errors.h"
#include "foundation/base/DebugFlags.h"

namespace {
// Sets debug flags for the life of a scope.
class TFlags
{
public:
    // The initializer saves the flags in force before the body replaces them, so consecutive
    // scopes each put back what they found.
    explicit TFlags(TDebugFlags flags) : m_before(DebugFlags()) { SetDebugFlags(flags); }
    ~TFlags() { SetDebugFlags(m_before); }
    TFlags(const TFlags &) = delete;
    TFlags &operator=(const TFlags &) = delete;

private:
    TDebugFlags m_before;
};

// Keeps the first data byte of each order request, in sending order. Requests of other jobs are
// skipped and a command's parameter is dropped, so the result can be compared with a plain list of
// commands.
std::vector<TAnweisung> CommandsSent(const std::vector<TSegment> &requests)
{
    std::vector<TAnweisung> commands;
    for (const TSegment &request : requests)
        if (request.Job == RequestLetter(jobAuftrag))
            commands.push_back(static_cast<TAnweisung>(request.Dat[0]));
    return commands;
}
} // namespace

using OlderOnline = OlderDriver;
OLDER_DRIVER_LINES(OlderOnline);

TEST_P(OlderOnline, ComingOnlineSetsTheClockAndLearnsDebugValueAndSaveMode)
{
    // The debug value at 17/0 takes four bytes. It is set to a non-zero number so that an
    // overwrite by test data, or a reset to 0, would show at the end.
    older.SetParam(17, 0, 5, 4);
    older.SetParam(12, 2, 1, 1); // NoSaveAll
    // The second of slack on either side tolerates a clock value that was rounded on its way to
    // the box.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Connect(60);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QDateTime clock;
    ASSERT_TRUE(ZeitToDateTime(older.Clock(), clock));
    EXPECT_TRUE(clock >= before && clock <= after) << clock.toString().toStdString();
    EXPECT_TRUE(driver->GetOnline());
    EXPECT_EQ(driver->GetMode(), smReady);
    EXPECT_EQ(driver->Name(), QStringLiteral("OTR2"));

    // A box that does not keep its measurements has nothing to list, and is not asked.
    EXPECT_FALSE(driver->Capabilities().KeepsMeasurements);
    const TSlotMap map = driver->Map();
    EXPECT_EQ(map.Count, 0);
    EXPECT_EQ(map.Belegung, TBelegung());
    EXPECT_TRUE(box.Requests(jobBelegung).empty());

    // The box's own debug value is not replaced by test data, and stays when the driver goes.
    const TFlags flags(TDebugFlags{debugTestdatenKonstante_OTR2});
    driver->Command(cmNewMeas);
    // Destroying the driver belongs to the check, because that is when it puts back a debug value
    // it has changed.
    driver.reset();
    EXPECT_TRUE(KonfigWrites().empty());
    EXPECT_EQ(older.Param(17, 0), 5u);
    EXPECT_EQ(box.Unexpected(), 0);
}

TEST_P(OlderOnline, WithoutItsSelfTestTheBoxIsPutIntoServiceFirst)
{
    {
        const TFlags flags(TDebugFlags{debugKeinPostBeimEinschalten_OTR2});
        Connect(60);
    }
    const std::vector<TSegment> requests = box.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].Job, RequestLetter(jobVersion));
    // The service command follows directly on the version request, and the count below shows that
    // it is the only command sent while connecting.
    EXPECT_EQ(CommandsSent({requests[1]}), std::vector<TAnweisung>{cmService});
    EXPECT_EQ(CommandsSent(requests).size(), 1u);
}

TEST_P(OlderOnline, FirmwareBefore55KeepsEveryMeasurementForUpload)
{
    older.SetParam(12, 1, 0, 1); // "save every measurement" off
    Connect(54);
    EXPECT_TRUE(driver->Capabilities().KeepsMeasurements);
    // In a parameter request the address follows the operation byte: Dat[1] and Dat[2] hold the 12
    // and 2 that SetParam takes as its first two arguments.
    for (const TSegment &request : box.Requests(jobKonfig))
        EXPECT_FALSE(request.Dat[1] == 12 && request.Dat[2] == 2) << "the newer save mode is not asked";
}

TEST_P(OlderOnline, TheSecondVariantIsDrivenAsTheSameModel)
{
    Connect(60, 510);
    EXPECT_EQ(driver->GetVersion().BoxID.IdNr, 510);
    EXPECT_EQ(driver->Name(), QStringLiteral("OTR2"));
    EXPECT_EQ(driver->SensorType(), btOTR2);
    EXPECT_TRUE(driver->GetOnline());
    // Optional abilities are looked up through ISensor; one that this model lacks comes back as a
    // null pointer.
    ISensor &sensor = *driver;
    EXPECT_NE(sensor.Interface<IDebug>(), nullptr);
    EXPECT_EQ(sensor.Interface<IStraight>(), nullptr);
    EXPECT_EQ(sensor.Interface<IConfOT3>(), nullptr);
}

TEST_P(OlderOnline, AFirmwareOfAnUnknownGenerationIsRefused)
{
    // Build 60 connects in the other tests, so the build is not what gets this box refused.
    older.SetVersion(60, 272, 4);
    comm.Open();
    try {
        comm.Ticker();
        FAIL() << "no error";
    } catch (const ESensor &error) {
        EXPECT_EQ(error.Error(), errVers);
    }
    EXPECT_FALSE(driver->GetOnline());
    EXPECT_TRUE(box.Requests(jobUhr).empty()) << "nothing is set on a box that is refused";
}

TEST_P(OlderOnline, StatusPollFollowsTheModeAndReadsTheBatteryWhenTheBoxComesBack)
{
    older.SetParam(21, 0, 87, 1);
    Connect(62);
    EXPECT_EQ(driver->GetStatus().Battery, 87);

    // The mode does not change before the next tick, so the new value stays unread. The 50 shows
    // up only after the mode has gone through smPost to smEdit.
    older.SetParam(21, 0, 50, 1);
    Tick();
    EXPECT_EQ(driver->GetStatus().Battery, 87) << "read only when the box comes back";
    older.SetStatus(smPost);
    Tick();
    EXPECT_EQ(driver->GetMode(), smPost);
    older.SetStatus(smEdit);
    Tick();
    EXPECT_EQ(driver->GetLastMode(), smPost);
    EXPECT_EQ(driver->GetStatus().Battery, 50);

    // Modes the older box does not have are unknown.
    older.SetStatus(smUpload);
    Tick();
    EXPECT_EQ(driver->GetMode(), smUndef);

    // No tick follows here: going offline changes the mode by itself.
    comm.GoOffline();
    EXPECT_EQ(driver->GetMode(), smOff);
    EXPECT_FALSE(driver->GetOnline());
}

TEST_P(OlderOnline, FirmwareBefore62HasNoBatteryReading)
{
    older.SetParam(21, 0, 87, 1);
    Connect(61);
    // The value 255 means that there is no reading. The box holds 87, but build 61 is one short of
    // the first build that is asked for it.
    EXPECT_EQ(driver->GetStatus().Battery, 255);
}

TEST_P(OlderOnline, StatusTextOfABoxErrorFollowsTheBuild)
{
    Connect(60);
    TZustand zustand;
    zustand.Include(zLowBat);
    struct Case
    {
        uint16_t build;
        uint8_t fehler;
        const char *text;
    };
    // Code 0x21 has its own text at build 43 and only the general one at 42, which pins the
    // boundary. Code 0x00 gets the general text even at build 60.
    const Case cases[] = {
        {43, 0x21, "Sensor unbekannt"},
        {60, 0x02, "Sensor-Box meldet Fehler: Checksumme falsch"},
        {60, 0x00, "Sensor meldet Fehler"},
        {42, 0x21, "Sensor meldet Fehler"},
    };
    for (const Case &c : cases) {
        // The text is chosen by the build at the time of asking, so one connection can serve all
        // the cases.
        comm.Version.SoftBuild = c.build;
        older.SetStatus(smError, zustand, c.fehler);
        Tick();
        EXPECT_EQ(driver->StatusStr(), QString::fromUtf8(c.text)) << c.build << " " << int(c.fehler);
        const TStatus status = driver->GetStatus();
        EXPECT_EQ(status.Fehler, c.fehler);
        EXPECT_TRUE(status.Zustand.Has(zLowBat));
    }
    // Leaving smError must also end the error text, even though the last case had reported an
    // error.
    older.SetStatus(smThreshold);
    Tick();
    EXPECT_EQ(driver->StatusStr(), QStringLiteral("Bereit (Schwelle)"));
}

TEST_P(OlderOnline, CapabilitiesFollowTheFirmwareBuild)
{
    Connect(60);
    // Pairs each feature with the first build that has it. The loop tests both sides of the
    // boundary: featureAverage is missing at 28 and present at 29.
    const std::pair<TFeature, uint16_t> fromBuild[] = {
        {featureAverage, 29},   {featureCompress, 36},   {featureCompr_Ok, 38},   {featureAutoSequ3, 43},
        {featureDiskret, 45},   {featureAutoSequ2, 48},  {featureSingleSequ, 54}, {featureDownload, 54},
        {featureEpromVers, 58}, {featureEditFlags, 58},  {featureSpline, 58},     {featureHasSPI, 59},
        {featureHasPorts, 62},  {featureHasSpiScal, 63}, {featureAutoSequ5, 67},  {featureHasCalTime, 67},
    };
    for (const auto &[feature, build] : fromBuild) {
        comm.Version.SoftBuild = build - 1;
        EXPECT_FALSE(driver->Capabilities().Has(feature)) << int(feature);
        comm.Version.SoftBuild = build;
        EXPECT_TRUE(driver->Capabilities().Has(feature)) << int(feature);
    }
    // Builds 0 and 100 lie outside all the boundaries above, so what holds for both does not
    // depend on those builds.
    for (const uint16_t build : {0, 100}) {
        comm.Version.SoftBuild = build;
        for (const TFeature feature : {featureConfig, featureDebug, featureUpload, featureShutdown,
                                       featureAdcCalib, featureRawInMeas, featureEprom})
            EXPECT_TRUE(driver->Capabilities().Has(feature)) << int(feature);
        EXPECT_FALSE(driver->Capabilities().Has(featureConfBluetooth));
        EXPECT_FALSE(driver->Capabilities().Has(featureStraight));
    }
}

TEST_P(OlderOnline, CommandsAboveTheSplineAreNotSentAndShutdownEndsTheConnection)
{
    Connect(60);
    const int mark = Mark();
    // The first two commands leave no request behind, so the two requests counted below are cmTara
    // and the result.
    driver->Command(cmBaudrate);
    driver->Command(cmCharge);
    driver->Command(cmTara);
    driver->ShowResult(fGood);
    const std::vector<TSegment> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Len, 1);
    EXPECT_EQ(sent[0].Dat[0], cmTara);
    EXPECT_EQ(sent[1].Len, 2) << "command and the low byte of its parameter";
    EXPECT_EQ(sent[1].Get<TAuftrag>(), (TAuftrag{cmResult, fGood}));

    // The connection ends within the command itself, without a further tick.
    driver->Command(cmShutdown);
    EXPECT_FALSE(comm.Online());
    EXPECT_FALSE(driver->GetOnline());
    EXPECT_EQ(driver->GetMode(), smOff);
}

// The debug value is written only when it changes. The first cmNewMeas writes 2 and the second
// writes nothing; cmLong needs 1, the ramp with travel 11, and destroying the driver writes the 0
// back. Four commands and four writes result, though they do not pair up one to one.
TEST_P(OlderOnline, TestDataOfTheDebugFlagsIsSetBeforeAMeasurementAndUndoneAtTheEnd)
{
    Connect(60);
    const int mark = Mark();
    {
        const TFlags flags(TDebugFlags{debugTestdatenKonstante_OTR2});
        driver->Command(cmNewMeas);
        driver->Command(cmNewMeas);
        driver->Command(cmLong);
    }
    {
        const TFlags flags(TDebugFlags{debugTestdatenRampe, debugTestdatenWeg_OTR2});
        driver->Command(cmNewMeas);
    }
    driver.reset();

    const std::vector<TSegment> sent = RequestsSince(mark);
    std::vector<uint32_t> debugValues;
    for (const TKonfigWrite &write : KonfigWritesSince(mark)) {
        ASSERT_EQ(write.Par, 17);
        ASSERT_EQ(write.Value.size(), 4);
        // The low byte comes first and is enough here, as the expected values are all below 256.
        debugValues.push_back(static_cast<uint8_t>(write.Value[0]));
    }
    EXPECT_EQ(debugValues, (std::vector<uint32_t>{2, 1, 11, 0}))
        << "normal, long, ramp with travel, restored";
    EXPECT_EQ(CommandsSent(sent), (std::vector<TAnweisung>{cmNewMeas, cmNewMeas, cmLong, cmNewMeas}));
    // The test data is in place before the command that uses it.
    EXPECT_EQ(sent[0].Job, RequestLetter(jobKonfig));
    EXPECT_EQ(sent[1].Job, RequestLetter(jobAuftrag));
    EXPECT_EQ(older.Param(17, 0), 0u);
}
