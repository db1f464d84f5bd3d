#include "app/options/Unit_Options.h"
#include "box/conversation/Sensor.Comm.h"
#include "box/service/Sensor.Service.h"
#include "box/transport/Sensor.Manager.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/registry/tests/TempHives.h"
#include "program/Box.Service.h"

#include <gtest/gtest.h>

namespace {

// The program's boxes over the loaded options, without Bluetooth LE.
class BoxService : public testing::Test
{
protected:
    BoxService() { options.Load({QStringLiteral("Morvellant")}); }

    TempHives hives;
    TOptions options;
};

} // namespace

TEST_F(BoxService, WithoutABoxTheMainSlotWorksWithTheSimulatedBox)
{
    ASSERT_EQ(options.Port, QStringLiteral("Auto"));
    ASSERT_FALSE(HasDebugFlag(debugSensorSimulation));
    const TBoxService boxes(options, nullptr, nullptr);
    EXPECT_EQ(TDeviceManager::Current().GetDevice(snMain)->BoxType(), btSim);
    EXPECT_EQ(TSensorServer::Current().MainBoxType(), btSim);
    // The simulated box comes online as a box would.
    TSensorComm comm(snMain, true, nullptr);
    for (int i = 0; i < 4 && !comm.Online(); ++i)
        comm.Ticker();
    EXPECT_TRUE(comm.Online());
    EXPECT_EQ(comm.VersionModel(), btSim);
}

TEST_F(BoxService, APortThatNamesNoPresentBoxIsNotSimulated)
{
    options.Port = QStringLiteral("/dev/ttyQZ9");
    const TBoxService boxes(options, nullptr, nullptr);
    TDevice *device = TDeviceManager::Current().GetDevice(snMain);
    EXPECT_TRUE(device->IsError());
    EXPECT_NE(TSensorServer::Current().MainBoxType(), btSim);
}
