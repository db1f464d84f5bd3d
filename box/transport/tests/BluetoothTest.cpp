/*
 * Tests the Bluetooth LE transport without an adapter, from box names up to discovery. In the
 * device tests a FakeBleState is shared by the test and the fake link: the test plays the box with
 * Notify and reads back what the device sent, granted or connected. The device works on a thread
 * of its own, so results that arrive later are awaited with WaitUntil. Characteristic 2 carries
 * data to the program, 4 the credits that let the program send.
 */
#include "FakeBleLink.h"

#include "box/protocol/Sensor.Errors.h"
#include "box/transport/Sensor.Bluetooth.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {
// Gives count bytes that rise by one from first, so a lost or swapped chunk shows: Bytes(5, 40)
// holds 40 to 44.
QByteArray Bytes(int count, int first)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>(first + i));
    return bytes;
}

QByteArray PageBytes(const TPage &page, int count)
{
    return QByteArray(reinterpret_cast<const char *>(page.data()), count);
}
} // namespace

TEST(Bluetooth, BoxNames)
{
    // The whole name has to match, including its case: text before or after it makes it a foreign
    // device, and so does a missing " BT" after the number.
    const std::pair<const char *, bool> cases[] = {
        {"VQ3021 BT", true},  {"ZUN17 BT", true},  {"VQ3021", false},   {"VQ3021 BTX", false},
        {"vq3021 BT", false}, {"Quarnetix", true}, {"X VQ3 BT", false}, {"", false},
    };
    for (const auto &[name, isBox] : cases)
        EXPECT_EQ(IsBoxName(name), isBox) << name;
}

TEST(Bluetooth, CharacteristicsAndStatusTexts)
{
    EXPECT_EQ(DataUuidNumber(BleCharacteristicUuid(2)), 2);
    // 0 stands for a UUID that is none of the numbered characteristics.
    EXPECT_EQ(DataUuidNumber(BleDataService), 0);
    EXPECT_EQ(CharacteristicName(BleCharacteristicUuid(1)), "Data-Out");
    EXPECT_EQ(CharacteristicName(BleCharacteristicUuid(4)), "Out-Credits");
    EXPECT_EQ(CharacteristicName(BleCharacteristicUuid(7)), "Unknown.7");
    EXPECT_EQ(GattStatusText(0), "Success");
    EXPECT_EQ(GattStatusText(257), "Failure");
    // A status without a text of its own is shown as its number.
    EXPECT_EQ(GattStatusText(42), "42");
}

TEST(Bluetooth, BoxFromTheSystemListCannotBeOpened)
{
    // Built from a setup without a link, as for a box the system knows but that has not been seen
    // advertising. Open then starts no thread and raises nothing.
    TBleDevice device(TBleDevice::TSetup{"VQ1 BT", "00a0c9143d21", QDateTime::currentDateTime()});
    EXPECT_EQ(device.State(), dsNotOpen);
    EXPECT_EQ(device.BoxType(), btOT3);
    device.Open();
    EXPECT_FALSE(device.HasThread());
    EXPECT_FALSE(device.IsOpen());
}

class BleDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Errors can be reported from the device's thread, so the handler stores them under the
        // state's mutex and wakes a test that waits for them.
        device.SetOnError([this](std::exception_ptr error) {
            const std::lock_guard lock(state->Mutex);
            errors.push_back(error);
            state->Changed.notify_all();
        });
    }

    // Opens the device and lets the box send its first credits.
    void OpenWithCredits(int credits)
    {
        device.Open();
        // The device's first act towards the box is to grant it 100 chunks; seeing this grant
        // shows that the connection is set up.
        ASSERT_TRUE(state->WaitUntil([&] { return state->CreditsGranted.size() == 1; }));
        EXPECT_EQ(state->CreditsGranted[0], 100);
        // Not ready before the box's first notification; the conversation then opens again.
        EXPECT_FALSE(device.IsOpen());
        // One byte on characteristic 4 holds the number of chunks the program may send. Even a
        // count of 0 makes the device ready.
        state->Notify(4, QByteArray(1, static_cast<char>(credits)));
        device.Open();
        EXPECT_TRUE(device.IsOpen());
    }

    // Takes no lock of its own and is meant for the conditions given to WaitUntil.
    std::size_t Sent() { return state->DataOut.size(); }

    std::shared_ptr<FakeBleState> state = std::make_shared<FakeBleState>();
    TBleDevice device{std::make_unique<FakeBleLink>(state, "00a0c9143d21", "VQ3021 BT")};
    std::vector<std::exception_ptr> errors;
};

