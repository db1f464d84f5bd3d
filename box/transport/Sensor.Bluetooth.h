#pragma once

#include "box/transport/Sensor.BleLink.h"
#include "box/transport/Sensor.Device.h"
#include "box/transport/ThreadedQueue.h"
#include "foundation/base/Monitor.h"

#include <QBluetoothUuid>
#include <QByteArray>
#include <QDBusConnection>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// The Bluetooth LE transport of the newer box model: the byte stream of the box protocol travels in
// chunks of at most 20 bytes over a GATT data service with credit-based flow control. Each open
// device runs one "BLE" thread that owns the connection, sends queued chunks while it holds credits
// and queues received chunks; the conversation only pushes to and pops from two byte queues.

// The box firmware's data service.
extern const QBluetoothUuid BleDataService;
// N for a characteristic 0000000N-0000-1000-8000-008025000000 of the data family, else 0.
int DataUuidNumber(const QBluetoothUuid &uuid);
QString CharacteristicName(const QBluetoothUuid &uuid);
QString GattStatusText(int status);
// Box names: "VQ..." or "ZUN..." ending in " BT", or the firmware's generic name before the box got
// its own. Letter case counts.
bool IsBoxName(const QString &name);

class TBleDevice : public TDevice
{
public:
    using TChunkQueue = TThreadedQueue<QByteArray>;
    static constexpr int ChunkSize = 20;

    // A box that the system knows but that was not seen advertising.
    struct TSetup
    {
        QString BleName;
        QString Ident;
        QDateTime LastSeen;
    };

    explicit TBleDevice(const TSetup &setup);
    // A discovered box.
    explicit TBleDevice(std::unique_ptr<IBleLink> link);
    ~TBleDevice() override;

    QString Name() const override;
    QString Identifier() const override;
    TBoxType BoxType() const override;
    void Open() override;
    void Close() override;
    bool IsOpen() override;
    int StdWaitTime(TJob job) const override;
    void SetOnError(TThreadError handler) override;
    // Cuts the bytes into chunks, queues them and wakes the thread.
    void Write(const TPage &page, int size) override;
    // Copies received chunks into the page while at least a chunk's size is free; a chunk longer
    // than the free space is split and its rest delivered by the next read.
    int Read(TPage &page) override;

    // True while a thread runs for this device.
    bool HasThread() const;

private:
    class TBleThread;
    void ThreadTerminated(std::exception_ptr error);

    QString FName;
    QString FIdent;
    std::unique_ptr<IBleLink> FDevice;
    std::unique_ptr<TChunkQueue> FWriteBuffer;
    std::unique_ptr<TChunkQueue> FReadBuffer;
    QByteArray FReadRest;
    std::unique_ptr<TBleThread> FBleThread;
    bool FTerminated = false;
    // Guards the device object, the thread and the state between the conversation's thread and the
    // thread's end.
    mutable std::recursive_mutex FMutex;
};

// The thread of one open device ("BLE").
class TBleDevice::TBleThread : public QThread
{
public:
    using TEnded = std::function<void(std::exception_ptr error)>;

    TBleThread(IBleLink &device, TChunkQueue &writeBuffer, TChunkQueue &readBuffer, TThreadError onError,
               TEnded ended);
    ~TBleThread() override;

    bool IsReady() const { return FReady; }
    bool Ended() const { return FEnded; }
    void SetDelayedTerminate(bool value);
    bool DelayedTerminate() const { return FDelayedTerminate; }
    void SetOnError(TThreadError handler);
    // Asks the thread to end; no wait outlasts it.
    void Terminate();
    void SignalTransmit();

protected:
    void run() override;

private:
    void ConnectDevice();
    void StartNotifications();
    void Transmit();
    void CountIdle();
    void CharacteristicRead(const QBluetoothUuid &characteristic, const QByteArray &value, int status);
    void CharacteristicWritten(const QBluetoothUuid &characteristic, int status);
    void ReceiveData(const QByteArray &chunk);
    // Counts n credits as granted (or one as used, for -1) under the credit lock; returns n.
    int ReserveReadCredits(int n);
    // Writes a grant counted before to the box; outside the credit lock.
    void GrantReadCredits(int n);
    void TopUpReadCredits();
    void AddWriteCredits(int n);
    void LogCredits(const char *name, int n, int total);
    bool Terminating() const { return FTerminate; }
    // Waits on an auto-reset event; true when it was signalled.
    bool WaitFor(bool &event, int milliseconds);
    void ReportError(std::exception_ptr error);

    IBleLink &FDevice;
    bool FConnected = false;
    bool FTransmit = false;
    std::mutex FEventMutex;
    std::condition_variable FEvent;
    int FReadCredits = 0;
    std::atomic<int> FWriteCredits{0};
    TChunkQueue &FWriteBuffer;
    TChunkQueue &FReadBuffer;
    std::atomic<bool> FReady{false};
    std::atomic<bool> FEnded{false};
    int FCloseCounter = 0;
    std::atomic<bool> FDelayedTerminate{false};
    std::atomic<bool> FTerminate{false};
    std::mutex FHandlerMutex;
    TThreadError FOnError;
    TEnded FOnEnded;
    // Guards FReadCredits and the read queue's length between the radio's and this thread; never held
    // while waiting for the radio.
    std::mutex FCreditMutex;
    bool FNotifyData = false;
    bool FNotifyCredits = false;
};

// Feeds boxes into the device list: the paired boxes that the system's Bluetooth service knows, when
// the list is scanned, and every box that advertises, through discovery under the device manager's
// lock. A paired box that is silent is listed, but can be opened only after discovery has seen it.
class TBleManager : public TClassManager
{
public:
    // bus: where the system's Bluetooth service is asked for the paired boxes.
    TBleManager(TDeviceMan &manager, TMonitor &managerLock, std::unique_ptr<IBleRadio> radio,
                QDBusConnection bus = QDBusConnection::systemBus());
    ~TBleManager() override;

    void ScanDevices(TScanMode scanMode) override;
    // The discovery handler; runs on a thread of the radio.
    void DeviceDiscovered(std::unique_ptr<IBleLink> link);
    bool Discovering() const { return FDiscover; }

private:
    // Lists the paired boxes with the data service: a listed one becomes known again (dsNotOpen),
    // another is added. Under the device manager's lock, as every list scan.
    void ScanSystemDevices();
    void StartDiscovery();
    void StopDiscovery();

    TMonitor &FManagerLock;
    std::unique_ptr<IBleRadio> FManager;
    QDBusConnection FBus;
    std::atomic<bool> FDiscover{false};
};
