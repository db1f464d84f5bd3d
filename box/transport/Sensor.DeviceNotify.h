#pragma once

#include "box/transport/Udev.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

// Tells when serial ports, USB devices or Bluetooth adapters come or go, from the kernel's device
// events as udev passes them on. Lives on the thread that creates it (the main thread in the
// program) and calls the handler there; the device manager's DeviceChanged is the usual handler.
class TDeviceNotify : public QObject
{
    Q_OBJECT

public:
    // The devices of one udev subsystem, of one device type unless that is nullptr.
    struct TFilter
    {
        const char *Subsystem;
        const char *DevType;
    };

    explicit TDeviceNotify(std::function<void()> changed, QObject *parent = nullptr);
    // Tells of the devices the filters name.
    TDeviceNotify(const std::vector<TFilter> &filters, std::function<void()> changed,
                  QObject *parent = nullptr);
    ~TDeviceNotify() override;

    // False when the system offers no device events; the device list is then only scanned once.
    bool Active() const { return m_notifier != nullptr; }

private:
    void Receive();

    std::function<void()> m_changed;
    UdevPtr m_udev;
    UdevMonitorPtr m_monitor;
    QSocketNotifier *m_notifier = nullptr;
};
