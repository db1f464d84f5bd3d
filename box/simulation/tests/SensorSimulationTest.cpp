#include "box/conversation/Sensor.Comm.h"
#include "box/drivers/Sensor.Spline.h"
#include "box/drivers/tests/SettingAccesses.h"
#include "box/simulation/Sensor.Simulation.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/registry/Registry.h"
#include "foundation/registry/tests/TempHives.h"
#include "measurement/Rule.BoxStandards.h"
#include "testsupport/WaitFor.h"

#include <QElapsedTimer>
#include <QList>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// What the service hands every driver: the standards of the measurement layer.
const TDriverSetup WithStandards{BoxStandardFamilyOf, {}};

const QString SimKey = QStringLiteral("Software\\Quarnetix\\Morvellant\\Sim");

void PokeProfile(const QString &name)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(SimKey, true));
    reg.WriteString(QStringLiteral("Verlauf"), name);
}

// Force samples of a pulse: up from 0 to a peak and down again.
TSamples Pulse(int16_t peak, int length)
{
    TSamples samples(length, 0);
    for (int i = 0; i < length; ++i)
        samples[i] = static_cast<int16_t>(peak - std::abs(2 * i - length) * peak / length);
    return samples;
}
} // namespace

// A simulated box on a slot without a device, brought online by its conversation as the sensor service's
// ticker does. Without real time every play step plays what is left of the profile and configuration
// steps do not wait.
class SimulatedBox : public testing::Test
{
protected:
    SimulatedBox()
    {
        SetDebugFlags(TDebugFlags{debugSensorSimulation, debugKeineEchtzeitSimulation});
        comm.SetSensorType(btSim);
    }
    ~SimulatedBox() override
    {
        // The downloaded array is one per program: no test leaves it to the next.
        Sim().Download({}, {}, {});
        sim.reset();
        SetDebugFlags({});
    }

    TSensorSim &Sim()
    {
        if (!sim)
            sim = std::make_unique<TSensorSim>(comm, snMain, WithStandards);
        return *sim;
    }
    // One ticker cycle.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            comm.Ticker();
    }
    // In real time the slot goes online in its third cycle.
    void Online()
    {
        Sim();
        for (int i = 0; i < 3 && Sim().GetMode() == smOff; ++i)
            Tick();
        ASSERT_EQ(Sim().GetMode(), smReady);
    }
    TSamples Played() { return Sim().GetData(); }
    int16_t Peak() { return Sim().Measure(maMaximum).Spitzenkraft(); }

    TempHives hives;
    TSensorComm comm{snMain, true, nullptr};
    std::unique_ptr<TSensorSim> sim;
};

TEST_F(SimulatedBox, DefaultSettings)
{
    Online();
    const TBoxVersion version = Sim().GetVersion();
    EXPECT_EQ(version.TelMajor, 3);
    EXPECT_EQ(version.SoftMajor, 1);
    EXPECT_EQ(version.SoftBuild, 1);
    EXPECT_EQ(version.BoxID.IdNr, 50);
    EXPECT_EQ(version.BoxID.SNr, 1000);
    EXPECT_TRUE(Sim().Simulation());
    EXPECT_EQ(Sim().GetStatus().Battery, 75);
    EXPECT_EQ(Sim().GetRichtlinie(), richtKein);
    EXPECT_EQ(Sim().MeasIndex(), (TMessIndex{1, 0}));
    EXPECT_TRUE(Sim().Capabilities().Has(featureSpline));
    EXPECT_FALSE(Sim().Capabilities().Has(featureUpload));
    ISensor &sensor = Sim();
    EXPECT_EQ(sensor.Interface<IUpload>(), nullptr);
    EXPECT_NE(sensor.Interface<IStraight>(), nullptr);
    // VERLAUF1 at 500 Hz: 200 ms of 0, a curve of 1000 to 1100 ms, one second at its end.
    Sim().Command(cmNewMeas);
    const std::size_t size = Played().size();
    EXPECT_GE(size, 1100u);
    EXPECT_LE(size, 1150u);
    Tick(3);
    EXPECT_EQ(Sim().GetMessart(), 0) << "the standard keeps the measuring kind";
}

