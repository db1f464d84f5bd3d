// What the windows ask of a box: the driver factory answers it for each model, the service for the main
// box, following the box that came online; the answers agree with the driver that the factory made.
#include "box/drivers/tests/FakeOt3.h"
#include "box/service/Sensor.Factory.h"
#include "box/service/tests/ServiceFixture.h"
#include "foundation/base/DebugFlags.h"

#include <gtest/gtest.h>

#include <string>

namespace {
QString CodesText(const TSensorParam &codes)
{
    return QStringLiteral("%1/%2/%3 %4")
        .arg(codes.LastGain())
        .arg(codes.LastRate())
        .arg(codes.LastIncr())
        .arg(codes.Rate2Str(0));
}

QString NumberOrNever(int build)
{
    return build == TRecordDetails::Never ? QStringLiteral("never") : QString::number(build);
}

// The answers in one line: upload, configuration window and its codes (the last gain, rate and encoder
// code and the first rate's text), then the first builds of the details' lines (rating and travel,
// effective force, pulse duration, auto sequence), whether they are simulated and the records' codes.
std::string Answers(const TBoxCapabilities &box)
{
    const TRecordDetails &details = box.Details;
    return QStringLiteral("%1 %2 %3 | %4 %5 %6 %7 %8 %9")
        .arg(box.KeepsMeasurements ? QStringLiteral("upload") : QStringLiteral("no-upload"),
             box.ConfigWindow == cwBluetooth ? QStringLiteral("bluetooth") : QStringLiteral("clock"),
             CodesText(*box.ConfigCodes), NumberOrNever(details.RatingAndTravel),
             NumberOrNever(details.EffectiveForce), NumberOrNever(details.PulseDuration),
             NumberOrNever(details.AutoSequence),
             details.Simulated ? QStringLiteral("sim") : QStringLiteral("real"), CodesText(*details.Codes))
        .toStdString();
}

const std::string Older = "upload clock 3/3/4 50 Hz | 0 37 29 55 real 3/3/4 50 Hz";
const std::string Newer = "no-upload bluetooth 7/10/0 2 Hz | never never never 0 real 7/10/0 2 Hz";
const std::string Simulated = "no-upload bluetooth 7/10/0 2 Hz | never never never 0 sim 7/10/0 2 Hz";
// Nothing is known of the box: no upload, the window of the newer model, records read as the older
// model's.
const std::string Unknown = "no-upload bluetooth 7/10/0 2 Hz | never never never 0 real 3/3/4 50 Hz";
} // namespace

TEST(BoxCapabilities, TheFactoryAnswersForEveryModel)
{
    const std::pair<TBoxType, std::string> cases[] = {
        {btNone, Unknown}, {btOTR2, Older},    {btOTR2_2, Older},
        {btOT3, Newer},    {btSim, Simulated}, {static_cast<TBoxType>(9), Unknown},
    };
    for (const auto &[model, answers] : cases)
        EXPECT_EQ(Answers(TSensorFactory::Capabilities(model)), answers) << int(model);
}

// A box of each kind in the main slot of a first start, which expects no model: the answers follow the
// box once it is online, and they are those of the driver the factory made for it.
enum TPlugged
{
    plOlder,
    plNewer,
    plSimulated
};

struct ConnectedBox
{
    const char *Name;
    TPlugged Plugged;
    TBoxType Model;
    std::string Answers;
};

void PrintTo(const ConnectedBox &box, std::ostream *out)
{
    *out << box.Name;
}

class BoxCapabilitiesOnline : public SensorService, public testing::WithParamInterface<ConnectedBox>
{
protected:
    ~BoxCapabilitiesOnline() override
    {
        if (window)
            server->Close(*window, snMain);
    }

    void Plug(TPlugged plugged)
    {
        switch (plugged) {
        case plOlder:
            older.emplace(box);
            break;
        case plNewer:
            // The newer model's driver connects at the port's one rate.
            SetDebugFlags(TDebugFlags{debugOhneBaudrateUmschaltung_OT3});
            newer.emplace(box);
            break;
        case plSimulated:
            SetDebugFlags(TDebugFlags{debugSensorSimulation, debugKeineEchtzeitSimulation});
            ports.simulation = true;
            break;
        }
    }

