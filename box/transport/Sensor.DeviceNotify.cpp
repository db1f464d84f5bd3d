/*
 * Turns udev events into one callback per burst: the constructor sets up a filtered monitor and
 * watches its socket, and Receive empties the socket when the event loop reports data. If a step
 * of the setup fails, no notifier exists and Active stays false.
 */
#include "box/transport/Sensor.DeviceNotify.h"

#include <QSocketNotifier>

TDeviceNotify::TDeviceNotify(std::function<void()> changed, QObject *parent)
    : TDeviceNotify({{"tty", nullptr}, {"usb", "usb_device"}, {"bluetooth", nullptr}}, std::move(changed),
                    parent)
{}

TDeviceNotify::TDeviceNotify(const std::vector<TFilter> &filters, std::function<void()> changed,
                             QObject *parent)
    : QObject(parent), m_changed(std::move(changed)), m_udev(udev_new())
{
    if (!m_udev)
        return;
    m_monitor.reset(udev_monitor_new_from_netlink(m_udev.get(), "udev"));
    if (!m_monitor)
        return;
    for (const TFilter &filter : filters)
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor.get(), filter.Subsystem, filter.DevType);
    // The filters are in place before receiving starts, so no unfiltered event can slip into the
    // queue.
    if (udev_monitor_enable_receiving(m_monitor.get()) < 0) {
        m_monitor.reset();
        return;
    }
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor.get()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TDeviceNotify::Receive);
}

TDeviceNotify::~TDeviceNotify() = default;

void TDeviceNotify::Receive()
{
    // Several events of one plug-in arrive together; one notification covers them all.
    bool any = false;
    while (const UdevDevicePtr device{udev_monitor_receive_device(m_monitor.get())})
        any = true;
    // A wake-up whose events were all filtered out leaves any false and causes no rescan.
    if (any && m_changed)
        m_changed();
}
