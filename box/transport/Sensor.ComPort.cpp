/*
 * Drives a box on a serial port and keeps the device list up to date with such ports. Conversation
 * calls go through a device to its TComm, whose EOSError comes back as ESensor. A list scan
 * collects ports from udev and from the system's port list, and the port name decides whether an
 * entry is updated or added. FTDI ports whose product text names no model are looked up later
 * through D2XX, where the USB location is the key that ties a chip to its port. The same key
 * serves to write a new description into the chip.
 */
#include "box/transport/Sensor.ComPort.h"

#include "box/protocol/Sensor.Decoder.h"
#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"
#include "box/transport/D2XX.h"
#include "box/transport/Udev.h"
#include "foundation/base/DebugFlags.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

// The port name here is only a filler: OpenPort sets the real one before it opens. The two sets
// differ in the baud rate alone.
const TCommParam LowSpeedParam{QStringLiteral("COM1"), 38400, 8, 0, 2, 1};
const TCommParam HighSpeedParam{QStringLiteral("COM1"), 115200, 8, 0, 2, 1};
const TCommTimeouts BoxTimeouts{5, 0, 32, 0, 32};

namespace {
const QString MakerPrefix = QStringLiteral("Quarnetix ");

// Copies the caught error to the heap so that it outlives the catch block as the cause inside an
// ESensor.
std::shared_ptr<const Exception> Inner(const EOSError &error)
{
    return std::make_shared<EOSError>(error);
}
} // namespace

// The prefix must match in letter case too; at most 32 characters after it are compared with the
// model names.
TBoxType ModelFromDescription(const QString &description)
{
    if (!description.startsWith(MakerPrefix))
        return btNone;
    return ModelFromName(description.mid(MakerPrefix.size(), 32));
}

TBoxType ModelFromName(const QString &text)
{
    TBoxType result = btNone;
    // The loop does not stop at a match, so the last one wins. Should one model's name begin
    // another's, the longer name has to come later in this list.
    for (const TBoxType type : {btOTR2, btOTR2_2, btOT3})
        if (text.startsWith(QLatin1String(BoxModel(type).Name)))
            result = type;
    return result;
}

// Packs bus and port path into one number, four bits per step, to compare with the location D2XX
// reports. Bus 1 with path "1.4" gives 0x1, 0x11, then 0x114. The bus and at most seven ports fill
// the 32 bits; a value above 15 would spill into its neighbour. 0 means unknown and cannot arise
// from a valid path, as the bus is at least 1.
uint32_t UsbLocation(int busNumber, const QString &portPath)
{
    if (busNumber <= 0 || busNumber > 15 || portPath.isEmpty())
        return 0;
    uint32_t location = static_cast<uint32_t>(busNumber);
    const QStringList ports = portPath.split(QLatin1Char('.'));
    if (ports.size() > 7)
        return 0;
    for (const QString &part : ports) {
        bool ok = false;
        const int port = part.toInt(&ok);
        if (!ok || port < 1 || port > 15)
            return 0;
        location = location * 16 + static_cast<uint32_t>(port);
    }
    return location;
}

TComDevice::TComDevice(const TComPort &comPort)
    : FPort(comPort), FComm(std::make_unique<TComm>(LowSpeedParam, BoxTimeouts))
{
    FFeatures = {dfHasBaudrate};
    FLastSeen = comPort.LastSeen;
    FDescription = comPort.Description;
    FState = dsActive;
}

TComDevice::~TComDevice() = default;

QString TComDevice::Name() const
{
    return FPort.PortName;
}

QString TComDevice::MenuName() const
{
    if (BoxType() != btNone)
        return QStringLiteral("%1 (%2)").arg(FPort.PortName, QLatin1String(BoxModel(BoxType()).Name));
    return QStringLiteral("%1 (\?\?\?)").arg(FPort.PortName);
}

QString TComDevice::Identifier() const
{
    return FPort.PortName;
}

