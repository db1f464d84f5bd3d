/*
 * Supplies the neutral defaults a transport overrides, the placeholder devices, the list that owns
 * the known devices, and the calls passed on to the class managers. A scan resets the known
 * devices, the class managers feed what they find through Add, Insert or Replace, and sorting then
 * restores the order and the idle flag. That flag decides whether a slot without a device gets the
 * wait or the error placeholder. Nothing here takes a lock, so whoever changes the list must hold
 * the device manager's.
 */
#include "box/transport/Sensor.Device.h"

#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"

#include <QLocale>

#include <algorithm>
#include <typeinfo>

std::array<std::atomic<TDevice *>, 2> SlotDevice{};

namespace {
const QString NoneIdent = QStringLiteral("None");
const QString WaitIdent = QStringLiteral("---");
} // namespace

TDevice::~TDevice() = default;

QString TDevice::MenuName() const
{
    return Name();
}

void TDevice::SetOnError(TThreadError handler)
{
    FOnError = std::move(handler);
}

void TDevice::Assign(const TDevice &device)
{
    // State, last-seen time and box type are not taken over; they stay those of the new object.
    FDescription = device.FDescription;
    FOnError = device.FOnError;
    FFeatures = device.FFeatures;
}

bool TDevice::IsNull() const
{
    return false;
}

bool TDevice::IsError() const
{
    return false;
}

bool TDevice::IsIdle() const
{
    return false;
}

bool TDevice::IsFTDI() const
{
    return false;
}

void TDevice::Reset()
{
    // The test keeps a replaced device at dsReplaced (0); raising it to dsAbsent (1) would let
    // InList find it again.
    if (FState > dsAbsent)
        FState = dsAbsent;
}

void TDevice::Open()
{
    FIsOpen = true;
}

void TDevice::Close()
{
    FIsOpen = false;
    FWasOnline = false;
}

bool TDevice::IsOpen()
{
    // Reset changes only the state, so a device the scan did not find again counts as closed even
    // while FIsOpen is still set.
    return FState == dsActive && FIsOpen;
}

int TDevice::InitWaitTime() const
{
    return 0;
}

int TDevice::StdWaitTime(TJob) const
{
    return 0;
}

void TDevice::SwitchBaudrate(bool)
{}

void TDevice::WakeUp()
{}

void TDevice::NoWakeUp()
{}

void TDevice::SetBoxType(TBoxType)
{}

uint32_t TDevice::Location() const
{
    return 0;
}

QString TNullDevice::Name() const
{
    return NoneIdent;
}

QString TNullDevice::Identifier() const
{
    return NoneIdent;
}

TBoxType TNullDevice::BoxType() const
{
    return btNone;
}

void TNullDevice::Write(const TPage &, int)
{}

int TNullDevice::Read(TPage &)
{
    return 0;
}

bool TNullDevice::IsNull() const
{
    return true;
}

bool TNullDevice::IsOpen()
{
    return false;
}

TBoxType TSimDevice::BoxType() const
{
    return btSim;
}

TErrorDevice::TErrorDevice(const QString &ident) : FIdentifier(ident)
{
    // Below dsActive, so TDeviceManager::Ticker keeps looking for a real device; null and
    // simulated devices keep the default dsActive and are left alone.
    FState = dsNotOpen;
}

QString TErrorDevice::Name() const
{
    return FIdentifier;
}

QString TErrorDevice::Identifier() const
{
    return FIdentifier;
}

bool TErrorDevice::IsNull() const
{
    return false;
}

bool TErrorDevice::IsError() const
{
    return true;
}

void TErrorDevice::Open()
{
    throw ESensor(errNoPort, FIdentifier);
}

TWaitDevice::TWaitDevice(const QString &ident) : TErrorDevice(ident)
{}

void TWaitDevice::Open()
{
    throw ESensor(errWait, uint8_t{0});
}

TDeviceMan::TDeviceMan() = default;

TDeviceMan::~TDeviceMan() = default;

void TDeviceMan::Add(std::unique_ptr<TDevice> device)
{
    FDevices.push_back(std::move(device));
}

void TDeviceMan::Insert(std::unique_ptr<TDevice> device)
{
    Add(std::move(device));
    SortDevices();
    // TDeviceManager consumes the flag: GetDevice logs the chosen device once, and DeviceChanged
    // keeps the list valid instead of scanning again.
    FNewDevice = true;
}

