/*
 * Builds the main window and connects the open measurement, FMeas, with what shows or lists it. A
 * command changes FMeas and then calls UpdateView with a set of flags naming the parts to
 * recalculate or redraw. The constructor makes body, actions, menus and status bar; history, DDE
 * server, folder list and command line follow from the event loop through RunWhenIdle.
 * OpenMeasFile loads through LoadMeasFile, which first asks about unsaved changes, and then
 * updates the lists. The history's actions leave the menus before a layout is read, saved or
 * customised, and ConnectHistory puts them back.
 */
#include "app/main/Main.Form.h"

#include "app/limits/Meas.Dialogs.h"
#include "app/limits/Rule.Forms.h"
#include "app/limits/Rule.StringGrid.h"
#include "app/main/DDE.Form.h"
#include "app/main/Dialogs.Handler.h"
#include "app/main/FileList.h"
#include "app/main/Logging.Auto.h"
#include "app/main/Main.Dialogs.h"
#include "app/main/Main.Macros.h"
#include "app/main/Main.Manuals.h"
#include "app/main/Main.StyleColors.h"
#include "app/main/Meas.FileMessages.h"
#include "app/main/Meas.Naming.h"
#include "app/main/PlugIn.Menus.h"
#include "app/main/Shell.Forms.h"
#include "app/main/Startup.h"
#include "app/options/ActnMan.Layout.h"
#include "app/options/ActnManX.h"
#include "app/options/CustomForm.h"
#include "app/options/MenuBar.Style.h"
#include "app/options/PlugIn.Switches.h"
#include "app/options/Unit_Options.h"
#include "app/options/Upload.Settings.h"
#include "app/paint/Main.Charts.h"
#include "app/paint/Paint.Charts.h"
#include "app/paint/Paint.Protokoll.h"
#include "foundation/base/CommandLine.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/Global.h"
#include "foundation/base/InstanceMessage.h"
#include "foundation/base/Lookup3.h"
#include "foundation/base/PathUtils.h"
#include "foundation/dde/DDE.Manager.h"
#include "foundation/dde/DDE.ServerConv.h"
#include "foundation/diagnostics/Language.h"
#include "measurement/Files.Meas.h"
#include "measurement/Measure.Main.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Result.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/FormTypes.h"
#include "ui/controls/FormUtils.h"
#include "ui/controls/PrintersX.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"
#include "uicore/dialogs/Messaging.Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString WindowsKey = QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\");
// The safe-mode text, spaced out as the operators know it.
const QString SafeModeText = QStringLiteral("\"A b g e s i c h e r t e r  M o d u s\"");
const QColor SafeModeColor(255, 191, 55);
// Where the eye sits on the product picture.
constexpr QPoint EyeOffset(28, 32);

// The menus of the menu bar, by their tags.
constexpr int Menus[] = {100, 300, 400, 500, 600, 700, 900, 800};
// The tag by which UpdateLanguageActions finds the menu again, wherever a layout has moved it.
constexpr int LanguageMenu = 700;
// The actions of the language menu.
constexpr const char *LanguageActions[] = {"Lokalsprache", "Deutsch",     "Englisch",
                                           "Franzoesisch", "Italienisch", "Spanisch"};

// The picture of the language menu: the flag of the user interface's language, a globe for the
// system's language and every other one.
QIcon LanguagePicture(quint32 locale)
{
    const char *name = "system";
    switch (LocaleLanguageId(locale)) {
    case 7:
        name = "de";
        break;
    case 9:
        name = "en";
        break;
    case 10:
        name = "es";
        break;
    case 12:
        name = "fr";
        break;
    case 16:
        name = "it";
        break;
    }
    return QIcon(QStringLiteral(":/language/%1.svg").arg(QLatin1String(name)));
}

// In this window the flag affects only the display: colour, caption, status text and whether the
// logo appears at the start.
bool SafeMode()
{
    return HasDebugFlag(debugAbgesichertenModusZeigen);
}

// The registry key of this instance's file history.
QString HistoryKey()
{
    // A named instance has its own history whatever its number. Unnamed ones share the plain key
    // for the numbers 0 and 1, so an instance renumbered from 0 to 1 keeps its history; number 2
    // uses the key ending in "-2".
    if (!InstanceName.isEmpty())
        return QStringLiteral("Software\\Quarnetix\\Morvellant-") + InstanceName;
    if (InstanceNumber < 2)
        return QStringLiteral("Software\\Quarnetix\\Morvellant");
    return QStringLiteral("Software\\Quarnetix\\Morvellant-%1").arg(InstanceNumber.load());
}

// The switch has no default on purpose of the last line: a state that is not listed is shown as
// "Fehlerhaft".
QString FileStateText(TFileState state)
{
    switch (state) {
    case fsEmpty:
        return QStringLiteral("Neu");
    case fsVirtual:
        return QStringLiteral("Ohne Datei");
    case fsReadOnly:
        return QStringLiteral("Schreibgeschützt");
    case fsChanged:
        return QStringLiteral("Geändert");
    case fsOk:
        return QStringLiteral("Gesichert");
    }
    return QStringLiteral("Fehlerhaft");
}
} // namespace

// The steps depend on each other. CreateActions connects the chart manager and the result panel
// made by CreateBody, CreateMenus places the actions and fills the tool bar, and the action
// manager then receives both filled bars. UpdateView reads FMeas, the result grid and the status
// labels, so it can only follow once these exist.
TFormMain::TFormMain(TOptions &options, QStringList arguments)
    : FOptions(options), FArguments(std::move(arguments)),
      FUploadSettings(std::make_unique<TUploadSettings>(options)),
      FDialogHandler(std::make_unique<TDialogHandlerVcl>()),
      FMeasDialogs(std::make_unique<TMeasDialogs>(this)), FMeasNaming(std::make_unique<TMeasNaming>())
{
    setObjectName(QStringLiteral("FormMain"));
    setAcceptDrops(true);
    resize(1100, 760);
    FFormMan = TFormManager::Create(QStringLiteral("Main"), this, WindowsKey);
    TDialogs::RegisterDialogs(*FFormMan, this, &FOptions);
    // Reopened at the start, before any file is open, "Details" would be an empty list: it comes back
    // once the measurement has box data to show.
    FFormMan->FormLook(QStringLiteral("Details")).OnStart = [this](TFormLook *&look) {
        // The flag remembers a refused start; UpdateView opens the window when box data has
        // arrived. With box data present the condition is false, so that start goes through and
        // clears the flag.
        FDetailsWaiting = look->FormManager().AutoStart() && !HasBoxData();
        if (FDetailsWaiting)
            look = nullptr;
    };
    // The lambda reads FMeas, which is made further down. No window that calls it may be started
    // before then.
    RegisterLimitsForm(*FFormMan, [this] { return FMeas->Rule().Richtlinie(); });
    RegisterShellForms(*FFormMan, FOptions, [this] { return FPlugInSwitches; });
    MessageOpenDialog = new QFileDialog(this);
    MessageOpenDialog->setObjectName(QStringLiteral("MsgOpenDialog"));
    MessageSaveDialog = new QFileDialog(this);
    MessageSaveDialog->setObjectName(QStringLiteral("MsgSaveDialog"));
    // The destructor sets this hook back to nullptr before it frees the measurement.
    FileMessageHandler = ShowFileMessage;

    CreateBody();
    CreateActions();
    CreateMenus();
    CreateStatusBar();
    FActionManager = new TActionManager(*this, *menuBar(), *FToolBar);
    FMeas =
        std::make_unique<TMeas>(DefaultStandard(), *FUploadSettings, FMeasDialogs.get(), FMeasNaming.get());
    FMeas->SetOptions(&FOptions);
    FMeas->OnMeasChanged = [this](TMeasUpload &meas, bool withdrawn) { MeasChanged(meas, withdrawn); };
    FResultGrid = std::make_unique<TResultGrid>(*FStringGrid);
    TAutoLog::Execute();
    UpdateView(uvsCreated);
    UpdateResultExportAction();
    ApplyStyle();
    UpdateView(uvsLoaded);
    if (TInstanceMessenger *messenger = TInstanceMessenger::Instance())
        connect(messenger, &TInstanceMessenger::AppMessage, this,
                [this](int code, int value) { HandleAppMessage(code, value); });
    // Runs only when the event loop turns, that is after the constructor has returned and the
    // caller could show the window.
    RunWhenIdle([this] { InitialSetup(); });
}

// Frees the parts in an order set by who uses whom, while the menus, bars and other child widgets
// still exist; Qt deletes those only after this body.
TFormMain::~TFormMain()
{
    // A customisation still open is freed with the windows; the window it would report to is going.
    if (FCustomizeDlg)
        FCustomizeDlg->OnClose = nullptr;
    FileMessageHandler = nullptr;
    FMeas.reset();
    FResultGrid.reset();
    FActnFileHist.reset();
    FDirList.reset();
    FManuals.reset();
    // FMeasNaming was given the bare pointer to FFormDDE, so it is cleared before that object
    // goes. FFormDDE was built on the server and therefore goes before it.
    FMeasNaming->SetFormDDE(nullptr);
    FFormDDE.reset();
    FDdeServer.reset();
    FChartManager.reset();
    TFormManager::Free();
}

// The name becomes the object name that Action searches for, and the window owns the action.
// Adding it to the window as well keeps its shortcut working while it stands in no menu or bar. A
// null handler leaves the trigger to others: "FilePred" and its three neighbours are handed to
// FDirList in InitialSetup.
QAction *TFormMain::AddAction(const QString &name, const QString &caption, const QKeySequence &shortcut,
                              void (TFormMain::*handler)())
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    addAction(action);
    return action;
}

