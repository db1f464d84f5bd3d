/*
 * Decides which device each box slot uses and publishes it in SlotDevice. GetDevice refreshes the
 * list if it is stale, then takes the slot's direct device or resolves the port option to a listed
 * device, an automatic choice or a placeholder. Ticker repeats this through ChangeDevice while a
 * slot has nothing usable. DeviceChanged only marks the list stale; the next Refresh scans. Public
 * methods nest under FLock, for example ChangeDevice, GetDevice and Refresh, so the lock must let
 * the same thread enter again.
 */
#include "box/transport/Sensor.Manager.h"

#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"
#include "box/transport/Sensor.Bluetooth.h"
#include "box/transport/Sensor.ComPort.h"
#include "foundation/base/Exceptions.h"

#include <QCoreApplication>

#include <algorithm>
#include <mutex>

TSyncErrorDialog SensorErrorDialog;

namespace {
constexpr std::chrono::milliseconds LockLimit(10000);
const QString NoneOption = QStringLiteral("None");
const QString AutoOption = QStringLiteral("Auto");

std::mutex currentMutex;
std::unique_ptr<TDeviceManager> current;
} // namespace

TDeviceManager::TDeviceManager(IPortOptions &options) : FOptions(options)
{}

std::unique_ptr<TDeviceManager> TDeviceManager::Create(IPortOptions &options,
                                                       std::unique_ptr<IBleRadio> radio)
{
    auto manager = std::make_unique<TDeviceManager>(options);
    manager->AddClassManager(std::make_unique<TComManager>(*manager));
    // The Bluetooth manager shares this manager's lock; without a radio only serial ports are
    // searched.
    if (radio)
        manager->AddClassManager(std::make_unique<TBleManager>(*manager, manager->FLock, std::move(radio)));
    return manager;
}

void TDeviceManager::AddClassManager(std::unique_ptr<TClassManager> manager)
{
    FManagers.Add(std::move(manager));
}

TDeviceManager::~TDeviceManager()
{
    // The slots point at devices this object owns and are read without a lock, so they are cleared
    // before the members are destroyed.
    for (std::atomic<TDevice *> &slot : SlotDevice)
        slot = nullptr;
}

TDeviceManager &TDeviceManager::Current()
{
    // The mutex covers only the lookup; the reference holds until the next Install or Uninstall.
    const std::lock_guard lock(currentMutex);
    if (!current)
        throw Exception(QStringLiteral("Device-Manager fehlt"));
    return *current;
}

void TDeviceManager::Install(std::unique_ptr<TDeviceManager> manager)
{
    const std::lock_guard lock(currentMutex);
    // Destroying the previous manager clears both slots, so they stay null until the new one is
    // asked for a device.
    current = std::move(manager);
}

void TDeviceManager::Uninstall()
{
    const std::lock_guard lock(currentMutex);
    current.reset();
}

void TDeviceManager::SortDevices()
{
    TDeviceMan::SortDevices();
    // FActiveDevices holds plain pointers into FDevices and must be rebuilt after each change to
    // that list. As the method is virtual, Insert and Replace of the base class do this too.
    FActiveDevices.clear();
    for (const auto &device : FDevices)
        if (device->State() >= dsNotOpen)
            FActiveDevices.push_back(device.get());
}

void TDeviceManager::Rescan()
{
    // Comes first, so that a port the scan does not find again stays absent and drops out of the
    // active devices.
    ResetDevices();
    FManagers.ScanDevices(smList);
    SortDevices();
}

void TDeviceManager::Refresh()
{
    if (!FDevicesValid) {
        const TMonitorLock lock(FLock, LockLimit);
        // Set before the scan: a DeviceChanged arriving meanwhile can clear it again, and the next
        // Refresh then scans once more.
        FDevicesValid = true;
        Rescan();
        LogDevices();
    }
    FManagers.ScanDevices(smStart);
}

