/*
 * Checks through the whole service how a slot deals with its port: what a single port check
 * reports while no window is open, that an open main slot is left alone, and when a slot moves to
 * another port after the options change. The fake boxes sit on two lines, the configured port and
 * a spare one. A test makes a box answer or fall silent and then waits for the effects at the
 * windows, at the load action and in the box's request log.
 */
#include "box/service/tests/ServiceFixture.h"
#include "box/transport/Sensor.Device.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// The port check runs on the program's default thread pool.
bool PortCheckEnded()
{
    // The pool belongs to the whole process, so any other task running there holds this wait too.
    return WaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; });
}

int ReportsFromUndef(TestModel &model)
{
    // Taken into a local first: begin and end must come from one list, which two calls of Events
    // need not give.
    const auto events = model.Events();
    return int(std::count_if(events.begin(), events.end(),
                             [](const auto &event) { return event.second == smUndef; }));
}
} // namespace

// What a port check finds out about the box on the main port.
struct PortCheckCase
{
    const char *Name;
    // When false, the box is left silent and SoftMajor and SaveMode are not used.
    bool Answers;
    uint8_t SoftMajor;
    int SaveMode; // the box's save-mode bits; bit 0 set: it keeps no measurements
    // The load action's calls in order: empty means that it was not called at all, {false} that it
    // was told to hide.
    std::vector<bool> LoadVisible;
    TBoxType MainBoxType;
};

void PrintTo(const PortCheckCase &check, std::ostream *out)
{
    *out << check.Name;
}

// The port check has one try per box: its ports give every reply a second.
class PortCheck : public SensorService
{
protected:
    PortCheck() : SensorService(true)
    {
        // The main slot expects a newer box until a check finds another one.
        options.SensType = btOT3;
        // Made anew once the model is set, so that the service under test starts with btOT3 in its
        // options.
        NewServer();
    }
};

class PortCheckFinds : public PortCheck, public testing::WithParamInterface<PortCheckCase>
{
};

// Traced for KeepsNone: the box reports version 2 and save mode 1, so the load action is called
// once with false and MainBoxType turns from btOT3 to btOTR2. FirmwareTooNew ends with the same
// model but without a call of the load action.
TEST_P(PortCheckFinds, TheLoadActionAndTheModelFollowTheConnectedBox)
{
    const PortCheckCase &check = GetParam();
    EXPECT_EQ(server->MainBoxType(), btOT3) << "a port without a known model leaves the expected one";
    if (check.Answers) {
        Answer();
        older->SetVersion(60, 272, check.SoftMajor);
        older->SetParam(12, 2, check.SaveMode, 1);
    }

    server->PortCheck();
    ASSERT_TRUE(PortCheckEnded());
    EXPECT_EQ(loadVisible, check.LoadVisible);
    EXPECT_EQ(server->MainBoxType(), check.MainBoxType);
    EXPECT_EQ(box.Requests(jobVersion).size(), 1u);
    ASSERT_NE(SlotDevice[snMain].load(), nullptr);
    EXPECT_FALSE(SlotDevice[snMain].load()->IsOpen()) << "the check leaves the port closed";
    EXPECT_EQ(options.SensType, btOT3) << "a check stores nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, PortCheckFinds,
    testing::Values(PortCheckCase{"KeepsMeasurements", true, 2, 0, {true}, btOTR2},
                    PortCheckCase{"KeepsNone", true, 2, 1, {false}, btOTR2},
                    // The version names the model before the driver refuses the firmware.
                    PortCheckCase{"FirmwareTooNew", true, 4, 0, {}, btOTR2},
                    PortCheckCase{"Silent", false, 2, 0, {}, btOT3}),
    [](const testing::TestParamInfo<PortCheckCase> &info) { return std::string(info.param.Name); });