TBoxType TComDevice::BoxType() const
{
    return FPort.BoxType;
}

void TComDevice::SetBoxType(TBoxType value)
{
    FPort.BoxType = value;
}

bool TComDevice::IsFTDI() const
{
    return FPort.IsFTDI;
}

// Such a device is a candidate for ScanIdleDevices: a chip is there, but its text named no model.
bool TComDevice::IsIdle() const
{
    return FPort.IsFTDI && FPort.BoxType == btNone;
}

uint32_t TComDevice::Location() const
{
    return FPort.Location;
}

void TComDevice::Open()
{
    try {
        OpenPort();
    } catch (const EOSError &error) {
        throw ESensor(errNoPort, Name(), Inner(error));
    }
}

// Leaves EOSError untranslated, because its callers report it differently: Open as errNoPort,
// SwitchBaudrate as errComm.
void TComDevice::OpenPort()
{
    TDevice::Open();
    FNoWakeUp = false;
    FComm->SetPort(FPort.PortName);
    FComm->Open();
    FComm->SetRTS(rtsToggle);
}

void TComDevice::Close()
{
    TDevice::Close();
    FNoWakeUp = false;
    FComm->Close();
}

bool TComDevice::IsOpen()
{
    return FComm->IsOpen();
}

int SerialWaitTime(TJob job)
{
    switch (job) {
    case jobKalib:
        return 150;
    case jobStream:
        return 200;
    default:
        return 50;
    }
}

int TComDevice::StdWaitTime(TJob job) const
{
    return SerialWaitTime(job);
}

// The parameters are given to TComm at construction, so a change of speed needs a new object and a
// reopened port. The port ends up open even if it was closed before, and a preceding NoWakeUp is
// cancelled.
void TComDevice::SwitchBaudrate(bool high)
{
    const TCommParam &param = high ? HighSpeedParam : LowSpeedParam;
    Close();
    FComm = std::make_unique<TComm>(param, BoxTimeouts);
    try {
        OpenPort();
    } catch (const EOSError &error) {
        throw ESensor(errComm, uint8_t{0}, Inner(error));
    }
    TLogger::MessageFmt(QStringLiteral("Baudrate = %d"), {param.BaudRate});
}

void TComDevice::WakeUp()
{
    if (FNoWakeUp)
        return;
    try {
        FComm->PulseRTS();
    } catch (const EOSError &error) {
        throw ESensor(errComm, uint8_t{0}, Inner(error));
    }
}

// Holds until the next Open, Close or SwitchBaudrate clears the flag; until then WakeUp does
// nothing. The flag is set first, so it stays set even if the RTS call fails.
void TComDevice::NoWakeUp()
{
    FNoWakeUp = true;
    try {
        FComm->SetRTS(rtsDisable);
    } catch (const EOSError &error) {
        throw ESensor(errComm, uint8_t{0}, Inner(error));
    }
}

int TComDevice::Read(TPage &page)
{
    try {
        return FComm->Read(page.data(), static_cast<int>(page.size()), kFrameEnd);
    } catch (const EOSError &error) {
        throw ESensor(errComm, uint8_t{0}, Inner(error));
    }
}

void TComDevice::Write(const TPage &page, int size)
{
    try {
        FComm->Write(page.data(), size);
    } catch (const EOSError &error) {
        throw ESensor(errComm, uint8_t{0}, Inner(error));
    }
}

// The port name and the FTDI mark stay this device's own; only what describes the attached box is
// taken over.
void TComDevice::Assign(const TDevice &device)
{
    TDevice::Assign(device);
    FPort.Location = device.Location();
    FPort.Description = device.Description();
    FPort.BoxType = device.BoxType();
}

void TComManager::ScanDevices(TScanMode scanMode)
{
    if (scanMode != smList)
        return;
    // The FTDI pass has to come first. The plain pass would add a new port without a description,
    // and AddOrUpdate would then take the differing text for another device and list the port
    // twice.
    ScanFtdiPorts();
    ScanSystemPorts();
}