void TDeviceMan::Replace(TDevice &oldDevice, std::unique_ptr<TDevice> newDevice)
{
    newDevice->Assign(oldDevice);
    // Must precede the sort, which would otherwise count both objects of the same port as usable.
    oldDevice.SetState(dsReplaced);
    Add(std::move(newDevice));
    SortDevices();
}

TDevice *TDeviceMan::InList(const QString &ident) const
{
    const auto found = std::find_if(FDevices.begin(), FDevices.end(), [&](const auto &candidate) {
        return candidate->State() != dsReplaced && candidate->Identifier() == ident;
    });
    return found == FDevices.end() ? nullptr : found->get();
}

bool TDeviceMan::TDeviceComparer(const std::unique_ptr<TDevice> &left, const std::unique_ptr<TDevice> &right)
{
    return left->LastSeen() > right->LastSeen();
}

void TDeviceMan::SortDevices()
{
    // Stable, so devices seen at the same time keep their order and the automatic choice does not
    // jump between them.
    std::stable_sort(FDevices.begin(), FDevices.end(), TDeviceComparer);
    // Absent ports do not count; an unplugged chip that was never identified would otherwise keep
    // the automatic choice waiting.
    FHasIdle = std::any_of(FDevices.begin(), FDevices.end(), [](const auto &device) {
        return device->State() >= dsNotOpen && device->IsIdle();
    });
}

void TDeviceMan::ProgramDevice(TDevice &)
{}

void TDeviceMan::ResetDevices()
{
    for (const auto &device : FDevices)
        device->Reset();
}

TNullDevice &TDeviceMan::NullDevice()
{
    if (!FNullDevice)
        FNullDevice = std::make_unique<TNullDevice>();
    return *FNullDevice;
}

template <typename TPlaceholder>
TErrorDevice &TErrorDevices::Take(const QString &ident)
{
    // The exact type is compared because a TWaitDevice is also a TErrorDevice; a dynamic_cast
    // would accept a wait device where an error device is asked for.
    const auto kept = std::find_if(FKept.begin(), FKept.end(), [&](const auto &device) {
        return typeid(*device) == typeid(TPlaceholder) && device->Identifier() == ident;
    });
    if (kept != FKept.end())
        FCurrent = kept->get();
    else
        FCurrent = FKept.emplace_back(std::make_unique<TPlaceholder>(ident)).get();
    return *FCurrent;
}

TErrorDevice &TDeviceMan::ErrorDevice(const QString &ident, TErrorDevices &slot)
{
    // A wait device carries "---", not the ident asked for, so it fails this test and the choice
    // is made anew. With "Auto" the slot gets "---" while a port is idle, and the error device
    // "Auto" once FHasIdle is false.
    if (slot.FCurrent && slot.FCurrent->Identifier() == ident)
        return *slot.FCurrent;
    if (FHasIdle)
        return slot.Take<TWaitDevice>(WaitIdent);
    return slot.Take<TErrorDevice>(ident);
}

void TDeviceMan::LogDevice(const TDevice &device) const
{
    if (!TLogger::Handler())
        return;
    const QString time = QLocale::system().toString(device.LastSeen(), QLocale::ShortFormat);
    if (device.BoxType() != btNone)
        TLogger::Message(QStringLiteral("Port: %1, Time: %2, Type: %3")
                             .arg(device.Name(), time, QLatin1String(BoxModel(device.BoxType()).Name)));
    else
        TLogger::Message(
            QStringLiteral("Port: %1, Time: %2, Key: \"%3\"").arg(device.Name(), time, device.Description()));
}

TClassManager::TClassManager(TDeviceMan &manager) : FDeviceManager(manager)
{}

TClassManager::~TClassManager() = default;

bool TClassManager::ScanIdleDevices(const std::vector<TDevice *> &)
{
    return true;
}

void TClassManager::ProgramDevice(TDevice &)
{}

void TManagerList::Add(std::unique_ptr<TClassManager> manager)
{
    m_managers.push_back(std::move(manager));
}

void TManagerList::ScanDevices(TScanMode scanMode)
{
    for (const auto &manager : m_managers)
        manager->ScanDevices(scanMode);
}

bool TManagerList::ScanIdleDevices(const std::vector<TDevice *> &devices)
{
    bool done = true;
    // The call stands before "&& done" so that each manager is asked even after an earlier one
    // returned false.
    for (const auto &manager : m_managers)
        done = manager->ScanIdleDevices(devices) && done;
    return done;
}

void TManagerList::ProgramDevice(TDevice &device)
{
    for (const auto &manager : m_managers)
        manager->ProgramDevice(device);
}