// Searches only the window's direct children, where AddAction puts the actions. An unknown name
// gives nullptr, and most callers use the result unchecked, so a name in the menu lists must match
// one in CreateActions.
QAction *TFormMain::Action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

// Needs FChartManager and FPanelResult from CreateBody. The tool bar is made here and not in
// CreateMenus because the "Funktion" action needs it as the widget it shows and hides.
void TFormMain::CreateActions()
{
    AddAction(QStringLiteral("FileOpen"), QStringLiteral("Ö&ffnen ..."), QKeySequence(Qt::CTRL | Qt::Key_O),
              &TFormMain::FileOpenExecute);
    AddAction(QStringLiteral("FilePred"), QStringLiteral("V&orgänger öffnen"), {}, nullptr);
    AddAction(QStringLiteral("FileSucc"), QStringLiteral("N&achfolger öffnen"), {}, nullptr);
    AddAction(QStringLiteral("FileFirst"), QStringLiteral("Ers&ten öffnen"), {}, nullptr);
    AddAction(QStringLiteral("FileLast"), QStringLiteral("&Letzten öffnen"), {}, nullptr);
    AddAction(QStringLiteral("FileSave"), QStringLiteral("&Speichern"), QKeySequence(Qt::CTRL | Qt::Key_S),
              &TFormMain::FileSaveExecute);
    AddAction(QStringLiteral("FileSaveAs"), QStringLiteral("Speichern &unter ..."), {},
              &TFormMain::FileSaveAsExecute);
    AddAction(QStringLiteral("FileNew"), QStringLiteral("&Neu"), {}, &TFormMain::NewFile);
    AddAction(QStringLiteral("ExportText"), QStringLiteral("&Text-Export"), {},
              &TFormMain::ExportTextExecute);
    AddAction(QStringLiteral("ExportChart"), QStringLiteral("&Diagramm exportieren"), {},
              &TFormMain::ExportChartExecute);
    AddAction(QStringLiteral("ExportPdf"), QStringLiteral("&PDF - Export"), {}, &TFormMain::ExportPdfExecute);
    AddAction(QStringLiteral("ExportGrafik"), QStringLiteral("&Messprotokoll exportieren"), {},
              &TFormMain::ExportGrafikExecute);
    AddAction(QStringLiteral("Druckvorschau"), QStringLiteral("Druck&vorschau"), {},
              &TFormMain::DruckvorschauExecute);
    AddAction(QStringLiteral("DruckenDlg"), QStringLiteral("&Drucken ..."),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D), &TFormMain::DruckenDlgExecute);
    AddAction(QStringLiteral("Drucken"), QStringLiteral("&Drucken"), QKeySequence(Qt::CTRL | Qt::Key_D),
              &TFormMain::DruckenExecute);
    AddAction(QStringLiteral("FilePrintSetup"), QStringLiteral("Dru&ckereinstellungen ..."), {},
              &TFormMain::FilePrintSetupExecute);
    AddAction(QStringLiteral("ExportResultDlg"), QStringLiteral("&Ergebnis Export"), {},
              &TFormMain::ExportResultDlgExecute);
    AddAction(QStringLiteral("ExportResultFile"), QStringLiteral("E&rgebnis Export"), {},
              &TFormMain::ExportResultFileExecute);
    AddAction(QStringLiteral("FileProps"), QStringLiteral("&Eigenschaften"),
              QKeySequence(Qt::CTRL | Qt::Key_E), &TFormMain::FilePropsExecute);
    AddAction(QStringLiteral("Einstell"), QStringLiteral("&Einstellungen"),
              QKeySequence(Qt::CTRL | Qt::Key_R), &TFormMain::EinstellExecute);
    AddAction(QStringLiteral("Optionen"), QStringLiteral("&Optionen"), QKeySequence(Qt::CTRL | Qt::Key_P),
              &TFormMain::OptionenExecute);
    // The box windows and the shell's small windows, each opened by its registered name.
    for (const auto &[name, caption, key, form] :
         {std::tuple{"Messdaten", "Messdaten &Laden", QKeySequence(Qt::CTRL | Qt::Key_L), "Upload"},
          std::tuple{"Konfiguration", "&Konfiguration", QKeySequence(Qt::CTRL | Qt::Key_K), "Config"},
          std::tuple{"Messen", "&Messen", QKeySequence(Qt::CTRL | Qt::Key_M), "Measure"},
          std::tuple{"Kalibrierung", "K&alibrierung", QKeySequence(), "Calib"},
          std::tuple{"Justierung", "&Justierung", QKeySequence(), "Adjust"},
          std::tuple{"Series", "&Messreihe", QKeySequence(), "Series.Data"},
          std::tuple{"Details", "&Details", QKeySequence(Qt::Key_F4), "Details"},
          std::tuple{"Info", "&Info", QKeySequence(), "Info"},
          std::tuple{"DeviceMan", "Gerätemanager", QKeySequence(), "DevMan"},
          std::tuple{"Recorder", "&Recorder", QKeySequence(), "Recorder"},
          std::tuple{"Connect", "Datenbank verbinden", QKeySequence(), "Connect"},
          std::tuple{"Creation", "Datenbank erzeugen", QKeySequence(), "Creation"},
          // The service actions, which reach a menu only through the customisation dialog.
          std::tuple{"SensorWatch", "Überwachung", QKeySequence(), "Watch"},
          std::tuple{"TestFlags", "Debug-Flags", QKeySequence(), "Flags"},
          std::tuple{"SensorDebug", "Debugger", QKeySequence(), "Debug"},
          std::tuple{"SensorLogger", "Sensor-Protokoll", QKeySequence(), "SenLogger"},
          std::tuple{"DbLogger", "Datenbank-Protokoll", QKeySequence(), "DbLogger"},
          std::tuple{"DdeLogger", "DDE-Protokoll", QKeySequence(), "DdeLogger"},
          std::tuple{"XmlLogger", "XML-Protokoll", QKeySequence(), "XmlLogger"},
          std::tuple{"RemoteLogger", "Fernsteuerungs-Protokoll", QKeySequence(), "RemLogger"},
          std::tuple{"Reply", "Datenbank Replikation", QKeySequence(), "Reply"},
          std::tuple{"Console", "Datenbank Konsole", QKeySequence(), "Console"}})
        connect(AddAction(QString::fromLatin1(name), QString::fromUtf8(caption), key, nullptr),
                &QAction::triggered, this,
                [this, form = form] { FFormMan->ShowForm(QString::fromLatin1(form), QString()); });
    // The languages; each action's tag is its locale.
    for (const auto &[name, caption, locale] :
         {std::tuple{"Lokalsprache", "&System", 1024}, std::tuple{"Deutsch", "&Deutsch", 7},
          std::tuple{"Englisch", "&Englisch", 9}, std::tuple{"Franzoesisch", "&Französisch", 12},
          std::tuple{"Italienisch", "&Italienisch", 16}, std::tuple{"Spanisch", "Spa&nisch", 10}}) {
        QAction *action = AddAction(QString::fromLatin1(name), QString::fromUtf8(caption), {}, nullptr);
        // Qt switches the check of a triggered action by itself, whether or not the language can
        // be used; SetLanguage therefore ends in UpdateLanguageActions, which sets the checks
        // right.
        action->setCheckable(true);
        SetActionTag(action, locale);
        // The value is copied by an init-capture because, before C++20, a lambda could not capture
        // a structured binding directly.
        connect(action, &QAction::triggered, this,
                [this, locale = locale] { SetLanguage(static_cast<quint32>(locale)); });
    }
    connect(AddAction(QStringLiteral("FileExit"), QStringLiteral("&Beenden"), {}, nullptr),
            &QAction::triggered, this, &QWidget::close);
    AddAction(QStringLiteral("Anpassen"), QStringLiteral("&Anpassen ..."), {}, &TFormMain::AnpassenExecute);
    AddAction(QStringLiteral("TestAction"), QStringLiteral("Test"), {}, &TFormMain::TestActionExecute);
    connect(AddAction(QStringLiteral("Berechnen"), QStringLiteral("Neue &Berechnung"), {}, nullptr),
            &QAction::triggered, this, [this] { UpdateView(uvsRecalc); });
    // Both checks are derived from one flag of the chart manager's state, so after a switch
    // exactly one of the two is set.
    QAction *einzel = AddAction(QStringLiteral("Einzel"), QStringLiteral("&Einzelansicht"), {}, nullptr);
    QAction *gesamt = AddAction(QStringLiteral("Gesamt"), QStringLiteral("&Gesamtansicht"), {}, nullptr);
    einzel->setCheckable(true);
    gesamt->setCheckable(true);
    connect(einzel, &QAction::triggered, this,
            [this] { FChartManager->SwitchSingle(FChartManager->State().Number); });
    connect(gesamt, &QAction::triggered, this, [this] { FChartManager->SwitchMulti(); });
    // The checks follow the view, however it was switched (a chart's action, a double click, a measurement).
    const auto checkView = [this, einzel, gesamt] {
        einzel->setChecked(!FChartManager->State().IsMulti);
        gesamt->setChecked(FChartManager->State().IsMulti);
    };
    connect(FChartManager.get(), &TChartManager::Switched, this, checkView);
    // Sets the checks for the state CreateBody left behind, which was reached before the signal
    // was connected.
    checkView();
    const auto toggle = [this](const QString &name, const QString &caption, QWidget *target) {
        QAction *action = AddAction(name, caption, {}, nullptr);
        action->setCheckable(true);
        // Checked before the connection is made: the slot calls SizeStatusPanel, whose labels
        // CreateStatusBar has not made yet.
        action->setChecked(true);
        connect(action, &QAction::toggled, this, [this, target](bool on) {
            target->setVisible(on);
            SizeStatusPanel();
        });
    };
    FToolBar = new QToolBar(QStringLiteral("Funktionsleiste"), this);
    FToolBar->setObjectName(QStringLiteral("ActionToolBar"));
    toggle(QStringLiteral("Funktion"), QStringLiteral("&Funktionsleiste"), FToolBar);
    toggle(QStringLiteral("Status"), QStringLiteral("&Statusleiste"), statusBar());
    toggle(QStringLiteral("Ergebnis"), QStringLiteral("Erge&bnisse"), FPanelResult);
}

