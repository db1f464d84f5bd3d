/*
 * Tests the device list and the placeholder devices without opening a real port. Devices are built
 * with chosen times, put into the manager, and then sorted, replaced, reset or looked up. Where no
 * usable device exists, the manager hands out an error device whose Open raises the reason: no
 * such port, or still waiting for identification. These placeholders are kept in a slot object the
 * caller passes in, and the tests compare addresses to prove that they are reused.
 */
#include "box/protocol/Sensor.Errors.h"
#include "box/transport/Sensor.ComPort.h"
#include "box/transport/Sensor.Device.h"

#include <gtest/gtest.h>

namespace {
// A fixed time makes the sort order depend on the offsets alone, not on the clock.
const QDateTime Base(QDate(2026, 3, 1), QTime(12, 0));

// With ftdi true and an empty description the port counts as idle; the defaults give a plain port
// that never does.
std::unique_ptr<TComDevice> Port(const QString &name, int secondsAfterBase, const QString &description = {},
                                 bool ftdi = false)
{
    return std::make_unique<TComDevice>(TComPort{name, description, ModelFromDescription(description), ftdi,
                                                 0, Base.addSecs(secondsAfterBase)});
}

QStringList Names(const TDeviceMan &manager)
{
    QStringList names;
    for (const auto &device : manager.Devices())
        names << device->Name();
    return names;
}

// Gives errNone when Open succeeds. Exceptions other than ESensor pass through and fail the test.
TError RaisedError(TDevice &device)
{
    try {
        device.Open();
    } catch (const ESensor &e) {
        return e.Error();
    }
    return errNone;
}
} // namespace

TEST(DeviceMan, SortsTheMostRecentlySeenFirst)
{
    TDeviceMan manager;
    manager.Add(Port("/dev/ttyS0", 10));
    manager.Add(Port("/dev/ttyUSB0", 30));
    manager.Add(Port("/dev/ttyUSB1", 20));
    manager.SortDevices();
    EXPECT_EQ(Names(manager), (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyS0"}));
}

TEST(DeviceMan, InListComparesIdentifiersExactly)
{
    TDeviceMan manager;
    EXPECT_EQ(manager.InList("/dev/ttyUSB0"), nullptr);
    manager.Add(Port("/dev/ttyUSB0", 0));
    // Linux device paths are case-sensitive, so a different case is a different port.
    EXPECT_EQ(manager.InList("/dev/TTYUSB0"), nullptr);
    const TDevice *found = manager.InList("/dev/ttyUSB0");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name(), "/dev/ttyUSB0");
}

TEST(DeviceMan, ReplaceKeepsBothAndTheNewerComesFirstOnlyWhenSeenLater)
{
    // With +5 the new device was seen later and must lead; with -5 the old one stays in front. No
    // SortDevices call follows, so Replace has to leave the list in order itself.
    for (const int newerSeconds : {5, -5}) {
        TDeviceMan manager;
        manager.Add(Port("/dev/ttyUSB0", 0, "Quarnetix OTR2", true));
        // The list holds pointers, so this reference stays valid when Replace adds to the list and
        // reorders it.
        TDevice &old = *manager.Devices().front();
        // The handler does nothing; it only has to be set, so that the check below can see it
        // carried over to the new device.
        old.SetOnError([](std::exception_ptr) {});
        manager.Replace(old, Port("/dev/ttyUSB0", newerSeconds, "Quarnetix OT3", true));
        ASSERT_EQ(manager.Devices().size(), 2u);
        EXPECT_EQ(old.State(), dsReplaced);
        EXPECT_EQ(manager.Devices().front().get() == &old, newerSeconds < 0);
        // The new object took the old one's settings.
        const TDevice &newer =
            *(manager.Devices()[0].get() == &old ? manager.Devices()[1] : manager.Devices()[0]);
        EXPECT_EQ(newer.Description(), "Quarnetix OTR2");
        EXPECT_TRUE(static_cast<bool>(newer.OnError()));
    }
}

TEST(DeviceMan, ResetMarksOnlyPresentDevicesAbsent)
{
    TDeviceMan manager;
    // The states go in as replaced, absent, not open and active. The first must survive the reset,
    // because a replaced device marked absent could be taken for one that may return.
    for (const TDeviceState state : {dsReplaced, dsAbsent, dsNotOpen, dsActive}) {
        manager.Add(Port(QString("/dev/tty%1").arg(state), 0));
        manager.Devices().back()->SetState(state);
    }
    manager.ResetDevices();
    std::vector<TDeviceState> states;
    for (const auto &device : manager.Devices())
        states.push_back(device->State());
    EXPECT_EQ(states, (std::vector<TDeviceState>{dsReplaced, dsAbsent, dsAbsent, dsAbsent}));
}

TEST(DeviceMan, ErrorDeviceFollowsTheIdentifierAndTheIdleState)
{
    TDeviceMan manager;
    TErrorDevices slot;
    TErrorDevice &first = manager.ErrorDevice("/dev/ttyUSB7", slot);
    EXPECT_EQ(&manager.ErrorDevice("/dev/ttyUSB7", slot), &first);
    EXPECT_EQ(RaisedError(first), errNoPort);

    // An FTDI port without a known model waits for identification.
    manager.Add(Port("/dev/ttyUSB0", 0, "", true));
    // The tests sort after each change and before they ask HasIdle; keep that order when adding
    // cases.
    manager.SortDevices();
    ASSERT_TRUE(manager.HasIdle());
    // While a port waits for identification, the wait placeholder "---" is returned whatever
    // identifier was asked for: "Auto" here, a concrete path in the next test.
    TErrorDevice &wait = manager.ErrorDevice("Auto", slot);
    EXPECT_EQ(wait.Name(), "---");
    EXPECT_EQ(RaisedError(wait), errWait);
    EXPECT_EQ(slot.Current(), &wait);
    EXPECT_EQ(&manager.ErrorDevice("Auto", slot), &wait);
}

TEST(DeviceMan, PlaceholdersOutliveTheirTurnAndAreReused)
{
    TDeviceMan manager;
    TErrorDevices slot;
    // Raw pointers are kept on purpose, to compare identities after the slot has moved on to other
    // placeholders.
    TErrorDevice *missing = &manager.ErrorDevice("/dev/ttyUSB7", slot);
    TErrorDevice *other = &manager.ErrorDevice("/dev/ttyUSB8", slot);
    manager.Add(Port("/dev/ttyUSB0", 0, "", true));
    manager.SortDevices();
    TErrorDevice *wait = &manager.ErrorDevice("/dev/ttyUSB7", slot);
    // Replacing the only idle port ends the waiting, so the same request leads back to the
    // errNoPort placeholder.
    manager.Devices().front()->SetState(dsReplaced);
    manager.SortDevices();
    ASSERT_FALSE(manager.HasIdle());
    // A slot or a conversation may still hold any of them: each stays usable, and asking again for
    // the same kind and identifier gives back the same object instead of a new one.
    EXPECT_EQ(missing->Name(), "/dev/ttyUSB7");
    EXPECT_EQ(other->Name(), "/dev/ttyUSB8");
    EXPECT_EQ(wait->Name(), "---");
    EXPECT_EQ(&manager.ErrorDevice("/dev/ttyUSB7", slot), missing);
    EXPECT_EQ(&manager.ErrorDevice("/dev/ttyUSB8", slot), other);
    EXPECT_EQ(RaisedError(*missing), errNoPort);
    EXPECT_EQ(RaisedError(*wait), errWait);
}

TEST(DeviceMan, ReplacedDevicesAreNeverFoundAgain)
{
    TDeviceMan manager;
    manager.Add(Port("/dev/ttyUSB0", 0, "Quarnetix OTR2", true));
    TDevice &old = *manager.Devices().front();
    // With -5 the replaced device stays at the front, so a lookup that simply took the first
    // matching name would return the wrong one.
    manager.Replace(old, Port("/dev/ttyUSB0", -5, "Quarnetix OT3", true));
    const TDevice *found = manager.InList("/dev/ttyUSB0");
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, &old);
    EXPECT_EQ(found->State(), dsActive);
}

