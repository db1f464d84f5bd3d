#pragma once

#include "box/protocol/Sensor.Intern.h"
#include "box/protocol/Sensor.Packer.h"
#include "box/protocol/Sensor.Types.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// Transport devices: what the conversation with a box reads and writes without knowing whether a
// serial port or a Bluetooth LE link carries the bytes, the placeholders a box slot gets when no real
// device can be given, and the list of known devices ordered by when each was last seen.

// The state of a known device, in rising order of usefulness.
enum TDeviceState : uint8_t
{
    dsReplaced, // a newer object with the same identifier took this one's place
    dsAbsent,   // not found by the last scan
    dsNotOpen,  // known but not ready (a Bluetooth LE box not seen advertising, an error device)
    dsActive    // present and ready to be opened
};

// What a transport can do beyond reading and writing.
class TDeviceFeatures
{
public:
    TDeviceFeatures() = default;
    TDeviceFeatures(std::initializer_list<TDeviceFeature> features)
    {
        for (const TDeviceFeature feature : features)
            m_bits |= 1u << feature;
    }
    bool contains(TDeviceFeature feature) const { return (m_bits & (1u << feature)) != 0; }

private:
    uint32_t m_bits = 0;
};

// Reports an error that happened outside a conversation, on the thread where it happened.
using TThreadError = std::function<void(std::exception_ptr error)>;

// What a class manager is asked to do.
enum TScanMode
{
    smList,  // list the devices the system knows now
    smStart, // start a continuous discovery
    smStop   // stop it
};

// Base of every transport device. A device is used by one conversation at a time (under the
// conversation's lock); the device list it lives in is guarded by the device manager.
class TDevice
{
public:
    virtual ~TDevice();

    const QString &Description() const { return FDescription; }
    void SetDescription(const QString &value) { FDescription = value; }
    TDeviceState State() const { return FState; }
    void SetState(TDeviceState value) { FState = value; }
    TBoxType VersBoxType() const { return FVersBoxType; }
    void SetVersBoxType(TBoxType value) { FVersBoxType = value; }
    const QDateTime &LastSeen() const { return FLastSeen; }
    const TThreadError &OnError() const { return FOnError; }
    bool WasOnline() const { return FWasOnline; }
    void SetWasOnline(bool value) { FWasOnline = value; }
    bool HasFeature(TDeviceFeature value) const { return FFeatures.contains(value); }

    // The name shown in logs and lists.
    virtual QString Name() const = 0;
    // The text of the device in menus; the name unless a transport says more.
    virtual QString MenuName() const;
    // The unique key of the device: a port name, a Bluetooth address, "None".
    virtual QString Identifier() const = 0;
    // The box model expected on this device; btNone when none was recognised.
    virtual TBoxType BoxType() const = 0;
    virtual void SetOnError(TThreadError handler);
    // Sends size bytes of the page.
    virtual void Write(const TPage &page, int size) = 0;
    // Fills the page with what has arrived (at most its size) and returns the count, 0 when nothing.
    virtual int Read(TPage &page) = 0;
    virtual void Assign(const TDevice &device);
    virtual bool IsNull() const;
    virtual bool IsError() const;
    // True only for an FTDI port whose box model is not yet known.
    virtual bool IsIdle() const;
    virtual bool IsFTDI() const;
    // Marks a present device absent before a scan.
    virtual void Reset();
    virtual void Open();
    virtual void Close();
    // Not const: a Bluetooth LE device learns here that its link dropped and marks itself closed.
    virtual bool IsOpen();
    // Extra milliseconds to wait for the first reply after opening.
    virtual int InitWaitTime() const;
    // Milliseconds the conversation waits for the reply to a job.
    virtual int StdWaitTime(TJob job) const;
    virtual void SwitchBaudrate(bool high);
    virtual void WakeUp();
    virtual void NoWakeUp();
    virtual void SetBoxType(TBoxType value);
    // The USB location number; 0 when unknown.
    virtual uint32_t Location() const;

protected:
    TDeviceState FState = dsActive;
    bool FIsOpen = false;
    QString FDescription;
    QDateTime FLastSeen;
    TDeviceFeatures FFeatures;
    TThreadError FOnError;
    bool FWasOnline = false;
    TBoxType FVersBoxType = btNone;
};

// Stands for the port option "None": no box. Never carries traffic.
class TNullDevice : public TDevice
{
public:
    QString Name() const override;
    QString Identifier() const override;
    TBoxType BoxType() const override;
    void Write(const TPage &page, int size) override;
    int Read(TPage &page) override;
    bool IsNull() const override;
    bool IsOpen() override;
};