// The action stays disabled while the test runs, so a second trigger from a nested event loop does
// nothing. The guard enables it again even when the test raises. Without a test set, triggering
// has no effect.
void TFormMain::TestActionExecute()
{
    QAction *action = Action(QStringLiteral("TestAction"));
    if (!FDialogTest || !action->isEnabled())
        return;
    action->setEnabled(false);
    const auto enable = qScopeGuard([action] { action->setEnabled(true); });
    FDialogTest();
}

// The index in menus follows the table Menus: 0 is tag 100, 1 is 300, 2 is 400, 3 is 500, 4 is
// 600, 5 is 700, 6 is 900 and 7 is 800. A tag inserted into the table shifts the indexes used
// below. Menu 6 gets no entries here; RebuildUserInterface passes its tag 900 to the manuals.
void TFormMain::CreateMenus()
{
    menuBar()->setObjectName(QStringLiteral("ActionMenuBar"));
    menuBar()->setStyle(new TMenuBarStyle(menuBar()));
    QMenu *menus[std::size(Menus)];
    for (std::size_t i = 0; i < std::size(Menus); ++i) {
        menus[i] = menuBar()->addMenu(MenuTagCaption(Menus[i]));
        // Menus are later looked up by this tag, because a layout can move them and a language
        // changes their captions.
        SetActionTag(menus[i]->menuAction(), Menus[i]);
    }
    FFileMenu = menus[0];
    for (const char *name : {"FileOpen", "FilePred", "FileSucc", "FileFirst", "FileLast"})
        FFileMenu->addAction(Action(QString::fromLatin1(name)));
    // The history is listed after the first separator.
    FFileMenu->addSeparator();
    for (const char *name : {"FileSave", "FileSaveAs", "Series"})
        FFileMenu->addAction(Action(QString::fromLatin1(name)));
    FFileMenu->addSeparator();
    for (const char *name : {"Druckvorschau", "FilePrintSetup", "DruckenDlg"})
        FFileMenu->addAction(Action(QString::fromLatin1(name)));
    FFileMenu->addSeparator();
    FFileMenu->addAction(Action(QStringLiteral("FileProps")));
    FFileMenu->addSeparator();
    for (const char *name : {"Connect", "Creation"})
        FFileMenu->addAction(Action(QString::fromLatin1(name)));
    FFileMenu->addSeparator();
    FFileMenu->addAction(Action(QStringLiteral("FileExit")));
    for (const char *name : {"ExportPdf", "ExportText", "ExportGrafik", "ExportChart"})
        menus[1]->addAction(Action(QString::fromLatin1(name)));
    menus[1]->addSeparator();
    for (const char *name : {"ExportResultDlg", "ExportResultFile"})
        menus[1]->addAction(Action(QString::fromLatin1(name)));
    QMenu *view = menus[3];
    for (int slot = 1; slot <= 6; ++slot) {
        SetActionTag(FChartManager->Action(slot), slot);
        view->addAction(FChartManager->Action(slot));
    }
    view->addSeparator();
    for (const char *name : {"Einzel", "Gesamt", "Details"})
        view->addAction(Action(QString::fromLatin1(name)));
    view->addSeparator();
    for (const char *name : {"Funktion", "Status", "Ergebnis"})
        view->addAction(Action(QString::fromLatin1(name)));
    for (const char *name : {"Messen", "Messdaten", "Konfiguration", "Kalibrierung", "Justierung"})
        menus[2]->addAction(Action(QString::fromLatin1(name)));
    for (const char *name : {"Optionen", "Einstell", "DeviceMan", "Berechnen", "Anpassen", "Recorder"})
        menus[4]->addAction(Action(QString::fromLatin1(name)));
    for (const char *name :
         {"Lokalsprache", "Deutsch", "Englisch", "Franzoesisch", "Italienisch", "Spanisch"})
        menus[5]->addAction(Action(QString::fromLatin1(name)));
    menus[7]->addAction(Action(QStringLiteral("Info")));
    // Searches both bars for the language menu, which works here because FToolBar already exists
    // from CreateActions.
    UpdateLanguageActions();

    FToolBar->setMovable(false);
    addToolBar(FToolBar);
    auto *open = new QToolButton(FToolBar);
    open->setDefaultAction(Action(QStringLiteral("FileOpen")));
    // The history drops down from the button.
    open->setMenu(new QMenu(open));
    // With this mode the button itself still triggers "FileOpen", and only the arrow beside it
    // opens the menu that ConnectHistory fills.
    open->setPopupMode(QToolButton::MenuButtonPopup);
    FToolBar->addWidget(open);
    FToolBar->addAction(Action(QStringLiteral("FileSave")));
    FToolBar->addSeparator();
    for (const char *name : {"Drucken", "Druckvorschau"})
        FToolBar->addAction(Action(QString::fromLatin1(name)));
    FToolBar->addSeparator();
    for (const char *name : {"FileFirst", "FilePred", "FileSucc", "FileLast"})
        FToolBar->addAction(Action(QString::fromLatin1(name)));
    FToolBar->addSeparator();
    for (int slot = 1; slot <= 6; ++slot)
        FToolBar->addAction(FChartManager->Action(slot));
    FToolBar->addSeparator();
    FToolBar->addAction(Action(QStringLiteral("Series")));
}

