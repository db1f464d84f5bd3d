#include "FtdiStandIn.h"
#include "PtyPair.h"

#include "box/protocol/Sensor.Errors.h"
#include "box/transport/Sensor.ComPort.h"
#include "box/transport/Sensor.Manager.h"
#include "testsupport/Caught.h"

#include <gtest/gtest.h>

namespace {
// Options held in plain fields that a test can set at any time; swaps counts how often the manager
// exchanged the two port names.
struct FakeOptions : IPortOptions
{
    QString port = "Auto";
    QString refPort = "Auto";
    bool simulation = false;
    int swaps = 0;

    QString Port() const override { return port; }
    QString RefPort() const override { return refPort; }
    void SwapPorts() override
    {
        std::swap(port, refPort);
        ++swaps;
    }
    bool SensorSimulation() const override { return simulation; }
};

// The serial class manager with a scripted set of ports instead of the system's.
class ScriptedComManager : public TComManager
{
public:
    ScriptedComManager(TDeviceMan &manager, std::vector<TComPort> &ports)
        : TComManager(manager), m_ports(ports)
    {}
    // Reports the current content of the list on each smList scan and ignores other scan modes, so
    // editing the vector is all a test needs to plug or unplug a port.
    void ScanDevices(TScanMode scanMode) override
    {
        if (scanMode == smList)
            for (const TComPort &port : m_ports)
                AddOrUpdate(port);
    }

private:
    // A reference, not a copy: the test's later edits must show up in the next scan, and the
    // vector must exist whenever a scan runs.
    std::vector<TComPort> &m_ports;
};

// Taken once, so that the ages of all scripted ports are measured from the same moment and their
// order is exact.
const QDateTime Now = QDateTime::currentDateTime();

TComPort Box(const QString &name, TBoxType model, int ageSeconds, uint32_t location = 0)
{
    const QString description = model == btNone ? QString() : "Quarnetix " + QString(BoxModel(model).Name);
    return TComPort{name, description, model, true, location, Now.addSecs(-ageSeconds)};
}

// A port without box, description or location, older than the boxes used in these tests.
TComPort Plain(const QString &name)
{
    return TComPort{name, {}, btNone, false, 0, Now.addSecs(-1000)};
}
} // namespace

class DeviceManagerTest : public testing::Test
{
protected:
    DeviceManagerTest() { manager.AddClassManager(std::make_unique<ScriptedComManager>(manager, ports)); }
    // This body runs before the members are destroyed, so the shared slots let go of the devices
    // while the manager still exists.
    ~DeviceManagerTest() override
    {
        for (auto &slot : SlotDevice)
            slot = nullptr;
    }

    // The order of the members matters: the manager uses the options, the ports and the driver
    // library, so it is declared last and destroyed first.
    FtdiStandIn standIn;
    FakeOptions options;
    std::vector<TComPort> ports;
    TDeviceManager manager{options};
};

