/*
 * Asks the system's Bluetooth service for its objects in one blocking D-Bus call and turns those
 * that are devices into TBlueZDevice entries. A failure at any stage, from an unconnected bus to
 * an unexpected layout, ends in an empty list, so callers cannot tell it from a system without
 * devices.
 */
#include "box/transport/Sensor.BlueZ.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace {
const QString Service = QStringLiteral("org.bluez");
const QString DeviceInterface = QStringLiteral("org.bluez.Device1");
// Object path -> interface -> property -> value.
const QString ManagedObjectsSignature = QStringLiteral("a{oa{sa{sv}}}");

// A property that the service leaves out becomes an empty text, false or an empty list, because
// value() then returns an invalid variant.
TBlueZDevice DeviceOf(const QVariantMap &properties)
{
    TBlueZDevice device;
    device.Address = properties.value(QStringLiteral("Address")).toString();
    device.Name = properties.value(QStringLiteral("Name")).toString();
    device.Paired = properties.value(QStringLiteral("Paired")).toBool();
    device.Uuids = properties.value(QStringLiteral("UUIDs")).toStringList();
    return device;
}
} // namespace

std::vector<TBlueZDevice> BlueZDevices(const QDBusConnection &bus, std::chrono::milliseconds timeout)
{
    if (!bus.isConnected())
        return {};
    const QDBusMessage call = QDBusMessage::createMethodCall(
        Service, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
        QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {};
    // Copied, since arguments() returns a temporary list whose element would not outlive this
    // statement.
    const QVariant first = reply.arguments().constFirst();
    if (!first.canConvert<QDBusArgument>())
        return {};
    // The layout is checked before anything is read: a mismatch would be read as default values.
    const QDBusArgument objects = first.value<QDBusArgument>();
    if (objects.currentSignature() != ManagedObjectsSignature)
        return {};
    std::vector<TBlueZDevice> devices;
    objects.beginMap();
    while (!objects.atEnd()) {
        QDBusObjectPath path;
        QMap<QString, QVariantMap> interfaces;
        objects.beginMapEntry();
        // The path has to be read although only the interfaces matter, as the argument is read
        // strictly in order.
        objects >> path >> interfaces;
        objects.endMapEntry();
        const auto device = interfaces.constFind(DeviceInterface);
        // Objects without the device interface, such as adapters, are passed over.
        if (device != interfaces.cend())
            devices.push_back(DeviceOf(*device));
    }
    objects.endMap();
    return devices;
}
