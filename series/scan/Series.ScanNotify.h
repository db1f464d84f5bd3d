#pragma once

#include <QFile>
#include <QObject>

#include <functional>

class QSocketNotifier;

// Tells when a scanner may have come or gone: a serial port, a USB device or a block device was added,
// removed or changed (udev's events: desk scanners come as serial ports or USB devices, batch scanners
// as drives), or a file system was mounted or unmounted (the mount table changed; a drive becomes
// readable only once it is mounted, which comes later than the device's event). Lives on the thread that
// creates it and calls the handler there. Without udev or the mount table only the other source reports.
class TScanNotify : public QObject
{
public:
    explicit TScanNotify(std::function<void()> changed, QObject *parent = nullptr,
                         const QString &mountTable = QStringLiteral("/proc/self/mounts"));
    ~TScanNotify() override;

    bool WatchesMounts() const { return FMountNotifier != nullptr; }

private:
    QFile FMounts;
    QSocketNotifier *FMountNotifier = nullptr;
};
