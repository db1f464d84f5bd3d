/*
 * Builds the options dialog, a tab widget with one page per topic, and carries the settings
 * between its controls and a TOptions object. The constructor only creates the controls and gives
 * them object names; exec() then fills them through LoadOptions() and runs the dialog. Edits stay
 * in the controls, in FWork and in FEditLogo until done() accepts the result, calls StoreOptions()
 * and saves, so a cancelled dialog leaves the TOptions object as it was. Loading and storing find
 * the controls by object name, which ties the strings in the page methods to those in
 * LoadOptions() and StoreOptions(). Check boxes that stand for set members go through tables
 * shared by both directions.
 */
#include "app/options/OptForm.h"

#include "app/limits/Rule.Ctrls.h"
#include "app/options/PlugIn.Switches.h"
#include "app/options/Unit_Options.h"
#include "box/service/Sensor.Service.h"
#include "foundation/startup/Files.Format.h"
#include "ui/controls/FormManager.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The context is the fixed string "OptForm", not the class name, so translations have to be filed
// under it. A text without a translation comes back unchanged, which leaves the German source text
// on screen.
QString Tr(const char *text)
{
    return QCoreApplication::translate("OptForm", text);
}

// Suggestions only, as the combo box that shows them is editable. The first and last entries match
// the limits 2 and 500 that StoreOptions() applies to a typed value.
const char *const DeltaItems[] = {"2", "4", "8", "16", "32", "64", "128", "256", "500"};

// Returns the widget it was given, with its own type, so creation and naming fit into one
// expression. The object name is what the load and store code later asks for; renaming a control
// here means renaming it there too. The hint is translated, the name is not.
template <class T>
T *Named(T *widget, const char *name, const char *hint = nullptr)
{
    widget->setObjectName(QString::fromLatin1(name));
    if (hint)
        widget->setToolTip(Tr(hint));
    return widget;
}

QCheckBox *Check(const char *name, const char *caption, const char *hint = nullptr)
{
    return Named(new QCheckBox(Tr(caption)), name, hint);
}

// The range has to be in place before LoadOptions() sets a value, because QSpinBox pulls values
// into its range. With a range of 0 to 16, a stored margin of 20 shows as 16, and accepting the
// dialog then writes 16 back.
QSpinBox *Spin(const char *name, int minimum, int maximum, const char *hint = nullptr)
{
    auto *spin = Named(new QSpinBox, name, hint);
    spin->setRange(minimum, maximum);
    return spin;
}

QWidget *Page(const char *name, const char *hint = nullptr)
{
    return Named(new QWidget, name, hint);
}

// A line of the plug-in page that the user may tick: an installed plug-in.
bool IsPlugInChoice(const QListWidgetItem &item)
{
    return item.flags().testFlag(Qt::ItemIsUserCheckable);
}