TEST_F(BleDeviceTest, WritesInChunksOfTwentyBytes)
{
    // Ten credits are more than the three chunks need, so only the chunk size decides: 45 bytes go
    // out as 20, 20 and 5.
    OpenWithCredits(10);
    TPage page{};
    for (int i = 0; i < 45; ++i)
        page[i] = static_cast<uint8_t>(i);
    device.Write(page, 45);
    ASSERT_TRUE(state->WaitUntil([&] { return Sent() == 3; }));
    EXPECT_EQ(state->DataOut[0], Bytes(20, 0));
    EXPECT_EQ(state->DataOut[1], Bytes(20, 20));
    EXPECT_EQ(state->DataOut[2], Bytes(5, 40));
}

TEST_F(BleDeviceTest, SendsOnlyWhileItHoldsCredits)
{
    OpenWithCredits(0);
    TPage page{};
    // 100 bytes make five chunks. None leaves with 0 credits, three leave after the first 3
    // credits, and the last two after 5 more.
    device.Write(page, 100);
    // Here the wait is expected to run out; it gives a wrongly sent chunk time to appear.
    EXPECT_FALSE(state->WaitUntil([&] { return Sent() > 0; }, std::chrono::milliseconds(300)));
    state->Notify(4, QByteArray(1, 3));
    ASSERT_TRUE(state->WaitUntil([&] { return Sent() == 3; }));
    EXPECT_FALSE(state->WaitUntil([&] { return Sent() > 3; }, std::chrono::milliseconds(300)));
    state->Notify(4, QByteArray(1, 5));
    ASSERT_TRUE(state->WaitUntil([&] { return Sent() == 5; }));
}

TEST_F(BleDeviceTest, ReadFillsThePageWithWholeChunks)
{
    OpenWithCredits(1);
    // Seven chunks are 140 bytes. A page takes five of them, the second read returns the remaining
    // 40 bytes, and the third finds nothing and returns 0.
    for (int i = 0; i < 7; ++i)
        state->Notify(2, Bytes(20, 20 * i));
    TPage page{};
    ASSERT_EQ(device.Read(page), 100);
    EXPECT_EQ(PageBytes(page, 100), Bytes(100, 0));
    ASSERT_EQ(device.Read(page), 40);
    EXPECT_EQ(PageBytes(page, 40), Bytes(40, 100));
    EXPECT_EQ(device.Read(page), 0);
}

TEST_F(BleDeviceTest, LongNotificationIsSplitAtThePageEnd)
{
    OpenWithCredits(1);
    for (int i = 0; i < 4; ++i)
        state->Notify(2, Bytes(20, 20 * i));
    // After 80 bytes only 20 of these 30 fit into the page. The other 10 must be kept and lead the
    // next read, which gets 10 + 20 = 30 bytes.
    state->Notify(2, Bytes(30, 80));
    state->Notify(2, Bytes(20, 110));
    TPage page{};
    ASSERT_EQ(device.Read(page), 100);
    EXPECT_EQ(PageBytes(page, 100), Bytes(100, 0));
    ASSERT_EQ(device.Read(page), 30);
    EXPECT_EQ(PageBytes(page, 30), Bytes(30, 100));
}

TEST_F(BleDeviceTest, CreditsGrantedNeverExceedTheQueue)
{
    OpenWithCredits(1);
    // The box uses 99 of its 100 credits while nothing is read. No place becomes free, so the
    // first grant must remain the only one.
    for (int i = 0; i < 99; ++i)
        state->Notify(2, Bytes(20, 0));
    {
        const std::lock_guard lock(state->Mutex);
        EXPECT_EQ(state->CreditsGranted, std::vector<int>{100});
    }
    TPage page{};
    ASSERT_EQ(device.Read(page), 100);
    // 94 chunks wait and one credit is left: the box may send 5 more.
    ASSERT_TRUE(state->WaitUntil([&] { return state->CreditsGranted.size() == 2; }));
    EXPECT_EQ(state->CreditsGranted[1], 5);
}