std::vector<TDevice *> TDeviceManager::GetDevices()
{
    const TMonitorLock lock(FLock, LockLimit);
    Refresh();
    return FActiveDevices;
}

TDevice *TDeviceManager::GetDevice(TSensorNum sn)
{
    const TMonitorLock lock(FLock, LockLimit);
    Refresh();
    TDevice *device = FDirect[sn];
    // Swapping turns the roles round: with FSwapping set, snMain gives true != true, hence
    // RefDevice, and snRef gives false != true, hence MainDevice.
    if (!device)
        device = (sn == snMain) != FSwapping ? MainDevice() : RefDevice();
    SlotDevice[sn] = device;
    if (FNewDevice.exchange(false))
        LogDevice(*device);
    return device;
}

bool TDeviceManager::Ticker(TSensorNum sn)
{
    TDevice *device = SlotDevice[sn];
    if (device && (device->IsOpen() || device->State() == dsActive))
        return false;
    return ChangeDevice(sn);
}

bool TDeviceManager::ChangeDevice(TSensorNum sn)
{
    const TMonitorLock lock(FLock, LockLimit);
    // Read before GetDevice, which overwrites the slot; the error handler is then handed on to the
    // new device.
    TDevice *old = SlotDevice[sn];
    const TThreadError onError = old ? old->OnError() : TThreadError();
    const bool oldIsError = old && old->IsError();
    TDevice *device = GetDevice(sn);
    device->SetOnError(onError);
    // A move from one placeholder to another, such as from waiting to error, is not reported as a
    // change, although the slot already holds the new one.
    if (oldIsError && device->IsError())
        return false;
    if (device == old)
        return false;
    if (old && !oldIsError && old->State() == dsReplaced) {
        // Only a replaced device that no slot uses any more is dropped.
        const TSensorNum other = sn == snMain ? snRef : snMain;
        // If the other slot still holds the old device, that slot's own ChangeDevice drops it
        // later.
        if (SlotDevice[other] != old)
            std::erase_if(FDevices, [old](const auto &entry) { return entry.get() == old; });
        SortDevices();
    }
    return true;
}

void TDeviceManager::SetDirect(TSensorNum sn, const QString &ident)
{
    const TMonitorLock lock(FLock, LockLimit);
    // An identifier that is not listed leaves the slot as it was.
    for (const auto &device : FDevices)
        if (device->Identifier() == ident) {
            FDirect[sn] = device.get();
            // Published at once: a slot that lives on over the restart of its windows reopens it.
            SlotDevice[sn] = device.get();
            return;
        }
}

void TDeviceManager::ResetDirect(TSensorNum sn)
{
    FDirect[sn] = nullptr;
}

void TDeviceManager::SwapDevice()
{
    // Exchanging the options would change nothing when both are "Auto", so the roles are turned in
    // GetDevice instead, until DeviceChanged clears the flag.
    if (AnyAuto())
        FSwapping = true;
    else
        FOptions.SwapPorts();
}

void TDeviceManager::StopScanDevice()
{
    FManagers.ScanDevices(smStop);
}

void TDeviceManager::ProgramDevice(TDevice &device)
{
    const TMonitorLock lock(FLock, LockLimit);
    // Programming closes the chip, which would cut a box window off in mid-conversation.
    for (const std::atomic<TDevice *> &slot : SlotDevice)
        if (slot == &device && device.IsOpen())
            throw ESensor(QCoreApplication::translate(
                              "Sensor.Manager", "Das Gerät \"%1\" wird von einer Box benutzt; es kann erst "
                                                "beschrieben werden, wenn deren Fenster geschlossen sind")
                              .arg(device.Name()));
    FManagers.ProgramDevice(device);
}

void TDeviceManager::DeviceChanged()
{
    FSwapping = false;
    // When a discovery has already inserted the new device, the list is current and stays valid;
    // after a plain plug event FNewDevice is false and the next Refresh scans. The flag is
    // therefore cleared only after this line.
    FDevicesValid = FNewDevice.load();
    TLogger::Message(QStringLiteral("Geräte geändert"));
    FNewDevice = false;
}

