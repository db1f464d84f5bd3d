/*
 * Joins the window to the transport layer: it gets a function that lists devices by type, and a
 * notifier calls it on changes.
 */
#include "program/Device.Window.h"

#include "app/main/Sensor.Manager.Form.h"
#include "box/transport/Sensor.DeviceNotify.h"
#include "box/transport/Sensor.Report.h"

namespace {

std::vector<std::unique_ptr<TDeviceItem>> SystemReport(TDeviceType type)
{
    TDeviceReport report;
    report.Report(type);
    std::vector<std::unique_ptr<TDeviceItem>> devices;
    // Copied item by item, since the report is a local that ends here.
    for (const auto &item : report.List())
        devices.push_back(std::make_unique<TDeviceItem>(*item));
    return devices;
}

} // namespace

QWidget *NewDeviceWindow(QWidget *owner)
{
    auto *form = new TFormDeviceManager(owner, SystemReport);
    // A child of the window: the notices end with it.
    new TDeviceNotify([form] { form->DeviceChanged(); }, form);
    return form;
}