TEST_F(BleDeviceTest, GrantingCreditsNeverBlocksTheRadioDeliveringData)
{
    // Set before the device opens, so that the link runs on a radio thread from the start.
    state->Radio = std::make_shared<FakeRadioThread>();
    OpenWithCredits(1);
    for (int i = 0; i < 99; ++i)
        state->Notify(2, Bytes(20, 0));
    // The box's next chunk arrives on the radio's thread just while this side waits for the radio
    // to write a grant.
    state->Radio->Post([this] {
        // Holds the chunk back until the grant is waiting for the radio. If the reading side kept
        // a lock that the delivery needs, each would now wait for the other.
        state->Radio->WaitForWaitingCaller(std::chrono::seconds(2));
        state->Notify(2, Bytes(20, 0));
    });
    TPage page{};
    ASSERT_EQ(device.Read(page), 100);
    ASSERT_TRUE(state->WaitUntil([&] { return state->CreditsGranted.size() == 2; }));
    const std::lock_guard lock(state->Mutex);
    // 94 chunks wait and one credit is in use by the late chunk: 100 - 94 - 1 = 5, the same grant
    // as without the radio thread.
    EXPECT_EQ(state->CreditsGranted[1], 5);
    EXPECT_EQ(state->StalledWrites, 0);
}

TEST_F(BleDeviceTest, MissingServiceEndsTheThreadWithNoBlue)
{
    state->FindsCharacteristics = false;
    device.Open();
    ASSERT_TRUE(state->WaitUntil([&] { return !errors.empty(); }));
    try {
        // Rethrown to get at the error code; an exception of another type would leave the test and
        // fail it.
        std::rethrow_exception(errors.front());
    } catch (const ESensor &e) {
        EXPECT_EQ(e.Error(), errNoBlue);
    }
    // The error is reported while the thread may still be running, so its end needs a wait of its
    // own.
    ASSERT_TRUE(state->WaitUntil([&] { return !device.HasThread(); }));
    EXPECT_EQ(device.State(), dsNotOpen);
    EXPECT_FALSE(device.IsOpen());
}

TEST_F(BleDeviceTest, ReopeningSoonKeepsTheConnection)
{
    OpenWithCredits(1);
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    device.Open();
    // The device is open at once, without a new notification from the box, because Close left the
    // thread and the connection in place.
    EXPECT_TRUE(device.IsOpen());
    EXPECT_TRUE(device.HasThread());
    const std::lock_guard lock(state->Mutex);
    EXPECT_EQ(state->Connects, 1);
}

TEST_F(BleDeviceTest, DisconnectedBoxNeedsANewDiscovery)
{
    OpenWithCredits(1);
    state->DisconnectFromBox();
    ASSERT_TRUE(state->WaitUntil([&] { return !device.HasThread(); }));
    EXPECT_EQ(device.State(), dsNotOpen);
    // A box that leaves is a normal event: the thread ends and the device is no longer ready, but
    // the error handler is not called.
    EXPECT_TRUE(errors.empty());
    device.Open();
    EXPECT_FALSE(device.HasThread());
    EXPECT_FALSE(device.IsOpen());
    const std::lock_guard lock(state->Mutex);
    EXPECT_EQ(state->Disconnects, 1);
    // The order is checked too: notifications for the credits are switched on before those for the
    // data.
    EXPECT_EQ(state->NotificationsOn, (std::vector<int>{4, 2}));
}