// The program's colours are kept as 0x00BBGGRR.
QColor ColorOf(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Inverse of ColorOf(): red 0, green 128 and blue 255 give 0x00FF8000 again. The alpha part of the
// colour is dropped, so the top byte stays zero.
qint32 ValueOf(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// The program's box service; none while the program runs without it.
TSensorServer *BoxService()
{
    try {
        return &TSensorServer::Current();
    } catch (const Exception &) {
        return nullptr;
    }
}

// Without the service the stored ident itself is shown. DeviceIdent() falls back in the same way,
// so a port setting survives opening and accepting the dialog while no box service runs.
QString DeviceName(const QString &ident)
{
    TSensorServer *service = BoxService();
    return service ? service->PortName(ident) : ident;
}

// Counterpart of DeviceName() for storing. The ports are editable combo boxes, so the name may be
// typed text and need not come from the device list.
QString DeviceIdent(const QString &name)
{
    TSensorServer *service = BoxService();
    return service ? service->PortIdent(name) : name;
}

// Sets or removes the one flag and leaves the others in the set alone, which lets StoreOptions()
// add the path flags after the check boxes have been read.
void SetFlag(auto &flags, auto flag, bool on)
{
    if (on)
        flags.include(flag);
    else
        flags.exclude(flag);
}

// The check boxes of the options' flag sets, shown and stored from one table each.
template <class TFlag>
struct TFlagBox
{
    // Object name of the check box; it must match the name passed to Check() in the page method.
    const char *Name;
    TFlag Flag;
};

// A new check box for a display flag needs a row here and a Check() call in DisplayPage(); loading
// and storing then pick it up from the table.
constexpr TFlagBox<TDisplFlag> DisplayBoxes[] = {
    {"CheckBoxSaveBounds", dfSaveBounds}, {"CheckBoxLogo", dfShowLogo},
    {"CheckBoxShowValid", dfShowValid},   {"CheckBoxShowHint", dfShowHint},
    {"CheckBoxStatusHint", dfStatusHint}, {"CheckBoxSaveStyle", dfSaveStyle}};
constexpr TFlagBox<TExpFlag> ExportBoxes[] = {{"CheckBoxHeader", efHeader},    {"CheckBoxCompany", efCompany},
                                              {"CheckBoxProps", efProperties}, {"CheckBoxSensor", efSensor},
                                              {"CheckBoxResults", efResults},  {"CheckBoxData", efData}};
// These boxes are spread over two pages: CheckBoxMove and CheckBoxPrevUpload are on the automation
// page, the others on the sensor page. sfBlockPath and sfDatePath have no row because they come
// from a radio group, which StoreOptions() handles separately.
constexpr TFlagBox<TSensFlag> SensorBoxes[] = {
    {"CheckBoxSnInFileN", sfSnInFileName}, {"CheckBoxAutoDelete", sfAutoDelete},
    {"CheckBoxChangeRule", sfChangeRule},  {"CheckBoxCompress", sfCompress},
    {"CheckBoxOpenLast", sfOpenLast},      {"CheckBoxMove", sfMoveFile},
    {"CheckBoxPrevUpload", sfPrevUpload}};

// Ticks each box in the table according to the set. Flags without a row are ignored here.
template <class TFlag, std::size_t N>
void ShowFlags(const TFormOptions &form, const TFlagBox<TFlag> (&boxes)[N], const TEnumSetOf<TFlag> &flags)
{
    for (const TFlagBox<TFlag> &box : boxes)
        form.Control<QCheckBox>(box.Name)->setChecked(flags.contains(box.Flag));
}

// Builds the result from an empty set rather than from the present options, so a flag without a
// row in the table is off in the result. A caller that needs such a flag must set it afterwards,
// as StoreOptions() does for the path flags.
template <class TFlag, std::size_t N>
TEnumSetOf<TFlag> StoredFlags(const TFormOptions &form, const TFlagBox<TFlag> (&boxes)[N])
{
    TEnumSetOf<TFlag> flags;
    for (const TFlagBox<TFlag> &box : boxes)
        SetFlag(flags, box.Flag, form.Control<QCheckBox>(box.Name)->isChecked());
    return flags;
}

} // namespace

// The object is created on the first call and lives until the program ends. Each call returns the
// same one, so a change made through one reference is seen by every other holder.
TExportOptions &ExportWorkingCopy()
{
    static TExportOptions work;
    return work;
}

// Keeps a reference to the options, which must therefore outlive the dialog. plugIns may be null;
// the plug-in page then stays empty and nothing is loaded or stored for it. The pages get no
// stored values here, that is left to exec().
TFormOptions::TFormOptions(TOptions &options, IPlugInSwitches *plugIns, QWidget *parent)
    : TFormOC(parent), FOptions(options), FPlugIns(plugIns), FWork(ExportWorkingCopy()),
      FPageControl(Named(new QTabWidget, "PageControl", "Optionen"))
{
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(Tr("Optionen"));
    setToolTip(Tr("Programm Optionen"));
    // The dialog frees itself on closing, so it has to be created with new and must not be touched
    // once exec() has returned.
    setAttribute(Qt::WA_DeleteOnClose);
    FPageControl->setUsesScrollButtons(false);
    FPageControl->addTab(DisplayPage(), Tr("&Anzeige"));
    FPageControl->addTab(PrintPage(), Tr("&Drucken"));
    FPageControl->addTab(UserPage(), Tr("&Prüferangaben"));
    FPageControl->addTab(ResultExportPage(), Tr("&Ergebnis Export"));
    FPageControl->addTab(TextExportPage(), Tr("&Text-Export"));
    FPageControl->addTab(SensorPage(), Tr("&Sensorbox"));
    FPageControl->addTab(AutomationPage(), Tr("Automation"));
    FPageControl->addTab(CalibrationPage(), Tr("Kalibrierung"));
    FPageControl->addTab(PlugInPage(), Tr("Plug-&Ins"));
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addWidget(FPageControl);
    // FLogoVisible is set before the read, so the logo is loaded at most once through this path,
    // even if LoadLogo() throws. If the page is never opened, FEditLogo keeps the path from the
    // options and is stored back unchanged. The page is recognised by object name, so the tabs can
    // be reordered freely.
    connect(FPageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // The logo is read only when its page is first shown.
        if (FPageControl->widget(index)->objectName() == QLatin1String("TabSheetUser") && !FLogoVisible) {
            FLogoVisible = true;
            if (!FEditLogo.isEmpty())
                LoadLogo();
        }
    });
    resize(560, 420);
}

// The style box is left empty here; LoadOptions() fills it with the styles Qt offers.
QWidget *TFormOptions::DisplayPage()
{
    QWidget *page = Page("TabSheetDisplay", "Darstellungs-Optionen");
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(Check("CheckBoxSaveBounds", "&Fenstergröße und Position speichern"));
    layout->addWidget(Check("CheckBoxLogo", "Start&logo anzeigen"));
    layout->addWidget(Check("CheckBoxShowValid", "&Zone für zulässigen Bereich markieren"));
    layout->addWidget(Check("CheckBoxShowHint", "Hilfetext bei der &Maus einblenden"));
    layout->addWidget(Check("CheckBoxStatusHint", "Hilfete&xt in der Statusleiste anzeigen"));
    layout->addWidget(Check("CheckBoxSaveStyle", "Fensterdarstell&ungen speichern"));
    auto *form = new QFormLayout;
    auto *color = new QHBoxLayout;
    auto *shape = Named(new QFrame, "ShapeValidColor");
    shape->setFixedSize(40, 20);
    shape->setFrameShape(QFrame::Box);
    // A plain frame does not paint its own background. With this set it fills itself with the
    // Window colour of its palette, which is where the chosen colour is kept until it is stored.
    shape->setAutoFillBackground(true);
    auto *button = Named(new QPushButton(Tr("Ä&ndern")), "ButtonValidColor");
    connect(button, &QPushButton::clicked, this, &TFormOptions::ButtonValidColorClick);
    color->addWidget(shape);
    color->addWidget(button);
    color->addStretch();
    form->addRow(Tr("Farbe:"), color);
    form->addRow(Tr("Mittelung:"),
                 Spin("EditMittel", 0, 20000, "Zeitkonstante für die Mittelwertbildung in ms"));
    auto *history = new QGroupBox(Tr("Zuletzt geöffnete Dateien:"));
    auto *historyLayout = new QFormLayout(history);
    historyLayout->addRow(Tr("Anza&hl:"), Spin("EditHist", 0, 40));
    auto *style = Named(new QComboBox, "ComboBoxStyle");
    form->addRow(Tr("Erscheinungsbild"), style);
    layout->addLayout(form);
    layout->addWidget(history);
    layout->addStretch();
    return page;
}

