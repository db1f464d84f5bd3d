#pragma once

#include <QBluetoothUuid>
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothDeviceInfo;
class QObject;

// The Bluetooth LE radio as the box transport needs it, behind interfaces of our own so that the
// tests can stand in for the radio. The Qt Bluetooth implementations run the Qt objects on a thread
// of their own with an event loop; their events arrive on that thread.

// Characteristic N of the box firmware's data family, 0000000N-0000-1000-8000-008025000000.
QBluetoothUuid BleCharacteristicUuid(int number);

// One box's GATT connection (a discovered device object).
class IBleLink
{
public:
    struct THandlers
    {
        // A notification or read of a characteristic; status 0 is success.
        std::function<void(const QBluetoothUuid &characteristic, const QByteArray &value, int status)> Read;
        std::function<void(const QBluetoothUuid &characteristic, int status)> Written;
        std::function<void()> Connected;
        std::function<void()> Disconnected;
    };

    virtual ~IBleLink() = default;
    // The box's address as 12 hexadecimal digits.
    virtual QString Identifier() const = 0;
    // The local name of the advertisement.
    virtual QString LocalName() const = 0;
    // Empty handlers clear them; after that no handler runs any more.
    virtual void SetHandlers(THandlers handlers) = 0;
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    // True when the service was found holding all four characteristics 1 to 4 of the data family.
    // Does not wait for the radio: while they are not found, each call searches again unless a
    // search still runs.
    virtual bool FindCharacteristics(const QBluetoothUuid &service) = 0;
    // Switches notifications of characteristic N (1 to 4) on or off.
    virtual void SetNotifications(int number, bool on) = 0;
    // Writes the value to characteristic N (1 to 4) with a write confirmation.
    virtual void WriteValue(int number, const QByteArray &value) = 0;
};

// The discovery of advertising boxes.
class IBleRadio
{
public:
    using TDiscovered = std::function<void(std::unique_ptr<IBleLink> link)>;

    virtual ~IBleRadio() = default;
    virtual bool GattClientSupported() const = 0;
    // Starts a discovery without time limit, filtered by the service; an adapter failure raises.
    virtual void StartDiscovery(const QBluetoothUuid &service, TDiscovered discovered) = 0;
    virtual void StopDiscovery() = 0;
};

// The radio of this computer through Qt Bluetooth.
std::unique_ptr<IBleRadio> CreateQtBleRadio();
// A link to the box of a discovered advertisement; it takes a thread of its own only once connected.
std::unique_ptr<IBleLink> CreateQtBleLink(const QBluetoothDeviceInfo &info);
// Hands every first and every later advertisement of a box with the service to discovered, on the
// context's thread.
void ForwardAdvertisements(QBluetoothDeviceDiscoveryAgent &agent, QObject *context,
                           const QBluetoothUuid &service, IBleRadio::TDiscovered discovered);
