// The configuration model against older and newer boxes played by the fake box over a pseudo-terminal.
#include "box/protocol/Sensor.Errors.h"
#include "box/service/Sensor.Service.h"
#include "boxwindows/Config.Model.h"
#include "boxwindows/tests/BoxMemory.h"
#include "boxwindows/tests/BoxRig.h"
#include "measurement/Sensor.Rules.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {
// A window that records the transfer's progress and its errors.
class ConfigForm : public ISensorForm
{
public:
    void SetSensor(ISensor &) override {}
    void SensorConnected(ISensor &, bool online) override { Online = online; }
    void SensorEvent(ISensor *, TModus, TModus) override {}
    // Positions restarts with each transfer, so afterwards it holds the steps of the latest
    // transfer alone and its size can be compared with Volume.
    void ProgressBegin(int volume) override
    {
        Volume = volume;
        Positions.clear();
    }
    void ProgressEnd() override { ++Ends; }
    void Progress(int position) override { Positions.push_back(position); }
    void Done() override {}
    void SetPanelText(TSensorNum, const QString &) override {}
    void ShowBattery(bool, uint8_t) override {}
    void ShowStatus(const ESensor &) override {}
    void ShowError(const std::exception_ptr &error) override
    {
        // The error is kept as text, so a test can both check that none came and print the ones
        // that did.
        Errors.push_back(ExceptionMessage(*ExceptionOf(error)));
    }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    void Shutdown() override {}
    void Restart() override {}

    bool Online = false;
    // Minus one tells "no transfer has begun" apart from a transfer announced with nothing to do.
    int Volume = -1;
    int Ends = 0;
    std::vector<int> Positions;
    QStringList Errors;
};

// Fixture that ties a played box, a recording window and the model under test together. A test
// calls WaitOnline first, then sets Params and starts transfers through Run or WritesDuring, and
// compares what reached the box with what the model believes the box holds.
class ConfigModelTest : public testing::Test
{
protected:
    // The members are already built when this body runs, so the model exists by then; version and
    // calibration are in place before a test calls WaitOnline.
    explicit ConfigModelTest(BoxRig::TKind kind = BoxRig::bkOlder) : rig(kind)
    {
        if (rig.older)
            rig.older->SetVersion(71);
        KeepCalibration(rig.box);
    }
    // The model is closed while the window and the box still exist, because it was made with a
    // reference to the window.
    void TearDown() override { model->Close(); }

    bool WaitOnline()
    {
        TSensorServer::Current().FormReady(*model);
        // Being online is not enough: the EPROM state must have left rsInval as well before a test
        // may rely on the model.
        return WaitFor([&] { return form.Online && model->EpromStat() != rsInval; });
    }
    // Runs a transfer to its end; answers whether the update ran.
    bool Run(bool write)
    {
        std::atomic<bool> updated{false};
        const auto update = [&] { updated = true; };
        if (write)
            model->SetConfig(update);
        else
            model->GetConfig(update);
        // Both conditions are needed. The update may run while its task is still counted as
        // pending, and the next transfer should start from an idle model.
        return WaitFor([&] { return updated.load() && model->PendingTasks() == 0; });
    }
    std::vector<std::string> WritesDuring(bool write)
    {
        // The box's list of writes grows over the whole test, so the length before the transfer
        // marks where its own records begin. With 30 before and 31 after, exactly one record is
        // returned.
        const std::size_t before = ConfigWrites(rig.box).size();
        // EXPECT is used because an ASSERT returns without a value and cannot stand in a function
        // that returns one.
        EXPECT_TRUE(Run(write));
        const std::vector<std::string> all = ConfigWrites(rig.box);
        return {all.begin() + std::ptrdiff_t(before), all.end()};
    }
    static TParams Settings()
    {
        TParams p;
        p.Richtlinie = richtKom;
        p.MeasKind = 1;
        p.BoxID = {272, 'C', 3, 1201};
        p.SenID = {99, 'B', 2, 2000};
        // Three of the five slots are filled, in agreement with the three-point EPROM version set
        // below; the last two stay zero.
        p.Calib.Count = 3;
        p.Calib.Raw = {0, 10000, 20000, 0, 0};
        p.Calib.Force = {0, 8000, 16100, 0, 0};
        p.CalTime = 12;
        p.Stiffness = 25.5;
        p.MessKonf = {1, 2, 0, 1};
        p.Grenzen = {10, 20, 100, 150, 200};
        p.Zeiten = {2, 0.5, 1, 0.25};
        p.EditFlags = {true, false};
        p.Shutdown = {true, 120};
        p.SaveMode = {false, true};
        p.MeasCount = 77;
        p.Compress = true;
        p.RpmScal = 2.5;
        p.SpiOut = true;
        p.SpiScal = 1;
        p.BoxDebug = 3;
        p.EpromVers = TParams::EpromThreePoints;
        return p;
    }

    // The order of these members matters: the model is built from the window, so it must come
    // after it, and it is destroyed before the window and the box.
    BoxRig rig;
    ConfigForm form;
    std::shared_ptr<TConfigModel> model = TSensorModel::Make<TConfigModel>(form);
};

// The same fixture with the newer box. The older box's version is not set here, which is why the
// base constructor tests rig.older first.
class ConfigModelNewer : public ConfigModelTest
{
protected:
    ConfigModelNewer() : ConfigModelTest(BoxRig::bkNewer) {}
};
} // namespace