QWidget *TFormOptions::PrintPage()
{
    QWidget *page = Page("TabSheetPrint", "Drucker-Einstellungen");
    auto *layout = new QVBoxLayout(page);
    auto *margins = new QGroupBox(Tr("Ränder / %"));
    auto *grid = new QFormLayout(margins);
    grid->addRow(Tr("Oben"), Spin("EditTop", 0, 16, "Oberer Rand 0..16 %"));
    grid->addRow(Tr("Links"), Spin("EditLeft", 0, 16, "Linker Rand 0..16 %"));
    grid->addRow(Tr("Rechts"), Spin("EditRight", 0, 16, "Rechter Rand 0..16 %"));
    grid->addRow(Tr("Unten"), Spin("EditBottom", 0, 16, "Unterer Rand 0..16 %"));
    layout->addWidget(margins);
    auto *form = new QFormLayout;
    form->addRow(Tr("&Rand vom Logo / %"), Spin("EditLogoMargin", 0, 40));
    auto *charts = Named(new QComboBox, "ComboBoxPrint");
    // The position of an entry is the number stored in FOptions.Charts, 0 for all diagrams and 1
    // for a single one. Reordering the entries would change the meaning of saved settings.
    charts->addItems({Tr("Alle Diagramme"), Tr("Nur ein Diagramm")});
    form->addRow(Tr("Diagra&mme"), charts);
    layout->addLayout(form);
    layout->addWidget(Check("CheckBoxMark", "&Lochermarkierung"));
    layout->addStretch();
    return page;
}

QWidget *TFormOptions::UserPage()
{
    QWidget *page = Page("TabSheetUser", "Angaben des Durchführenden");
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(Tr("Angaben erscheinen im Protokoll")));
    // The same five names appear in LoadOptions() and StoreOptions(), where position i belongs to
    // User.Info[i]. Adding a line means changing all three places and the loop limits.
    const char *const names[] = {"EditLine1", "EditLine2", "EditLine3", "EditLine4", "EditLine5"};
    const char *const hints[] = {"1-te Zeile fürs Protokoll", "2-te Zeile fürs Protokoll",
                                 "3-te Zeile fürs Protokoll", "4-te Zeile fürs Protokoll",
                                 "5-te Zeile fürs Protokoll"};
    for (int i = 0; i < 5; ++i)
        layout->addWidget(Named(new QLineEdit, names[i], hints[i]));
    auto *logo = new QGroupBox(Tr("Logo"));
    auto *logoLayout = new QHBoxLayout(logo);
    auto *image = Named(new QLabel, "ImageLogo", "Logo fürs Protokoll");
    // LoadLogo() scales the picture to this size, so the label must not shrink or grow with the
    // layout.
    image->setFixedSize(120, 60);
    image->setAlignment(Qt::AlignCenter);
    auto *load = Named(new QPushButton(Tr("&Logo wählen")), "ButtonLoadLogo");
    auto *clear = Named(new QPushButton(Tr("&kein Logo")), "ButtonClearLogo");
    connect(load, &QPushButton::clicked, this, &TFormOptions::ButtonLoadLogoClick);
    connect(clear, &QPushButton::clicked, this, &TFormOptions::ButtonClearLogoClick);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(load);
    buttons->addWidget(clear);
    logoLayout->addWidget(image);
    logoLayout->addLayout(buttons);
    logoLayout->addStretch();
    layout->addWidget(logo);
    layout->addStretch();
    return page;
}

// The two pairs of radio buttons sit in separate group boxes. Qt makes radio buttons with the same
// parent exclude each other, so the choice of file format does not disturb the choice of target
// path.
QWidget *TFormOptions::ResultExportPage()
{
    QWidget *page = Page("TabSheetResExp");
    auto *layout = new QVBoxLayout(page);
    auto *format = new QGroupBox(Tr("Dateiformat"));
    auto *formatLayout = new QHBoxLayout(format);
    auto *csv = Named(new QRadioButton(Tr("CSV - Datei")), "RadioButtonCSV");
    auto *qdas = Named(new QRadioButton(Tr("Q-Das - Datei")), "RadioButtonQDAS");
    auto *formatButton = Named(new QPushButton(Tr("Format")), "ButtonFormat");
    formatLayout->addWidget(csv);
    formatLayout->addWidget(qdas);
    formatLayout->addStretch();
    formatLayout->addWidget(formatButton);
    // The clicked signal comes from user action and not from setChecked(), so filling the dialog
    // in LoadOptions() does not rewrite the export path or the working format.
    for (QRadioButton *radio : {csv, qdas})
        connect(radio, &QRadioButton::clicked, this, &TFormOptions::RadioButtonFormatClick);
    // The format dialog is requested by its registered name. If there is no form manager or it
    // does not know that name, the button does nothing.
    connect(formatButton, &QPushButton::clicked, this, [this] {
        TFormManager *manager = TFormManager::Instance();
        if (manager && manager->TryFindLook(QStringLiteral("ExpFormat")))
            manager->ShowForm(QStringLiteral("ExpFormat"), this, QString());
    });
    layout->addWidget(format);

    auto *automatic = new QGroupBox(Tr("Automatischer Export"));
    auto *autoLayout = new QVBoxLayout(automatic);
    auto *autoExport = Check("CheckBoxAutoExport", "Nach jedem Upload Ergebnisse exportieren");
    auto *upload = Named(new QRadioButton(Tr("Upload-Verzeichnis verwenden")), "RadioButtonUpload");
    auto *name = Named(new QLineEdit, "EditExportName", "Voreingestellter Dateiname ohne Pfad");
    auto *fix = Named(new QRadioButton(Tr("Folgenden Dateipfad verwenden")), "RadioButtonFix");
    auto *path = Named(new QLineEdit, "EditExportPath");
    auto *browse = Named(new QPushButton(QStringLiteral("...")), "ButtonDialogExport");
    browse->setFixedWidth(30);
    connect(autoExport, &QCheckBox::clicked, this, &TFormOptions::ExportClick);
    connect(upload, &QRadioButton::clicked, this, &TFormOptions::ExportClick);
    connect(fix, &QRadioButton::clicked, this, &TFormOptions::ExportClick);
    connect(browse, &QPushButton::clicked, this, &TFormOptions::ButtonDialogExportClick);
    autoLayout->addWidget(autoExport);
    autoLayout->addWidget(upload);
    auto *nameRow = new QFormLayout;
    nameRow->setContentsMargins(20, 0, 0, 0);
    nameRow->addRow(Tr("&Dateiname"), name);
    autoLayout->addLayout(nameRow);
    autoLayout->addWidget(fix);
    auto *pathRow = new QHBoxLayout;
    pathRow->setContentsMargins(20, 0, 0, 0);
    pathRow->addWidget(path);
    pathRow->addWidget(browse);
    autoLayout->addLayout(pathRow);
    layout->addWidget(automatic);
    layout->addStretch();
    return page;
}

