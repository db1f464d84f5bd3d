/*
 * Installs the device manager and then the sensor service as the program's current instances, with
 * an adapter that answers the manager's port questions from the options.
 */
#include "program/Box.Service.h"

#include "app/options/Unit_Options.h"
#include "box/service/Sensor.Service.h"
#include "box/transport/Sensor.BleLink.h"
#include "box/transport/Sensor.Manager.h"
#include "foundation/base/DebugFlags.h"
#include "measurement/Rule.BoxStandards.h"

// The port options of the program's options, as the device manager chooses by them.
class TPortOptions : public IPortOptions
{
public:
    explicit TPortOptions(TOptions &options) : FOptions(options) {}

    QString Port() const override { return FOptions.Port; }
    QString RefPort() const override { return FOptions.RefPort; }
    void SwapPorts() override { FOptions.SwapPorts(); }
    bool SensorSimulation() const override { return HasDebugFlag(debugSensorSimulation); }

private:
    // A reference, so a port changed in the options shows at the next call.
    TOptions &FOptions;
};

TBoxService::TBoxService(TOptions &options, std::unique_ptr<IBleRadio> radio, ISymbolLookup *symbols)
    : FPorts(std::make_unique<TPortOptions>(options))
{
    TDeviceManager::Install(TDeviceManager::Create(*FPorts, std::move(radio)));
    TSensorServer::Install(std::make_unique<TSensorServer>(options, BoxStandardLookup(), symbols));
}

TBoxService::~TBoxService()
{
    // Reverse order of the constructor; FPorts, which the manager was given by reference, is freed
    // only after this body.
    TSensorServer::Uninstall();
    TDeviceManager::Uninstall();
}