// With the program's lookup the box rates by its standard's rule as the program does: it starts with the
// limits and times that rule gives a box, takes another standard's with the standard, and keeps what a
// window sends it. The user-defined standard: trigger 25 N and peak limit 250 N in sixteenths of a newton,
// a run of at most 7 s that ends after 1 s below the trigger, in samples at 500 Hz.
TEST_F(SimulatedBox, ItStartsWithTheLimitsOfItsStandardsRule)
{
    sim = std::make_unique<TSensorSim>(comm, snMain, TDriverSetup{BoxStandardLookup(), {}});
    Online();
    EXPECT_EQ(Sim().GetLimits().Schwellwert, 400);
    EXPECT_EQ(Sim().GetLimits().Grenze1, 4000);
    EXPECT_EQ(Sim().GetTimings().Dauer, 3500);
    EXPECT_EQ(Sim().GetTimings().Leerlauf, 500);
    for (const TRichtlinie standard : {richtKein, richtAufz, richtTutX}) {
        SCOPED_TRACE(int(standard));
        Sim().SetRichtlinie(standard);
        const TBoxLimits rule = BoxLimitsOf(standard, 500.0);
        EXPECT_EQ(Sim().GetLimits(), rule.Limits);
        EXPECT_EQ(Sim().GetTimings(), rule.Times);
    }
    EXPECT_NE(BoxLimitsOf(richtAufz, 500.0).Limits, BoxLimitsOf(richtKein, 500.0).Limits);
    const TLimits sent{320, 320, 1600, 0, 0};
    Sim().SetLimits(sent);
    EXPECT_EQ(Sim().GetLimits(), sent);
}

// The capabilities handed out by the accessor are the driver's own: what goes in through one comes out
// of the others and of the driver.
TEST_F(SimulatedBox, CapabilitiesActOnTheDriverThatOffersThem)
{
    Online();
    ISensor &sensor = Sim();
    sensor.Interface<ISetup>()->SetRichtlinie(richtKom);
    EXPECT_EQ(sensor.GetRichtlinie(), richtKom);
    sensor.Interface<IMeasure>()->SetMessart(3);
    sensor.Interface<ICalib>()->SetCalTime(7);
    const TErgebnis ergebnis = sensor.Interface<IStraight>()->MeasResult();
    EXPECT_EQ(ergebnis.Messtyp.Messart, 3);
    EXPECT_EQ(ergebnis.Messtyp.Richtlinie, richtKom);
    EXPECT_EQ(ergebnis.CalTime, 7);
    const TSamples pulse = Pulse(800, 50);
    sensor.Interface<IDownload>()->Download(pulse, {}, {});
    EXPECT_EQ(sensor.Interface<IStraight>()->GetData(), pulse);
}

TEST_F(SimulatedBox, TheStandardOrTheSettingChoosesTheProfile)
{
    struct Case
    {
        const char *setting;
        TRichtlinie standard;
        std::size_t samples; // EN81 has 2300 samples at 500 Hz, VERLAUF1 1100 to 1150
    };
    const Case cases[] = {
        {"", richtAufz, 2300},
        {"", richtAuf3, 2300},
        {"", richtKom, 1100},
        {"VERLAUF1", richtAufz, 1100},
        {"EN81", richtKein, 2300},
        // A setting that names no profile falls back to the standard's one instead of failing.
        {"VERLAUF9", richtAufz, 2300},
        {"VERLAUF9", richtKein, 1100},
    };
    for (const Case &c : cases) {
        PokeProfile(QString::fromUtf8(c.setting));
        sim.reset();
        Sim().SetRichtlinie(c.standard);
        Sim().Command(cmNewMeas);
        const std::size_t size = Played().size();
        EXPECT_GE(size, c.samples) << c.setting << " " << c.standard;
        EXPECT_LE(size, c.samples + 50) << c.setting << " " << c.standard;
    }
}

TEST_F(SimulatedBox, AMeasurementRunsToItsResult)
{
    Online();
    Sim().SetLimits({160, 160, 0, 0, 0});
    Sim().SetTimings({100000, 0, 100000, 0});
    Sim().Command(cmNewMeas);
    Tick();
    EXPECT_EQ(Sim().GetMode(), smMeasure);
    Tick();
    EXPECT_EQ(Sim().GetMode(), smResult);
    const TSamples played = Played();
    const int16_t max = *std::max_element(played.begin(), played.end());
    EXPECT_EQ(Peak(), max);
    EXPECT_GT(Peak(), 2000);

    const TResultat resultat = Sim().MeasValue();
    EXPECT_EQ(resultat.Values[0], max);
    EXPECT_TRUE(std::all_of(resultat.Values.begin() + 1, resultat.Values.end(), [](int16_t v) {
        return v == 0;
    })) << "the simulated box keeps no other result value";
    const TErgebnis ergebnis = Sim().MeasResult();
    EXPECT_EQ(ergebnis.Vol, played.size());
    EXPECT_EQ(ergebnis.ID, (TMessIndex{1, 0}));
    EXPECT_EQ(ergebnis.Sensor, (TId{99, 2, 0, 2000}));
    EXPECT_EQ(ergebnis.Rate, 8);
    EXPECT_EQ(ergebnis.Auto, aNone);
    EXPECT_EQ(ergebnis.Messtyp.Richtlinie, richtKein);

    Sim().Command(cmOk);
    Tick();
    EXPECT_EQ(Sim().GetMode(), smReady);
    EXPECT_EQ(Sim().MeasIndex(), (TMessIndex{2, 0}));
}