QWidget *TFormOptions::TextExportPage()
{
    QWidget *page = Page("TabSheetExport", "Optionen für den Text-Export");
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(Check("CheckBoxHeader", "Allg. &Informationen"));
    layout->addWidget(Check("CheckBoxCompany", "Pr&üferangaben"));
    layout->addWidget(Check("CheckBoxProps", "&Eigenschaften"));
    layout->addWidget(Check("CheckBoxSensor", "Se&nsordaten"));
    layout->addWidget(Check("CheckBoxResults", "E&rgebnisse"));
    layout->addWidget(Check("CheckBoxData", "&Messreihen"));
    auto *delta = Named(new QComboBox, "ComboBoxDelta", "Auflösung der Messreihen");
    // Values beside the suggestions can be typed, and a stored value that is not in the list, such
    // as 10, can still be shown.
    delta->setEditable(true);
    for (const char *item : DeltaItems)
        delta->addItem(QString::fromLatin1(item));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(Tr("Mess&wertabstand")));
    row->addWidget(delta);
    row->addWidget(new QLabel(QStringLiteral("ms")));
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

QWidget *TFormOptions::SensorPage()
{
    QWidget *page = Page("TabSheetSensor", "Sensor Optionen");
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    auto *port = Named(new QComboBox, "ComboBoxPort");
    port->setEditable(true);
    form->addRow(Tr("Po&rt"), port);
    form->addRow(Tr("Blo&cknummer"), Spin("EditUpload", 0, 1000000000));
    layout->addLayout(form);
    layout->addWidget(Check("CheckBoxSnInFileN", "Serien&nummer in Dateiname"));
    layout->addWidget(Check("CheckBoxAutoDelete", "Automatisches &Löschen"));
    auto *ruleRow = new QHBoxLayout;
    auto *changeRule = Check("CheckBoxChangeRule", "Richtlinie &ändern");
    auto *rule = Named(new QComboBox, "ComboBoxRule", "Beim Upload diese Richtlinie verwenden");
    connect(changeRule, &QCheckBox::clicked, this, &TFormOptions::CheckBoxChangeRuleClick);
    ruleRow->addWidget(changeRule);
    auto *to = new QLabel(Tr("&zu"));
    to->setBuddy(rule);
    ruleRow->addWidget(to);
    ruleRow->addWidget(rule, 1);
    layout->addLayout(ruleRow);
    layout->addWidget(Check("CheckBoxOpenLast", "Letztes &Upload öffnen"));
    layout->addWidget(Check("CheckBoxCompress", "Komprimierung"));
    auto *paths = Named(new QGroupBox(Tr("Auto-Verzeichnisse")), "RadioGroupPath");
    auto *pathLayout = new QHBoxLayout(paths);
    // A QButtonGroup is not a widget and has no place in the layout; its own object name lets the
    // other methods reach it with findChild(). The button ids 0, 1 and 2 stand for no directory,
    // one per block and one per date, and both loading and storing rely on these numbers.
    auto *group = new QButtonGroup(paths);
    group->setObjectName(QStringLiteral("RadioGroupPathButtons"));
    const char *const items[] = {"Keine", "Für Block", "Für Datum"};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(Tr(items[i]));
        group->addButton(radio, i);
        pathLayout->addWidget(radio);
    }
    // idClicked reports user clicks only. That keeps RadioGroupPathClick() and CheckBoxMoveClick()
    // from calling each other when one resets the other's control.
    connect(group, &QButtonGroup::idClicked, this, &TFormOptions::RadioGroupPathClick);
    layout->addWidget(paths);
    layout->addStretch();
    return page;
}