QString TDeviceManager::DeviceIdentToName(const QString &ident)
{
    const TMonitorLock lock(FLock, LockLimit);
    Refresh();
    const TDevice *device = InList(ident);
    return device ? device->Name() : ident;
}

QString TDeviceManager::DeviceNameToIdent(const QString &name)
{
    const TMonitorLock lock(FLock, LockLimit);
    Refresh();
    // Searches absent devices too, so the name of an unplugged port still resolves; an unknown
    // name comes back unchanged.
    const auto found = std::find_if(FDevices.begin(), FDevices.end(),
                                    [&](const auto &device) { return device->Name() == name; });
    return found == FDevices.end() ? name : (*found)->Identifier();
}

QStringList TDeviceManager::GetDeviceList()
{
    const TMonitorLock lock(FLock, LockLimit);
    Refresh();
    QStringList list;
    for (const TDevice *device : FActiveDevices)
        list << device->Name();
    return list;
}

void TDeviceManager::SyncHandleException(std::exception_ptr error)
{
    if (SensorErrorDialog)
        SensorErrorDialog(error);
}

TDevice *TDeviceManager::DeviceByIdent(const QString &ident, bool main)
{
    if (ident == NoneOption)
        return &NullDevice();
    if (ident == AutoOption)
        return AutoDevice(main);
    // Only active devices are searched, so a port known but absent gets a placeholder.
    const auto found = std::find_if(FActiveDevices.begin(), FActiveDevices.end(),
                                    [&](const TDevice *device) { return device->Identifier() == ident; });
    return found == FActiveDevices.end() ? SlotErrorDevice(ident, main) : *found;
}

TDevice *TDeviceManager::AutoDevice(bool main)
{
    if (FHasIdle) {
        // While a port remains unidentified nothing is chosen, and SlotErrorDevice returns the
        // wait device, since that port may turn out to be the better choice.
        FHasIdle = !FManagers.ScanIdleDevices(FActiveDevices);
    }
    TDevice *chosen = nullptr;
    if (!FHasIdle) {
        for (TDevice *device : FActiveDevices)
            if (device->BoxType() != btNone) {
                chosen = device;
                // The main slot stops at the first recognised box, the reference slot runs on to
                // the last. With boxes A, B and C, most recently seen first, main gets A and
                // reference C; a single box is chosen for both, which RefDevice settles.
                if (main)
                    break;
            }
    }
    return chosen ? chosen : SlotErrorDevice(AutoOption, main);
}

TDevice *TDeviceManager::SlotErrorDevice(const QString &ident, bool main)
{
    // Each slot has its own placeholders, so the two never share one object or its error handler.
    return &ErrorDevice(ident, main ? FErrorMainDevice : FErrorRefDevice);
}

TDevice *TDeviceManager::MainDevice()
{
    if (FOptions.SensorSimulation())
        return SimDevice();
    return DeviceByIdent(FOptions.Port(), true);
}

TDevice *TDeviceManager::SimDevice()
{
    if (!FSimDevice)
        FSimDevice = std::make_unique<TSimDevice>();
    return FSimDevice.get();
}

TDevice *TDeviceManager::RefDevice()
{
    TDevice *device = DeviceByIdent(FOptions.RefPort(), false);
    // With "Auto" in play one box must not serve both slots: if "Auto" finds only the port that
    // the other option names, the reference slot gets a placeholder. Two fixed options naming the
    // same port are left as they are.
    if (AnyAuto() && device == MainDevice())
        device = SlotErrorDevice(AutoOption, false);
    return device;
}

bool TDeviceManager::AnyAuto() const
{
    return FOptions.Port() == AutoOption || FOptions.RefPort() == AutoOption;
}

void TDeviceManager::LogDevices()
{
    for (const TDevice *device : FActiveDevices)
        LogDevice(*device);
}