// The charts take the spare height through their stretch of 1. Below them stands the result row:
// the picture, the grid with the spare width, and a panel 180 pixels wide with the rating and its
// cause.
void TFormMain::CreateBody()
{
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("PanelBody"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FPanelCharts = new QWidget(body);
    FPanelCharts->setObjectName(QStringLiteral("PanelCharts"));
    FPanelCharts->setAutoFillBackground(true);
    layout->addWidget(FPanelCharts, 1);
    FChartManager = std::make_unique<TChartManager>(FPanelCharts, &FOptions);
    FChartManager->Init();

    FPanelResult = new QWidget(body);
    FPanelResult->setObjectName(QStringLiteral("PanelResult"));
    auto *result = new QHBoxLayout(FPanelResult);
    result->setContentsMargins(3, 3, 3, 3);
    FImage = new QLabel(FPanelResult);
    FImage->setObjectName(QStringLiteral("Image"));
    FImage->setAlignment(Qt::AlignCenter);
    FImage->setPixmap(QPixmap(QStringLiteral(":/header/product.svg")));
    // The margin of 8 keeps the label wider than the picture, so the horizontal offset in
    // PlaceHeaderImages cannot become negative.
    FImage->setMinimumWidth(FImage->pixmap().width() + 8);
    // A child of FImage, so its position counts from that label's corner and it moves along with
    // it.
    FImageAuge = new QLabel(FImage);
    FImageAuge->setObjectName(QStringLiteral("ImageAuge"));
    FImageAuge->setPixmap(QPixmap(QStringLiteral(":/header/eye-open.svg")));
    FImageAuge->adjustSize();
    FImageAuge->setToolTip(QStringLiteral("Auge vom Morvellant"));
    // The eye lies on top of the picture and takes the mouse events that hit it; without its own
    // filter a click there would not be noticed.
    FImageAuge->installEventFilter(this);
    FImage->installEventFilter(this);
    result->addWidget(FImage);
    FStringGrid = new QTableWidget(FPanelResult);
    FStringGrid->setObjectName(QStringLiteral("StringGrid"));
    FStringGrid->setToolTip(QStringLiteral("Ergebnisse"));
    FStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    result->addWidget(FStringGrid, 1);
    auto *sub = new QWidget(FPanelResult);
    sub->setObjectName(QStringLiteral("SubPanel"));
    sub->setFixedWidth(180);
    auto *subLayout = new QVBoxLayout(sub);
    FResPanel = new QLabel(sub);
    FResPanel->setObjectName(QStringLiteral("ResPanel"));
    FResPanel->setToolTip(QStringLiteral("Resultat"));
    FResPanel->setAlignment(Qt::AlignCenter);
    FResPanel->setFrameShape(QFrame::Panel);
    FResPanel->setFrameShadow(QFrame::Sunken);
    QFont big = FResPanel->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    FResPanel->setFont(big);
    FErrorText = new QLabel(sub);
    FErrorText->setObjectName(QStringLiteral("ErrorText"));
    FErrorText->setToolTip(QStringLiteral("Ursache, die zur Abwertung führt"));
    FErrorText->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    FErrorText->setWordWrap(true);
    subLayout->addWidget(FResPanel, 1);
    subLayout->addWidget(FErrorText);
    result->addWidget(sub);
    layout->addWidget(FPanelResult);
    setCentralWidget(body);
}

void TFormMain::CreateStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    // Panel 0 holds the file name or hint, 1 the guideline and 2 the file state. The 450 is only a
    // start value, which SizeStatusPanel replaces at the first resize.
    const int widths[] = {450, 190, 130, 50};
    for (int i = 0; i < 4; ++i) {
        FStatus[i] = new QLabel(bar);
        FStatus[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        FStatus[i]->setFixedWidth(widths[i]);
        FStatus[i]->setFrameShape(QFrame::StyledPanel);
        if (i == 1 || i == 2)
            FStatus[i]->setAlignment(Qt::AlignCenter);
        bar->addPermanentWidget(FStatus[i], i == 0 ? 1 : 0);
    }
}

// dialog refers to the caller's pointer member, so the first call stores the new dialog there and
// later calls return the same object with the state it was left in. The const_cast is needed only
// to make this window the parent, which frees the dialog.
QFileDialog &TFormMain::FileDialog(QFileDialog *&dialog, const char *name, const QString &title) const
{
    // Made on first use: a file dialog starts threads that read folders, which a start need not wait for.
    if (!dialog) {
        dialog = new QFileDialog(const_cast<TFormMain *>(this), title);
        dialog->setObjectName(QString::fromLatin1(name));
        // The program's own dialogs behave alike on every desktop, and remote control can answer them.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    return *dialog;
}

QFileDialog &TFormMain::OpenDialog() const
{
    return FileDialog(FOpenDialog, "OpenDialog", QStringLiteral("Messdaten öffnen"));
}

QFileDialog &TFormMain::SaveDialog() const
{
    return FileDialog(FSaveDialog, "SaveDialog", QStringLiteral("Messdaten Speichern"));
}

QFileDialog &TFormMain::ExportDialog() const
{
    return FileDialog(FExportDialog, "ExportDialog", QStringLiteral("Messprotokoll exportieren"));
}

// Letter case does not count, and an unknown name gives nullptr. A known name creates its dialog
// if it has not been used before.
QFileDialog *TFormMain::RemoteFileDialog(const QString &name)
{
    const auto is = [&name](const char *dialog) {
        return name.compare(QLatin1String(dialog), Qt::CaseInsensitive) == 0;
    };
    if (is("OpenDialog"))
        return &OpenDialog();
    if (is("SaveDialog"))
        return &SaveDialog();
    if (is("ExportDialog"))
        return &ExportDialog();
    return nullptr;
}

// panel is used as an index without a check and must lie between 0 and 3.
QString TFormMain::StatusText(int panel) const
{
    return FStatus[panel]->text();
}

QString TFormMain::RatingText() const
{
    return FResPanel->text();
}

QString TFormMain::ErrorText() const
{
    return FErrorText->text();
}

// The places where menus are looked up by tag and where the manuals and plug-ins put their
// entries. FToolBar must exist.
QList<QWidget *> TFormMain::Bars() const
{
    return {menuBar(), FToolBar};
}

// The first panel gets the window's width less 346 pixels, but at least 100: a width of 1100 gives
// 754, while 400 would leave 54 and gives 100.
void TFormMain::SizeStatusPanel()
{
    FStatus[0]->setFixedWidth(std::max(100, width() - 346));
}

// The picture is centred in its label, so half the spare space is added to the eye's offset. With
// a label 100 and a picture 80 wide, the eye stands at 10 + 28 = 38.
void TFormMain::PlaceHeaderImages()
{
    const QSize picture = FImage->pixmap().size();
    FImageAuge->move((FImage->width() - picture.width()) / 2 + EyeOffset.x(),
                     (FImage->height() - picture.height()) / 2 + EyeOffset.y());
}

// Handles the mouse for the picture and the eye alike: pressing closes the eye, releasing opens
// it, a double click shows the Info window. These events end here with true; a resize still goes
// on to the base class.
bool TFormMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FImage && watched != FImageAuge)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == FImage)
            PlaceHeaderImages();
        break;
    case QEvent::MouseButtonPress:
        FImageAuge->setPixmap(QPixmap(QStringLiteral(":/header/eye-closed.svg")));
        return true;
    case QEvent::MouseButtonRelease:
        FImageAuge->setPixmap(QPixmap(QStringLiteral(":/header/eye-open.svg")));
        return true;
    case QEvent::MouseButtonDblClick:
        // Put off until the filter has returned, because "Info" is registered as a modal window
        // and would otherwise run its event loop inside this event.
        RunWhenIdle([this] { FFormMan->ShowForm(QStringLiteral("Info"), QString()); });
        return true;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The base class lays out the bars and the body first; then the first status panel is fitted to
// the new width.
void TFormMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    SizeStatusPanel();
}

void TFormMain::ApplyStyle()
{
    // Comes first, because clStyleChart, used for the charts, the grid and its header below,
    // belongs to the colours set by this call.
    SetStyleColors(palette().color(QPalette::Button));
    FChartManager->ChartColors(clStyleChart);
    for (QWidget *widget : {FPanelCharts, static_cast<QWidget *>(FStringGrid)}) {
        QPalette chart = widget->palette();
        // Both roles are set because the panel paints its background with Window, while the grid's
        // cells use Base.
        chart.setColor(QPalette::Window, clStyleChart);
        chart.setColor(QPalette::Base, clStyleChart);
        widget->setPalette(chart);
    }
    FResultGrid->SetHeaderColor(clStyleChart);
    if (SafeMode()) {
        for (QWidget *widget :
             {static_cast<QWidget *>(this), FPanelResult, static_cast<QWidget *>(statusBar())}) {
            QPalette safe = widget->palette();
            safe.setColor(QPalette::Window, SafeModeColor);
            widget->setPalette(safe);
            widget->setAutoFillBackground(true);
        }
    }
}

// A name goes before the number: the instance "Test" is titled "Morvellant  Test". Without a name,
// number 0 gives the plain title and number 1 gives "Morvellant-1".
QString TFormMain::Title()
{
    if (!InstanceName.isEmpty())
        return QStringLiteral("Morvellant  ") + InstanceName;
    if (InstanceNumber <= 0)
        return QStringLiteral("Morvellant");
    return QStringLiteral("Morvellant-%1").arg(InstanceNumber.load());
}

// With "Door.7.qzdx" open in instance 1 the caption reads "Morvellant-1  [Door.7]", since
// completeBaseName cuts only the last extension. The status bar shows the file name as FMeas gives
// it; the safe-mode text stands there only while no file name is known.
void TFormMain::UpdateCaption()
{
    const QString fileName = FMeas->MeasFile().WorkFileName();
    const QString safe = SafeMode() ? QStringLiteral("   ") + SafeModeText : QString();
    QString caption = Title() + safe;
    QString hint = SafeMode() ? SafeModeText : QString();
    if (!fileName.isEmpty()) {
        hint = fileName;
        caption += QStringLiteral("  [") + QFileInfo(fileName).completeBaseName() + QLatin1Char(']');
    }
    setWindowTitle(caption);
    setStatusTip(hint);
    FStatus[0]->setText(hint);
}

// The order of the steps matters, since some add flags for later ones: uvStatus adds uvRows when
// the row data changed, and uvModified adds uvFileState. The calculation comes before the results
// and charts that read the rule. flags is a copy, so these additions do not reach the caller's
// set.
void TFormMain::UpdateView(TUpdateFlags flags)
{
    TRule &rule = FMeas->Rule();
    if (flags.contains(uvStatus)) {
        FStatus[1]->setText(QStringLiteral("Richtlinie: ") + StandardName(rule.Richtlinie()));
        if (FMeas->RowDataChanged())
            flags.include(uvRows);
    }
    if (flags.contains(uvCalc))
        FMeas->Calc();
    if (flags.contains(uvResults)) {
        const std::unique_ptr<TResults> results = TResults::CreateFromRule(rule);
        FResultGrid->FillResult(*results);
        FResPanel->setText(ValidText(rule.Valid, true));
        QPalette palette = FResPanel->palette();
        // Only fBad is written in red; every other rating appears in green.
        palette.setColor(QPalette::WindowText, rule.Valid == fBad ? Qt::red : QColor(0, 128, 0));
        FResPanel->setPalette(palette);
        FErrorText->setText(rule.Fehlermeldung());
    }
    if (flags.contains(uvCharts) || flags.contains(uvChartsUpload)) {
        // The guideline decides the chart style. The view actions, the captions of all six charts
        // and the switch must be given the same style, so it is fetched once.
        const TChartStyle style = StandardChartStyle(rule.Richtlinie());
        for (const char *name : {"Gesamt", "Einzel"})
            Action(QString::fromLatin1(name))->setVisible(style != cs1Only);
        for (int slot = 1; slot <= 6; ++slot)
            TChartCaptions::Execute(rule, style, *FChartManager->Chart(slot));
        FChartManager->AdjustSwitch(style, FMeas->Rows().Count(), flags.contains(uvChartsUpload));
    }
    if (flags.contains(uvRows))
        FChartManager->EnterRows(FMeas->MeasFile().GetRule(), FMeas->Rows());
    if (flags.contains(uvRows) || flags.contains(uvAxis))
        FChartManager->AdjustAxis(rule);
    if (flags.contains(uvCaption))
        UpdateCaption();
    if (flags.contains(uvModified)) {
        // A measurement without a file, a write-protected one and one already changed keep their
        // state; the remaining states are moved on by Change.
        const TFileState state = FMeas->MeasFile().GetFileState();
        if (state != fsVirtual && state != fsReadOnly && state != fsChanged) {
            FMeas->Change();
            flags.include(uvFileState);
        }
    }
    if (flags.contains(uvFileState)) {
        // Read again, because Change in the step before may have altered it.
        const TFileState state = FMeas->MeasFile().GetFileState();
        FStatus[2]->setText(FileStateText(state));
        // The action is on for a measurement without a file or with changes. The debug flag opens
        // it for the other states too, and FileSaveExecute honours the same flag.
        Action(QStringLiteral("FileSave"))
            ->setEnabled(state == fsVirtual || state == fsChanged || HasDebugFlag(debugImmerSpeicherbar));
        emit FileStateChanged();
    }
    if (flags.contains(uvDetails) && FDetailsWaiting && HasBoxData())
        FFormMan->ShowForm(QStringLiteral("Details"), QString());
    // Only an open details window is updated: a look without a form, or with one that is no
    // IMeasView, makes the cast give nullptr. A window opened by the step before is covered as
    // well.
    if (flags.contains(uvDetails))
        if (TFormLook *look = FFormMan->TryFindLook(QStringLiteral("Details")))
            if (auto *view = dynamic_cast<IMeasView *>(look->Form()))
                view->UpdateMeas(*FMeas);
}

