#include "app/options/Unit_Options.h"
#include "box/conversation/Sensor.Comm.h"
#include "box/service/Sensor.Service.h"
#include "box/transport/Sensor.Manager.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/registry/tests/TempHives.h"
#include "foundation/startup/SimulationSwitch.h"
#include "program/Box.Service.h"
#include "testsupport/Caught.h"

#include <gtest/gtest.h>

namespace {

// The program's boxes over the loaded options, without Bluetooth LE and without any box connected.
class BoxService : public testing::Test
{
protected:
    BoxService() { options.Load({QStringLiteral("Morvellant")}); }
    ~BoxService() override { SetDebugFlags({}); }

    // The simulated box asked for as its user asks for it, stored in this test's hive.
    static void AskForTheSimulatedBox()
    {
        ApplySimulationSwitch({QStringLiteral("Morvellant"), QStringLiteral("-Simulation=On")});
    }

    TempHives hives;
    TOptions options;
};

} // namespace

TEST_F(BoxService, WithoutTheSimulationFlagNoPortGivesTheSimulatedBox)
{
    ASSERT_EQ(options.Port, QStringLiteral("Auto"));
    ASSERT_FALSE(HasDebugFlag(debugSensorSimulation));
    // "Auto" without an identified box, and a port that is not there: each an error device of its name,
    // whose opening tells the user which port is missing.
    for (const char *port : {"Auto", "/dev/ttyQZ9"}) {
        options.Port = QString::fromLatin1(port);
        const TBoxService boxes(options, nullptr, nullptr);
        TDevice *device = TDeviceManager::Current().GetDevice(snMain);
        EXPECT_TRUE(device->IsError()) << port;
        EXPECT_EQ(device->Identifier().toStdString(), options.Port.toStdString());
        EXPECT_NE(device->BoxType(), btSim) << port;
        EXPECT_NE(TSensorServer::Current().MainBoxType(), btSim) << port;
        TSensorComm comm(snMain, true, nullptr);
        const ESensor error = Caught<ESensor>([&] { comm.Open(); });
        EXPECT_EQ(error.Error(), errNoPort) << port;
        EXPECT_EQ(error.Info().toStdString(), options.Port.toStdString());
        // Without the flag the conversation never brings a slot online by itself.
        for (int i = 0; i < 4; ++i)
            comm.Ticker();
        EXPECT_FALSE(comm.Online()) << port;
    }
}

TEST_F(BoxService, TheStoredSimulationFlagPutsTheSimulatedBoxIntoTheMainSlot)
{
    AskForTheSimulatedBox();
    for (const char *port : {"Auto", "/dev/ttyQZ9"}) {
        options.Port = QString::fromLatin1(port);
        const TBoxService boxes(options, nullptr, nullptr);
        EXPECT_EQ(TDeviceManager::Current().GetDevice(snMain)->BoxType(), btSim) << port;
        EXPECT_EQ(TSensorServer::Current().MainBoxType(), btSim) << port;
        // The simulated box comes online as a box would, and names itself the simulated model.
        TSensorComm comm(snMain, true, nullptr);
        for (int i = 0; i < 4 && !comm.Online(); ++i)
            comm.Ticker();
        EXPECT_TRUE(comm.Online()) << port;
        EXPECT_EQ(VersionBoxType(comm.Version), btSim) << port;
    }
}
