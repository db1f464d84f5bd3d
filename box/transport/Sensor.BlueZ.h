#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

// The Bluetooth devices that the system's Bluetooth service knows, read over D-Bus from its object
// manager (service "org.bluez", object "/", GetManagedObjects): one entry per object with the
// interface org.bluez.Device1, whether it is in reach or not.

struct TBlueZDevice
{
    // "AA:BB:CC:DD:EE:FF" as the service gives it; not checked here.
    QString Address;
    QString Name;
    bool Paired = false;
    // The service UUIDs the system learnt from the device, as texts.
    QStringList Uuids;
};

// The known devices on bus (the system bus in the program). A service that is missing, does not
// answer within timeout or answers with another layout gives an empty list; nothing raises. Blocks
// the calling thread for at most timeout; any thread may call it.
std::vector<TBlueZDevice> BlueZDevices(const QDBusConnection &bus,
                                       std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
