#pragma once

#include "box/protocol/Sensor.DeviceItem.h"

#include <memory>
#include <vector>

// The system devices of one kind with their properties, for the device window of the box windows:
// USB devices, Bluetooth devices and adapters, serial ports (from udev) and the chips of the FTDI
// driver library.

class TDeviceReport
{
public:
    // Fills the list anew. Raises when the system's device list cannot be had; a failing FTDI chip is
    // left out.
    void Report(TDeviceType deviceType);
    const std::vector<std::unique_ptr<TDeviceItem>> &List() const { return FList; }

private:
    void ReportClass(const char *subsystem, const char *devType, TDeviceType deviceType);
    void ReportD2xx();

    std::vector<std::unique_ptr<TDeviceItem>> FList;
};