TEST_F(SimulatedBox, ZeroDurationEndsTheRunBeforeAnyForce)
{
    // In real time the first play step right after the start plays next to nothing.
    SetDebugFlags(TDebugFlags{debugSensorSimulation});
    Online();
    Sim().Command(cmNewMeas);
    Tick();
    Tick();
    EXPECT_EQ(Sim().GetMode(), smResult);
    EXPECT_EQ(Peak(), 0);
}

TEST_F(SimulatedBox, LongMeasurementPlaysWithoutPeakUntilEnded)
{
    Online();
    Sim().Download({800, 800, 1600, 1600}, {}, {});
    Sim().Command(cmLong);
    Tick();
    QThread::msleep(30);
    Tick();
    EXPECT_EQ(Sim().GetMode(), smLong);
    EXPECT_GT(Sim().Measure(maKraft).Messwert, 0);
    EXPECT_EQ(Peak(), 0);
    QThread::msleep(30);
    Tick(3);
    EXPECT_EQ(Sim().GetMode(), smLong) << "an exhausted profile does not end it";
    Sim().Command(cmEndMeas);
    Tick();
    EXPECT_EQ(Sim().GetMode(), smReady);
}

// Continuous measurement holds the forces of its setting one after the other, each for its time and the
// last until the end, as a calibration rig holds them while the boxes settle; an empty setting plays the
// profile.
TEST_F(SimulatedBox, ContinuousMeasurementHoldsTheSteadyForcesOfItsSetting)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(SimKey, true));
        reg.WriteString(QStringLiteral("Dauerkraft"), QStringLiteral("0; 1600;kaputt;4000"));
        reg.WriteInteger(QStringLiteral("Dauerschritt"), 200);
    }
    Online();
    Sim().Command(cmLong);
    Tick();
    EXPECT_EQ(Sim().GetMode(), smLong);
    EXPECT_EQ(Sim().Measure(maKraft).Messwert, 0);
    QList<int> held;
    const auto force = [&] {
        Tick();
        const int now = Sim().Measure(maKraft).Messwert;
        if (held.isEmpty() || held.last() != now)
            held << now;
        return now;
    };
    EXPECT_TRUE(WaitFor([&] { return force() == 4000; }, 10000));
    for (int i = 0; i < 5; ++i)
        force();
    EXPECT_EQ(held, (QList<int>{0, 1600, 4000})) << "steady steps, the one that is no number left out";
    EXPECT_EQ(Peak(), 0);
    Sim().Command(cmEndMeas);
    Tick();
    EXPECT_EQ(Sim().GetMode(), smReady);

    // Without steady forces the profile plays: VERLAUF1 starts with 200 ms of 0, then rises.
    sim.reset();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(SimKey, true));
        reg.WriteString(QStringLiteral("Dauerkraft"), QString());
    }
    Online();
    Sim().Command(cmLong);
    EXPECT_TRUE(WaitFor([&] { return force() > 0; }, 10000)) << "the profile rises";
}

TEST_F(SimulatedBox, DownloadedForceIsPlayedByEveryBoxUntilErased)
{
    Online();
    const TSamples pulse = Pulse(3200, 40);
    Sim().Download(pulse, {}, {});
    TSensorComm other{snRef, true, nullptr};
    {
        const TSensorSim second(other, snRef, WithStandards);
        EXPECT_EQ(second.GetData(), pulse);
    }
    Sim().SetLimits({160, 160, 0, 0, 0});
    Sim().SetTimings({1000, 0, 1000, 0});
    Sim().Command(cmNewMeas);
    Tick(2);
    EXPECT_EQ(Peak(), 3200);
    Sim().Command(cmErase);
    EXPECT_EQ(TSensorSim::DownloadedForce(), nullptr);
    Tick();
    EXPECT_EQ(Sim().GetMode(), smClear);
    Tick();
    EXPECT_EQ(Sim().GetMode(), smReady);
}

