#include "program/Program.h"

#include "box/service/Sensor.Service.h"
#include "box/transport/Sensor.BleLink.h"
#include "boxwindows/BoxWindows.Forms.h"
#include "database/Data.Main.h"
#include "remote/Local.Form.h"
#include "servicetools/Debugger.Symbols.h"
#include "servicetools/ServiceTools.h"
#include "ui/controls/FormManager.h"

TProgram::TProgram(TOptions &options, const QStringList &arguments)
    : FTrafficSymbols(TSymbols::Instance()), FBoxes(options, CreateQtBleRadio(), &FTrafficSymbols),
      FForm(options, arguments), FBoxWindows(options, FForm.Meas())
{
    FForm.SetLocalizer(&TFormLocal::Localize);
    FForm.SetOnLanguageSwitched(&TDataMain::SetLanguage);
    RegisterBoxForms(*TFormManager::Instance());
    RegisterServiceForms(*TFormManager::Instance());
    // The load action follows whether the main box keeps measurements.
    TSensorServer::Current().SetLoadVisible([this](bool visible) { FForm.SetLoadVisible(visible); });
    TSensorServer::Current().PortCheck();
}

TProgram::~TProgram()
{
    TSensorServer::Current().SetLoadVisible({});
}
