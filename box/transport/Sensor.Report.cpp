/*
 * Lists the system's devices of one kind with their properties. Report empties FList and branches:
 * USB, Bluetooth and serial devices are enumerated through udev in ReportClass, FTDI chips through
 * the driver library in ReportD2xx. Both paths build an item completely before they append it, so
 * the list holds no half-filled entry. Text and AddDetail work as a pair: a property the system
 * does not know becomes an empty string, and an empty string adds no detail row.
 */
#include "box/transport/Sensor.Report.h"

#include "box/transport/D2XX.h"
#include "box/transport/Udev.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <cerrno>
#include <cstring>

namespace {
// libudev returns null for a property or attribute that a device lacks; the empty string made from
// it lets the callers test with isEmpty alone.
QString Text(const char *value)
{
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

void AddDetail(TDeviceItem &item, const QString &name, const QString &value)
{
    if (!value.isEmpty())
        item.Details.append({name, value});
}

// Expects a positive errno value, so callers negate the negative results of libudev first.
[[noreturn]] void RaiseListError(int code)
{
    throw Exception(
        QCoreApplication::translate("Sensor.Report", "Liste der Geräte kann nicht abgerufen werden: (%1) %2")
            .arg(code)
            .arg(QString::fromLocal8Bit(strerror(code))));
}

// Pads with zeros to at least the given number of digits and never cuts: Hex(0x2A, 8) gives
// "0000002A", while Hex(0x123, 2) keeps all three digits.
QString Hex(uint32_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}
} // namespace

void TDeviceReport::Report(TDeviceType deviceType)
{
    // Frees the items of the previous report, so pointers taken from List() do not outlive the
    // next call. It also means that a report that raises leaves no old entries behind.
    FList.clear();
    switch (deviceType) {
    case devUSB:
        ReportClass("usb", "usb_device", devUSB);
        break;
    case devBLE:
        // Without a device type nothing is filtered within the subsystem, so adapters are listed
        // along with the devices.
        ReportClass("bluetooth", nullptr, devBLE);
        break;
    case devCOM:
        ReportClass("tty", nullptr, devCOM);
        break;
    case devD2XX:
        ReportD2xx();
        break;
    }
}

void TDeviceReport::ReportClass(const char *subsystem, const char *devType, TDeviceType deviceType)
{
    const UdevPtr context(udev_new());
    // The fallback keeps the message from reporting error 0 when errno was not set.
    if (!context)
        RaiseListError(errno ? errno : ENOMEM);
    const UdevEnumeratePtr enumerate(udev_enumerate_new(context.get()));
    udev_enumerate_add_match_subsystem(enumerate.get(), subsystem);
    if (devType)
        udev_enumerate_add_match_property(enumerate.get(), "DEVTYPE", devType);
    if (const int result = udev_enumerate_scan_devices(enumerate.get()); result < 0)
        RaiseListError(-result);
    udev_list_entry *entry = nullptr;
    // The entries belong to the enumeration, which therefore has to live until the loop ends.
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        const UdevDevicePtr device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        // A device can be unplugged between the scan and this lookup; it is skipped and the rest
        // are still listed.
        if (!device)
            continue;
        udev_device *dev = device.get();
        // Serial ports without a device behind them (the unused legacy ports) are no devices.
        if (deviceType == devCOM && !udev_device_get_parent(dev))
            continue;
        auto item = std::make_unique<TDeviceItem>();
        item->DevType = deviceType;
        item->Name = Text(udev_device_get_sysname(dev));
        const QString reported = Text(udev_device_get_sysattr_value(dev, "product"));
        const QString model = Text(udev_device_get_property_value(dev, "ID_MODEL_FROM_DATABASE"));
        const QString vendor = Text(udev_device_get_property_value(dev, "ID_VENDOR_FROM_DATABASE"));
        const QString instance = Text(udev_device_get_syspath(dev));
        // The first line is the best name at hand: the device's own product text, then the
        // hardware database's model, then the kernel name. The system path follows on a second
        // line.
        item->Description = (!reported.isEmpty() ? reported
                             : !model.isEmpty()  ? model
                                                 : item->Name) +
                            QStringLiteral("\r\n") + instance;
        // udev counts in microseconds and gives 0 when the time is unknown. An age of 90,000,000
        // becomes 90,000 ms, a time one and a half minutes ago; 0 leaves the Time row out.
        const qint64 ageMs = static_cast<qint64>(udev_device_get_usec_since_initialized(dev) / 1000);
        const QString time = ageMs > 0
                                 ? QLocale::system().toString(QDateTime::currentDateTime().addMSecs(-ageMs),
                                                              QLocale::ShortFormat)
                                 : QString();
        // The parent is borrowed from the child device and must not be released, hence no
        // UdevDevicePtr here.
        udev_device *parent = udev_device_get_parent(dev);
        AddDetail(*item, QStringLiteral("Name"), item->Name);
        AddDetail(*item, QStringLiteral("Description"), model);
        AddDetail(*item, QStringLiteral("Reported"), reported);
        AddDetail(*item, QStringLiteral("Manufacturer"),
                  !vendor.isEmpty() ? vendor : Text(udev_device_get_sysattr_value(dev, "manufacturer")));
        AddDetail(*item, QStringLiteral("Service"), Text(udev_device_get_driver(dev)));
        AddDetail(*item, QStringLiteral("Enum Name"), Text(udev_device_get_subsystem(dev)));
        AddDetail(*item, QStringLiteral("Time"), time);
        AddDetail(*item, QStringLiteral("Location"), Text(udev_device_get_sysattr_value(dev, "devpath")));
        AddDetail(*item, QStringLiteral("Location Path"),
                  Text(udev_device_get_property_value(dev, "ID_PATH")));
        AddDetail(*item, QStringLiteral("Instance"), instance);
        AddDetail(*item, QStringLiteral("Parent"),
                  parent ? Text(udev_device_get_syspath(parent)) : QString());
        AddDetail(*item, QStringLiteral("Path"), Text(udev_device_get_devnode(dev)));
        FList.push_back(std::move(item));
    }
}