QWidget *TFormOptions::AutomationPage()
{
    QWidget *page = Page("TabSheetAuto", "Optionen für automatischen Messbetrieb");
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(Check("CheckBoxMulti", "Mehrere Instanzen vom Morvellant zulassen"));
    auto *move = Check("CheckBoxMove", "Messung automatisch verschieben",
                       "mit Serien-Nummer von Rurudov, Ranvik oder DDE umbenennen und verschieben");
    connect(move, &QCheckBox::clicked, this, &TFormOptions::CheckBoxMoveClick);
    layout->addWidget(move);
    layout->addWidget(Check("CheckBoxPrevUpload", "Vorhergehende Messungen automatisch hochladen"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(Tr("Verzögerung für Fernsteuerung")));
    row->addWidget(Spin("EditAutoDelay", 0, 600000));
    row->addWidget(new QLabel(QStringLiteral("ms")));
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

QWidget *TFormOptions::CalibrationPage()
{
    QWidget *page = Page("TabSheetKalib");
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    for (const char *name : {"ComboBoxRef", "ComboBoxWeg"}) {
        auto *combo = Named(new QComboBox, name);
        combo->setEditable(true);
        // Wrapping one side in string_view compares the characters; comparing the two char
        // pointers directly would compare addresses.
        form->addRow(Tr(name == std::string_view("ComboBoxRef") ? "Referenz" : "Messuhr"), combo);
    }
    form->addRow(Tr("Stab.-Toleranz"),
                 Spin("EditStabTol", 0, 1000000, "Stabilitätskriterium Kraft-Tolerenz"));
    form->addRow(Tr("Stab.-Rohwert"),
                 Spin("EditStabRoh", 0, 1000000, "Stabilitätskriterium Rohwert-Toleranz"));
    form->addRow(Tr("Stab.-Zeit"), Spin("EditStabZeit", 0, 1000000, "Stabilitätskriterium Zeit in ms"));
    auto *calRow = new QHBoxLayout;
    auto *calFile = Named(new QLineEdit, "EditCalFile", "Vorlage für Kalibrierschein");
    auto *calButton = Named(new QPushButton(QStringLiteral("...")), "ButtonCalFile");
    calButton->setFixedWidth(30);
    connect(calButton, &QPushButton::clicked, this, &TFormOptions::ButtonCalFileClick);
    calRow->addWidget(calFile);
    calRow->addWidget(calButton);
    form->addRow(Tr("Kalibrierschein"), calRow);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

// Each entry of PlugInSwitches() gets a row, installed or not, so that the row number equals the
// plug-in's index. With A installed, B missing and C installed, C is in row 2, and StoreOptions()
// passes 2 to SetPlugInActive(). Leaving B out would switch the wrong plug-in.
QWidget *TFormOptions::PlugInPage()
{
    QWidget *page = Page("TabSheetPlugIns");
    auto *layout = new QVBoxLayout(page);
    auto *list = Named(new QListWidget, "CheckListBoxPlugIn");
    if (FPlugIns)
        for (const TPlugInSwitch &plugIn : FPlugIns->PlugInSwitches()) {
            // A plug-in whose library is not there is named, greyed and without a check box: ticking it
            // could only fail.
            if (!plugIn.Installed) {
                auto *item = new QListWidgetItem(Tr("%1 (nicht installiert)").arg(plugIn.Description), list);
                item->setFlags(Qt::NoItemFlags);
                continue;
            }
            auto *item = new QListWidgetItem(plugIn.Description, list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // Qt draws the check box only once the item has a check state, the flag alone is not
            // enough. LoadOptions() later replaces this with the real state.
            item->setCheckState(Qt::Unchecked);
        }
    layout->addWidget(list);
    return page;
}

// Clearing the lists also clears the shown text, so this has to run before LoadOptions() sets the
// ports. Without a box service the fixed entries remain: "Auto" for the box port, "None" and
// "Auto" for the two calibration ports.
void TFormOptions::FillPortLists()
{
    TSensorServer *service = BoxService();
    const QStringList devices = service ? service->PortList() : QStringList();
    auto *port = Control<QComboBox>("ComboBoxPort");
    port->clear();
    port->addItems(QStringList{QStringLiteral("Auto")} + devices);
    for (const char *name : {"ComboBoxRef", "ComboBoxWeg"}) {
        auto *combo = Control<QComboBox>(name);
        combo->clear();
        combo->addItems(QStringList{QStringLiteral("None"), QStringLiteral("Auto")} + devices);
    }
}

// Setting values from code does not raise the clicked signals, so the dependent enabled states are
// brought up to date by calling ExportClick() and CheckBoxChangeRuleClick() directly once their
// controls are filled.
void TFormOptions::LoadOptions()
{
    FillPortLists();
    ShowFlags(*this, DisplayBoxes, FOptions.DisplFlags);
    ShowFlags(*this, ExportBoxes, FOptions.ExpFlags);
    ShowFlags(*this, SensorBoxes, FOptions.SensFlags);

    auto *shape = Control<QFrame>("ShapeValidColor");
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, ColorOf(FOptions.ValidColor));
    shape->setPalette(palette);
    Control<QSpinBox>("EditMittel")->setValue(int(FOptions.Mittelzeit));
    Control<QSpinBox>("EditHist")->setValue(FOptions.History);
    Control<QSpinBox>("EditTop")->setValue(FOptions.Margin.Top);
    Control<QSpinBox>("EditLeft")->setValue(FOptions.Margin.Left);
    Control<QSpinBox>("EditRight")->setValue(FOptions.Margin.Right);
    Control<QSpinBox>("EditBottom")->setValue(FOptions.Margin.Bottom);
    Control<QSpinBox>("EditLogoMargin")->setValue(FOptions.User.Margin);
    Control<QSpinBox>("EditUpload")->setValue(FOptions.UpLoadNr());
    Control<QSpinBox>("EditAutoDelay")->setValue(FOptions.RemoteDelay);
    Control<QSpinBox>("EditStabTol")->setValue(FOptions.StabTol);
    Control<QSpinBox>("EditStabRoh")->setValue(FOptions.StabRoh);
    Control<QSpinBox>("EditStabZeit")->setValue(FOptions.StabZeit);
    Control<QComboBox>("ComboBoxPrint")->setCurrentIndex(FOptions.Charts);
    Control<QCheckBox>("CheckBoxMark")->setChecked(FOptions.Marker);
    const char *const lines[] = {"EditLine1", "EditLine2", "EditLine3", "EditLine4", "EditLine5"};
    for (int i = 0; i < 5; ++i)
        Control<QLineEdit>(lines[i])->setText(FOptions.User.Info[std::size_t(i)]);
    // Only the path is taken over here. The picture is read when the user page is opened, so a
    // missing logo file does not hinder opening the dialog.
    FEditLogo = FOptions.User.Logo;
    Control<QCheckBox>("CheckBoxMulti")->setChecked(FOptions.AllowMulti);
    Control<QLineEdit>("EditCalFile")->setText(FOptions.CalFile);

    // Later changes go to this working copy and reach FOptions.ExportOpt only in StoreOptions(),
    // which is what makes them cancellable.
    FWork = FOptions.ExportOpt;
    Control<QRadioButton>("RadioButtonCSV")->setChecked(FWork.Format == expCSV);
    Control<QRadioButton>("RadioButtonQDAS")->setChecked(FWork.Format == expQDAS);
    Control<QCheckBox>("CheckBoxAutoExport")->setChecked(FWork.AutoExport);
    Control<QRadioButton>("RadioButtonUpload")->setChecked(FWork.AutoMode == xamUpload);
    Control<QRadioButton>("RadioButtonFix")->setChecked(FWork.AutoMode == xamFix);
    Control<QLineEdit>("EditExportName")->setText(FWork.DefaultName);
    Control<QLineEdit>("EditExportPath")->setText(FWork.FixPath);
    ExportClick();

    // On an editable combo box setCurrentText() writes the text even if no entry matches it. A
    // port that is not connected at the moment therefore stays visible and is stored again.
    Control<QComboBox>("ComboBoxDelta")->setCurrentText(QString::number(FOptions.ExpDelta));
    Control<QComboBox>("ComboBoxPort")->setCurrentText(DeviceName(FOptions.Port));
    Control<QComboBox>("ComboBoxRef")->setCurrentText(DeviceName(FOptions.RefPort));
    Control<QComboBox>("ComboBoxWeg")->setCurrentText(DeviceName(FOptions.WegPort));
    // The block flag wins if both are set: the group then shows 1, and storing writes sfBlockPath
    // alone.
    const int path = FOptions.SensFlags.contains(sfBlockPath)  ? 1
                     : FOptions.SensFlags.contains(sfDatePath) ? 2
                                                               : 0;
    findChild<QButtonGroup *>(QStringLiteral("RadioGroupPathButtons"))->button(path)->setChecked(true);
    FillRichtlinieCombo(*Control<QComboBox>("ComboBoxRule"), FOptions.Richtlinie, true);
    CheckBoxChangeRuleClick();

    auto *style = Control<QComboBox>("ComboBoxStyle");
    QStringList styles = QStyleFactory::keys();
    std::sort(styles.begin(), styles.end());
    style->clear();
    style->addItems(styles);
    // An empty setting stands for the style in use now. Qt may report that name in another case
    // than the list of keys, for example "fusion" against "Fusion", which is why a search ignoring
    // case follows the exact one.
    const QString active = FOptions.Style.isEmpty() ? QApplication::style()->name() : FOptions.Style;
    // An unmatched name gives -1, which leaves no entry selected and lets the loop below run. As
    // soon as the loop finds a match, the index is no longer negative and it stops.
    style->setCurrentIndex(int(styles.indexOf(active, 0)));
    for (int i = 0; i < styles.size() && style->currentIndex() < 0; ++i)
        if (styles[i].compare(active, Qt::CaseInsensitive) == 0)
            style->setCurrentIndex(i);

    if (FPlugIns) {
        auto *plugIns = Control<QListWidget>("CheckListBoxPlugIn");
        const QList<TPlugInSwitch> switches = FPlugIns->PlugInSwitches();
        // The rows were built in the constructor while the switches are asked for again here, so
        // the loop stops at the shorter of the two. Rows that are not installed are skipped, since
        // giving them a check state would make a check box appear.
        for (int i = 0; i < plugIns->count() && i < switches.size(); ++i)
            if (IsPlugInChoice(*plugIns->item(i)))
                plugIns->item(i)->setCheckState(switches[i].Active ? Qt::Checked : Qt::Unchecked);
    }
}

// Copies the controls into FOptions in memory only; done() calls Save() afterwards. It expects
// controls that LoadOptions() has filled, because it overwrites the settings whether or not the
// user touched them.
void TFormOptions::StoreOptions()
{
    FOptions.DisplFlags = StoredFlags(*this, DisplayBoxes);
    FOptions.ValidColor = ValueOf(Control<QFrame>("ShapeValidColor")->palette().color(QPalette::Window));
    FOptions.Mittelzeit = quint32(Control<QSpinBox>("EditMittel")->value());
    FOptions.History = Control<QSpinBox>("EditHist")->value();
    FOptions.Style = Control<QComboBox>("ComboBoxStyle")->currentText();
    FOptions.Margin.Top = Control<QSpinBox>("EditTop")->value();
    FOptions.Margin.Left = Control<QSpinBox>("EditLeft")->value();
    FOptions.Margin.Right = Control<QSpinBox>("EditRight")->value();
    FOptions.Margin.Bottom = Control<QSpinBox>("EditBottom")->value();
    FOptions.Charts = Control<QComboBox>("ComboBoxPrint")->currentIndex();
    FOptions.Marker = Control<QCheckBox>("CheckBoxMark")->isChecked();
    const char *const lines[] = {"EditLine1", "EditLine2", "EditLine3", "EditLine4", "EditLine5"};
    for (int i = 0; i < 5; ++i)
        FOptions.User.Info[std::size_t(i)] = Control<QLineEdit>(lines[i])->text();
    FOptions.User.Logo = FEditLogo;
    FOptions.User.Margin = Control<QSpinBox>("EditLogoMargin")->value();

    FWork.AutoExport = Control<QCheckBox>("CheckBoxAutoExport")->isChecked();
    // If neither button is checked, FWork keeps the mode it was loaded with.
    if (Control<QRadioButton>("RadioButtonUpload")->isChecked())
        FWork.AutoMode = xamUpload;
    else if (Control<QRadioButton>("RadioButtonFix")->isChecked())
        FWork.AutoMode = xamFix;
    FWork.DefaultName = Control<QLineEdit>("EditExportName")->text();
    FWork.FixPath = Control<QLineEdit>("EditExportPath")->text();
    FOptions.ExportOpt = FWork;

    FOptions.ExpFlags = StoredFlags(*this, ExportBoxes);
    bool number = false;
    const int delta = Control<QComboBox>("ComboBoxDelta")->currentText().trimmed().toInt(&number);
    // Typed text has to be brought into range: "1000" becomes 500, "1" becomes 2, and text that is
    // no whole number also becomes 2.
    FOptions.ExpDelta = number ? std::clamp(delta, 2, 500) : 2;

    FOptions.Port = DeviceIdent(Control<QComboBox>("ComboBoxPort")->currentText());
    const int upload = Control<QSpinBox>("EditUpload")->value();
    // NewUploadNr() is called only for a changed number, so accepting the dialog for some other
    // setting leaves the upload numbering alone.
    if (upload != FOptions.UpLoadNr())
        FOptions.NewUploadNr(upload);

    // This assignment replaces the whole set and so drops both path flags. The two SetFlag() calls
    // must come after it; with id 0 both flags stay off.
    FOptions.SensFlags = StoredFlags(*this, SensorBoxes);
    const int path = findChild<QButtonGroup *>(QStringLiteral("RadioGroupPathButtons"))->checkedId();
    SetFlag(FOptions.SensFlags, sfBlockPath, path == 1);
    SetFlag(FOptions.SensFlags, sfDatePath, path == 2);
    FOptions.Richtlinie = GetComboRichtlinie(*Control<QComboBox>("ComboBoxRule"), FOptions.Richtlinie);
    FOptions.AllowMulti = Control<QCheckBox>("CheckBoxMulti")->isChecked();

    FOptions.RemoteDelay = Control<QSpinBox>("EditAutoDelay")->value();
    FOptions.RefPort = DeviceIdent(Control<QComboBox>("ComboBoxRef")->currentText());
    FOptions.WegPort = DeviceIdent(Control<QComboBox>("ComboBoxWeg")->currentText());
    FOptions.StabTol = Control<QSpinBox>("EditStabTol")->value();
    FOptions.StabRoh = Control<QSpinBox>("EditStabRoh")->value();
    FOptions.StabZeit = Control<QSpinBox>("EditStabZeit")->value();
    FOptions.CalFile = Control<QLineEdit>("EditCalFile")->text();

    if (FPlugIns) {
        const auto *plugIns = Control<QListWidget>("CheckListBoxPlugIn");
        // The row number serves as the plug-in index, see PlugInPage(). Plug-ins that are not
        // installed are passed over, so their stored switch is not changed from here.
        for (int i = 0; i < plugIns->count(); ++i)
            if (IsPlugInChoice(*plugIns->item(i)))
                FPlugIns->SetPlugInActive(i, plugIns->item(i)->checkState() == Qt::Checked);
    }
}

// Values are loaded before the dialog becomes visible, and the calibration page is made the first
// one shown. Running the dialog in another way would leave the controls unfilled, and accepting it
// would store their blank values.
int TFormOptions::exec()
{
    LoadOptions();
    FPageControl->setCurrentWidget(Control<QWidget>("TabSheetKalib"));
    return TFormOC::exec();
}

// All three conditions are needed: the radio button keeps its check mark while automatic export is
// off, and the path does not matter then or when the upload directory is used.
bool TFormOptions::ExportPathMissing() const
{
    return Control<QCheckBox>("CheckBoxAutoExport")->isChecked() &&
           Control<QRadioButton>("RadioButtonFix")->isChecked() &&
           Control<QLineEdit>("EditExportPath")->text().isEmpty();
}

// Closing with a result passes through here, so the check and the storing are in one place.
// Returning early without calling the base class is what keeps the dialog open.
void TFormOptions::done(int result)
{
    // OK keeps the dialog open for a correction; any other answer leaves without storing.
    if (result == QDialog::Accepted && ExportPathMissing()) {
        if (TMessageDialog::Dialog(Tr("Der Dateipfad darf für den Export nicht leer sein"), mtError,
                                   {mbOK, mbCancel}, mbCancel) == mrOk)
            return;
        result = QDialog::Rejected;
    }
    // Stored here rather than after the run: a dialog that deletes itself on close is gone when the run
    // returns.
    if (result == QDialog::Accepted) {
        StoreOptions();
        FOptions.Save();
    }
    TFormOC::done(result);
}

// The radio buttons depend on the check box, and each input field also on its own radio button.
// With automatic export on and the fixed path chosen, the path and its browse button are enabled
// and the file name is disabled. Disabled controls keep their contents and are still stored.
void TFormOptions::ExportClick()
{
    const bool automatic = Control<QCheckBox>("CheckBoxAutoExport")->isChecked();
    Control<QRadioButton>("RadioButtonUpload")->setEnabled(automatic);
    Control<QRadioButton>("RadioButtonFix")->setEnabled(automatic);
    Control<QLineEdit>("EditExportName")
        ->setEnabled(automatic && Control<QRadioButton>("RadioButtonUpload")->isChecked());
    const bool fix = automatic && Control<QRadioButton>("RadioButtonFix")->isChecked();
    Control<QLineEdit>("EditExportPath")->setEnabled(fix);
    Control<QPushButton>("ButtonDialogExport")->setEnabled(fix);
}

// Changes the working format at once, so the browse button offers the matching file type, and
// adapts the extension of a path already entered. An empty path stays empty.
void TFormOptions::RadioButtonFormatClick()
{
    const bool qdas = Control<QRadioButton>("RadioButtonQDAS")->isChecked();
    auto *path = Control<QLineEdit>("EditExportPath");
    if (!path->text().isEmpty()) {
        const QFileInfo info(path->text());
        // Cuts off the last suffix together with its dot. "C:/out/res.csv" has 14 characters, less
        // 3 for the suffix and 1 for the dot leaves "C:/out/res". A path without a suffix is kept
        // whole, and only then is the new extension added.
        const QString base =
            path->text().left(path->text().size() - info.suffix().size() - (info.suffix().isEmpty() ? 0 : 1));
        path->setText(base + u'.' + QString::fromLatin1(FileFormatDef(qdas ? ftQdas : ftCsv).Ext));
    }
    if (qdas) {
        FWork.Format = expQDAS;
        FWork.DecSeperator = dsPeriod;
    } else {
        FWork.Format = expCSV;
    }
}

// Automatic directories and automatic moving exclude each other, and the latest click wins.
// Choosing "Keine", id 0, leaves the moving option as it is.
void TFormOptions::RadioGroupPathClick()
{
    if (findChild<QButtonGroup *>(QStringLiteral("RadioGroupPathButtons"))->checkedId() > 0)
        Control<QCheckBox>("CheckBoxMove")->setChecked(false);
}

// The other half of the rule in RadioGroupPathClick(): ticking the box returns the directories to
// "Keine", while clearing it changes nothing there.
void TFormOptions::CheckBoxMoveClick()
{
    if (Control<QCheckBox>("CheckBoxMove")->isChecked())
        findChild<QButtonGroup *>(QStringLiteral("RadioGroupPathButtons"))->button(0)->setChecked(true);
}

// Also called from LoadOptions(), so the rule list starts out enabled only if the stored flag is
// set.
void TFormOptions::CheckBoxChangeRuleClick()
{
    Control<QComboBox>("ComboBoxRule")->setEnabled(Control<QCheckBox>("CheckBoxChangeRule")->isChecked());
}

void TFormOptions::ButtonCalFileClick()
{
    auto *edit = Control<QLineEdit>("EditCalFile");
    QFileDialog dialog(this, Tr("Vorlage für Kalibrierschein"));
    QString fileName;
    // A template inside the program's resources has no file to start from.
    const bool resource = edit->text().startsWith(QStringLiteral("res://"), Qt::CaseInsensitive);
    // The field changes only when the file dialog is confirmed; on cancel the previous template
    // stays.
    if (ExecOpenDialogFrom(dialog, ftHtm, resource ? QString() : edit->text(), fileName))
        edit->setText(fileName);
}

void TFormOptions::ButtonDialogExportClick()
{
    FWork.FixPath.clear();
    QFileDialog dialog(this, Tr("Ergebnis Daten speichern unter"));
    QString fileName;
    // The file type follows the working format, so a format just clicked counts even though it has
    // not been stored yet. The chosen name goes into the field, from which StoreOptions() reads
    // it.
    if (ExecSaveDialogIn(dialog, FWork.Format == expQDAS ? ftQdas : ftCsv, FOptions.SensPath, fileName,
                         QStringLiteral("Export")))
        Control<QLineEdit>("EditExportPath")->setText(fileName);
}

void TFormOptions::ButtonLoadLogoClick()
{
    QFileDialog dialog(this, Tr("Logo wählen"));
    // The file dialog gets a copy of the present path. FEditLogo is replaced only if a format
    // comes back, so cancelling keeps the present logo.
    QString fileName = FEditLogo;
    if (ExecOpenDialogFormats(dialog, {ftImg, ftPng, ftJpg, ftEmf, ftBmp}, fileName) != ftNone) {
        FEditLogo = fileName;
        LoadLogo();
    }
}

// Empties the preview and the path held by the dialog; the saved logo is removed only when the
// dialog is accepted.
void TFormOptions::ButtonClearLogoClick()
{
    Control<QLabel>("ImageLogo")->clear();
    FEditLogo.clear();
}

// Shows the picture named by FEditLogo, or throws EMorvellant if it cannot be read. After a
// failure both path and preview are empty, so accepting the dialog then stores no logo.
void TFormOptions::LoadLogo()
{
    auto *image = Control<QLabel>("ImageLogo");
    QImageReader reader(FEditLogo);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        // The path is needed for the message below and must be copied before the field is cleared.
        const QString path = FEditLogo;
        FEditLogo.clear();
        image->clear();
        std::exception_ptr inner;
        // Throwing and catching the reader's error at once is the way to get an exception_ptr for
        // it. The outer exception carries it as the cause beside the message meant for the user.
        try {
            throw EReadError(reader.errorString());
        } catch (...) {
            inner = std::current_exception();
        }
        throw EMorvellant(Tr("Die Datei \"%1\" konnte nicht geöffnet werden").arg(path), inner);
    }
    // Fits the picture into the label without distorting it: 400 by 100 pixels become 120 by 30 in
    // a label of 120 by 60. Smaller pictures are enlarged in the same way.
    image->setPixmap(
        QPixmap::fromImage(picture).scaled(image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Reads and writes the colour in the palette of the sample frame; StoreOptions() takes it from
// there. Cancelling leaves the frame untouched.
void TFormOptions::ButtonValidColorClick()
{
    auto *shape = Control<QFrame>("ShapeValidColor");
    QColorDialog dialog(shape->palette().color(QPalette::Window), this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    // The light green of the valid zone is offered beside the standard colours.
    QColorDialog::setCustomColor(0, QColor(0xDD, 0xFF, 0xDD));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, dialog.selectedColor());
    shape->setPalette(palette);
}

// The base class handles the event first, then the panel is updated with the window colour.
// Activating the layout afterwards recalculates the positions immediately instead of waiting for a
// later event.
void TFormOptions::showEvent(QShowEvent *event)
{
    TFormOC::showEvent(event);
    UpdatePanelOC(*this, palette().color(QPalette::Window));
    // The panel was hidden when the layout last placed the controls.
    layout()->activate();
}
