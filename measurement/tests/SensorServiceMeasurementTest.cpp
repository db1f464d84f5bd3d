#include "box/drivers/Sensor.API.h"
#include "box/service/tests/ServiceFixture.h"
#include "foundation/base/DebugFlags.h"
#include "measurement/Rule.BoxStandards.h"
#include "measurement/Sensor.Rules.h"
#include "measurement/tests/RuleEvalSupport.h"

#include <QDate>

#include <gtest/gtest.h>

#include <algorithm>

// A whole measurement with the simulated box through the sensor service: a window logs in, sends the
// limits of its standard's rule, starts, sees live values, reads the stored measurement back and
// evaluates it with the rule.
class SimulatedMeasurement : public testing::Test
{
protected:
    SimulatedMeasurement()
    {
        InstallBoxStandards();
        SetDebugFlags(TDebugFlags{debugSensorSimulation});
        options.Load({});
        ports.simulation = true;
        TDeviceManager::Install(std::make_unique<TDeviceManager>(ports));
        server = std::make_unique<TSensorServer>(options);
    }
    ~SimulatedMeasurement() override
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
            IMeasure &measure = server->LoginMeasure(window, snMain, ltMeasure);
            const TSensorLogout logout(*server, window, snMain);
            work(measure);
        });
    }

    TempHives hives;
    TOptions options;
    TestPortOptions ports;
    std::unique_ptr<TSensorServer> server;
};

TEST_F(SimulatedMeasurement, FromLoginToTheRatedResult)
{
    TestModel window(*server, snMain, QStringLiteral("Messen"), uiFast);
    server->Open(window, snMain);
    server->FormReady(window);
    ASSERT_TRUE(WaitFor([&] { return window.Online(); }, 5000));

    // The box gets the standard, a valid calibration and the limits of the standard's rule.
    PRule rule = TRule::CreateRule(richtKfz1);
    rule->LoadDefLimits();
    rule->Limit.Bas.Ftrigg = 25;
    TGrenzen grenzen;
    TZeiten zeiten;
    TRuleLimits::Execute(*rule, grenzen, zeiten);
    window.AddTaskAndWait([&] {
        ISetup &setup = server->LoginSetup(window, snMain, ltConfig);
        const TSensorLogout logout(*server, window, snMain);
        const double rate = setup.GetParam().Rate2Val(8);
        TDatum calibrated;
        DateToDatum(QDate::currentDate().addDays(-30), calibrated);
        setup.SetRichtlinie(richtKfz1);
        setup.SetCalDate(calibrated);
        TLimits limits;
        grenzen.ToLimits(richtKfz1, limits);
        TTimes times;
        zeiten.ToTimes(times, rate);
        setup.SetLimits(limits);
        setup.SetTimings(times);
    });

    // Live values while the box measures, read from the window's part of each cycle.
    std::mutex liveLock;
    std::vector<int16_t> live;
    window.OnTicker = [&] {
        IMeasure &measure = server->LoginMeasure(window, snMain, ltPolling);
        const TSensorLogout logout(*server, window, snMain);
        if (measure.GetMode() != smMeasure)
            return;
        TMessung messung;
        measure.Measure(maKraft, messung);
        const std::lock_guard lock(liveLock);
        live.push_back(messung.Messwert);
    };
    Task(window, [](IMeasure &measure) { measure.Command(cmNewMeas); });
    ASSERT_TRUE(
        WaitFor([&] { return !window.Events().empty() && window.Events().back().first == smResult; }, 10000));
    window.OnTicker = nullptr;
    {
        const std::lock_guard lock(liveLock);
        ASSERT_GE(live.size(), 5u) << "the force is played in real time";
        EXPECT_GT(*std::max_element(live.begin(), live.end()), 25 * 16);
    }

    // The stored measurement, read back.
    TSamples samples;
    TErgebnis ergebnis;
    TResultat resultat;
    TMessung peak;
    window.AddTaskAndWait([&] {
        IStraight &straight = server->LoginStraight(window, snMain, ltUpload);
        const TSensorLogout logout(*server, window, snMain);
        straight.GetData(samples);
        straight.MeasResult(ergebnis);
        straight.MeasValue(resultat);
        server->Sensor(snMain).GetStatus();
        dynamic_cast<IMeasure &>(straight).Measure(maErgebnis, peak);
    });
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(ergebnis.Vol, samples.size());
    EXPECT_EQ(ergebnis.Messtyp.Richtlinie, richtKfz1);
    EXPECT_EQ(resultat.Values[0], peak.Spitzenkraft());

    // Evaluated by the rule of its standard.
    const double peakNewton = resultat.Values[0] / 16.0;
    for (const auto &[limit, valid] : {std::pair{peakNewton + 50, fGood}, {peakNewton - 50, fBad}}) {
        PRule evaluated = TRule::CreateRule(static_cast<TRichtlinie>(ergebnis.Messtyp.Richtlinie));
        evaluated->LoadDefLimits();
        evaluated->Limit.Bas.Ftrigg = 25;
        evaluated->Limit.None.Fpeak = limit;
        evaluated->Sen[0].Info.Present = true;
        evaluated->Sen[0].Ergebnis = ergebnis;
        evaluated->Sen[0].Resultat = resultat;
        std::vector<double> newton;
        for (const int16_t sample : samples)
            newton.push_back(sample / 16.0);
        TRow row;
        FillRow(row, 1.0 / TSensorParamOT3().Rate2Val(ergebnis.Rate), newton);
        evaluated->CalcResult(row, 1);
        evaluated->CalcAverage();
        evaluated->Validate();
        EXPECT_DOUBLE_EQ(evaluated->Res[1].None.Fmax, peakNewton);
        EXPECT_TRUE(evaluated->Res[1].CalVal);
        EXPECT_EQ(evaluated->Valid, valid) << limit;
    }

    // The window confirms the result; the box is ready for the next measurement.
    Task(window, [](IMeasure &measure) { measure.Command(cmOk); });
    ASSERT_TRUE(WaitFor([&] { return window.Events().back().first == smReady; }));
    server->Close(window, snMain);
    EXPECT_TRUE(window.ThreadsKept());
}
