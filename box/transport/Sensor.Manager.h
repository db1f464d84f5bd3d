#pragma once

#include "box/transport/Sensor.Device.h"
#include "foundation/base/Monitor.h"

#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class IBleRadio;

// The port options the device manager chooses by: a device identifier, "None" or "Auto" for the
// main and the reference box.
class IPortOptions
{
public:
    virtual ~IPortOptions() = default;
    virtual QString Port() const = 0;
    virtual QString RefPort() const = 0;
    // Exchanges the two options and stores them.
    virtual void SwapPorts() = 0;
    // The debug switch that puts the simulated box into the main slot; nothing else ever does.
    virtual bool SensorSimulation() const = 0;
};

// Shows an error to the user on the main thread and returns when the user has seen it. The program
// connects it to its message dialog; without it errors are only logged.
using TSyncErrorDialog = std::function<void(std::exception_ptr error)>;
extern TSyncErrorDialog SensorErrorDialog;

// The one object that knows every transport device and decides which one each box slot uses. The
// manager is a monitor ("Device-Mananger"): every choice and scan runs under it, and the Bluetooth LE
// discovery takes it before it changes the device list.
class TDeviceManager : public TDeviceMan
{
public:
    // A manager without class managers; Create gives the program's one with its transports.
    explicit TDeviceManager(IPortOptions &options);
    ~TDeviceManager() override;
    // Serial and FTDI ports always; Bluetooth LE when a radio is given.
    static std::unique_ptr<TDeviceManager> Create(IPortOptions &options, std::unique_ptr<IBleRadio> radio);
    void AddClassManager(std::unique_ptr<TClassManager> manager);

    // The single device manager of the program (a port opens once); Install sets it up, Uninstall frees it.
    static TDeviceManager &Current();
    static void Install(std::unique_ptr<TDeviceManager> manager);
    static void Uninstall();

    TMonitor &Lock() { return FLock; }

    void SortDevices() override;
    void Rescan();
    // Rescans when the list is stale, then keeps Bluetooth LE discovery running.
    void Refresh();
    // A copy of the active devices: discovery rebuilds the list as soon as the lock is left.
    std::vector<TDevice *> GetDevices();
    // Chooses the device of the slot and publishes it in SlotDevice.
    TDevice *GetDevice(TSensorNum sn);
    // Called every ticker cycle: a slot whose device is neither open nor active is given another one.
    bool Ticker(TSensorNum sn);
    bool ChangeDevice(TSensorNum sn);
    // The user's choice of the slot's device, by its identifier: kept over a restart of the slot's
    // windows (and published in SlotDevice at once), dropped by ResetDirect when the slot's last window
    // closes. An identifier that names no known device leaves the choice as it was.
    void SetDirect(TSensorNum sn, const QString &ident);
    void ResetDirect(TSensorNum sn);
    void SwapDevice();
    void StopScanDevice();
    // Writes the model that the box reported into the description of its FTDI chip, so that the
    // automatic choice knows the box at once the next time it is plugged in. Only on the user's
    // request, on the main thread; a device that a slot holds open raises ESensor and is left alone.
    void ProgramDevice(TDevice &device) override;
    // The system's devices changed: the next request rescans, unless a Bluetooth LE box was inserted
    // since the last choice.
    void DeviceChanged();
    QString DeviceIdentToName(const QString &ident);
    QString DeviceNameToIdent(const QString &name);
    QStringList GetDeviceList();
    // Usable as a device's error handler without a manager: shows the error and waits.
    static void SyncHandleException(std::exception_ptr error);

    bool Swapping() const { return FSwapping; }

private:
    TDevice *DeviceByIdent(const QString &ident, bool main);
    TDevice *AutoDevice(bool main);
    TDevice *SlotErrorDevice(const QString &ident, bool main);
    TDevice *MainDevice();
    TDevice *SimDevice();
    TDevice *RefDevice();
    bool AnyAuto() const;
    void LogDevices();

    IPortOptions &FOptions;
    TMonitor FLock{QStringLiteral("Device-Mananger")};
    std::vector<TDevice *> FActiveDevices;
    TManagerList FManagers;
    std::unique_ptr<TSimDevice> FSimDevice;
    TErrorDevices FErrorMainDevice;
    TErrorDevices FErrorRefDevice;
    std::array<TDevice *, 2> FDirect{};
    std::atomic<bool> FDevicesValid{false};
    std::atomic<bool> FSwapping{false};
};