// Stands for the simulated box.
class TSimDevice : public TNullDevice
{
public:
    TBoxType BoxType() const override;
};

// Stands for a port option that names no present device; opening it fails with errNoPort.
class TErrorDevice : public TNullDevice
{
public:
    explicit TErrorDevice(const QString &ident);
    QString Name() const override;
    QString Identifier() const override;
    bool IsNull() const override;
    bool IsError() const override;
    void Open() override;

protected:
    QString FIdentifier;
};

// Stands for an automatic choice that must wait until FTDI ports are identified; opening it fails
// with errWait, which makes the sensor service choose again.
class TWaitDevice : public TErrorDevice
{
public:
    explicit TWaitDevice(const QString &ident);
    void Open() override;
};

// The placeholders of one box slot. A placeholder that is no longer the slot's current one may still
// be in SlotDevice or in a conversation, so none is freed before its owner; one object per kind and
// identifier is kept and reused, which bounds their number by the port options ever asked for.
class TErrorDevices
{
public:
    TErrorDevices() = default;
    TErrorDevices(const TErrorDevices &) = delete;
    TErrorDevices &operator=(const TErrorDevices &) = delete;

    TErrorDevice *Current() const { return FCurrent; }

private:
    friend class TDeviceMan;
    // The kept placeholder of that kind and identifier, made on first request.
    template <typename TPlaceholder>
    TErrorDevice &Take(const QString &ident);

    TErrorDevice *FCurrent = nullptr;
    std::vector<std::unique_ptr<TErrorDevice>> FKept;
};

// The device given to each box slot now. Written only by the device manager under its lock, read
// without a lock by the conversation and the sensor service.
extern std::array<std::atomic<TDevice *>, 2> SlotDevice;

// The list of known devices, most recently seen first. It has no lock of its own: the device manager
// guards it.
class TDeviceMan
{
public:
    TDeviceMan();
    virtual ~TDeviceMan();
    TDeviceMan(const TDeviceMan &) = delete;
    TDeviceMan &operator=(const TDeviceMan &) = delete;

    // Appends without sorting.
    void Add(std::unique_ptr<TDevice> device);
    // Adds, sorts and notes that a discovery brought a new device.
    void Insert(std::unique_ptr<TDevice> device);
    // The new device takes the old one's settings; the old one stays, marked replaced, until the
    // device manager drops it.
    void Replace(TDevice &oldDevice, std::unique_ptr<TDevice> newDevice);
    // The first listed device with exactly this identifier that was not replaced (a replaced one
    // must never be taken for the port again); nullptr when there is none.
    TDevice *InList(const QString &ident) const;
    virtual void SortDevices();
    virtual void ProgramDevice(TDevice &device);
    void ResetDevices();
    TNullDevice &NullDevice();
    // The slot's current placeholder while it still stands for ident, otherwise the slot's wait
    // device while an FTDI port awaits identification, else its error device for ident.
    TErrorDevice &ErrorDevice(const QString &ident, TErrorDevices &slot);
    // Writes the device to the box traffic log, when one is open.
    void LogDevice(const TDevice &device) const;

    const std::vector<std::unique_ptr<TDevice>> &Devices() const { return FDevices; }
    bool HasIdle() const { return FHasIdle; }

protected:
    // The most recently seen first; equal times compare equal.
    static bool TDeviceComparer(const std::unique_ptr<TDevice> &left, const std::unique_ptr<TDevice> &right);

    std::unique_ptr<TNullDevice> FNullDevice;
    std::vector<std::unique_ptr<TDevice>> FDevices;
    std::atomic<bool> FNewDevice{false};
    bool FHasIdle = false;
};

// Finds the devices of one transport class and feeds them into the device list.
class TClassManager
{
public:
    explicit TClassManager(TDeviceMan &manager);
    virtual ~TClassManager();
    virtual void ScanDevices(TScanMode scanMode) = 0;
    // Identifies devices that wait for identification; true when this class leaves nothing to wait for.
    virtual bool ScanIdleDevices(const std::vector<TDevice *> &devices);
    virtual void ProgramDevice(TDevice &device);

protected:
    TDeviceMan &FDeviceManager;
};

// The class managers, asked in list order.
class TManagerList
{
public:
    void Add(std::unique_ptr<TClassManager> manager);
    void ScanDevices(TScanMode scanMode);
    // True when no class manager leaves anything to wait for.
    bool ScanIdleDevices(const std::vector<TDevice *> &devices);
    void ProgramDevice(TDevice &device);

private:
    std::vector<std::unique_ptr<TClassManager>> m_managers;
};