TEST(DeviceMan, IdleDevicesCountOnlyWhenPresent)
{
    TDeviceMan manager;
    manager.Add(Port("/dev/ttyUSB0", 0, "", true));
    manager.Devices().back()->SetState(dsAbsent);
    manager.SortDevices();
    EXPECT_FALSE(manager.HasIdle());
    // A port that is present but could not be opened still waits for its model; an absent one does
    // not.
    manager.Devices().back()->SetState(dsNotOpen);
    manager.SortDevices();
    EXPECT_TRUE(manager.HasIdle());
}

TEST(Placeholders, BehaveAsTabled)
{
    struct Case
    {
        std::unique_ptr<TDevice> device;
        QString name;
        TBoxType boxType;
        bool isNull;
        bool isError;
        TDeviceState state;
        TError openError;
    };
    // The unique_ptr makes a case movable but not copyable, so the rows are pushed one by one: an
    // initializer list would have to copy them.
    std::vector<Case> cases;
    // The null and simulation devices accept Open without an error and still report themselves
    // closed. They differ only in box type.
    cases.push_back({std::make_unique<TNullDevice>(), "None", btNone, true, false, dsActive, errNone});
    cases.push_back({std::make_unique<TSimDevice>(), "None", btSim, true, false, dsActive, errNone});
    cases.push_back(
        {std::make_unique<TErrorDevice>("Auto"), "Auto", btNone, false, true, dsNotOpen, errNoPort});
    // Both error devices look alike until opened: errNoPort says the port is missing, errWait that
    // identification is still running.
    cases.push_back({std::make_unique<TWaitDevice>("---"), "---", btNone, false, true, dsNotOpen, errWait});
    for (Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(c.device->Name(), c.name);
        EXPECT_EQ(c.device->Identifier(), c.name);
        EXPECT_EQ(c.device->BoxType(), c.boxType);
        EXPECT_EQ(c.device->IsNull(), c.isNull);
        EXPECT_EQ(c.device->IsError(), c.isError);
        EXPECT_EQ(c.device->State(), c.state);
        EXPECT_FALSE(c.device->HasFeature(dfHasBaudrate));
        EXPECT_EQ(RaisedError(*c.device), c.openError);
        EXPECT_FALSE(c.device->IsOpen());
        TPage page{};
        // Reading from a placeholder that is not open gives 0 bytes and raises nothing.
        EXPECT_EQ(c.device->Read(page), 0);
    }
}
