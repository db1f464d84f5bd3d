#include "program/Program.h"

#include "app/main/Startup.h"
#include "app/options/Unit_Options.h"
#include "box/service/Sensor.Service.h"
#include "box/transport/Sensor.BleLink.h"
#include "boxwindows/BoxWindows.Forms.h"
#include "database/Data.Main.h"
#include "foundation/base/Global.h"
#include "foundation/logging/Data.Logger.h"
#include "htmlwindows/Form_Begleitzettel.h"
#include "htmlwindows/Form_Zertifikat.h"
#include "program/Device.Window.h"
#include "remote/Local.Form.h"
#include "remote/Recorder.Form.h"
#include "remote/Remote.Actions.h"
#include "remote/Remote.MessageHandler.h"
#include "serieswindows/Series.Form.h"
#include "serieswindows/SeriesWindows.h"
#include "servicetools/Debugger.Symbols.h"
#include "servicetools/ServiceTools.h"
#include "ui/controls/FormManager.h"

TProgram::TProgram(TOptions &options, const QStringList &arguments)
    : FTrafficSymbols(TSymbols::Instance()), FBoxes(options, CreateQtBleRadio(), &FTrafficSymbols),
      FForm(options, arguments), FPlugIns(ProgramFolder(), &FForm),
      FBoxWindows(options, FForm.Meas(), &FPlugIns, [this] { return FForm.FormDDE(); }),
      FRemote(ProgramServiceName(), [&options] { return int(options.RemoteDelay); })
{
    // The printer's dialogs: a remote call that opens one answers at once.
    TModalActions::Add(FForm.Action(QStringLiteral("DruckenDlg")));
    TModalActions::Add(FForm.Action(QStringLiteral("FilePrintSetup")));
    FForm.SetLocalizer(&TFormLocal::Localize);
    FForm.SetDialogTest(&RunRemoteDialogTest);
    FForm.SetOnLanguageSwitched(&TDataMain::SetLanguage);
    // The database log watches the result database's connection while it is open; the schema is made
    // only when the database is first used.
    SetDataConnectionHook([](TAdoConnection &connection, bool open) {
        if (open)
            SetAdoLogConnection(&connection);
        else if (AdoLogConnection() == &connection)
            SetAdoLogConnection(nullptr);
    });
    FForm.SetPlugInHost(&FPlugIns);
    FForm.SetPlugInSwitches(&FPlugIns);
    FForm.SetPlugInData(&FPlugIns);
    FPlugIns.Host().SetOnUpdateMenu([this] { FForm.UpdatePlugInMenus(); });
    // The plug-ins start in the program's language; the first switch is held back as the program's own
    // is when the start keeps the built-in texts.
    FPlugIns.SwitchLanguage(options.Locale());
    FForm.UpdatePlugInMenus();
    RegisterBoxForms(*TFormManager::Instance(), FBoxWindows);
    RegisterServiceForms(*TFormManager::Instance(), options);
    TFormManager::Instance()->FormLook(QStringLiteral("Routing")).FormClass =
        TFormManager::FormClassOf<TFormBegleitzettel>();
    TFormManager::Instance()->FormLook(QStringLiteral("Certif")).FormClass =
        [&options](QWidget *owner) -> QWidget * { return new TFormZertifikat(owner, options); };
    RegisterDbForms(*TFormManager::Instance());
    TFormManager::Instance()->FormLook(QStringLiteral("DevMan")).FormClass = NewDeviceWindow;
    // The series window follows the main window's measurement, reads the main window, offers the upload
    // while the main box keeps measurements and keeps the export folder in the options.
    FSeries.Program = {
        &FForm, [] { return TSensorServer::Current().MainBoxCapabilities().KeepsMeasurements; }, &options};
    FSeries.OnOpened = [this](TFormSeries &series) {
        QObject::connect(&FForm, &TFormMain::FileStateChanged, &series, &TFormSeries::FileStateChanged);
        QObject::connect(&FForm, &TFormMain::MeasUpdated, &series, &TFormSeries::MeasUpdated);
    };
    RegisterSeriesForms(*TFormManager::Instance(), FSeries);
    RegisterRecorderForms(*TFormManager::Instance(), [&options] { return int(options.RemoteDelay); });
    // The load action follows whether the main box keeps measurements.
    TSensorServer::Current().SetLoadVisible([this](bool visible) { FForm.SetLoadVisible(visible); });
    TSensorServer::Current().PortCheck();
}

TProgram::~TProgram()
{
    SetDataConnectionHook({});
    TSensorServer::Current().SetLoadVisible({});
    FForm.SetPlugInHost(nullptr);
    FForm.SetPlugInSwitches(nullptr);
    FForm.SetPlugInData(nullptr);
    FForm.SetDialogTest({});
}