    std::optional<TFakeOt3> newer;
    std::unique_ptr<TestModel> window;
};

TEST_P(BoxCapabilitiesOnline, TheAnswersFollowTheConnectedBoxAndAgreeWithItsDriver)
{
    const ConnectedBox &connected = GetParam();
    ASSERT_EQ(options.SensType, btNone);
    EXPECT_EQ(Answers(server->MainBoxCapabilities()), Unknown) << "before any box answered";

    Plug(connected.Plugged);
    window = std::make_unique<TestModel>(*server, snMain, QStringLiteral("Window"), uiSlow);
    server->Open(*window, snMain);
    server->FormReady(*window);
    ASSERT_TRUE(WaitFor([&] { return server->MainBoxType() == connected.Model; }, 20000));
    ASSERT_TRUE(WaitFor([&] { return server->Online(snMain); }, 20000));
    const TBoxCapabilities answers = server->MainBoxCapabilities();
    EXPECT_EQ(Answers(answers), connected.Answers);

    const TSensorLogin login = server->Login(*window, snMain, ltNormal);
    const ISensor &driver = server->Sensor(snMain);
    EXPECT_EQ(Answers(driver.Capabilities()), connected.Answers) << "the driver answers while it is online";
    EXPECT_EQ(answers.Features, driver.Capabilities().Features);
    EXPECT_EQ(answers.KeepsMeasurements, driver.Interface<IUpload>() != nullptr);
    // Each feature that stands for an interface comes with it.
    EXPECT_EQ(answers.Has(featureUpload), driver.Interface<IUpload>() != nullptr);
    EXPECT_EQ(answers.Has(featureConfig), driver.Interface<IConfig>() != nullptr);
    EXPECT_EQ(answers.Has(featureConfBluetooth), driver.Interface<IConfOT3>() != nullptr);
    EXPECT_EQ(answers.ConfigWindow == cwClockAndEncoder, driver.Interface<IConfig>() != nullptr)
        << "the clock window configures the settings only the older box has";
    EXPECT_EQ(CodesText(*answers.ConfigCodes), CodesText(driver.GetParam()));
    EXPECT_EQ(CodesText(*answers.Details.Codes), CodesText(driver.GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxCapabilitiesOnline,
                         testing::Values(ConnectedBox{"Older", plOlder, btOTR2, Older},
                                         ConnectedBox{"Newer", plNewer, btOT3, Newer},
                                         ConnectedBox{"Simulated", plSimulated, btSim, Simulated}),
                         [](const testing::TestParamInfo<ConnectedBox> &info) {
                             return std::string(info.param.Name);
                         });

// An older box set to keep no measurements still hands out its last run: while it is online its driver
// says so, and the service's answer and the main window's load action follow the driver, not the model.
TEST_F(BoxCapabilitiesOnline, AnOlderBoxThatKeepsNothingSaysSoThroughItsDriver)
{
    std::vector<bool> loadVisible;
    server->SetLoadVisible([&loadVisible](bool visible) { loadVisible.push_back(visible); });
    Plug(plOlder);
    older->SetParam(12, 2, 1, 1); // NoSaveAll
    window = std::make_unique<TestModel>(*server, snMain, QStringLiteral("Window"), uiSlow);
    server->Open(*window, snMain);
    server->FormReady(*window);
    ASSERT_TRUE(WaitFor([&] { return server->Online(snMain); }, 20000));
    const TBoxCapabilities answers = server->MainBoxCapabilities();
    EXPECT_FALSE(answers.KeepsMeasurements);
    EXPECT_TRUE(answers.Has(featureUpload)) << "its last run is still read from its memory";
    EXPECT_TRUE(TSensorFactory::Capabilities(btOTR2).KeepsMeasurements) << "the model can";
    ASSERT_TRUE(WaitFor([&] { return !loadVisible.empty(); }, 20000));
    EXPECT_FALSE(loadVisible.back());
}