void TComManager::ScanFtdiPorts()
{
    const UdevPtr context(udev_new());
    if (!context)
        return;
    const UdevEnumeratePtr enumerate(udev_enumerate_new(context.get()));
    udev_enumerate_add_match_subsystem(enumerate.get(), "tty");
    udev_enumerate_add_match_property(enumerate.get(), "ID_USB_DRIVER", "ftdi_sio");
    if (udev_enumerate_scan_devices(enumerate.get()) < 0)
        return;
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        // A device can vanish between the enumeration and this lookup, so the result may be null;
        // the node and product checks below then skip the entry.
        const UdevDevicePtr tty(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        const char *node = tty ? udev_device_get_devnode(tty.get()) : nullptr;
        // The parent belongs to the tty device and is not referenced separately.
        udev_device *usb =
            tty ? udev_device_get_parent_with_subsystem_devtype(tty.get(), "usb", "usb_device") : nullptr;
        const char *product = usb ? udev_device_get_sysattr_value(usb, "product") : nullptr;
        if (!node || !product)
            continue;
        TComPort port;
        port.PortName = QString::fromLocal8Bit(node);
        port.IsFTDI = true;
        port.Description = QString::fromUtf8(product);
        const char *bus = udev_device_get_sysattr_value(usb, "busnum");
        const char *path = udev_device_get_sysattr_value(usb, "devpath");
        // A missing bus number or path ends up as location 0, which keeps ProgramDevice away from
        // the port.
        port.Location = UsbLocation(bus ? QByteArray(bus).trimmed().toInt() : 0,
                                    path ? QString::fromLatin1(path).trimmed() : QString());
        // Microseconds become milliseconds: 5,000,000 since initialization gives 5000, so LastSeen
        // lies five seconds back, when the USB device appeared rather than when it was scanned.
        const qint64 age = static_cast<qint64>(udev_device_get_usec_since_initialized(usb) / 1000);
        port.LastSeen = QDateTime::currentDateTime().addMSecs(-age);
        // With the debug flag the model stays btNone, which makes the port idle and sends it
        // through the D2XX lookup.
        port.BoxType = HasDebugFlag(debugKeineBoxKennung) ? btNone : ModelFromDescription(port.Description);
        AddOrUpdate(port);
    }
}

void TComManager::ScanSystemPorts()
{
    for (const QString &name : GetSerialPorts()) {
        // A known port keeps its details and only becomes active. A new one is added as non-FTDI
        // with location 0, so it is neither idle nor programmable.
        if (TDevice *device = FDeviceManager.InList(name))
            device->SetState(dsActive);
        else
            FDeviceManager.Add(std::make_unique<TComDevice>(TComPort{name, {}, btNone, false, 0, {}}));
    }
}

// The same name with the same description counts as the same device come back. With another
// description the old entry stays in the list as dsReplaced and the port gets a new entry.
void TComManager::AddOrUpdate(const TComPort &port)
{
    TDevice *device = FDeviceManager.InList(port.PortName);
    if (!device) {
        FDeviceManager.Add(std::make_unique<TComDevice>(port));
        return;
    }
    device->SetState(dsActive);
    if (device->Description() != port.Description) {
        device->SetState(dsReplaced);
        FDeviceManager.Add(std::make_unique<TComDevice>(port));
    }
}

// Returns false, with no device touched, while some chip is listed without a location. Past that
// check no entry has location 0, so a device of unknown location matches nothing.
bool TComManager::ScanIdleDevices(const std::vector<TDevice *> &devices)
{
    const bool done = ReadD2xxList();
    TLogger::MessageFmt(QStringLiteral("Idle-Scan: Done=%s"), {done});
    if (!done)
        return false;
    for (TDevice *device : devices)
        if (device->IsIdle())
            IdentifyIdleDevice(*device);
    return true;
}

