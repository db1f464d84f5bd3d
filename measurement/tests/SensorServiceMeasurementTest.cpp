#include "box/conversation/fake/FakeBox.h"
#include "box/conversation/fake/FakeBoxPty.h"
#include "box/drivers/Sensor.API.h"
#include "box/drivers/tests/FakeOt3.h"
#include "box/drivers/tests/ForceCurve.h"
#include "box/drivers/tests/OlderBox.h"
#include "box/service/tests/ServiceFixture.h"
#include "foundation/base/DebugFlags.h"
#include "measurement/Files.Naming.h"
#include "measurement/Measure.BoxRows.h"
#include "measurement/Measure.Main.h"
#include "measurement/Rows.h"
#include "measurement/Rule.BoxStandards.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Sensor.Rules.h"
#include "measurement/tests/UploadSettings.h"

#include <QDate>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {
// The box behind the main slot.
enum class TBox
{
    Simulated, // the simulated box, without a port
    Older,     // the scripted older box behind a pseudo-terminal
    Newer      // the scripted newer box behind a pseudo-terminal
};

struct TRoad
{
    TBox Box;
    const char *Name;
    // The box keeps its measurements and the window uploads the last one; otherwise the driver keeps
    // the run it measured.
    bool Upload;
    // The driver streams the samples, and the slot's ticker runs above normal meanwhile.
    bool Streams;
};

std::string RoadName(const testing::TestParamInfo<TRoad> &info)
{
    return info.param.Name;
}

constexpr double Trigger = 25; // N

bool AboveNormal(QThread::Priority priority)
{
    return priority > QThread::NormalPriority && priority != QThread::InheritPriority;
}
} // namespace

// A whole measurement through the sensor service, for each box the program drives: a window registers
// at the main slot, whose device the device manager chooses, and logs in for each piece of work: it
// sends the limits of its standard's rule, starts, sees live values, gets the result, reads the
// measurement back (uploaded from the box's memory, or the run the driver kept) and evaluates it with
// the rule.
class BoxMeasurement : public testing::TestWithParam<TRoad>
{
protected:
    BoxMeasurement()
    {
        if (GetParam().Box == TBox::Simulated) {
            SetDebugFlags(TDebugFlags{debugSensorSimulation});
            ports.simulation = true;
            TDeviceManager::Install(std::make_unique<TDeviceManager>(ports));
        } else {
            line = std::make_unique<TFakeBoxPty>(box);
            ports.port = line->SlavePath();
            auto manager = std::make_unique<TDeviceManager>(ports);
            manager->AddClassManager(std::make_unique<TestComManager>(
                *manager, std::vector<TComPort>{{line->SlavePath(), {}, btNone, false, 0, {}}}));
            TDeviceManager::Install(std::move(manager));
        }
        if (GetParam().Box == TBox::Older) {
            older.emplace(box);
            // A firmware that keeps the calibration interval.
            older->SetVersion(67);
            older->SetMeasurement(curve, cd3To12Bit);
        } else if (GetParam().Box == TBox::Newer) {
            newer.emplace(box);
            newer->SetParam(17, QByteArray(1, 7)); // 250 Hz
            TFakeOt3::TStreamScript script;
            script.Samples = curve;
            // In real time at 250 Hz.
            script.FrameSize = 2;
            script.IntervalMs = 8;
            newer->SetStream(script);
        }
        server = std::make_unique<TSensorServer>(options, BoxStandardFamilyOf, nullptr);
        server->SetLoadVisible([this](bool visible) { loadVisible = visible; });
    }
    ~BoxMeasurement() override
    {
        server.reset();
        TDeviceManager::Uninstall();
        SetDebugFlags({});
    }

    // Runs work as a task of the window inside a login of the kind, with the logout on every way out.
    template <class F>
    void Task(TestModel &window, F work)
    {
        window.AddTaskAndWait([&] {
            const auto sensor = server->Login<ISensor>(window, snMain, ltMeasure);
            work(*sensor);
        });
    }

