#include "BlueZStandIn.h"
#include "FakeBleLink.h"

#include "box/transport/Sensor.BlueZ.h"
#include "box/transport/Sensor.Bluetooth.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {
const QString DataService = QStringLiteral("0000fefb-0000-1000-8000-00805f9b34fb");
const QString GenericAccess = QStringLiteral("00001800-0000-1000-8000-00805f9b34fb");

QDBusObjectPath DevicePath(int n)
{
    return QDBusObjectPath(QStringLiteral("/org/bluez/hci0/dev_%1").arg(n));
}
} // namespace

// The box transport's Bluetooth manager over the stand-in service; the test program's own connection
// to the session bus takes the place of the system bus.
class BlueZTest : public testing::Test
{
protected:
    BlueZTest()
    {
        // The manager takes ownership of the radio; the raw pointer stays usable for the test as
        // long as the manager lives.
        auto radioOwner = std::make_unique<FakeRadio>();
        radio = radioOwner.get();
        manager =
            std::make_unique<TBleManager>(list, lock, std::move(radioOwner), QDBusConnection::sessionBus());
    }

    // Replaced devices stay in the list object, so they are left out here to get the boxes that
    // count.
    std::vector<TDevice *> Listed()
    {
        std::vector<TDevice *> listed;
        for (const auto &device : list.Devices())
            if (device->State() != dsReplaced)
                listed.push_back(device.get());
        return listed;
    }

    BlueZStandIn standIn;
    TDeviceMan list;
    TMonitor lock{QStringLiteral("Device-Mananger")};
    FakeRadio *radio = nullptr;
    std::unique_ptr<TBleManager> manager;
};

TEST_F(BlueZTest, PairedBoxesWithTheDataServiceAreListed)
{
    ASSERT_TRUE(standIn.OwnsName());
    struct Case
    {
        QString address;
        QString name;
        bool paired;
        QStringList uuids;
        QString listedAs; // empty: not listed
    };
    // The first three differ in ways that must not matter, such as the case of the address or of
    // the service UUID. The other six each break one condition: a foreign service, only generic
    // access, not paired, a name in lower case, an address with five bytes, and a text that is no
    // address.
    const std::vector<Case> cases = {
        {"00:A0:C9:14:3D:21", "VQ4711 BT", true, {GenericAccess, DataService}, "00A0C9143D21"},
        {"00:a0:c9:14:3d:22", "Quarnetix", true, {DataService.toUpper()}, "00A0C9143D22"},
        {"00:A0:C9:14:3D:23", "ZUN12 BT", true, {DataService}, "00A0C9143D23"},
        {"00:A0:C9:14:3D:24", "Kopfhörer", true, {"0000110b-0000-1000-8000-00805f9b34fb"}, {}},
        {"00:A0:C9:14:3D:25", "VQ25 BT", true, {GenericAccess}, {}},
        {"00:A0:C9:14:3D:26", "VQ26 BT", false, {DataService}, {}},
        {"00:A0:C9:14:3D:27", "vq27 bt", true, {DataService}, {}},
        {"00:A0:C9:14:3D", "VQ28 BT", true, {DataService}, {}},
        {"../../../etc", "VQ29 BT", true, {DataService}, {}},
    };
    TBlueZObjects objects;
    // An adapter is among the managed objects too, but has no device interface and must not become
    // a box.
    objects.insert(
        QDBusObjectPath(QStringLiteral("/org/bluez/hci0")),
        {{QStringLiteral("org.bluez.Adapter1"), {{QStringLiteral("Address"), "00:11:22:33:44:55"}}}});
    for (std::size_t i = 0; i < cases.size(); ++i)
        objects.insert(DevicePath(int(i)), BlueZStandIn::Device(cases[i].address, cases[i].name,
                                                                cases[i].paired, cases[i].uuids));
    standIn.SetObjects(objects);

    manager->ScanDevices(smList);

    std::map<QString, TDevice *> byIdent;
    for (TDevice *device : Listed())
        byIdent[device->Identifier()] = device;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto found = byIdent.find(c.listedAs);
        if (c.listedAs.isEmpty()) {
            // A rejected box has no expected identifier, so it is searched for by its name.
            EXPECT_EQ(std::count_if(byIdent.begin(), byIdent.end(),
                                    [&](const auto &entry) { return entry.second->Name() == c.name; }),
                      0);
            continue;
        }
        ASSERT_NE(found, byIdent.end());
        EXPECT_EQ(found->second->Name(), c.name);
        EXPECT_EQ(found->second->State(), dsNotOpen) << "known, but not seen advertising";
        EXPECT_EQ(found->second->BoxType(), btOT3);
    }
    // Three of the nine cases are listed, and the adapter adds none.
    EXPECT_EQ(byIdent.size(), 3u);
    // One query serves the whole scan, however many objects there are.
    EXPECT_EQ(standIn.Calls(), 1);
}