// The test for whether "Details" would have anything to list, used both when its start is held
// back and when it is made up for.
bool TFormMain::HasBoxData() const
{
    return SensorCount(FMeas->Rule().Sen) > 0;
}

// Requests are carried out in the order they came, one for each turn of the event loop.
// FIdleScheduled is true while a timer shot is outstanding, so further requests only join the
// queue.
void TFormMain::RunWhenIdle(std::function<void()> action)
{
    // Requests queue up: one made while another waits (a command at start-up) must not be lost.
    FIdleActions.push_back(std::move(action));
    if (!FIdleScheduled) {
        FIdleScheduled = true;
        QTimer::singleShot(0, this, &TFormMain::RunIdleAction);
    }
}

// The entry is taken out and the next shot is set before the action runs. An action that opens a
// modal window stays in that window's event loop, and the requests behind it go on from there. The
// moved copy also stays valid when the action adds requests of its own.
void TFormMain::RunIdleAction()
{
    FIdleScheduled = false;
    if (FIdleActions.empty())
        return;
    const std::function<void()> action = std::move(FIdleActions.front());
    FIdleActions.pop_front();
    if (!FIdleActions.empty()) {
        FIdleScheduled = true;
        QTimer::singleShot(0, this, &TFormMain::RunIdleAction);
    }
    action();
}

// Makes what the bare window can do without, in order of use: the DDE form takes the server, the
// layout needs the history, and RebuildUserInterface needs the history and the manuals. Code that
// can run earlier, such as RenameFile, tests these pointers for null.
void TFormMain::InitialSetup()
{
    FDdeServer = std::make_unique<TDdeMgr>(ProgramServiceName());
    // The caption of every open window is a DDE topic too.
    FDdeServer->FormCaptions = [] {
        QStringList captions;
        for (const QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && !window->windowTitle().isEmpty())
                captions << window->windowTitle();
        return captions;
    };
    FFormDDE = std::make_unique<TFormDDE>(*FDdeServer);
    FMeasNaming->SetFormDDE(FFormDDE.get());
    FManuals = std::make_unique<TManual>(&FOptions);
    FActnFileHist = std::make_unique<TActnFileHist>(HistoryKey(), QIcon(), FOptions.History, this);
    FActnFileHist->OnSelect = [this](const QString &name, QObject *source) {
        return OpenMeasFile(name, source);
    };
    // Loaded before the layout, whose last step, ConnectHistory, puts the entries into the menus.
    FActnFileHist->Load();
    LoadActionLayout();
    FDirList = std::make_unique<TDirList>(
        QStringLiteral(".qzd*"), Action(QStringLiteral("FilePred")), Action(QStringLiteral("FileSucc")),
        Action(QStringLiteral("FileFirst")), Action(QStringLiteral("FileLast")));
    FDirList->OnSelect = [this](const QString &name, QObject *source) { return OpenMeasFile(name, source); };
    RebuildUserInterface();
    // The command line gets a turn of its own, as it may open files and modal windows; by then the
    // server, history and folder list are in place.
    RunWhenIdle([this] { ProcessCommandLine(); });
}

// Fills in what depends on version, language, manuals and plug-ins. FManuals and FActnFileHist are
// used unchecked, so InitialSetup must have made them.
void TFormMain::RebuildUserInterface()
{
    const TVersion &version = ProgramVersion();
    // The minor number is padded to two digits: major 3 and minor 7 read "3.07" after the title.
    const QString hint = QStringLiteral("%1 %2.%3")
                             .arg(Title())
                             .arg(version.Major)
                             .arg(version.Minor, 2, 10, QLatin1Char('0'));
    FImage->setToolTip(hint);
    FImageAuge->setToolTip(hint);
    FManuals->BuildActions(this, 900);
    FManuals->BuildMenu(this, Bars(), 900);
    UpdateLanguageActions();
    FToolBar->setVisible(Action(QStringLiteral("Funktion"))->isChecked());
    FActnFileHist->UpdateClients();
    UpdatePlugInMenus();
}

QString TFormMain::GetActnManFileName()
{
    return UserDataFolder() + QStringLiteral("ActnMan.dat");
}

// Takes the history's actions out first, since a layout replaces the contents of the bars, and
// connects them again at the end. Without a layout file, or with debugAnpassungenNichtLaden set,
// the menus stay as CreateMenus built them.
void TFormMain::LoadActionLayout()
{
    FActnFileHist->RemoveActions();
    const QString fileName = GetActnManFileName();
    if (QDir().mkpath(QFileInfo(fileName).absolutePath())) {
        const QFileInfo info(fileName);
        if (info.exists() && info.size() == 0) {
            // An empty file is what an interrupted save of an older version left: damaged.
            QFile::remove(fileName);
        } else if (info.exists() && !HasDebugFlag(debugAnpassungenNichtLaden)) {
            TActionLayout layout;
            try {
                layout = ReadLayout(fileName);
            } catch (const EReadError &) {
                // Unusable like a file of another version: the design's layout, written over at the
                // next save.
            }
            if (layout.Tag == TActionLayout::OwnTag) {
                // The file holds the captions of the language in use when it was saved, so they
                // are replaced by those of the present language before the layout is applied.
                LocalizeLayout(layout.Bars);
                FActionManager->Apply(layout);
            } else {
                FActionManager->Apply(FActionManager->DefaultLayout());
            }
            // isHidden tells whether the bar itself was hidden. isVisible would also be false
            // while the main window has not been shown, and would wrongly clear the check.
            Action(QStringLiteral("Funktion"))->setChecked(!FToolBar->isHidden());
        }
    }
    ConnectHistory();
}

// Walks down the menus at any depth and replaces their captions by the ones belonging to their
// tags. It is a std::function because a lambda cannot call itself by its own name.
void TFormMain::LocalizeLayout(QList<TLayoutBar> &bars)
{
    const std::function<void(QList<TLayoutItem> &)> localize = [&](QList<TLayoutItem> &items) {
        for (TLayoutItem &item : items) {
            if (item.Kind != TLayoutItem::ikMenu)
                continue;
            // A tag without a caption leaves the stored text, so a menu the user named keeps its
            // name.
            const QString caption = MenuTagCaption(item.Tag);
            if (!caption.isEmpty())
                item.Caption = caption;
            localize(item.Items);
        }
    };
    for (TLayoutBar &bar : bars)
        localize(bar.Items);
}

// The history's actions are removed first, or the files opened last would be written as part of
// the layout.
void TFormMain::SaveActionLayout()
{
    FActnFileHist->RemoveActions();
    TActionLayout layout = FActionManager->Layout();
    layout.Tag = TActionLayout::OwnTag;
    const QString fileName = GetActnManFileName();
    // The guard connects the history again on leaving, also when writing the file raises;
    // otherwise the menus would stay without it.
    const auto connect = qScopeGuard([this] { ConnectHistory(); });
    if (!HasDebugFlag(debugAnpassungenNichtSpeichern))
        WriteLayout(layout, fileName);
    // The text copy lies beside the layout under the same base name: "ActnMan.dat" gives
    // "ActnMan.txt".
    if (HasDebugFlag(debugAnpassungenAlsTextdatei))
        WriteLayoutText(layout, QFileInfo(fileName).path() + QLatin1Char('/') +
                                    QFileInfo(fileName).completeBaseName() + QStringLiteral(".txt"));
}

// Belongs after RemoveActions, which also frees the updaters; called twice in a row it would add a
// second set for the same menus.
void TFormMain::ConnectHistory()
{
    for (QWidget *strip : OpenButtonMenus(*FToolBar))
        FActnFileHist->AddStrip(static_cast<QMenu *>(strip));
    // The file menu is found by its tag 100. If the user's layout has no such menu, or the menu
    // has no separator, the history appears only at the open buttons.
    const TActionClient file = FindClientByTag({menuBar()}, 100);
    if (QMenu *menu = file.Action ? file.Action->menu() : nullptr) {
        const QList<QAction *> items = menu->actions();
        const auto separator =
            std::find_if(items.begin(), items.end(), [](QAction *a) { return a->isSeparator(); });
        if (separator != items.end())
            FActnFileHist->AddRange(menu, *separator);
    }
    // Changes nothing in the list, but the outermost EndUpdate calls ListUpdate, which places the
    // actions in the menus just added.
    FActnFileHist->BeginUpdate();
    FActnFileHist->EndUpdate();
}

