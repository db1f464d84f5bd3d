#include "program/Program.h"

#include "app/options/Unit_Options.h"
#include "box/service/Sensor.Service.h"
#include "box/transport/Sensor.BleLink.h"
#include "boxwindows/BoxWindows.Forms.h"
#include "database/Data.Main.h"
#include "foundation/base/Global.h"
#include "remote/Local.Form.h"
#include "servicetools/Debugger.Symbols.h"
#include "servicetools/ServiceTools.h"
#include "ui/controls/FormManager.h"

TProgram::TProgram(TOptions &options, const QStringList &arguments)
    : FTrafficSymbols(TSymbols::Instance()), FBoxes(options, CreateQtBleRadio(), &FTrafficSymbols),
      FForm(options, arguments), FPlugIns(ProgramFolder(), &FForm),
      FBoxWindows(options, FForm.Meas(), &FPlugIns)
{
    FForm.SetLocalizer(&TFormLocal::Localize);
    FForm.SetOnLanguageSwitched(&TDataMain::SetLanguage);
    FForm.SetPlugInHost(&FPlugIns);
    FForm.SetPlugInData(&FPlugIns);
    FPlugIns.Host().SetOnUpdateMenu([this] { FForm.UpdatePlugInMenus(); });
    // The plug-ins start in the program's language; the first switch is held back as the program's own
    // is when the start keeps the built-in texts.
    FPlugIns.SwitchLanguage(options.Locale());
    FForm.UpdatePlugInMenus();
    RegisterBoxForms(*TFormManager::Instance());
    RegisterServiceForms(*TFormManager::Instance());
    // The load action follows whether the main box keeps measurements.
    TSensorServer::Current().SetLoadVisible([this](bool visible) { FForm.SetLoadVisible(visible); });
    TSensorServer::Current().PortCheck();
}

TProgram::~TProgram()
{
    TSensorServer::Current().SetLoadVisible({});
    FForm.SetPlugInHost(nullptr);
    FForm.SetPlugInData(nullptr);
}