TEST_F(SimulatedBox, AnAutomaticSequenceMeasuresEachPulseThenShowsItsResult)
{
    Online();
    Sim().SetReihung(rTripleAuto);
    EXPECT_EQ(Sim().MeasIndex(), (TMessIndex{1, 1}));
    Sim().Download(Pulse(1600, 60), {}, {});
    Sim().SetLimits({160, 160, 0, 0, 0});
    Sim().SetTimings({1000, 0, 1000, 0});
    Sim().Command(cmNewMeas);
    std::vector<TModus> modes;
    for (int i = 0; i < 20 && Sim().GetMode() != smResult; ++i) {
        Tick();
        modes.push_back(Sim().GetMode());
    }
    // Each measurement plays the pulse, sees the force gone in the next cycle, waits two cycles in
    // smAuto and starts the next one; the last one shows its result.
    const std::vector<TModus> expected = {smMeasure, smMeasure, smAuto, smAuto,    smMeasure,
                                          smMeasure, smAuto,    smAuto, smMeasure, smResult};
    EXPECT_EQ(modes, expected);
    EXPECT_EQ(Sim().MeasIndex(), (TMessIndex{1, 3}));
    EXPECT_EQ(Sim().MeasResult().Auto, aTriple);
    // A cancel takes the sequence back to its first measurement.
    Sim().Command(cmReady);
    EXPECT_EQ(Sim().MeasIndex(), (TMessIndex{1, 1}));
}

TEST_F(SimulatedBox, OnPulseStandardsTheMeasuringKindStepsOnEveryFourSeconds)
{
    struct Case
    {
        TRichtlinie standard;
        int from;
        int to;        // a little more than 4 s after the box was made
        int createdAt; // ms into the test: a box made later must count its 4 s from then
    };
    const Case cases[] = {
        {richtBaX, 0, 1, 200},
        {richtBaX6, 9, 0, 0},
        {richtBaX, 10, 10, 0}, // kinds from 10 on are left alone
        {richtKein, 3, 3, 0},
    };
    struct Box
    {
        TSensorComm comm{snMain, true, nullptr};
        std::unique_ptr<TSensorSim> sim;
        QElapsedTimer age;
        qint64 steppedAt = -1;
    };
    std::vector<std::unique_ptr<Box>> boxes(std::size(cases));
    auto stepped = [&] {
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (!boxes[i] || (cases[i].from != cases[i].to && boxes[i]->steppedAt < 0))
                return false;
        return true;
    };
    // Ticker cycles of 20 ms until every box that steps has stepped.
    QElapsedTimer clock;
    clock.start();
    while (!stepped() && clock.elapsed() < 5000) {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (!boxes[i] && clock.elapsed() >= cases[i].createdAt) {
                boxes[i] = std::make_unique<Box>();
                boxes[i]->age.start();
                boxes[i]->comm.SetSensorType(btSim);
                boxes[i]->sim = std::make_unique<TSensorSim>(boxes[i]->comm, snMain, WithStandards);
                boxes[i]->sim->SetRichtlinie(cases[i].standard);
                boxes[i]->sim->SetMessart(cases[i].from);
            }
            if (!boxes[i])
                continue;
            boxes[i]->comm.Ticker();
            if (boxes[i]->steppedAt < 0 && boxes[i]->sim->GetMessart() != cases[i].from)
                boxes[i]->steppedAt = boxes[i]->age.elapsed();
        }
        QThread::msleep(20);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(testing::Message() << cases[i].standard << " from " << cases[i].from);
        ASSERT_TRUE(boxes[i]);
        EXPECT_EQ(boxes[i]->sim->GetMessart(), cases[i].to);
        // The timers count whole milliseconds each: a step may be seen 1 ms early.
        if (cases[i].from != cases[i].to) {
            EXPECT_GE(boxes[i]->steppedAt, 3990) << "the first kind lasts its 4 s too";
        }
    }
}

TEST_F(SimulatedBox, ConfigurationStepsAreCountedLikeABoxsOnes)
{
    Online();
    std::vector<int> steps;
    Sim().SetOnConfig([&](int step) { steps.push_back(step); });
    const TLimits limits{320, 320, 1600, 0, 0};
    const TTimes times{2500, 250, 500, 0};
    auto sequence = [&] {
        Sim().SetLimits(limits);
        Sim().SetTimings(times);
        const TLimits read = Sim().GetLimits();
        Sim().SetStiffness(25);
        return read;
    };

    // Outside a transaction nothing counts.
    sequence();
    EXPECT_TRUE(steps.empty());
    Sim().SetLimits({});
    Sim().SetStiffness(0);

    Sim().PrepareConfig();
    sequence();
    EXPECT_EQ(Sim().ConfigCount(), 4);
    EXPECT_EQ(Sim().GetStiffness(), 0) << "the counting pass stores nothing";
    EXPECT_TRUE(steps.empty());
    Sim().BeginSetConfig(true);
    EXPECT_EQ(sequence(), limits);
    Sim().EndSetConfig();
    Sim().EndConfig();
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Sim().GetStiffness(), 25);
}