// The history's actions stay out of the bars while the user customises them. They come back when
// the window closes, through CustomizeClosed, SaveActionLayout and ConnectHistory.
void TFormMain::AnpassenExecute()
{
    FActnFileHist->RemoveActions();
    // Made at the first use and then kept; later calls only hand over the action manager again and
    // show it.
    if (!FCustomizeDlg) {
        FCustomizeDlg = new TCustomizeDlg(this);
        FCustomizeDlg->setObjectName(QStringLiteral("CustomizeDlg"));
        FCustomizeDlg->OnClose = [this] { CustomizeClosed(); };
    }
    FCustomizeDlg->SetActionManager(FActionManager);
    FCustomizeDlg->SetStayOnTop(true);
    FCustomizeDlg->Show();
}

// The tags are given before SaveActionLayout so that they reach the file. That call also
// reconnects the history, which AnpassenExecute had taken out.
void TFormMain::CustomizeClosed()
{
    // A menu the user made gets the tag of its caption, so that code finds it as it finds the design's.
    const std::function<void(const QList<QAction *> &)> tag = [&](const QList<QAction *> &actions) {
        for (QAction *action : actions) {
            if (!action->menu())
                continue;
            // Only menus still at tag 0 get one; a tagged menu keeps its tag even if the user has
            // renamed it.
            if (ActionTag(action) == 0 && action->text() != QLatin1String("-"))
                SetActionTag(action, MenuTagOfCaption(action->text()));
            tag(action->menu()->actions());
        }
    };
    tag(menuBar()->actions());
    SaveActionLayout();
    UpdateLanguageActions();
    Action(QStringLiteral("Funktion"))->setChecked(!FToolBar->isHidden());
    SizeStatusPanel();
    UpdateView({uvCharts});
}

void TFormMain::SetPlugInHost(IPlugInMenuHost *host)
{
    FPlugInHost = host;
}

void TFormMain::SetPlugInData(IPlugInData *plugIns)
{
    FMeasNaming->SetPlugIns(plugIns);
}

// Without a plug-in host there is nothing to place. The leading :: selects the free function and
// not this method of the same name.
void TFormMain::UpdatePlugInMenus()
{
    if (FPlugInHost)
        ::UpdatePlugInMenus(*this, Bars(), *FPlugInHost);
}