TEST_F(ConfigModelTest, OnlyChangedItemsGoAndTheClockGoesWithEveryWrite)
{
    ASSERT_TRUE(WaitOnline());
    model->Params = Settings();
    // Counted only once the box is online, so that the differences below come from the transfers
    // of this test alone.
    const int clocks = ClockWrites(rig.box);
    const std::vector<std::string> first = WritesDuring(true);
    EXPECT_GE(first.size(), 25u) << "before any read every item goes, also those the box holds already";
    EXPECT_EQ(ClockWrites(rig.box), clocks + 1);
    EXPECT_TRUE(model->BoxParValid());
    // Progress must be called once for each announced step and end on the announced number: a
    // volume of 30 means 30 calls, the last one with 30.
    EXPECT_EQ(form.Volume, int(form.Positions.size())) << "the counting pass counted the real one";
    EXPECT_EQ(form.Positions.back(), form.Volume);

    EXPECT_TRUE(WritesDuring(true).empty()) << "nothing changed";
    EXPECT_EQ(ClockWrites(rig.box), clocks + 2) << "the clock goes all the same";

    model->Params.SpiScal = 3;
    EXPECT_EQ(WritesDuring(true), std::vector<std::string>{"20/0=04"}) << "output and scale go together";

    // The first write sends the change to "not set", the second must find nothing. A marker that
    // did not compare equal to itself, as NaN does not, would be sent again each time.
    model->Params.Grenzen.Grenze2 = TRuleLimits::NotSet();
    const std::vector<std::string> limits = WritesDuring(true);
    EXPECT_FALSE(limits.empty());
    EXPECT_TRUE(WritesDuring(true).empty()) << "a limit that is not set is no change the next time";
    // Five writes have run by now: the full one, the unchanged one, the scale, and two for the
    // limits. The clock went with each, although two of them sent no configuration record.
    EXPECT_EQ(ClockWrites(rig.box), clocks + 5);
    EXPECT_TRUE(form.Errors.isEmpty()) << form.Errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ConfigModelTest, AReadGivesWhatWasWrittenAndTheTransactionEndsBeforeTheWindowHearsOfIt)
{
    ASSERT_TRUE(WaitOnline());
    model->Params = Settings();
    ASSERT_TRUE(Run(true));
    // What was written, with the box records computed from the user's values; the box's identity comes
    // with its version.
    TParams written = model->Params;
    written.BoxID = model->Version().BoxID;
    // The times come back as the box keeps them: whole samples at the sampling rate.
    written.Zeiten.FromTimes(written.Timings, TSensorParamOTR2().Rate2Val(written.MessKonf.Rate));
    // Params is reset to defaults, so that values found in it later can only have come from the
    // read.
    model->Params = TParams();

    // Starts as true, so the check below cannot pass merely because the callback never ran.
    std::atomic<bool> inConfig{true};
    std::atomic<bool> updated{false};
    // GetConfig is called directly instead of through Run, because the state has to be sampled
    // inside the callback. It is stored before updated is set, so whoever sees updated also sees
    // the final state.
    model->GetConfig([&] {
        inConfig = model->IsInConfig();
        updated = true;
    });
    ASSERT_TRUE(WaitFor([&] { return updated.load() && model->PendingTasks() == 0; }));
    EXPECT_FALSE(inConfig) << "the box has left its configuration state when the window is updated";
    EXPECT_EQ(Differences(model->Params, written), QStringList());
    EXPECT_EQ(Differences(model->BoxParams(), written), QStringList());
    EXPECT_EQ(model->Params.MeasCount, 77);
    EXPECT_TRUE(form.Errors.isEmpty()) << form.Errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ConfigModelTest, AFailedReadKeepsWhatTheBoxHeldAndTheNextWriteSendsEverything)
{
    ASSERT_TRUE(WaitOnline());
    model->Params = Settings();
    ASSERT_TRUE(Run(true));
    // This good read gives the model a complete record of the box, which the refused read below
    // must leave standing.
    ASSERT_TRUE(Run(false));
    // The box refuses the display setting, the first of the older model's own items.
    rig.older->RemoveParam(18, 0);
    // The update runs after a failed read too, so Run still answers true; the failure shows only
    // in the error and in BoxParValid.
    ASSERT_TRUE(Run(false));
    ASSERT_TRUE(WaitFor([&] { return !form.Errors.isEmpty(); }));
    EXPECT_FALSE(model->BoxParValid());
    EXPECT_EQ(model->BoxParams().MeasCount, 77) << "the counting pass's empty answers reach no record";
    EXPECT_EQ(model->BoxParams().RpmScal, 2.5);
    EXPECT_EQ(model->BoxParams().Calib, Settings().Calib);

    // The setting is put back so that the box knows it again. The full set of records goes out
    // although the test changed no value, because the box record is no longer valid.
    rig.older->SetParam(18, 0, 0, 1);
    EXPECT_GE(WritesDuring(true).size(), 25u);
}

TEST_F(ConfigModelNewer, ANewerBoxReadsAsFivePointsAndKeepsItsBluetoothName)
{
    ASSERT_TRUE(WaitOnline());
    // Zero is overwritten by the read, so the five-point version found afterwards stems from the
    // box.
    model->Params.EpromVers = 0;
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(model->Params.EpromVers, TParams::EpromFivePoints);
    model->Params.BlueName = QStringLiteral("Stand 3");
    ASSERT_TRUE(Run(true));
    // Emptied locally, so the name compared below must have made the way to the box and back.
    model->Params.BlueName.clear();
    ASSERT_TRUE(Run(false));
    EXPECT_EQ(model->Params.BlueName, QStringLiteral("Stand 3"));
    EXPECT_EQ(ClockWrites(rig.box), 0) << "the newer box has no clock of the older model's kind";
    EXPECT_TRUE(form.Errors.isEmpty()) << form.Errors.join(QLatin1Char('\n')).toStdString();
}