    // The measurement as the box or the driver keeps it: the box record and the force curve as the box
    // delivers it.
    void ReadBack(TestModel &window, TSenItem &item, TBoxCurve &force, TMessung &peak)
    {
        window.AddTaskAndWait([&] {
            if (GetParam().Upload) {
                const auto upload = server->Login<IUpload>(window, snMain, ltUpload);
                const int index = upload->LastMeasIndex(0);
                item.Ergebnis = upload->MeasResult(index);
                item.Resultat = upload->MeasValue(index);
                int codec = -1;
                force.Coded =
                    upload->Waveform(index, wfKraft, true, false, [&](uint8_t value) { codec = value; }, {});
                force.Codec = static_cast<TCodec>(codec);
                peak = upload.Sensor().Interface<IMeasure>()->Measure(maErgebnis);
            } else {
                const auto straight = server->Login<IStraight>(window, snMain, ltUpload);
                force.Samples = straight->GetData();
                item.Ergebnis = straight->MeasResult();
                item.Resultat = straight->MeasValue();
                peak = straight.Sensor().Interface<IMeasure>()->Measure(maErgebnis);
            }
            force.Rate = server->Sensor(snMain).GetParam().Rate2Val(item.Ergebnis.Rate);
            server->Sensor(snMain).GetStatus();
        });
    }

    TempHives hives;
    TestBoxOptions options;
    TestPortOptions ports;
    // One second at 250 Hz.
    const TSamples curve = ForceCurve(250);
    TFakeBox box;
    std::optional<TOlderBox> older;
    std::optional<TFakeOt3> newer;
    std::unique_ptr<TFakeBoxPty> line;
    std::unique_ptr<TSensorServer> server;
    std::atomic<bool> loadVisible{false};
};

INSTANTIATE_TEST_SUITE_P(Boxes, BoxMeasurement,
                         testing::Values(TRoad{TBox::Simulated, "Simulated", false, false},
                                         TRoad{TBox::Older, "OlderOverPty", true, false},
                                         TRoad{TBox::Newer, "NewerOverPty", false, true}),
                         RoadName);