// Every setting of the simulated box is one configuration step, except the calibration's capacity, which
// a box knows without asking.
TEST_F(SimulatedBox, EverySettingTakesTheStepsItsCountingPassCounted)
{
    Online();
    for (const TSettingAccess &access : SettingAccesses()) {
        SCOPED_TRACE(access.Name);
        const TPassSteps steps = PassSteps(Sim(), access);
        EXPECT_EQ(steps.Stepped, steps.Counted);
        EXPECT_EQ(steps.Counted, access.Name == "Has5Points" || access.Name == "GetPointCount" ? 0 : 1);
    }
}

// Each setting keeps its own value; box and sensor identity share a type but not a place.
TEST_F(SimulatedBox, EachSettingReadsBackWhatWasWrittenToIt)
{
    Online();
    const TCalib calib{4, {0, 5000, 12000, 20000}, {0, 4100, 9700, 16300}, 12, true};
    Sim().SetCalib(calib);
    Sim().SetLimits({800, 900, 1600, 3200, 0});
    Sim().SetTimings({2500, 250, 500, 7});
    Sim().SetBoxID({51, 2, 3, 1001});
    Sim().SetSensorID({98, 3, 1, 2001});
    Sim().SetMessKonfig({4, 9, 0, 0});
    Sim().SetStiffness(25);
    Sim().SetCalTime(24);
    Sim().SetMessart(2);
    EXPECT_EQ(Sim().GetCalib(), calib);
    EXPECT_EQ(Sim().GetPointCount(), 4);
    EXPECT_EQ(Sim().GetPreload(), 12);
    EXPECT_EQ(Sim().GetLimits(), (TLimits{800, 900, 1600, 3200, 0}));
    EXPECT_EQ(Sim().GetTimings(), (TTimes{2500, 250, 500, 7}));
    EXPECT_EQ(Sim().GetVersion().BoxID, (TId{51, 2, 3, 1001}));
    EXPECT_EQ(Sim().GetSensorID(), (TId{98, 3, 1, 2001}));
    EXPECT_EQ(Sim().GetMessKonfig(), (TMessKonfig{4, 9, 0, 0}));
    EXPECT_EQ(Sim().GetStiffness(), 25);
    EXPECT_EQ(Sim().GetCalTime(), 24);
    EXPECT_EQ(Sim().GetMessart(), 2);
}

TEST_F(SimulatedBox, UnusableCalibrationPointsAreRefused)
{
    Online();
    TCalib calib;
    calib.Count = 3;
    calib.Raw = {0, 10000, 20000};
    calib.Force = {0, 8000, 16100};
    Sim().SetCalib(calib);
    TCalib doubled = calib;
    doubled.Raw[2] = doubled.Raw[1];
    EXPECT_THROW(Sim().SetCalib(doubled), ESpline);
    EXPECT_EQ(Sim().GetCalib(), calib);
}

TEST_F(SimulatedBox, SettingsAndNumberingSurviveTheDriver)
{
    Online();
    Sim().SetStiffness(123);
    Sim().SetSensorID({99, 3, 1, 4711});
    Sim().SetCalDate({2024, 2, 29});
    Sim().SetRichtlinie(richtAufz);
    Sim().SetReihung(rTriple);
    Sim().Command(cmOk);
    sim.reset();
    EXPECT_EQ(Sim().GetStiffness(), 123);
    EXPECT_EQ(Sim().GetSensorID(), (TId{99, 3, 1, 4711}));
    EXPECT_EQ(Sim().GetCalDate(), (TDatum{2024, 2, 29}));
    EXPECT_EQ(Sim().GetRichtlinie(), richtAufz);
    EXPECT_EQ(Sim().GetReihung(), rTriple);
    EXPECT_EQ(Sim().MeasIndex(), (TMessIndex{1, 2}));
}

TEST_F(SimulatedBox, ValuesThatDoNotFitTheResultRecordAreRangeErrors)
{
    Online();
    Sim().Download(TSamples(70000, 5), {}, {});
    EXPECT_THROW(Sim().MeasResult(), ERangeError);
    Sim().Download(TSamples(10, 5), {}, {});
    Sim().SetMessart(300);
    EXPECT_THROW(Sim().MeasResult(), ERangeError);
    Sim().SetMessart(-4);
    EXPECT_EQ(Sim().MeasResult().Messtyp.Messart, 0);
}
