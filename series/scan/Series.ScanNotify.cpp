#include "series/scan/Series.ScanNotify.h"

#include "box/transport/Sensor.DeviceNotify.h"

#include <QSocketNotifier>

TScanNotify::TScanNotify(std::function<void()> changed, QObject *parent, const QString &mountTable)
    : QObject(parent), FMounts(mountTable)
{
    new TDeviceNotify({{"tty", nullptr}, {"usb", "usb_device"}, {"block", nullptr}}, changed, this);
    // The kernel marks the open mount table as changed (an exceptional condition for poll) after every
    // mount and unmount, and clears the mark when it has been polled.
    if (FMounts.open(QIODevice::ReadOnly)) {
        FMountNotifier = new QSocketNotifier(FMounts.handle(), QSocketNotifier::Exception, this);
        connect(FMountNotifier, &QSocketNotifier::activated, this, [changed] {
            if (changed)
                changed();
        });
    }
}

TScanNotify::~TScanNotify() = default;
