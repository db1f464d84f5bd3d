#include "boxwindows/BoxWindows.h"

#include "app/Unit_Options.h"
#include "box/service/Sensor.Service.h"
#include "box/transport/Sensor.BleLink.h"
#include "boxwindows/Form_MessDiag.h"
#include "boxwindows/Form_Offset.h"
#include "boxwindows/Upload.Forms.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Exceptions.h"
#include "ui/FormManager.h"

namespace {
TBoxWindows *current = nullptr;
} // namespace

TBoxWindows::TBoxWindows(TOptions &options, TMeas &meas) : FOptions(options), FMeas(meas)
{
    current = this;
}

TBoxWindows::~TBoxWindows()
{
    if (current == this)
        current = nullptr;
}

TBoxWindows &TBoxWindows::Current()
{
    if (!current)
        throw Exception(QStringLiteral("Die Box-Fenster sind nicht eingerichtet"));
    return *current;
}

void TBoxWindows::RegisterForms(TFormManager &manager)
{
    manager.FormLook(QStringLiteral("Measure")).FormClass = [](QWidget *owner) -> QWidget * {
        return TFormSensor::New<TFormMessDiag>(owner);
    };
    manager.FormLook(QStringLiteral("Offset")).FormClass = TFormManager::FormClassOf<TFormOffset>();
    manager.FormLook(QStringLiteral("Upload")).FormClass = [](QWidget *owner) -> QWidget * {
        return TFormSensor::New<TFormUploadAll>(owner);
    };
    manager.FormLook(QStringLiteral("Upload.One")).FormClass = [](QWidget *owner) -> QWidget * {
        return TFormSensor::New<TFormUploadOne>(owner);
    };
}

TBoxService::TBoxService(TOptions &options) : FOptions(options)
{
    TDeviceManager::Install(TDeviceManager::Create(*this, CreateQtBleRadio()));
    TSensorServer::Install(std::make_unique<TSensorServer>(options));
}

TBoxService::~TBoxService()
{
    TSensorServer::Uninstall();
    TDeviceManager::Uninstall();
}

QString TBoxService::Port() const
{
    return FOptions.Port;
}

QString TBoxService::RefPort() const
{
    return FOptions.RefPort;
}

void TBoxService::SwapPorts()
{
    FOptions.SwapPorts();
}

bool TBoxService::SensorSimulation() const
{
    return HasDebugFlag(debugSensorSimulation);
}
