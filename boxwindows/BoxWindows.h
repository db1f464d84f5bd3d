#pragma once

#include "box/transport/Sensor.Manager.h"

#include <memory>

class TFormManager;
class TMeas;
class TOptions;
class TSensorServer;

// What the box windows take from the program: its options and the measurement of the main window into
// which finished measurements are filed. One object while the program runs, made after the main
// window. Main thread only.
class TBoxWindows
{
public:
    TBoxWindows(TOptions &options, TMeas &meas);
    ~TBoxWindows();
    TBoxWindows(const TBoxWindows &) = delete;
    TBoxWindows &operator=(const TBoxWindows &) = delete;

    // The object of the running program; raises Exception when there is none.
    static TBoxWindows &Current();

    TOptions &Options() const { return FOptions; }
    TMeas &Meas() const { return FMeas; }

    // Binds the box windows to the names the main window registered ("Measure", "Offset", ...).
    static void RegisterForms(TFormManager &manager);

private:
    TOptions &FOptions;
    TMeas &FMeas;
};

// The program's device manager and sensor service, installed for the life of the object: the ports and
// the simulated box as the options and debug flags choose them.
class TBoxService : private IPortOptions
{
public:
    explicit TBoxService(TOptions &options);
    ~TBoxService() override;
    TBoxService(const TBoxService &) = delete;
    TBoxService &operator=(const TBoxService &) = delete;

private:
    QString Port() const override;
    QString RefPort() const override;
    void SwapPorts() override;
    bool SensorSimulation() const override;

    TOptions &FOptions;
};