TEST_F(PortCheck, OnlyTheMainBoxDrivesTheLoadActionAndAnOpenSlotIsNotChecked)
{
    ports.refPort = spareLine->SlavePath();
    spareOlder.emplace(spareBox);
    TestModel reference(*server, snRef, QStringLiteral("Reference"), uiSlow);
    server->Open(reference, snRef);
    server->FormReady(reference);
    ASSERT_TRUE(WaitFor([&] { return reference.Online(); }));
    // The reference box comes online first and alone, so a call up to here could only stem from
    // it.
    EXPECT_TRUE(loadVisible.empty()) << "the reference box has no load action";

    Answer();
    TestModel main(*server, snMain, QStringLiteral("Main"), uiSlow);
    server->Open(main, snMain);
    server->FormReady(main);
    ASSERT_TRUE(WaitFor([&] { return main.Online() && !loadVisible.empty(); }));
    EXPECT_EQ(loadVisible, std::vector<bool>{true});
    EXPECT_EQ(server->MainBoxType(), btOTR2) << "the slot's factory follows its box";

    // Counted once the main box is online. The check is then asked for while the slot is open, and
    // the wait for the pool after closing catches a check that would run late.
    const std::size_t versions = box.Requests(jobVersion).size();
    server->PortCheck();
    server->Close(main, snMain);
    server->Close(reference, snRef);
    ASSERT_TRUE(PortCheckEnded());
    EXPECT_EQ(box.Requests(jobVersion).size(), versions) << "no check while the main slot is open";
    EXPECT_EQ(loadVisible, std::vector<bool>{true});
}

// Where a slot goes when its box stops answering, after the options were pointed at the spare port.
struct DeviceChangeCase
{
    const char *Name;
    bool WasOnline;
};

void PrintTo(const DeviceChangeCase &change, std::ostream *out)
{
    *out << change.Name;
}

class DeviceChange : public SensorService, public testing::WithParamInterface<DeviceChangeCase>
{
};

TEST_P(DeviceChange, ASlotMovesOnOnlyFromAPortWhereItsBoxNeverAnswered)
{
    const bool wasOnline = GetParam().WasOnline;
    spareOlder.emplace(spareBox);
    if (wasOnline)
        Answer();
    TestModel window(*server, snMain, QStringLiteral("Window"), uiSlow);
    server->Open(window, snMain);
    // Kept to tell staying from moving: a slot that stays must still have this very device at the
    // end.
    TDevice *first = SlotDevice[snMain];
    ASSERT_EQ(first->Identifier(), line->SlavePath());
    if (wasOnline) {
        server->FormReady(window);
        ASSERT_TRUE(WaitFor([&] { return window.Online(); }));
        Silence();
    }
    ports.port = spareLine->SlavePath();

    if (wasOnline) {
        // Waiting for three errors gives the slot repeated occasions to move; without them an
        // unchanged device would prove little.
        ASSERT_TRUE(WaitFor([&] { return !window.Online() && window.Errors().size() >= 3; }, 6000));
        EXPECT_EQ(SlotDevice[snMain].load(), first) << "a box that answered here keeps its port";
        EXPECT_TRUE(spareBox.Requests().empty());
    } else {
        ASSERT_TRUE(WaitFor([&] { return window.Online(); }, 6000));
        EXPECT_EQ(SlotDevice[snMain].load()->Identifier(), spareLine->SlavePath());
        EXPECT_FALSE(box.Requests(jobVersion).empty()) << "the first port was tried";
        EXPECT_GE(ReportsFromUndef(window), 2) << "the move reports the box anew to every window";
    }
    server->Close(window, snMain);
}

INSTANTIATE_TEST_SUITE_P(Boxes, DeviceChange,
                         testing::Values(DeviceChangeCase{"NeverOnline", false},
                                         DeviceChangeCase{"WasOnline", true}),
                         [](const testing::TestParamInfo<DeviceChangeCase> &info) {
                             return std::string(info.param.Name);
                         });