bool TComManager::ReadD2xxList()
{
    bool done = true;
    // Starts from an empty list on each read. A library error is only logged: entries read before
    // it remain, and it does not by itself turn the result false.
    FD2xxDevices.emplace();
    try {
        TD2XX &d2xx = TD2XX::GetInstance();
        const uint32_t count = d2xx.CreateDeviceInfoList();
        for (uint32_t index = 0; index < count; ++index) {
            const TD2XX::TDeviceInfoNode node = d2xx.GetDeviceInfoDetail(index);
            if (node.LocID == 0)
                done = false;
            if (node.DeviceType == TD2XX::DeviceTypeXSeries)
                FD2xxDevices->push_back({node.LocID, QString::fromLatin1(node.Description)});
        }
    } catch (const Exception &error) {
        TLogger::Message(error.message());
    }
    return done;
}

void TComManager::IdentifyIdleDevice(TDevice &device)
{
    if (!FD2xxDevices)
        return;
    for (const TD2xxDevice &chip : *FD2xxDevices)
        if (chip.Location == device.Location()) {
            device.SetDescription(chip.Description);
            device.SetBoxType(ModelFromDescription(chip.Description));
            return;
        }
}

void TComManager::ProgramDevice(TDevice &device)
{
    // Goes on only if there is a known model to write that differs from the present one, and a
    // location by which to find the chip.
    if (!device.IsFTDI() || device.VersBoxType() == btNone || device.BoxType() == device.VersBoxType() ||
        device.Location() == 0)
        return;
    if (!FD2xxDevices && !ReadD2xxList())
        return;
    const auto chip = std::find_if(FD2xxDevices->begin(), FD2xxDevices->end(), [&](const TD2xxDevice &entry) {
        return entry.Location == device.Location();
    });
    if (chip == FD2xxDevices->end())
        return;
    try {
        // The serial port is released before D2XX opens the same chip; it is not reopened here.
        device.Close();
        const QString text = MakerPrefix + QLatin1String(BoxModel(device.VersBoxType()).Name);
        ProgramDescription(device.Location(), text);
        // Reached only after successful programming, so after a failure the models still differ
        // and a later call can try again.
        device.SetDescription(text);
        device.SetBoxType(device.VersBoxType());
    } catch (const std::exception &error) {
        // The user asked for it and learns why the chip kept its description.
        TLogger::Error(error);
        ReadD2xxList();
        throw;
    }
    // Brings the cached list in line with the chip's new description.
    ReadD2xxList();
}

void TComManager::ProgramDescription(uint32_t location, const QString &text)
{
    TD2XX &d2xx = TD2XX::GetInstance();
    d2xx.OpenByLocation(location);
    try {
        const TFT_DeviceInfo info = d2xx.GetDeviceInfo();
        TLogger::Message(QStringLiteral("FDTI Description = %1").arg(QString::fromLatin1(info.Description)));
        // An equal text skips the EEPROM write.
        if (QString::fromLatin1(info.Description) != text) {
            TLogger::Message(QStringLiteral("Program FDTI Description := %1").arg(text));
            TFT_ProgramXSeries image = TFT_ProgramXSeries::ForDeviceType(info.DeviceType);
            TFT_ProgramInfo strings;
            // Reads the present contents first, so that programming writes the other settings and
            // strings back as they were and changes the description alone.
            d2xx.EEPROM_Read_XSeries(image, strings);
            strings.Description = text.toLatin1();
            d2xx.EEPROM_Program_XSeries(image, strings);
        }
    } catch (...) {
        // The chip is closed also when programming failed; that failure is the one worth reporting.
        try {
            d2xx.Close();
        } catch (const EFT_Error &) {
        }
        throw;
    }
    // Stands outside the try block, so a failure to close reaches the caller and does not lead to
    // a second close.
    d2xx.Close();
}
