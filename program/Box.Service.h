#pragma once

#include "box/transport/Sensor.BleLink.h"

#include <memory>

class ISymbolLookup;
class TOptions;
class TPortOptions;

// The measuring boxes of the running program: the device manager over the program's port options and
// the sensor service with its device-change monitor, installed for the life of this object. The main
// slot works with the simulated box only while the debug flag debugSensorSimulation is set; without a
// box and without the flag it measures nothing. Made on the main thread after the options are loaded
// and before the main window; freed after the main window.
// The service gets the family of each standard from the measurement layer's standards table.
class TBoxService
{
public:
    // options: the program's options, which outlive this object; radio: this computer's Bluetooth LE
    // radio, none for serial and FTDI boxes only; symbols: the firmware symbols that name configuration
    // parameters in the traffic log (they outlive this object; nullptr: by number).
    TBoxService(TOptions &options, std::unique_ptr<IBleRadio> radio, ISymbolLookup *symbols);
    ~TBoxService();
    TBoxService(const TBoxService &) = delete;
    TBoxService &operator=(const TBoxService &) = delete;

private:
    std::unique_ptr<TPortOptions> FPorts;
};