TEST(BleManager, DiscoveryInsertsBoxesAndReplacesListedOnes)
{
    TDeviceMan list;
    TMonitor lock("Device-Mananger");
    auto radioOwner = std::make_unique<FakeRadio>();
    FakeRadio &radio = *radioOwner;
    TBleManager manager(list, lock, std::move(radioOwner));
    manager.ScanDevices(smStart);
    // A second start while discovery runs must not start the radio again.
    manager.ScanDevices(smStart);
    EXPECT_EQ(radio.Starts, 1);
    EXPECT_EQ(radio.Service, BleDataService);
    ASSERT_TRUE(radio.Discovered);

    auto state = std::make_shared<FakeBleState>();
    // The name is not one of a box, so the device is ignored although it was discovered.
    radio.Discovered(std::make_unique<FakeBleLink>(state, "000000000001", "Drucker"));
    EXPECT_TRUE(list.Devices().empty());

    radio.Discovered(std::make_unique<FakeBleLink>(state, "000000000002", "VQ7 BT"));
    ASSERT_EQ(list.Devices().size(), 1u);
    TDevice *first = list.Devices().front().get();
    EXPECT_EQ(first->State(), dsActive);

    // An active listed box stays as it is; a box that is no longer ready is replaced.
    radio.Discovered(std::make_unique<FakeBleLink>(state, "000000000002", "VQ7 BT"));
    EXPECT_EQ(list.Devices().size(), 1u);
    first->SetState(dsNotOpen);
    radio.Discovered(std::make_unique<FakeBleLink>(state, "000000000002", "VQ7 BT"));
    // The replaced device keeps its place in the list beside the new one, which is why first may
    // still be read.
    ASSERT_EQ(list.Devices().size(), 2u);
    EXPECT_EQ(first->State(), dsReplaced);

    manager.ScanDevices(smStop);
    EXPECT_EQ(radio.Stops, 1);
}

namespace {
// Builds what the discovery agent would report; without the service the device must be passed
// over, even though its name is that of a box.
QBluetoothDeviceInfo Advertisement(const QString &address, bool withService)
{
    QBluetoothDeviceInfo info{QBluetoothAddress(address), QStringLiteral("VQ3021 BT"), 0};
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    if (withService)
        info.setServiceUuids({BleDataService});
    return info;
}
} // namespace

// The Qt radio's side that runs without an adapter; this machine has none.
TEST(QtBleRadio, LaterAdvertisementsOfABoxAreForwardedToo)
{
    // The agent is never started; the test emits its signals itself.
    QBluetoothDeviceDiscoveryAgent agent;
    QObject context;
    QStringList seen;
    ForwardAdvertisements(agent, &context, BleDataService,
                          [&](std::unique_ptr<IBleLink> link) { seen << link->Identifier(); });
    emit agent.deviceDiscovered(Advertisement("00:A0:C9:14:3D:21", true));
    emit agent.deviceDiscovered(Advertisement("00:A0:C9:14:3D:22", false));
    // A box that dropped its connection advertises again; the agent knows it and only updates it.
    emit agent.deviceUpdated(Advertisement("00:A0:C9:14:3D:21", true), QBluetoothDeviceInfo::Field::RSSI);
    emit agent.deviceUpdated(Advertisement("00:A0:C9:14:3D:22", false), QBluetoothDeviceInfo::Field::RSSI);
    // The first box is forwarded once for its discovery and once for its update, the second in
    // neither case. The identifier is the address without its colons.
    EXPECT_EQ(seen, (QStringList{"00A0C9143D21", "00A0C9143D21"}));
}

TEST(QtBleRadio, ServiceSearchNeverWaitsForTheRadio)
{
    const std::unique_ptr<IBleLink> link = CreateQtBleLink(Advertisement("00:A0:C9:14:3D:21", true));
    // Before the connection and while it is not there, each attempt answers at once, so that the
    // connecting thread's retries every 100 ms end with errNoBlue after about 600 ms.
    for (const bool connect : {false, true}) {
        if (connect)
            link->Connect();
        QElapsedTimer timer;
        timer.start();
        // Seven attempts are the first one and six retries; at 100 ms apart they make up the 600
        // ms. The attempts alone must stay under 500 ms in total, which a search that waited for
        // the radio would exceed.
        for (int attempt = 0; attempt < 7; ++attempt)
            EXPECT_FALSE(link->FindCharacteristics(BleDataService));
        EXPECT_LT(timer.elapsed(), 500) << connect;
    }
    link->Disconnect();
}