TEST_F(BlueZTest, AListedBoxStaysOneEntryAndIsReplacedWhenItAdvertises)
{
    // Follows one box through three stages: listed, listed again after a reset, and replaced by
    // discovery. The pointer kept in known shows whether the entry is still the same object.
    ASSERT_TRUE(standIn.OwnsName());
    standIn.SetObjects(
        {{DevicePath(1), BlueZStandIn::Device("00:A0:C9:14:3D:21", "VQ4711 BT", true, {DataService})}});
    manager->ScanDevices(smList);
    ASSERT_EQ(Listed().size(), 1u);
    TDevice *known = Listed().front();

    // Every rescan marks the devices absent first; the box is known again, not listed twice.
    list.ResetDevices();
    manager->ScanDevices(smList);
    ASSERT_EQ(Listed().size(), 1u);
    EXPECT_EQ(Listed().front(), known);
    EXPECT_EQ(known->State(), dsNotOpen);
    known->Open();
    EXPECT_FALSE(known->IsOpen()) << "a silent box cannot be opened";
    known->Close();

    // Discovery names the box by the same identifier and puts a device that can be opened in its place.
    manager->ScanDevices(smStart);
    ASSERT_TRUE(radio->Discovered);
    auto state = std::make_shared<FakeBleState>();
    radio->Discovered(std::make_unique<FakeBleLink>(state, "00A0C9143D21", "VQ4711 BT"));
    // The old entry is only marked, not deleted, so known may still be read here.
    EXPECT_EQ(known->State(), dsReplaced);
    ASSERT_EQ(Listed().size(), 1u);
    EXPECT_EQ(Listed().front()->State(), dsActive);
    manager->ScanDevices(smStop);
}

TEST_F(BlueZTest, AServiceThatAnswersOtherwiseOrNotAtAllListsNothing)
{
    ASSERT_TRUE(standIn.OwnsName());
    standIn.SetObjects(
        {{DevicePath(1), BlueZStandIn::Device("00:A0:C9:14:3D:21", "VQ4711 BT", true, {DataService})}});

    standIn.SetAnswer(BlueZAnswer::OtherLayout);
    EXPECT_TRUE(BlueZDevices(QDBusConnection::sessionBus()).empty());

    // The call gets a time-out of 300 ms; the limit of 3000 ms below leaves room for a slow
    // machine and still catches a wait that ignores it.
    standIn.SetAnswer(BlueZAnswer::Never);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(BlueZDevices(QDBusConnection::sessionBus(), std::chrono::milliseconds(300)).empty());
    EXPECT_LT(timer.elapsed(), 3000) << "the wait is bounded";
    EXPECT_EQ(standIn.Calls(), 2);

    // Without a bus (no system bus on this machine) the scan lists nothing and raises nothing.
    TBleManager withoutBus(list, lock, std::make_unique<FakeRadio>(),
                           QDBusConnection(QStringLiteral("no bus")));
    EXPECT_NO_THROW(withoutBus.ScanDevices(smList));
    // The earlier queries called BlueZDevices directly and the fixture's manager has not scanned,
    // so any entry would come from the scan without a bus.
    EXPECT_TRUE(list.Devices().empty());

    // The counter-check: the same object is found as soon as the answer has the right form.
    standIn.SetAnswer(BlueZAnswer::Objects);
    EXPECT_EQ(BlueZDevices(QDBusConnection::sessionBus()).size(), 1u) << "the stand-in itself answers";
}