TEST_F(DeviceManagerTest, ChoiceRules)
{
    struct Case
    {
        const char *what;
        std::vector<TComPort> ports;
        QString port;
        QString refPort;
        bool simulation;
        QString mainName;
        QString refName;
    };
    // The number after the model is the age in seconds. With two boxes on automatic the younger
    // one becomes the main box: ttyUSB1 at 5 seconds goes before ttyUSB0 at 50, which is left for
    // the reference slot. An automatic slot that finds nothing keeps the name "Auto", and a named
    // port that is missing keeps its own name.
    const std::vector<Case> cases = {
        {"no box", {Box("/dev/ttyUSB0", btOT3, 5)}, "None", "None", false, "None", "None"},
        {"two boxes, automatic",
         {Box("/dev/ttyUSB0", btOTR2, 50), Box("/dev/ttyUSB1", btOT3, 5), Plain("/dev/ttyS0")},
         "Auto",
         "Auto",
         false,
         "/dev/ttyUSB1",
         "/dev/ttyUSB0"},
        {"one box, automatic",
         {Box("/dev/ttyUSB0", btOT3, 5), Plain("/dev/ttyS0")},
         "Auto",
         "Auto",
         false,
         "/dev/ttyUSB0",
         "Auto"},
        {"no box, automatic", {Plain("/dev/ttyS0")}, "Auto", "None", false, "Auto", "None"},
        {"named ports",
         {Box("/dev/ttyUSB0", btOT3, 5), Plain("/dev/ttyS0")},
         "/dev/ttyS0",
         "/dev/ttyUSB0",
         false,
         "/dev/ttyS0",
         "/dev/ttyUSB0"},
        {"named port missing", {Plain("/dev/ttyS0")}, "/dev/ttyUSB4", "None", false, "/dev/ttyUSB4", "None"},
        {"named main, automatic reference",
         {Box("/dev/ttyUSB0", btOTR2, 50), Box("/dev/ttyUSB1", btOT3, 5)},
         "/dev/ttyUSB1",
         "Auto",
         false,
         "/dev/ttyUSB1",
         "/dev/ttyUSB0"},
        {"automatic reference never takes the main box",
         {Box("/dev/ttyUSB0", btOT3, 5)},
         "/dev/ttyUSB0",
         "Auto",
         false,
         "/dev/ttyUSB0",
         "Auto"},
        {"simulated box", {Box("/dev/ttyUSB0", btOT3, 5)}, "Auto", "Auto", true, "None", "/dev/ttyUSB0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeOptions caseOptions;
        caseOptions.port = c.port;
        caseOptions.refPort = c.refPort;
        caseOptions.simulation = c.simulation;
        // A manager of its own for each case, so that no choice made in one case carries over to
        // the next.
        TDeviceManager fresh(caseOptions);
        std::vector<TComPort> casePorts = c.ports;
        fresh.AddClassManager(std::make_unique<ScriptedComManager>(fresh, casePorts));
        TDevice *main = fresh.GetDevice(snMain);
        TDevice *ref = fresh.GetDevice(snRef);
        EXPECT_EQ(main->Name(), c.mainName);
        EXPECT_EQ(ref->Name(), c.refName);
        EXPECT_EQ(SlotDevice[snMain], main);
        EXPECT_EQ(SlotDevice[snRef], ref);
        // The simulated box takes the main slot, which leaves the only real box to the reference
        // slot.
        if (c.simulation) {
            EXPECT_EQ(main->BoxType(), btSim);
        }
    }
}

TEST_F(DeviceManagerTest, AutomaticChoiceIdentifiesWaitingFtdiPorts)
{
    // The port itself names no model. The chip at the same location 0x121 does, and that is where
    // the expected OT3 comes from.
    standIn.AddChip(9, 0x121, "FT1", "Quarnetix OT3");
    ports = {Box("/dev/ttyUSB0", btNone, 5, 0x121)};
    TDevice *main = manager.GetDevice(snMain);
    EXPECT_EQ(main->Name(), "/dev/ttyUSB0");
    EXPECT_EQ(main->BoxType(), btOT3);
}

TEST_F(DeviceManagerTest, AutomaticChoiceWaitsWhileAChipLacksItsLocation)
{
    // The chip reports location 0 and so cannot be matched with the port at 0x121. The slot is
    // expected to hold the error placeholder "---" rather than settle on a choice.
    standIn.AddChip(9, 0, "FT1", "Quarnetix OT3");
    ports = {Box("/dev/ttyUSB0", btNone, 5, 0x121)};
    TDevice *main = manager.GetDevice(snMain);
    EXPECT_EQ(main->Name(), "---");
    EXPECT_TRUE(main->IsError());
}

TEST_F(DeviceManagerTest, WaitingSlotsKeepTheirPlaceholdersWhileTheOtherSlotChooses)
{
    standIn.AddChip(9, 0, "FT1", "Quarnetix OT3");
    ports = {Box("/dev/ttyUSB0", btNone, 5, 0x121)};
    TDevice *main = manager.GetDevice(snMain);
    // Choosing the reference box also asks for the main slot's choice.
    TDevice *ref = manager.GetDevice(snRef);
    // The placeholder must be the same object as before, because callers may still hold the
    // pointer they got from the first call.
    ASSERT_EQ(SlotDevice[snMain].load(), main);
    EXPECT_EQ(main->Name(), "---");
    EXPECT_EQ(ref->Name(), "---");
    EXPECT_NE(main, ref);
    EXPECT_EQ(manager.GetDevice(snMain), main);
    EXPECT_EQ(manager.GetDevice(snRef), ref);
}

TEST_F(DeviceManagerTest, MissingPortIsFoundAfterADeviceChange)
{
    options.port = "/dev/ttyUSB2";
    ports = {Plain("/dev/ttyS0")};
    EXPECT_TRUE(manager.GetDevice(snMain)->IsError());
    // Nothing changed on the system: the error device stays, and no change is reported.
    EXPECT_FALSE(manager.Ticker(snMain));
    // The port is there now, but the ticker is expected to look again only after DeviceChanged.
    ports.push_back(Box("/dev/ttyUSB2", btOT3, 0));
    EXPECT_FALSE(manager.Ticker(snMain));
    manager.DeviceChanged();
    EXPECT_TRUE(manager.Ticker(snMain));
    EXPECT_EQ(SlotDevice[snMain].load()->Name(), "/dev/ttyUSB2");
    EXPECT_FALSE(SlotDevice[snMain].load()->IsError());
}

TEST_F(DeviceManagerTest, OpenDeviceIsNeverChangedByTheTicker)
{
    // Opening needs a port that really exists, so the box sits on the slave side of a
    // pseudo-terminal.
    PtyPair pty;
    options.port = "Auto";
    ports = {Box(pty.SlavePath(), btOT3, 50)};
    TDevice *main = manager.GetDevice(snMain);
    main->Open();
    // A younger box and an absent state would both speak for a new choice; the open device must
    // stay in its slot all the same.
    ports.push_back(Box("/dev/ttyUSB9", btOT3, 0));
    manager.DeviceChanged();
    main->SetState(dsAbsent);
    EXPECT_FALSE(manager.Ticker(snMain));
    EXPECT_EQ(SlotDevice[snMain], main);
    // The pseudo-terminal ends with this function, before the fixture's manager, so the device is
    // closed while its line still exists.
    main->Close();
}

TEST_F(DeviceManagerTest, ReplacedDeviceIsDroppedWhenTheSlotMovesAway)
{
    options.port = "/dev/ttyUSB0";
    ports = {Box("/dev/ttyUSB0", btOTR2, 5)};
    TDevice *old = manager.GetDevice(snMain);
    // An empty handler, set only to check below that it passes to the device that takes over the
    // slot.
    old->SetOnError([](std::exception_ptr) {});
    // Same port name but another model: the rescan must mark the old device as replaced instead of
    // changing its type.
    ports = {Box("/dev/ttyUSB0", btOT3, 1)};
    manager.DeviceChanged();
    manager.Rescan();
    ASSERT_EQ(old->State(), dsReplaced);
    EXPECT_TRUE(manager.ChangeDevice(snMain));
    TDevice *now = SlotDevice[snMain];
    // The old pointer is only compared from here on, not dereferenced, since its device is
    // expected to be gone.
    EXPECT_NE(now, old);
    EXPECT_EQ(now->BoxType(), btOT3);
    EXPECT_TRUE(static_cast<bool>(now->OnError()));
    EXPECT_EQ(manager.Devices().size(), 1u);
}

TEST_F(DeviceManagerTest, SwappingAutomaticSlotsLastsUntilTheNextDeviceChange)
{
    // Without the swap the younger ttyUSB1 would be the main box, so finding ttyUSB0 there proves
    // the swap. Since both slots are automatic, the options must stay untouched.
    ports = {Box("/dev/ttyUSB0", btOTR2, 50), Box("/dev/ttyUSB1", btOT3, 5)};
    manager.SwapDevice();
    EXPECT_EQ(options.swaps, 0);
    EXPECT_EQ(manager.GetDevice(snMain)->Name(), "/dev/ttyUSB0");
    manager.DeviceChanged();
    EXPECT_EQ(manager.GetDevice(snMain)->Name(), "/dev/ttyUSB1");
}

TEST_F(DeviceManagerTest, SwappingNamedPortsSwapsTheOptions)
{
    options.port = "/dev/ttyUSB0";
    options.refPort = "None";
    manager.SwapDevice();
    // With a named port the swap is carried out in the options themselves, so the manager must not
    // also remember a swap of its own.
    EXPECT_EQ(options.swaps, 1);
    EXPECT_FALSE(manager.Swapping());
    EXPECT_EQ(options.refPort, "/dev/ttyUSB0");
}

TEST_F(DeviceManagerTest, AHandedOutDeviceListStaysAsItWasWhenTheListIsRebuilt)
{
    ports = {Box("/dev/ttyUSB0", btOT3, 5), Plain("/dev/ttyS0")};
    // Keeps the reference beside a copy of its content: a rebuild that altered the handed out list
    // would make the two differ at the end.
    const std::vector<TDevice *> &handedOut = manager.GetDevices();
    const std::vector<TDevice *> seen = handedOut;
    ASSERT_EQ(seen.size(), 2u);

    // The box is unplugged; the next look at the list rescans it.
    ports = {Plain("/dev/ttyS0")};
    manager.DeviceChanged();
    ASSERT_EQ(manager.GetDevices().size(), 1u);
    EXPECT_EQ(handedOut, seen) << "the caller's list is its own";
}

TEST_F(DeviceManagerTest, AChipIsProgrammedOnlyWhenNoSlotHoldsItsPortOpen)
{
    PtyPair pty;
    // The chip and the port share location 0x121, so programming this device reaches this chip.
    standIn.AddChip(9, 0x121, "FT1", "Quarnetix OTR2");
    ports = {Box(pty.SlavePath(), btOTR2, 5, 0x121)};
    TDevice *device = manager.GetDevice(snMain);
    ASSERT_EQ(device->Name(), pty.SlavePath());
    // The box reported the newer model.
    device->SetVersBoxType(btOT3);
    device->Open();
    // The refusal must name the port and come before anything is written, hence the program count
    // of 0.
    const ESensor refused = Caught<ESensor>([&] { manager.ProgramDevice(*device); });
    EXPECT_TRUE(refused.message().contains(pty.SlavePath())) << refused.message().toStdString();
    EXPECT_EQ(standIn.ProgramCount(), 0);
    EXPECT_TRUE(device->IsOpen()) << "the box window keeps its port";

    device->Close();
    manager.ProgramDevice(*device);
    EXPECT_EQ(standIn.ProgramCount(), 1);
    // The chip now carries the reported model in its description, and the device's own type has
    // followed.
    EXPECT_EQ(standIn.Description(0), "Quarnetix OT3");
    EXPECT_EQ(device->BoxType(), btOT3);
}

TEST_F(DeviceManagerTest, NamesAndIdentifiers)
{
    ports = {Box("/dev/ttyUSB0", btOT3, 5), Plain("/dev/ttyS0")};
    EXPECT_EQ(manager.DeviceIdentToName("/dev/ttyUSB0"), "/dev/ttyUSB0");
    // Identifiers and names that match no device come back unchanged.
    EXPECT_EQ(manager.DeviceIdentToName("00a0c9143d21"), "00a0c9143d21");
    EXPECT_EQ(manager.DeviceNameToIdent("unbekannt"), "unbekannt");
    EXPECT_EQ(manager.GetDeviceList(), (QStringList{"/dev/ttyUSB0", "/dev/ttyS0"}));
}