// Starts at 1, as argument 0 is the program itself. The first character of a switch is dropped and
// the rest compared as a whole, ignoring letter case: "l" after the switch sign matches "L", but
// "Local" does not.
bool TFormMain::HasSwitch(const QString &name) const
{
    for (qsizetype i = 1; i < FArguments.size(); ++i) {
        const QString &argument = FArguments.at(i);
        if (IsCmdLineSwitch(argument) && argument.mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Carries out the start arguments. The switches L, M and O exclude one another in this order, and
// each keeps both the last file and a file argument from being opened. D and R are looked at
// afterwards in any case, D first.
void TFormMain::ProcessCommandLine()
{
    // Also when opening a file fails: from now on a close request is carried out at once.
    const auto started = qScopeGuard([this] {
        FStarted = true;
        if (FCloseRequested)
            QTimer::singleShot(0, this, &TFormMain::RequestClose);
    });
    FDdeServer->Topic(QStringLiteral("System")).OnExecuteMacro = [this](const QStringList &lines) {
        SystemExecuteMacro(*this, lines);
    };
    // Gives the window an empty measurement before a switch or file acts on it; if opening fails,
    // this one remains.
    NewFile();
    if (HasSwitch(QStringLiteral("Local")) && FLocalizer)
        FLocalizer(HasSwitch(QStringLiteral("Debug")), [this] { UpdateView(uvsLocalized); });
    // The slots are tried from 1 to 6, so the lowest given number wins whatever the order of the
    // arguments: 5 and 2 together show chart 2.
    for (int slot = 1; slot <= 6; ++slot) {
        if (HasSwitch(QString::number(slot))) {
            FChartManager->SwitchSingle(slot);
            break;
        }
    }
    if (HasSwitch(QStringLiteral("L"))) {
        FFormMan->ShowForm(QStringLiteral("Upload"), QString());
    } else if (HasSwitch(QStringLiteral("M"))) {
        FFormMan->ShowForm(QStringLiteral("Measure"), QString());
    } else if (HasSwitch(QStringLiteral("O"))) {
        FileOpenExecute();
    } else if (HasDebugFlag(debugLetzteDateiLaden)) {
        if (!FActnFileHist->Last().isEmpty())
            OpenMeasFile(FActnFileHist->Last(), FActnFileHist.get());
    } else {
        for (qsizetype i = 1; i < FArguments.size(); ++i) {
            const QString &argument = FArguments.at(i);
            // Only the first argument that is no switch is opened; further file names are ignored.
            if (!IsCmdLineSwitch(argument)) {
                OpenFile(argument);
                break;
            }
        }
    }
    if (HasSwitch(QStringLiteral("D")))
        FFormMan->ShowForm(QStringLiteral("Series.Define"), QString());
    else if (HasSwitch(QStringLiteral("R")))
        FFormMan->ShowForm(QStringLiteral("Series.Data"), QString());
}

// Answers 0 for a code it knows, even when the message does not concern this instance, and -1 for
// an unknown one.
int TFormMain::HandleAppMessage(int code, int value)
{
    switch (code) {
    case 2:
        // Only an instance without a number takes number 1, so the title "Morvellant" becomes
        // "Morvellant-1". The file history stays the same, because HistoryKey treats 0 and 1
        // alike.
        if (InstanceNumber == 0) {
            InstanceNumber = 1;
            UpdateView({uvCaption});
        }
        return 0;
    case 3:
        FOptions.ImportUploadNr(value);
        return 0;
    case 4:
        // The value 0 addresses any instance, another value only the one whose name has this hash.
        // The minimised state is cleared first, since show and raise alone would leave the window
        // minimised.
        if (value == 0 || value == InstanceNameHash(InstanceName)) {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            show();
            raise();
            activateWindow();
        }
        return 0;
    default:
        return -1;
    }
}

void TFormMain::SetLanguage(quint32 locale)
{
    // A language without texts would only change the menu's flag, and every text would stay as it is,
    // after a restart too: the user is told so, and the language in use stays chosen.
    if (!HasUILanguage(locale)) {
        TMessageDialog::Messsage(QStringLiteral("Für die Sprache \"%1\" sind keine Texte installiert. Die "
                                                "Oberfläche bleibt in der bisherigen Sprache.")
                                     .arg(LanguageName(locale)));
        // The click has already moved the check to the refused language; this puts it back on the
        // one in use.
        UpdateLanguageActions();
        return;
    }
    // Stored before the menu is updated, because UpdateLanguageActions reads the language from the
    // options and not from its caller.
    FOptions.SetLocale(locale);
    if (SetUILanguage(locale)) {
        if (FPlugInHost) {
            FPlugInHost->SwitchLanguage(locale);
            UpdatePlugInMenus();
        }
        // Writes the layout anew and, through ConnectHistory, also builds the history's menu
        // entries again.
        SaveActionLayout();
        FChartManager->Refresh();
        if (FOnLanguageSwitched)
            FOnLanguageSwitched(locale);
    }
    UpdateLanguageActions();
}

// Compares the whole tag, so 7 gives "Deutsch" while 1031 matches no action and comes back as
// "1031". The key mark is removed: "Spa&nisch" becomes "Spanisch".
QString TFormMain::LanguageName(quint32 locale) const
{
    for (const char *name : LanguageActions)
        if (const QAction *action = Action(QString::fromLatin1(name)); quint32(ActionTag(action)) == locale)
            return action->text().remove(QLatin1Char('&'));
    return QString::number(locale);
}

// The action of the options' language is checked; "System" (tag 1024) stands for the locale 0. The
// language menu shows the language's picture wherever the layout placed it.
void TFormMain::UpdateLanguageActions()
{
    // The lower ten bits hold the primary language: 1031 is 0x407 and gives 7, the tag of
    // "Deutsch". The same mask turns the tag 1024 into 0, which is how "System" matches the locale
    // 0.
    const quint32 language = FOptions.Locale() & 0x3FF;
    for (const char *name : LanguageActions) {
        QAction *action = Action(QString::fromLatin1(name));
        action->setChecked((static_cast<quint32>(ActionTag(action)) & 0x3FF) == language);
    }
    const QIcon picture = LanguagePicture(FOptions.Locale());
    for (const TActionClient &client : AllActionClientsByTag(Bars(), LanguageMenu))
        client.Action->setIcon(picture);
}

// A request that comes before the command line is finished is only noted; the guard in
// ProcessCommandLine makes it again. The history is saved here because exit does not pass through
// closeEvent.
void TFormMain::RequestClose()
{
    if (!FStarted) {
        FCloseRequested = true;
        return;
    }
    if (FActnFileHist)
        FActnFileHist->Save();
    // A close of the window would wait for every modal window that is open, and a window may ask or
    // refuse; exit leaves the loops of the modal windows too, and a loop started later returns at once.
    QCoreApplication::exit(0);
}

void TFormMain::RefreshView()
{
    UpdateView(uvsSaved);
}

// The caption takes its name from FMeas, so the measurement must already carry the new name;
// newName itself serves only the history.
void TFormMain::RenameFile(const QString &oldName, const QString &newName)
{
    UpdateView({uvCaption});
    if (FActnFileHist)
        FActnFileHist->Rename(oldName, newName);
}

// The comparison relies on the order of TFileState: states below fsReadOnly are not passed on to
// the series.
void TFormMain::ForwardToSeries(TMeas &meas)
{
    if (meas.MeasFile().GetFileState() >= fsReadOnly)
        emit MeasUpdated(meas);
}

// If the moved file is the open one, it is loaded again from its new place, so that a later save
// goes there. The history follows the move whether the file is open or not.
void TFormMain::FileMoved(const QString &oldName, const QString &newName)
{
    if (FMeas->MeasFile().GetFileState() > fsVirtual && FMeas->MeasFile().WorkFileName() == oldName) {
        FMeas->LoadFile(newName);
        UpdateView(uvsLoaded);
    }
    if (FActnFileHist)
        FActnFileHist->Rename(oldName, newName);
}

// The creator is called only after the user has agreed, so a refusal costs no loading and leaves
// the open measurement alone. FMeas takes over the created file.
bool TFormMain::AssignMeasFile(int id, const std::function<std::unique_ptr<TMeasFile>(int id)> &creator)
{
    if (!QuerySaveChanges())
        return false;
    FMeas->Assign(creator(id));
    UpdateView(uvsLoaded);
    return true;
}

// Reads the folder anew even if it has not changed, for callers that know its contents did. A
// measurement without a file has no folder to show.
void TFormMain::UpdateDirList()
{
    if (FDirList && FMeas->MeasFile().GetFileState() > fsVirtual)
        FDirList->Update(FMeas->MeasFile().WorkFileName(), true);
}

// True means that the open measurement may be replaced. Without changes nobody is asked; Cancel
// answers false, and No drops the changes through Ignore before it agrees.
bool TFormMain::QuerySaveChanges()
{
    if (FMeas->MeasFile().GetFileState() != fsChanged)
        return true;
    const QString fileName = FMeas->MeasFile().WorkFileName();
    const TModalResult answer =
        fileName.isEmpty()
            ? TMessageDialog::Dialog(QStringLiteral("Sollen die Änderungen gespeichert werden?"), mtWarning,
                                     {mbYes, mbNo, mbCancel}, mbYes)
            : TMessageDialog::FileDlg(QStringLiteral("Sollen die Änderungen in \"%s\" gespeichert werden?"),
                                      fileName, mfShort, mtWarning, {mbYes, mbNo, mbCancel}, mbYes);
    switch (answer) {
    case mrCancel:
    case mrAbort:
        return false;
    case mrYes:
        FileSaveExecute();
        // The state tells whether the save took place: a cancelled "save as" dialog leaves it
        // short of fsOk, and the caller then stops as after Cancel.
        return FMeas->MeasFile().GetFileState() == fsOk;
    case mrNo:
        FMeas->Ignore();
        return true;
    default:
        return true;
    }
}

// False means the user kept the present measurement; a file that fails to load raises instead.
bool TFormMain::LoadMeasFile(const QString &fileName)
{
    if (!QuerySaveChanges())
        return false;
    try {
        FMeas->LoadFile(fileName);
    } catch (...) {
        // A file that cannot be read at all leaves the history, and its folder is read anew.
        if (FMeas->MeasFile().LoadError() == leExcept) {
            if (FActnFileHist)
                FActnFileHist->Remove(fileName);
            // The folder of the measurement still named in FMeas is preferred; only without such a
            // name is the failed file's own folder taken.
            if (FDirList)
                FDirList->Update(
                    FMeas->MeasFile().WorkFileName().isEmpty() ? fileName : FMeas->MeasFile().WorkFileName(),
                    true);
        }
        // Passed on so that the caller stops before it enters the file in its lists and the user
        // gets the message.
        throw;
    }
    // Comes before the update, which shows the rating and the results of the rule.
    FMeas->Rule().ValidateAfterLoad();
    UpdateView(uvsLoaded);
    return true;
}

// source tells which list asked. A step of the folder list changes neither list here, as FDirList
// moves its own position. The history takes its entry back in by itself after a success, so it is
// not entered twice.
bool TFormMain::OpenMeasFile(const QString &fileName, QObject *source)
{
    const bool loaded = LoadMeasFile(fileName);
    if (!loaded || (FDirList && source == FDirList.get()))
        return loaded;
    // The lists take the name FMeas works with after loading, not the one that was passed in.
    const QString name = FMeas->MeasFile().WorkFileName();
    if (FActnFileHist && source != FActnFileHist.get())
        FActnFileHist->Enter(name);
    // Without refresh the folder is read only if it differs from the present one; otherwise the
    // list is just placed on the file.
    if (FDirList)
        FDirList->Update(name, false);
    return loaded;
}

// The way in for dropped files and the command line. Series files go to the series window, which
// asks nothing about the open measurement; any other format is tried as a measurement.
void TFormMain::OpenFile(const QString &fileName)
{
    const TFileFormat format = GetFileFormat(fileName);
    if (format == ftQzrx || format == ftQzr)
        FFormMan->ShowForm(QStringLiteral("Series.Data"), fileName);
    else
        OpenMeasFile(fileName, this);
}

// Leaves the history and the folder list alone, since saving under the same name changes neither;
// FileSaveAsExecute updates them itself.
void TFormMain::SaveMeasFile(const QString &fileName)
{
    FMeas->SaveFile(fileName);
    UpdateView(uvsSaved);
}

void TFormMain::NewFile()
{
    if (!QuerySaveChanges())
        return;
    FMeas->NewFile();
    UpdateView(uvsNew);
}

// Starts in the folder of the newest history entry, or in "Examples" below the install folder when
// the history is empty or not yet made.
void TFormMain::FileOpenExecute()
{
    const QString last = FActnFileHist ? FActnFileHist->Last() : QString();
    QString folder = last.isEmpty() ? QString() : QFileInfo(last).absolutePath();
    if (folder.isEmpty())
        folder = QDir(InstallFolder).filePath(QStringLiteral("Examples"));
    QString fileName;
    const TFileFormat format = ExecOpenDialogFormatsIn(OpenDialog(), {ftQzdx}, folder, fileName, last);
    // A cancelled dialog returns neither of the two formats, so nothing is opened.
    if (format == ftQzdx || format == ftQzd)
        OpenMeasFile(fileName, this);
}

// Without a name, without a file or with a write-protected one the user must choose a new name.
// Otherwise only a changed measurement is written, unless the debug flag forces it.
void TFormMain::FileSaveExecute()
{
    const QString fileName = FMeas->MeasFile().WorkFileName();
    const TFileState state = FMeas->MeasFile().GetFileState();
    if (fileName.isEmpty() || state == fsVirtual || state == fsReadOnly) {
        FileSaveAsExecute();
        return;
    }
    if (state == fsChanged || HasDebugFlag(debugImmerSpeicherbar))
        SaveMeasFile(fileName);
}

// A measurement with an unknown guideline is refused before the dialog appears, so the user does
// not choose a name in vain.
void TFormMain::FileSaveAsExecute()
{
    if (FMeas->Rule().Richtlinie() == richtNil)
        throw EMorvellant(QStringLiteral("Das Speichern mit unbekannter Richtlinie ist nicht zulässig"));
    QString fileName;
    if (!ExecSaveDialogFrom(SaveDialog(), ftQzdx, FMeas->MeasFile().WorkFileName(), fileName))
        return;
    SaveMeasFile(fileName);
    if (FActnFileHist)
        FActnFileHist->Enter(fileName);
    // Read anew because the saved file may be new in a folder that is already listed.
    if (FDirList)
        FDirList->Update(fileName, true);
}

// Returns the chosen format and sets fileName, or ftNone when the dialog is cancelled. The dialog
// starts in the folder of the open measurement; without one, folder and proposal stay empty.
TFileFormat TFormMain::ExecExportDialog(TFileFormats formats, QString &fileName)
{
    fileName.clear();
    const QString current = FMeas->MeasFile().WorkFileName();
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    // The proposal carries the export's extension (the dialog's first kind): the measurement's own name
    // would make the dialog ask about overwriting the measurement file and the export append to it.
    QString proposal;
    if (!current.isEmpty()) {
        // forEach cannot be left early, so the first format is kept by testing for ftNone. For a
        // single format such as ftPdf that is the one proposed.
        TFileFormat first = ftNone;
        formats.forEach([&first](TFileFormat format) {
            if (first == ftNone)
                first = format;
        });
        proposal = StripFileExt(current);
        EnsureFileFormatExt(proposal, first);
    }
    const TFileFormat format =
        ExecSaveDialogRemember(ExportDialog(), formats, folder, fileName, FOptions.ExportPath, proposal);
    // The options are written only after a choice; a cancelled dialog leaves the file as it was.
    if (format != ftNone)
        FOptions.Save();
    return format;
}

// mode 0 writes a file in the given format, 1 shows the preview and 2 prints. The last two ignore
// fileName and are called with ftNone.
void TFormMain::OutputProtocol(int mode, TFileFormat format, const QString &fileName)
{
    // With mode 0, ftNone means that the export dialog was cancelled.
    if (mode == 0 && format == ftNone)
        return;
    // Text is written by the measurement itself from its results, so no painted protocol is built
    // for it.
    if (format == ftTxt) {
        const std::unique_ptr<TResults> results = TResults::CreateFromRule(FMeas->Rule());
        FMeas->SaveToTextFile(fileName, *results, FOptions);
        return;
    }
    const std::unique_ptr<TPaintProtokoll> protocol = CreateProtocol();
    if (mode == 1) {
        protocol->Preview();
    } else if (mode == 2) {
        protocol->Print();
    } else if (format == ftPdf) {
        protocol->ExportPdf(fileName);
    } else if (format == ftPng) {
        protocol->ExportPng(fileName);
    } else if (format == ftJpg) {
        protocol->ExportJpg(fileName);
    } else if (format == ftEmf) {
        protocol->ExportEmf(fileName);
    } else if (format == ftBmp) {
        protocol->ExportBmp(fileName);
    }
}

// The protocol gets plain pointers to the chart manager and the options and must not outlive the
// window; OutputProtocol frees it when it returns.
std::unique_ptr<TPaintProtokoll> TFormMain::CreateProtocol()
{
    TRule &rule = FMeas->Rule();
    // The charts on paper follow from guideline and row count, not from the view that happens to
    // be on the screen.
    const TChartManager::TState avail =
        FChartManager->Avail(StandardChartStyle(rule.Richtlinie()), FMeas->Rows().Count());
    auto protocol = std::make_unique<TPaintProtokoll>(rule.Valid, FChartManager.get(), avail,
                                                      TResults::CreateFromRule(rule), &FOptions);
    FMeas->GetPropList(protocol->PropList());
    return protocol;
}

void TFormMain::ExportPdfExecute()
{
    QString fileName;
    const TFileFormat format = ExecExportDialog({ftPdf}, fileName);
    OutputProtocol(0, format, fileName);
}

// Offers only picture formats, and OutputProtocol has a branch for each of them; a format added
// here needs one there too.
void TFormMain::ExportGrafikExecute()
{
    QString fileName;
    const TFileFormat format = ExecExportDialog({ftPng, ftJpg, ftEmf, ftBmp}, fileName);
    OutputProtocol(0, format, fileName);
}

void TFormMain::DruckvorschauExecute()
{
    OutputProtocol(1, ftNone, QString());
}

void TFormMain::DruckenDlgExecute()
{
    QPrintDialog dialog(&ExtPrinter(), this);
    if (dialog.exec() == QDialog::Accepted)
        OutputProtocol(2, ftNone, QString());
}

void TFormMain::DruckenExecute()
{
    OutputProtocol(2, ftNone, QString());
}

void TFormMain::ExportTextExecute()
{
    QString fileName;
    const TFileFormat format = ExecExportDialog({ftTxt}, fileName);
    OutputProtocol(0, format, fileName);
}

// Exports the chart view through the chart manager and not the protocol. SwitchExport comes before
// the dialog and is therefore also carried out when the user then cancels.
void TFormMain::ExportChartExecute()
{
    FChartManager->SwitchExport();
    QString fileName;
    const TFileFormat format = ExecExportDialog({ftPng, ftJpg, ftEmf, ftBmp}, fileName);
    if (format != ftNone)
        FChartManager->ExportChart(format, fileName);
}

void TFormMain::FilePrintSetupExecute()
{
    QPageSetupDialog dialog(&ExtPrinter(), this);
    dialog.setWindowTitle(QStringLiteral("Druckereinstellungen"));
    dialog.exec();
}

void TFormMain::ExportResultDlgExecute()
{
    FMeas->ExportResult(true);
}

void TFormMain::ExportResultFileExecute()
{
    FMeas->ExportResult(false);
}

// The action is shown only while a result file is set in the options, and carries its name; it
// must be called again when that path changes.
void TFormMain::UpdateResultExportAction()
{
    QAction *action = Action(QStringLiteral("ExportResultFile"));
    const QString path = FOptions.ExportOpt.ManuPath;
    action->setVisible(!path.isEmpty());
    if (path.isEmpty())
        return;
    // Of a file "A&B.csv" the menu text holds "A&&B.csv", while the hints below use the plain
    // name, where a doubled sign would be seen.
    const QString name = QFileInfo(path).fileName();
    // A '&' of the file name is shown, not taken for the menu's key.
    action->setText(QStringLiteral("Ergebnis Export (%1)")
                        .arg(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&"))));
    const QString hint = QStringLiteral("Messung in Ergebnis-Datei \"%1\" anfügen").arg(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
}

bool TFormMain::SaveAs(const QString &title, QString &fileName, TFileFormat format)
{
    return TMessageDlg::SaveAs(title, fileName, format);
}

void TFormMain::SaveOptions()
{
    FOptions.Save();
}

void TFormMain::ResultExportChanged()
{
    UpdateResultExportAction();
}

void TFormMain::SetLoadVisible(bool visible)
{
    Action(QStringLiteral("Messdaten"))->setVisible(visible);
}

// Only the window's own measurement counts; a message from another one is dropped. The view is
// updated before the lists, and these need a file name, so a measurement without one ends after
// the view.
void TFormMain::MeasChanged(TMeasUpload &meas, bool withdrawn)
{
    if (&meas != FMeas.get())
        return;
    UpdateView(withdrawn ? uvsWithdrawn : uvsUploaded);
    // After a withdrawal the work file name no longer stands for the file concerned, so its name
    // comes from the measurement's own record.
    const QString fileName = withdrawn ? meas.WithdrawnFileName() : FMeas->MeasFile().WorkFileName();
    const TFileState state = FMeas->MeasFile().GetFileState();
    if (fileName.isEmpty())
        return;
    if (FActnFileHist) {
        // The withdrawn measurement's file was deleted, or lost the slot filed last: not offered again.
        if (withdrawn)
            FActnFileHist->Remove(fileName);
        else if (state > fsVirtual)
            FActnFileHist->Enter(fileName);
    }
    // Other than the history's test above, this one also lets fsEmpty pass: after a withdrawal
    // that leaves an empty measurement, the folder is still read anew.
    if (FDirList && state != fsVirtual)
        FDirList->Update(fileName, true);
    if (!withdrawn)
        ForwardToSeries(*FMeas);
}

// Style, colour and plug-in switches are noted before the dialog, and only a difference afterwards
// causes the costly steps: new plug-in menus with a saved layout, new colours, or redrawn charts.
void TFormMain::OptionenExecute()
{
    const QString style = FOptions.Style;
    const qint32 validColor = FOptions.ValidColor;
    const std::uint32_t activations = FPlugInSwitches ? FPlugInSwitches->Activations() : 0;
    if (FFormMan->ShowForm(QStringLiteral("Options"), QString()) == mrOk) {
        if (FPlugInSwitches && FPlugInSwitches->Activations() != activations) {
            // The menus are brought up to date first, so that the layout is saved with the
            // plug-ins' new entries.
            UpdatePlugInMenus();
            SaveActionLayout();
        }
        if (FOptions.Style != style)
            ApplyStyle();
        if (FOptions.Style != style || FOptions.ValidColor != validColor)
            FChartManager->Refresh();
    }
    // Done whatever the dialog's answer; with an unchanged value the limit stays the same.
    if (FActnFileHist)
        FActnFileHist->SetMax(FOptions.History);
}

// PropsDialog tells whether something was accepted; after a cancel the view stays untouched.
void TFormMain::FilePropsExecute()
{
    if (FMeas->PropsDialog())
        UpdateView(uvsPropsEdited);
}

void TFormMain::EinstellExecute()
{
    if (FMeas->LimitsDialog())
        UpdateView(uvsLimitsEdited);
}

// Qt sends this event at each show, also after the window was hidden, so FShown limits the logo to
// the first time.
void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    // Modal, so after this show has returned: the start goes on in its event loop meanwhile.
    if (!SafeMode() && FOptions.DisplFlags.contains(dfShowLogo))
        QTimer::singleShot(0, this, [this] { FFormMan->ShowForm(QStringLiteral("Logo"), this, QString()); });
}

// Works in three passes: ask the other windows, ask about the measurement, then close. False means
// that somebody refused or a window stayed open, and the main window must then stay too.
bool TFormMain::CloseOtherWindows()
{
    // Guarded pointers, because answering a question or closing a window can free others in the
    // list; a freed one reads as null and is skipped.
    QList<QPointer<QWidget>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget != this && widget->isVisible() && widget->windowType() != Qt::Popup &&
            widget->windowType() != Qt::ToolTip)
            windows.append(widget);
    // Every question comes before any window goes: a question the user cancels keeps the program
    // running as it was, with all its windows.
    for (const QPointer<QWidget> &window : windows)
        if (auto *query = dynamic_cast<ICloseQuery *>(window.data()); query && !query->CloseQuery())
            return false;
    if (!QuerySaveChanges())
        return false;
    for (const QPointer<QWidget> &window : windows) {
        // Closing one window may have closed or freed another.
        if (!window || !window->isVisible())
            continue;
        // A window that has already agreed above is marked, so that its close need not put the
        // question again. The mark is taken back below if the window still exists, so a later
        // close asks as usual.
        MarkCloseAgreed(window, dynamic_cast<ICloseQuery *>(window.data()) != nullptr);
        bool closed = true;
        if (FFormMan->TryFindFormLook(window)) {
            // Through its look, so that the window opens again at the next start.
            FFormMan->CloseForm(window);
            closed = !window || !window->isVisible();
        } else {
            closed = window->close();
        }
        if (window)
            MarkCloseAgreed(window, false);
        // Stops at the first window that stays open; those closed before it are not brought back.
        if (!closed)
            return false;
    }
    return true;
}

// Ignoring the event keeps the main window open. Otherwise the history is stored before its
// actions leave the menus.
void TFormMain::closeEvent(QCloseEvent *event)
{
    if (!CloseOtherWindows()) {
        event->ignore();
        return;
    }
    // A start window still up would keep the program waiting for its end.
    FFormMan->CloseForm(QStringLiteral("Logo"));
    if (FActnFileHist) {
        FActnFileHist->Save();
        FActnFileHist->RemoveActions();
    }
    event->accept();
}

// Any address is accepted here for the drag; whether it is a local file is tested only at the
// drop.
void TFormMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Of several dropped files only the first is opened, and only if it is local. The drop is accepted
// before that, because opening can ask the user something or raise.
void TFormMain::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    if (!urls.isEmpty() && urls.first().isLocalFile())
        OpenFile(urls.first().toLocalFile());
}