void TDeviceReport::ReportD2xx()
{
    // The info list has to be created before the chips are read, because the index counts in it.
    // This call stands outside the try block: if it raises, the whole report fails and not just
    // one chip.
    TD2XX &d2xx = TD2XX::GetInstance();
    const uint32_t count = d2xx.CreateDeviceInfoList();
    for (uint32_t index = 0; index < count; ++index) {
        try {
            auto item = std::make_unique<TDeviceItem>();
            item->DevType = devD2XX;
            const TD2XX::TDeviceInfoNode node = d2xx.GetDeviceInfoDetail(index);
            item->Name = node.Description.isEmpty() ? QStringLiteral("Device %1").arg(index)
                                                    : QString::fromLatin1(node.Description);
            AddDetail(*item, QStringLiteral("Name"), item->Name);
            if (node.LocID != 0) {
                // The port number can only be asked of an open chip, so it is opened briefly. The
                // chip must be closed on both ways out, or it would stay open after the report.
                d2xx.Open(static_cast<int>(index));
                try {
                    AddDetail(*item, QStringLiteral("Port"),
                              QStringLiteral("COM%1").arg(d2xx.GetComPortNumber()));
                } catch (...) {
                    d2xx.Close();
                    // Passed on to the outer handler, which drops the whole item when it is an
                    // EFT_Error, including the details added so far.
                    throw;
                }
                d2xx.Close();
            }
            item->Description = QString::fromLatin1(node.SerialNumber);
            AddDetail(*item, QStringLiteral("Location"), Hex(node.LocID, 8));
            AddDetail(*item, QStringLiteral("SerialNumber"), item->Description);
            AddDetail(*item, QStringLiteral("DeviceType"), QString::number(node.DeviceType));
            AddDetail(*item, QStringLiteral("Flags"), Hex(node.Flags, 2));
            AddDetail(*item, QStringLiteral("ID"), Hex(node.ID, 8));
            AddDetail(*item, QStringLiteral("DeviceHandle"),
                      Hex(static_cast<uint32_t>(node.DeviceHandle), 8));
            FList.push_back(std::move(item));
        } catch (const EFT_Error &) {
            // A chip that cannot be read is left out of the report.
        }
    }
}