TEST_P(BoxMeasurement, FromLoginToTheRatedResult)
{
    TestModel window(*server, snMain, QStringLiteral("Messen"), uiFast);
    server->Open(window, snMain);
    server->FormReady(window);
    ASSERT_TRUE(WaitFor([&] { return window.Online(); }, 10000));
    if (GetParam().Upload) {
        EXPECT_TRUE(WaitFor([&] { return loadVisible.load(); }))
            << "the main window loads measurements from a box that keeps them";
    }

    // The box gets the standard, a valid calibration and the limits of the standard's rule, in its
    // own sample rate.
    PRule rule = TRule::CreateRule(richtKfz1);
    rule->LoadDefLimits();
    rule->Limit.Bas.Ftrigg = Trigger;
    TGrenzen grenzen;
    TZeiten zeiten;
    TRuleLimits::Execute(*rule, grenzen, zeiten);
    TLimits limits;
    grenzen.ToLimits(richtKfz1, limits);
    TLimits kept;
    window.AddTaskAndWait([&] {
        const auto setup = server->Login<ISetup>(window, snMain, ltConfig);
        const TMessKonfig konfig = setup->GetMessKonfig();
        TDatum calibrated;
        DateToDatum(QDate::currentDate().addDays(-30), calibrated);
        setup->SetRichtlinie(richtKfz1);
        setup->SetCalDate(calibrated);
        setup->SetCalTime(12);
        TTimes times;
        zeiten.ToTimes(times, setup.Sensor().GetParam().Rate2Val(konfig.Rate));
        setup->SetLimits(limits);
        setup->SetTimings(times);
        kept = setup->GetLimits();
    });
    EXPECT_EQ(kept.Schwellwert, limits.Schwellwert);
    EXPECT_EQ(kept.Grenze1, limits.Grenze1);

    // Live values while the box measures, read from the window's part of each cycle.
    std::mutex liveLock;
    std::vector<int16_t> live;
    std::vector<QThread::Priority> measuring;
    std::vector<QThread::Priority> resulting;
    window.OnTicker = [&] {
        const auto measure = server->Login<IMeasure>(window, snMain, ltPolling);
        const TModus mode = measure.Sensor().GetMode();
        const std::lock_guard lock(liveLock);
        if (mode == smResult)
            resulting.push_back(QThread::currentThread()->priority());
        if (mode != smMeasure)
            return;
        measuring.push_back(QThread::currentThread()->priority());
        live.push_back(measure->Measure(maKraft).Messwert);
    };
    Task(window, [](ISensor &sensor) {
        sensor.OpenMeasure();
        sensor.Command(cmNewMeas);
    });
    ASSERT_TRUE(
        WaitFor([&] { return !window.Events().empty() && window.Events().back().first == smResult; }, 10000));
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::lock_guard lock(liveLock);
            return !resulting.empty();
        },
        3000));
    window.OnTicker = nullptr;
    Task(window, [](ISensor &sensor) { sensor.CloseMeasure(); });
    {
        const std::lock_guard lock(liveLock);
        ASSERT_GE(live.size(), 5u) << "the force is measured in real time";
        EXPECT_GT(*std::max_element(live.begin(), live.end()), Trigger * 16);
        // The ticker runs above normal from the start of a stream until the run ends (the box may
        // stream a little longer before it stops), never without a stream.
        if (GetParam().Streams)
            EXPECT_TRUE(AboveNormal(measuring.front()));
        else
            EXPECT_EQ(std::count_if(measuring.begin(), measuring.end(), AboveNormal), 0);
        EXPECT_EQ(std::count_if(resulting.begin(), resulting.end(), AboveNormal), 0);
    }

    // The stored measurement, read back.
    TSenItem item;
    TBoxCurve force;
    TMessung peak;
    ReadBack(window, item, force, peak);
    const TErgebnis &ergebnis = item.Ergebnis;
    TRow read;
    SetBoxForce(read, ergebnis, richtKfz1, force);
    const TSamples &samples = read.F().Pack();
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(ergebnis.Vol, samples.size());
    EXPECT_EQ(ergebnis.Messtyp.Richtlinie, richtKfz1);
    EXPECT_EQ(item.Resultat.Values[0], peak.Spitzenkraft());
    if (GetParam().Box != TBox::Simulated) {
        // What the box measured, in order and whole: the curve itself, or the run cut from it.
        TSamples played = curve;
        played.resize(curve.size() + 1000);
        EXPECT_NE(std::search(played.begin(), played.end(), samples.begin(), samples.end()), played.end());
        EXPECT_EQ(peak.Spitzenkraft(), *std::max_element(curve.begin(), curve.end()));
    }

    // Filed as an upload through the measurement object into a measurement file of the configured
    // naming, evaluated by the rule of its standard, and rated the same when it is read back.
    const double peakForce = *std::max_element(read.F().Profile().begin(), read.F().Profile().end());
    if (force.Codec == cdNone) {
        EXPECT_DOUBLE_EQ(peakForce, item.Resultat.Values[0] / 16.0);
    }
    for (const auto &[limit, valid] : {std::pair{peakForce + 50, fGood}, {peakForce - 50, fBad}}) {
        // The standard's stored defaults, which every new measurement of it starts with.
        PRule defaults = TRule::CreateRule(richtKfz1);
        defaults->LoadDefLimits();
        TLimit limits = defaults->Limit;
        limits.Bas.Ftrigg = Trigger;
        limits.None.Fpeak = limit;
        defaults->SetDefLimit(limits);

        QTemporaryDir folder;
        TTestUploadSettings settings;
        settings.Options.SensPath = folder.path();
        settings.Options.SensFlags.include(sfBlockPath);
        TMeas meas(richtKein, settings);
        meas.FileRun({.Item = item, .Force = force});
        EXPECT_EQ(meas.Rule().Richtlinie(), richtKfz1);
        EXPECT_DOUBLE_EQ(meas.Rule().Res[1].None.Fmax, peakForce);
        EXPECT_TRUE(meas.Rule().Res[1].CalVal);
        EXPECT_EQ(meas.Rule().Valid, valid) << limit;

        const QString path = MeasFilePath(settings.Nr, ergebnis, QString(), settings.Options);
        EXPECT_EQ(meas.UploadFileName(), path);
        EXPECT_TRUE(path.endsWith(QStringLiteral(".qzdx")));
        EXPECT_TRUE(path.contains(QStringLiteral("/%1/").arg(settings.Nr, 6, 10, QLatin1Char('0'))));
        TMeasFile back(path);
        ASSERT_EQ(back.MeasFile().LoadError(), leOk);
        EXPECT_EQ(back.Rule().Sen[0].Ergebnis.ID, ergebnis.ID);
        EXPECT_EQ(back.Rule().Sen[0].Resultat, item.Resultat);
        EXPECT_EQ(back.Rows()[0].F().Profile(), meas.Rows()[0].F().Profile());
        EXPECT_EQ(back.Rule().Valid, valid) << "the rating as filed, " << limit;
        back.Calc();
        EXPECT_DOUBLE_EQ(back.Rule().Res[1].None.Fmax, peakForce);
        EXPECT_EQ(back.Rule().Valid, valid) << "evaluated again, " << limit;
    }

    // The window confirms the result; the box is ready for the next measurement.
    Task(window, [](ISensor &sensor) { sensor.Command(cmOk); });
    ASSERT_TRUE(WaitFor([&] { return window.Events().back().first == smReady; }));
    EXPECT_EQ(loadVisible.load(), GetParam().Upload);
    server->Close(window, snMain);
    EXPECT_TRUE(window.ThreadsKept());
}
