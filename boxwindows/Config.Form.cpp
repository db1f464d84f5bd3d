/*
 * Builds the configuration window of a box and moves its parameters between the controls, the box,
 * an ini file and the database plug-in. Controls and actions are kept in maps by name and fetched
 * from there. Parameters reach the window through ParamsToControls; sending, saving and the
 * database read them back through ControlsToParams, which throws on bad text before it changes its
 * target. The chosen standard fixes the units, so it must be set before values are shown or read.
 * TFormConfigBox2 adds the Bluetooth page, and NewConfigForm picks the window that suits the
 * connected box.
 */
#include "boxwindows/Config.Form.h"

#include "app/limits/Rule.Ctrls.h"
#include "app/options/Unit_Options.h"
#include "box/catalog/Sensor.Info.h"
#include "box/service/Sensor.Service.h"
#include "boxwindows/BoxWindows.h"
#include "boxwindows/Config.File.h"
#include "foundation/base/Exceptions.h"
#include "foundation/registry/IniFilesX.h"
#include "measurement/Sensor.Rules.h"
#include "ui/mvc/Recorder.Flags.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>

namespace {
// The page shown first when the window opens again within the run.
int lastPage = 0;

// Written beside the sections of TConfigFile; loading does not read it.
const QString sInfo = QStringLiteral("Info");

// Formats with a decimal comma whatever the system's locale, and a NaN gives an empty text, which
// stands for a limit that is not set. Group separators are off because Real could not read them
// back: "1.234,5" would become "1.234.5", which is no number.
QString RealText(double value, int decimals)
{
    if (std::isnan(value))
        return {};
    QLocale locale(QLocale::German);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}
} // namespace

TFormConfigBox::TFormConfigBox(QWidget *owner, TBoxWindows &windows)
    : TFormSensorRule(owner), FWindows(windows)
{
    setWindowTitle(QStringLiteral("Sensor / OTR2 - Konfiguration"));
    setToolTip(QStringLiteral("Konfiguration von Sensor und E-Box"));
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("PageControl"));
    Body().addWidget(FPages, 1);
    // The actions are created before the pages, because the pages build their buttons from them
    // and Action throws for a name it does not know. Only the database actions are created by
    // their own page.
    AddAction(QStringLiteral("ActionGet"), QStringLiteral("&Lesen"),
              QStringLiteral("Konfiguration von Box lesen"), &TFormConfigBox::GetConfiguration);
    AddAction(QStringLiteral("ActionSet"), QStringLiteral("&Schreiben"),
              QStringLiteral("Konfiguration in Box schreiben"), &TFormConfigBox::SetConfiguration);
    AddAction(QStringLiteral("ActionSetTime"), QStringLiteral("&Auf Systemzeit setzen"), QString(),
              &TFormConfigBox::SetClockNow);
    AddAction(QStringLiteral("ActionSetCalDate"), QStringLiteral("Kalibrierdatum setzen"), QString(),
              &TFormConfigBox::SetCalibDate);
    AddAction(QStringLiteral("ActionClearError"), QStringLiteral("&Löschen"), QString(),
              &TFormConfigBox::ClearErrors);
    AddAction(QStringLiteral("ActionSave"), QStringLiteral("Speicher&n"), QString(),
              &TFormConfigBox::SaveToFile);
    AddAction(QStringLiteral("ActionLoad"), QStringLiteral("La&den"), QString(),
              &TFormConfigBox::LoadFromFile);
    BuildStandardPage();
    BuildLimitsPage();
    BuildIdsPage();
    BuildExtendedPage();
    BuildSensorPage();
    BuildErrorPage();
    BuildFilePage();
    BuildDatabasePage();

    FProgressBar = new QProgressBar(this);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->hide();
    Body().addWidget(FProgressBar);
    auto *buttons = new QHBoxLayout;
    for (const char *name : {"ActionGet", "ActionSet"}) {
        auto *button = new QPushButton(this);
        QAction &action = Action(QString::fromLatin1(name));
        // Dropping the six letters of "Action" gives the matching button name: "ActionGet" becomes
        // "ButtonGet".
        button->setObjectName(QStringLiteral("Button") + action.objectName().mid(6));
        button->setText(action.text());
        button->setToolTip(action.toolTip());
        connect(button, &QPushButton::clicked, &action, &QAction::trigger);
        // A QPushButton does not follow the action it triggers, so its enabled state is passed on
        // by this connection.
        connect(&action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("ButtonClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(close);
    Body().addLayout(buttons);
    resize(560, 520);
}

// Adapts the finished window to the newer model, so it must run after the constructor has built
// the controls. The hidden input fields are still filled and read, so their values stay in the
// parameters. FKind also makes WriteConfig save the Bluetooth name.
void TFormConfigBox::SetBluetooth()
{
    FKind = cwBluetooth;
    setWindowTitle(QStringLiteral("Sensor / OT3 - Konfiguration"));
    for (const char *name : {"StaticTextUhr", "EditMux", "EditIncr", "EditRpm", "EditInterleave"}) {
        QWidget &control = Control(QString::fromLatin1(name));
        control.hide();
        // Hiding only the control would leave its caption standing. The row is found through the
        // parent's form layout, which works because these controls were added without a unit and
        // so sit directly on their page.
        if (auto *form = qobject_cast<QFormLayout *>(control.parentWidget()->layout()))
            form->setRowVisible(&control, false);
    }
    Action(QStringLiteral("ActionSetTime")).setVisible(false);
    // The button only triggers the action and does not follow its visibility, so it is hidden
    // separately.
    Control(QStringLiteral("ButtonUhr")).hide();
}

// The order matters: the base class first prepares the model, then the code tables are fetched,
// because FillCodes reads them. The standard comes next as it fills the lists and units, and the
// action states come last, when the pages and the model's state are known.
void TFormConfigBox::Init()
{
    // The window fills and clears its controls itself: no user changed them.
    RecorderIgnoreChanges = true;
    TFormSensorRule::Init();
    // The window's model has opened the main slot: the answer is the slot's box, not a device's guess.
    FCodes = TSensorServer::Current().MainBoxCapabilities().ConfigCodes;
    // The list of standards is still empty at this first call, so nothing is converted; the call
    // only fills the lists, default limits and units.
    StandardChanged();
    // An empty calibration blanks the points until a configuration is read.
    ShowCalib(TCalib(), GetRichtlinie());
    FillCodes();
    EnablePages();
    ShowIdentity();
    ShowErrors();
    FPages->setCurrentIndex(lastPage);
    UpdateActionStates();
}

std::shared_ptr<TSensorModel> TFormConfigBox::CreateModel()
{
    return TSensorModel::Make<TConfigModel>(*this);
}

TConfigModel &TFormConfigBox::ConfigModel() const
{
    // The cast holds because CreateModel makes nothing but a TConfigModel. FModel must already
    // exist when this is called.
    return static_cast<TConfigModel &>(*FModel);
}

// Every window command is created here, so that its errors are handled in one place. The slot is a
// member pointer, which lets the database page list its commands in a table.
void TFormConfigBox::AddAction(const QString &name, const QString &caption, const QString &hint,
                               void (TFormConfigBox::*slot)())
{
    QAction *action = WindowAction(name, caption, hint);
    // Exceptions must not travel through Qt's event loop. Caught here, they end the command with a
    // message, so the slots themselves may throw freely, for instance on a field that holds no
    // number.
    connect(action, &QAction::triggered, this, [this, slot] {
        try {
            (this->*slot)();
        } catch (const std::exception &error) {
            TMessageDialog::Error(error);
        }
    });
    FActions[name] = action;
}

QAction &TFormConfigBox::Action(const QString &name) const
{
    // Looks up with find, because the map's index operator would insert a null pointer for a
    // misspelt name.
    const auto it = FActions.find(name);
    if (it == FActions.end())
        throw Exception(QStringLiteral("Die Aktion \"%1\" gibt es nicht").arg(name));
    return *it->second;
}

QWidget &TFormConfigBox::Control(const QString &name) const
{
    const auto it = FControls.find(name);
    if (it == FControls.end())
        throw Exception(QStringLiteral("Das Steuerelement \"%1\" gibt es nicht").arg(name));
    return *it->second;
}

// The casts in this and the next three methods are not checked at run time: the name must belong
// to a control of exactly that kind. Control only makes sure that the name exists.
QLineEdit &TFormConfigBox::Edit(const QString &name) const
{
    return static_cast<QLineEdit &>(Control(name));
}

QComboBox &TFormConfigBox::Combo(const QString &name) const
{
    return static_cast<QComboBox &>(Control(name));
}

QCheckBox &TFormConfigBox::Check(const QString &name) const
{
    return static_cast<QCheckBox &>(Control(name));
}

QLabel &TFormConfigBox::Static(const QString &name) const
{
    return static_cast<QLabel &>(Control(name));
}

QWidget &TFormConfigBox::AddPage(const QString &name, const QString &caption)
{
    auto *page = new QWidget(FPages);
    page->setObjectName(name);
    // Add and the page builders cast the page's layout to QFormLayout without a check, so a page
    // must keep this layout.
    new QFormLayout(page);
    FPages->addTab(page, caption);
    return *page;
}

// Creates a control, registers it under its name and adds a row for it to the form. The type
// decides the layout: a check box carries its own caption, other controls get it as the row's
// label. With unit set, a label for the unit stands behind the control.
template <class W>
W *TFormConfigBox::Add(const QString &name, QWidget &page, const QString &caption, bool unit)
{
    auto *control = new W(&page);
    control->setObjectName(name);
    FControls[name] = control;
    auto *form = static_cast<QFormLayout *>(page.layout());
    if constexpr (std::is_same_v<W, QCheckBox>) {
        control->setText(caption);
        form->addRow(control);
    } else if (unit) {
        // Control and unit label share a small row widget, which becomes the control's parent.
        // Code that goes from a control to its page by parentWidget therefore works only for
        // controls without a unit.
        auto *row = new QWidget(&page);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        control->setParent(row);
        layout->addWidget(control, 1);
        auto *unitLabel = new QLabel(row);
        unitLabel->setObjectName(QStringLiteral("Unit") + name);
        unitLabel->setMinimumWidth(40);
        // Registered as "Unit" plus the control's name, for example "UnitEditTrigger", so that
        // RuleControls can change the text when the standard changes.
        FControls[unitLabel->objectName()] = unitLabel;
        layout->addWidget(unitLabel);
        form->addRow(caption, row);
    } else {
        form->addRow(caption, control);
    }
    return control;
}

void TFormConfigBox::BuildStandardPage()
{
    QWidget &page = AddPage(QStringLiteral("TabSheetStandard"), QStringLiteral("&Einstellungen"));
    const std::pair<const char *, const char *> statics[] = {
        {"StaticTextEBox", "E-Box:"},          {"StaticTextVers", "SW-Version:"},
        {"StaticTextSensor", "Sensor:"},       {"StaticTextProt", "Protokoll:"},
        {"StaticTextKalDat", "Kalibrierung:"}, {"StaticTextUhr", "Uhr:"},
    };
    for (const auto &[name, caption] : statics)
        Add<QLabel>(QString::fromLatin1(name), page, QString::fromUtf8(caption));
    auto *clock = new QPushButton(Action(QStringLiteral("ActionSetTime")).text(), &page);
    clock->setObjectName(QStringLiteral("ButtonUhr"));
    // Registered because SetBluetooth has to find this button by name.
    FControls[clock->objectName()] = clock;
    connect(clock, &QPushButton::clicked, &Action(QStringLiteral("ActionSetTime")), &QAction::trigger);
    static_cast<QFormLayout *>(page.layout())->addRow(clock);
    auto *rule = Add<QComboBox>(QStringLiteral("EditRule"), page, QStringLiteral("&Richtlinie"));
    // The signal activated comes only from a choice of the user. StandardChanged refills this same
    // list, and a signal for every change of the index would call it again from within itself.
    connect(rule, &QComboBox::activated, this, [this] { StandardChanged(); });
    Add<QComboBox>(QStringLiteral("EditKind"), page, QStringLiteral("Gren&zwert"));
    Add<QComboBox>(QStringLiteral("EditMode"), page, QStringLiteral("&Modus"));
    Add<QCheckBox>(QStringLiteral("EditMux"), page, QStringLiteral("M&ultiplex-Anzeige"));
    auto *cal = new QPushButton(Action(QStringLiteral("ActionSetCalDate")).text(), &page);
    cal->setObjectName(QStringLiteral("ButtonCal"));
    connect(cal, &QPushButton::clicked, &Action(QStringLiteral("ActionSetCalDate")), &QAction::trigger);
    static_cast<QFormLayout *>(page.layout())->addRow(cal);
}

void TFormConfigBox::BuildLimitsPage()
{
    QWidget &page = AddPage(QStringLiteral("TabSheetLimits"), QStringLiteral("&Grenzwerte"));
    const std::pair<const char *, const char *> forces[] = {
        {"EditTrigger", "Sc&hwellwert"}, {"EditThreshold", "D&yn. Schwelle"}, {"EditLimit1", "Grenzwert &1"},
        {"EditLimit2", "Grenzwert &2"},  {"EditLimit3", "Grenzwert &3"},
    };
    // The unit labels stay empty here; RuleControls writes the force unit of the standard into
    // them.
    for (const auto &[name, caption] : forces)
        Add<QLineEdit>(QString::fromLatin1(name), page, QString::fromUtf8(caption), true);
    const std::pair<const char *, const char *> times[] = {
        {"EditPeriod", "&Messdauer"},
        {"EditForeRun", "&Vorlaufzeit"},
        {"EditIdleRun", "Leerlauf&zeit"},
        {"EditPulse", "&Pulsdauer"},
    };
    for (const auto &[name, caption] : times) {
        Add<QLineEdit>(QString::fromLatin1(name), page, QString::fromUtf8(caption), true);
        // Times do not depend on the standard, so their unit is written once.
        Static(QStringLiteral("Unit") + QString::fromLatin1(name)).setText(QStringLiteral("s"));
    }
    Add<QLineEdit>(QStringLiteral("EditCalTime"), page, QStringLiteral("&Kalibrierdauer"), true);
    Static(QStringLiteral("UnitEditCalTime")).setText(QStringLiteral("Monate"));
}

// Builds the same group twice, for the box and for the sensor. The letter "S" in the names tells
// them apart, "EditIdNr" and "EditSIdNr", and showId and readId form the names in the same way.
void TFormConfigBox::BuildIdsPage()
{
    QWidget &page = AddPage(QStringLiteral("TabSheetIDs"), QStringLiteral("&IDs"));
    auto *layout = static_cast<QFormLayout *>(page.layout());
    for (const bool sensor : {false, true}) {
        auto *group = new QWidget(&page);
        group->setObjectName(sensor ? QStringLiteral("GroupBoxSensorID") : QStringLiteral("GroupBoxBoxID"));
        new QFormLayout(group);
        auto *title =
            new QLabel(sensor ? QStringLiteral("<b>Sensor</b>") : QStringLiteral("<b>E-Box</b>"), &page);
        layout->addRow(title);
        layout->addRow(group);
        const QString s = sensor ? QStringLiteral("S") : QString();
        Add<QLineEdit>(QStringLiteral("Edit%1IdNr").arg(s), *group, QStringLiteral("I&dentifikator"));
        Add<QLineEdit>(QStringLiteral("Edit%1Vers").arg(s), *group, QStringLiteral("Ä&nderungsindex"))
            ->setMaxLength(1);
        Add<QLineEdit>(QStringLiteral("Edit%1Rev").arg(s), *group, QStringLiteral("Le&benslauf"));
        Add<QLineEdit>(QStringLiteral("Edit%1SN").arg(s), *group, QStringLiteral("Serienn&ummer"));
        Add<QLabel>(sensor ? QStringLiteral("SensName") : QStringLiteral("BoxName"), *group,
                    QStringLiteral("Modell:"))
            ->setText(QStringLiteral("???"));
    }
    // Shows the model name while the user types. Text that is no number counts as 0 here; the real
    // check of the field is made in ControlsToParams. Setting the text by program does not raise
    // textEdited, so ParamsToControls writes the name itself.
    connect(&Edit(QStringLiteral("EditIdNr")), &QLineEdit::textEdited, this, [this] {
        TId id;
        id.IdNr = uint16_t(Edit(QStringLiteral("EditIdNr")).text().toUInt());
        Static(QStringLiteral("BoxName")).setText(IdToBoxName(id));
    });
    // The name of a sensor is looked up by its number and its revision, so a change of either
    // field renews it. For the box the number alone is passed.
    for (const char *name : {"EditSIdNr", "EditSRev"})
        connect(&Edit(QString::fromLatin1(name)), &QLineEdit::textEdited, this, [this] {
            TId id;
            id.IdNr = uint16_t(Edit(QStringLiteral("EditSIdNr")).text().toUInt());
            id.Revis = uint8_t(Edit(QStringLiteral("EditSRev")).text().toUInt());
            Static(QStringLiteral("SensName")).setText(TSensorServer::Current().Info().Name(id));
        });
}

void TFormConfigBox::BuildExtendedPage()
{
    QWidget &page = AddPage(QStringLiteral("TabSheetExtended"), QStringLiteral("Er&weitert"));
    Add<QCheckBox>(QStringLiteral("EditShutdown"), page, QStringLiteral("Aut&o-Abschaltung"));
    Add<QLineEdit>(QStringLiteral("EditTimer"), page, QStringLiteral("&Zeit"), true);
    Static(QStringLiteral("UnitEditTimer")).setText(QStringLiteral("s"));
    Add<QLineEdit>(QStringLiteral("EditUses"), page, QStringLiteral("&Messungen"));
    Add<QLineEdit>(QStringLiteral("EditDebug"), page, QStringLiteral("Deb&ug"));
    Add<QCheckBox>(QStringLiteral("EditCompress"), page, QStringLiteral("Speicher-Komprimierung"));
    auto *noSave = Add<QCheckBox>(QStringLiteral("EditNoSave"), page, QStringLiteral("Kein Speichern"));
    Add<QCheckBox>(QStringLiteral("EditNoSaveM"), page,
                   QStringLiteral("Kein Speichern bei Mehrfach Autosequenz"));
    // Saving nothing includes not saving automatic sequences: ticking this box ticks the other one
    // and locks it. Unticking only unlocks the other and leaves its tick. The signal clicked does
    // not come from setChecked, so ParamsToControls sets the lock itself.
    connect(noSave, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            Check(QStringLiteral("EditNoSaveM")).setChecked(true);
        Check(QStringLiteral("EditNoSaveM")).setEnabled(!checked);
    });
    Add<QCheckBox>(QStringLiteral("EditCanKind"), page, QStringLiteral("Grenzwert wählbar"));
    Add<QCheckBox>(QStringLiteral("EditCanMode"), page, QStringLiteral("Modus wählbar"));
    auto *eprom = Add<QComboBox>(QStringLiteral("EditEpromVers"), page, QStringLiteral("EPROM Version"));
    // The order of the entries is used as a code: index 0 stands for three points and 1 for five
    // when the parameters are shown or read.
    eprom->addItems({QStringLiteral("3 Stützpunkte"), QStringLiteral("5 Stützpunkte")});
    connect(eprom, &QComboBox::activated, this, [this] { EpromLayoutChanged(); });
    Add<QCheckBox>(QStringLiteral("EditSpiOut"), page, QStringLiteral("Messwert-Ausgabe"));
    // The index of the entry is the stored value SpiScal itself, from 0 to 3, so the entries must
    // keep their order.
    Add<QComboBox>(QStringLiteral("EditSpiScal"), page, QStringLiteral("Ausgabebereich"))
        ->addItems({QStringLiteral("2000 N"), QStringLiteral("1000 N"), QStringLiteral("500 N"),
                    QStringLiteral("250 N")});
}

void TFormConfigBox::BuildSensorPage()
{
    QWidget &page = AddPage(QStringLiteral("TabSheetSensor"), QStringLiteral("&Sensor"));
    auto *form = static_cast<QFormLayout *>(page.layout());
    auto *grid = new QWidget(&page);
    auto *rows = new QFormLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    form->addRow(new QLabel(QStringLiteral("Rohwerte / Messwerte"), &page));
    form->addRow(grid);
    // These rows are built by hand because two inputs and a unit share one row, which Add cannot
    // do. The names count from 1, while the arrays in TCalib count from 0.
    for (int i = 1; i <= 5; ++i) {
        auto *row = new QWidget(grid);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *raw = new QLineEdit(row);
        raw->setObjectName(QStringLiteral("EditRaw%1").arg(i));
        auto *force = new QLineEdit(row);
        force->setObjectName(QStringLiteral("EditForce%1").arg(i));
        auto *unit = new QLabel(row);
        unit->setObjectName(QStringLiteral("UnitEditForce%1").arg(i));
        unit->setMinimumWidth(40);
        // Registers all three under their object names, as Add would do, so that Edit and Static
        // find them.
        for (QWidget *w : std::initializer_list<QWidget *>{raw, force, unit})
            FControls[w->objectName()] = w;
        layout->addWidget(raw);
        layout->addWidget(force);
        layout->addWidget(unit);
        rows->addRow(QStringLiteral("Punkt &%1").arg(i), row);
        // Only the first two points define the stiffness, so only their forces trigger the
        // calculation.
        if (i <= 2)
            connect(force, &QLineEdit::textEdited, this, [this] { StiffnessFromTravel(); });
    }
    for (int i = 1; i <= 2; ++i)
        connect(Add<QLineEdit>(QStringLiteral("EditPos%1").arg(i), page, QStringLiteral("Wegwert %1").arg(i),
                               true),
                &QLineEdit::textEdited, this, [this] { StiffnessFromTravel(); });
    Add<QCheckBox>(QStringLiteral("EditNoTara"), page, QStringLiteral("Keine &Tarierung"));
    Add<QLineEdit>(QStringLiteral("EditOffset"), page, QStringLiteral("&Vorlast"), true);
    Add<QComboBox>(QStringLiteral("EditIncr"), page, QStringLiteral("Ge&ber"));
    Add<QComboBox>(QStringLiteral("EditGain"), page, QStringLiteral("Verstärk&ung"));
    Add<QComboBox>(QStringLiteral("EditRate"), page, QStringLiteral("&Abtastrate"));
    Add<QLineEdit>(QStringLiteral("EditInterleave"), page, QStringLiteral("Weg"));
    Add<QLineEdit>(QStringLiteral("EditRpm"), page, QStringLiteral("&Drehzahl"));
    auto *stiffness =
        Add<QLineEdit>(QStringLiteral("EditStiffness"), page, QStringLiteral("Steifigkeit"), true);
    // A second name for the same label. RuleControls uses it to write the stiffness unit, which
    // differs from the force unit of the other labels.
    FControls[QStringLiteral("LabelStiffness")] = &Control(QStringLiteral("UnitEditStiffness"));
    // The stiffness and the two travel values are two views of one quantity: typing in one of them
    // recalculates the other.
    connect(stiffness, &QLineEdit::textEdited, this, [this] { TravelFromStiffness(); });
}

void TFormConfigBox::BuildErrorPage()
{
    QWidget &page = AddPage(QStringLiteral("TabSheetError"), QStringLiteral("&Fehlerspeicher"));
    // Row 0 carries the headings as ordinary cells, since the real headers are hidden. The rows 1
    // to 4 take the four errors of the box, filled by ShowErrors.
    FErrors = new QTableWidget(5, 4, &page);
    FErrors->setObjectName(QStringLiteral("StringGridErr"));
    FControls[FErrors->objectName()] = FErrors;
    FErrors->horizontalHeader()->hide();
    FErrors->verticalHeader()->hide();
    FErrors->setColumnWidth(0, 30);
    FErrors->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QStringList header{QString(), QStringLiteral("Fehler"), QStringLiteral("Anzahl"),
                             QStringLiteral("Info")};
    for (int c = 0; c < 4; ++c)
        FErrors->setItem(0, c, new QTableWidgetItem(header[c]));
    auto *form = static_cast<QFormLayout *>(page.layout());
    // The table sits directly on the page; EnablePages relies on that when it looks for the tab by
    // the table's parent.
    form->addRow(FErrors);
    auto *clear = new QPushButton(Action(QStringLiteral("ActionClearError")).text(), &page);
    clear->setObjectName(QStringLiteral("ButtonErrClear"));
    connect(clear, &QPushButton::clicked, &Action(QStringLiteral("ActionClearError")), &QAction::trigger);
    form->addRow(clear);
}

// These two buttons need no connection for their enabled state, because UpdateActionStates does
// not switch loading and saving: both work without a box.
void TFormConfigBox::BuildFilePage()
{
    QWidget &page = AddPage(QStringLiteral("TabSheetDatei"), QStringLiteral("Datei"));
    for (const char *name : {"ActionLoad", "ActionSave"}) {
        QAction &action = Action(QString::fromLatin1(name));
        auto *button = new QPushButton(action.text(), &page);
        button->setObjectName(QStringLiteral("Button") + action.objectName().mid(6));
        connect(button, &QPushButton::clicked, &action, &QAction::trigger);
        static_cast<QFormLayout *>(page.layout())->addRow(button);
    }
}

void TFormConfigBox::BuildDatabasePage()
{
    QWidget &page = AddPage(QStringLiteral("TabSheetDatenbank"), QStringLiteral("&Datenbank"));
    FDatabasePage = &page;
    // One entry for each command. Action, button and slot are all made from it, so a further
    // command needs only another line here and its state in UpdateActionStates.
    const struct
    {
        const char *Name;
        const char *Caption;
        void (TFormConfigBox::*Slot)();
    } actions[] = {
        {"ActionNewBox", "Neue Box in Datenbank hinzufügen", &TFormConfigBox::NewBox},
        {"ActionUpdBox", "Bestehende Box in Datenbank abgleichen", &TFormConfigBox::UpdBox},
        {"ActionNewSensor", "Neuen Sensor in Datenbank hinzufügen", &TFormConfigBox::NewSensor},
        {"ActionUpdSensor", "Bestehenden Sensor in Datenbank abgleichen", &TFormConfigBox::UpdSensor}};
    for (const auto &entry : actions) {
        AddAction(QString::fromLatin1(entry.Name), QString::fromUtf8(entry.Caption), QString(), entry.Slot);
        QAction &action = Action(QString::fromLatin1(entry.Name));
        // Off until QueryDatabase has found out what is possible.
        action.setEnabled(false);
        auto *button = new QPushButton(action.text(), &page);
        button->setObjectName(QStringLiteral("Button") + action.objectName().mid(6));
        // Needed in addition to the connection below, as the action was disabled before that
        // connection existed.
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, &action, &QAction::trigger);
        connect(&action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
        static_cast<QFormLayout *>(page.layout())->addRow(button);
    }
    // The database is asked each time the page comes to the front, not when the window opens,
    // because asking means connecting to the plug-in. This path does not run through AddAction and
    // so needs its own handler for errors.
    connect(FPages, &QTabWidget::currentChanged, this, [this] {
        if (!DatabasePageActive())
            return;
        try {
            QueryDatabase();
        } catch (const std::exception &error) {
            TMessageDialog::Error(error);
        }
    });
}

bool TFormConfigBox::DatabasePageActive() const
{
    return FPages->currentWidget() == FDatabasePage;
}

// Asks the plug-in about the box and the sensor that the fields describe now. A positive answer
// allows the update, a negative one the new entry, so just one of the two is offered for each.
// Without a plug-in or a connection the previous answers stay.
void TFormConfigBox::QueryDatabase()
{
    IBoxPlugIns *plugIns = FWindows.PlugIns();
    if (!plugIns || !plugIns->Connect(ProductionPlugIn, 0))
        return;
    // Set directly after connecting, so that closeEvent disconnects even if ConfigText then throws
    // because of a bad field.
    FDatabaseConnected = true;
    // The text is made once and used for both questions, so that both answers refer to the same
    // state of the fields.
    const QString text = ConfigText();
    FCanUpdBox = plugIns->SetData(ProductionPlugIn, waQuery, woBox, text);
    FCanUpdSen = plugIns->SetData(ProductionPlugIn, waQuery, woSensor, text);
    FCanNewBox = !FCanUpdBox;
    FCanNewSen = !FCanUpdSen;
    UpdateActionStates();
}

void TFormConfigBox::SendToDatabase(TWhatAction action, TWhatObject what)
{
    if (IBoxPlugIns *plugIns = FWindows.PlugIns())
        plugIns->SetData(ProductionPlugIn, action, what, ConfigText());
    // Asks again after sending, since a successful new entry changes what is possible: from then
    // on the update is offered instead.
    QueryDatabase();
}

void TFormConfigBox::NewBox()
{
    // Switched off before sending, so that the same box is not added again while the answer is
    // out. The query afterwards decides the state anew. NewSensor does the same.
    Action(QStringLiteral("ActionNewBox")).setEnabled(false);
    SendToDatabase(waAppend, woBox);
}

void TFormConfigBox::UpdBox()
{
    SendToDatabase(waUpdate, woBox);
}

void TFormConfigBox::NewSensor()
{
    Action(QStringLiteral("ActionNewSensor")).setEnabled(false);
    SendToDatabase(waAppend, woSensor);
}

void TFormConfigBox::UpdSensor()
{
    SendToDatabase(waUpdate, woSensor);
}

// Fills the code lists from the tables of the connected box model. The entries are added from code
// 0 upward, so an entry's index is its code, and the parameters are shown and read on that basis.
// A last code of 7, for example, gives eight entries.
void TFormConfigBox::FillCodes()
{
    const TSensorParam &codes = *FCodes;
    const auto fill = [this](const QString &name, int last, const std::function<QString(uint8_t)> &text) {
        QComboBox &combo = Combo(name);
        const int index = combo.currentIndex();
        combo.clear();
        for (int code = 0; code <= last; ++code)
            combo.addItem(text(uint8_t(code)));
        // Adding to an empty combo box selects its first entry, so the former index has to be set
        // back, including -1 for no choice.
        combo.setCurrentIndex(index);
    };
    fill(QStringLiteral("EditGain"), codes.LastGain(), [&](uint8_t c) { return codes.Gain2Str(c); });
    fill(QStringLiteral("EditRate"), codes.LastRate(), [&](uint8_t c) { return codes.Rate2Str(c); });
    fill(QStringLiteral("EditIncr"), codes.LastIncr(), [&](uint8_t c) { return codes.Incr2Str(c); });
}

// Sets everything that depends on the standard: the lists of limits and modes, the default limits
// and times, and the units. It overwrites the limit fields, so a caller that has values of its own
// must write them afterwards, as ParamsToControls does.
void TFormConfigBox::RuleControls()
{
    const TRichtlinie standard = GetRichtlinie();
    PointsToList(Combo(QStringLiteral("EditKind")), Rule(), true, false);
    // Before a model exists, the list is made for an empty set of features.
    FillMessartComboAuto(Combo(QStringLiteral("EditMode")), standard,
                         FModel ? FModel->Capabilities().Features : TFeatures());
    TGrenzen grenzen;
    TZeiten zeiten;
    TRuleLimits::Execute(Rule(), grenzen, zeiten);
    // The limit fields may receive a NaN for a limit that the rule does not have; RealText then
    // leaves them empty.
    SetReal(QStringLiteral("EditTrigger"), grenzen.Schwellwert, 2);
    SetReal(QStringLiteral("EditThreshold"), grenzen.DynSchwelle, 1);
    SetReal(QStringLiteral("EditLimit1"), grenzen.Grenze1, 1);
    SetReal(QStringLiteral("EditLimit2"), grenzen.Grenze2, 1);
    SetReal(QStringLiteral("EditLimit3"), grenzen.Grenze3, 1);
    SetReal(QStringLiteral("EditPeriod"), zeiten.Dauer, 3);
    SetReal(QStringLiteral("EditForeRun"), zeiten.Vorlauf, 3);
    SetReal(QStringLiteral("EditIdleRun"), zeiten.Leerlauf, 3);
    SetReal(QStringLiteral("EditPulse"), zeiten.Pulsdauer, 3);
    const QString force = ForceUnitSymbol(standard);
    // Only the labels change here. The numbers of the preload and the points have to be converted
    // by the caller, which StandardChanged does through ShowCalib.
    for (const char *name :
         {"EditTrigger", "EditThreshold", "EditLimit1", "EditLimit2", "EditLimit3", "EditOffset",
          "EditForce1", "EditForce2", "EditForce3", "EditForce4", "EditForce5"})
        Static(QStringLiteral("Unit") + QString::fromLatin1(name)).setText(force);
    for (const char *name : {"EditPos1", "EditPos2"})
        Static(QStringLiteral("Unit") + QString::fromLatin1(name)).setText(DistanceUnitSymbol(standard));
    Static(QStringLiteral("LabelStiffness")).setText(StiffnessUnitSymbol(standard));
}

// Changes the standard while the calibration keeps its physical meaning. Points, preload and
// travel are read in the old unit and turned into raw numbers, then the standard is switched and
// they are shown in the new unit. The limits are not converted; they are replaced by the defaults
// of the new rule.
void TFormConfigBox::StandardChanged()
{
    RecorderIgnoreChanges = true;
    QComboBox &rule = Combo(QStringLiteral("EditRule"));
    // Taken before the switch, because the texts in the fields still belong to this standard.
    const TRichtlinie old = GetRichtlinie();
    TCalib calib;
    double pos[2] = {0, 0};
    // An empty list means the call from Init, when the fields hold nothing to convert.
    bool converting = rule.count() > 0;
    if (converting) {
        calib = ReadCalib(old);
        for (int i = 0; i < 2; ++i)
            pos[i] = DistanceToRaw(old, Real(QStringLiteral("EditPos%1").arg(i + 1), -2000, 2000, 0));
        SetRichtlinie(GetComboRichtlinie(rule, old));
    }
    FillRichtlinieCombo(rule, GetRichtlinie(), true);
    RuleControls();
    if (converting) {
        ShowCalib(calib, GetRichtlinie());
        for (int i = 0; i < 2; ++i)
            SetReal(QStringLiteral("EditPos%1").arg(i + 1), RawToDistance(int16_t(pos[i]), GetRichtlinie()),
                    3);
        // Force and travel now stand in new units, so their quotient has to be calculated again.
        StiffnessFromTravel();
    }
}

void TFormConfigBox::SetReal(const QString &name, double value, int decimals)
{
    Edit(name).setText(RealText(value, decimals));
}

// The value for an empty field is returned without a range check, which lets callers pass a NaN
// for an unset limit. Other text must be a finite number within the bounds, both included; "12,5"
// and "12.5" mean the same. For the message the name loses its first four letters: "EditTimer" is
// reported as "Timer".
double TFormConfigBox::Real(const QString &name, double lo, double hi, double empty) const
{
    const QString text = Edit(name).text().trimmed();
    if (text.isEmpty())
        return empty;
    bool ok = false;
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw EConvertError(QStringLiteral("\"%1\" im Feld %2 ist keine Zahl.").arg(text, name.mid(4)));
    if (value < lo || value > hi)
        throw ERangeError(QStringLiteral("Der Wert %1 im Feld %2 liegt nicht zwischen %3 und %4.")
                              .arg(text, name.mid(4), QString::number(lo), QString::number(hi)));
    return value;
}

// An empty field counts as 0. The number goes through Real first, so "3,0" is accepted as 3 and
// "2,5" raises an error.
int TFormConfigBox::Integer(const QString &name, int lo, int hi) const
{
    const double value = Real(name, lo, hi, 0);
    if (value != std::floor(value))
        throw EConvertError(
            QStringLiteral("\"%1\" im Feld %2 ist keine ganze Zahl.").arg(Edit(name).text(), name.mid(4)));
    return int(value);
}

// Converts the raw forces into the unit of the standard given, which must be the one whose unit
// the labels show. Points beyond the count are blanked; that matters because ReadCalib recognises
// the end of the list by an empty field.
void TFormConfigBox::ShowCalib(const TCalib &calib, TRichtlinie standard)
{
    for (int i = 0; i < 5; ++i) {
        const bool used = i < calib.Count;
        Edit(QStringLiteral("EditRaw%1").arg(i + 1))
            .setText(used ? QString::number(calib.Raw[std::size_t(i)]) : QString());
        Edit(QStringLiteral("EditForce%1").arg(i + 1))
            .setText(used ? RealText(RawToForce(calib.Force[std::size_t(i)], standard), 1) : QString());
    }
    SetReal(QStringLiteral("EditOffset"), RawToForce(calib.Vorlast, standard), 1);
    Check(QStringLiteral("EditNoTara")).setChecked(calib.NoTara);
}

// The counterpart of ShowCalib. The standard passed must be the one in which the fields were
// written; StandardChanged therefore passes the old one.
TCalib TFormConfigBox::ReadCalib(TRichtlinie standard) const
{
    TCalib calib;
    for (int i = 0; i < 5; ++i) {
        const QString raw = QStringLiteral("EditRaw%1").arg(i + 1);
        const QString force = QStringLiteral("EditForce%1").arg(i + 1);
        // The first incomplete pair ends the list: with points 1, 2 and 4 filled in, the count is
        // 2 and point 4 is ignored.
        if (Edit(raw).text().trimmed().isEmpty() || Edit(force).text().trimmed().isEmpty())
            break;
        calib.Raw[std::size_t(i)] = int16_t(Integer(raw, -32767, 32767));
        calib.Force[std::size_t(i)] = ForceToRaw(standard, Real(force, -2000, 2000, 0));
        calib.Count = i + 1;
    }
    calib.Vorlast = ForceToRaw(standard, Real(QStringLiteral("EditOffset"), -2000, 2000, 0));
    calib.NoTara = Check(QStringLiteral("EditNoTara")).isChecked();
    return calib;
}

void TFormConfigBox::EpromLayoutChanged()
{
    // No choice, index -1, counts as five points here, just as a version above the three point
    // layout does in ParamsToControls. Only the enabling changes; the texts stay.
    const bool five = Combo(QStringLiteral("EditEpromVers")).currentIndex() != 0;
    for (const char *name : {"EditRaw4", "EditRaw5", "EditForce4", "EditForce5"})
        Control(QString::fromLatin1(name)).setEnabled(five);
}

void TFormConfigBox::StiffnessFromTravel()
{
    if (FHold)
        return;
    FHold = true;
    const double pos1 = Real(QStringLiteral("EditPos1"), -2000, 2000, 0);
    const double pos2 = Real(QStringLiteral("EditPos2"), -2000, 2000, 0);
    // With equal positions there is no slope to calculate, so the division is skipped and the
    // stiffness field keeps its text.
    if (pos2 != pos1) {
        const double force1 = Real(QStringLiteral("EditForce1"), -2000, 2000, 0);
        const double force2 = Real(QStringLiteral("EditForce2"), -2000, 2000, 0);
        // The slope between the first two points, without its sign: forces 0 and 100 at positions
        // 0 and 4 give 25.
        SetReal(QStringLiteral("EditStiffness"), std::abs((force2 - force1) / (pos2 - pos1)), 3);
    }
    FHold = false;
}

void TFormConfigBox::TravelFromStiffness()
{
    if (FHold)
        return;
    FHold = true;
    const double stiffness = Real(QStringLiteral("EditStiffness"), -1e6, 1e6, 0);
    const double force1 = Real(QStringLiteral("EditForce1"), -2000, 2000, 0);
    const double force2 = Real(QStringLiteral("EditForce2"), -2000, 2000, 0);
    // Only the distance between the positions follows from the stiffness, so the first one is put
    // at 0.
    SetReal(QStringLiteral("EditPos1"), 0, 3);
    // Reverses StiffnessFromTravel: forces 0 and 100 with a stiffness of 25 give the position 4. A
    // stiffness of 0 gives 0 instead of a division by zero.
    SetReal(QStringLiteral("EditPos2"), stiffness != 0 ? std::abs(force2 - force1) / stiffness : 0, 3);
    FHold = false;
}

// Shows what is known of the connected box, and clears the texts when it is offline, so that no
// data of a former box remain. It is called after a connection change as well as after reading,
// writing and setting the calibration date.
void TFormConfigBox::ShowIdentity()
{
    const bool online = FModel && FModel->Online();
    const TBoxVersion version = online ? FModel->Version() : TBoxVersion();
    Static(QStringLiteral("StaticTextEBox"))
        .setText(online ? IdToStr(version.BoxID, true) : QStringLiteral("<unbekannt>"));
    Static(QStringLiteral("StaticTextVers")).setText(online ? SoftVersionToStr(version) : QString());
    Static(QStringLiteral("StaticTextProt")).setText(online ? ProtVersionToStr(version) : QString());
    // The sensor comes from the parameters held for the box, not from Params, which the window
    // changes. Edited but unsent numbers therefore do not appear as the identity of the sensor.
    const TParams &box = ConfigModel().BoxParams();
    Static(QStringLiteral("StaticTextSensor"))
        .setText(online && ConfigModel().BoxParValid() ? IdToStr(box.SenID, true) : QString());
    QDate date;
    // A date that DatumToDate does not accept leaves the text empty.
    Static(QStringLiteral("StaticTextKalDat"))
        .setText(online && DatumToDate(FModel->CalibDate(), date)
                     ? QLocale().toString(date, QLocale::ShortFormat)
                     : QString());
}

void TFormConfigBox::ShowErrors()
{
    const TParams &params = ConfigModel().Params;
    for (int n = 0; n < 4; ++n) {
        const TBoxError &error = params.BoxErrors[std::size_t(n)];
        // Code and info are shown in upper case hexadecimal with leading zeros, two and four
        // digits wide: a code of 10 gives "0A", an info of 255 gives "00FF".
        const QStringList cells{QString::number(n + 1),
                                QStringLiteral("%1").arg(error.Code, 2, 16, QLatin1Char('0')).toUpper(),
                                QString::number(error.Count),
                                QStringLiteral("%1").arg(error.Info, 4, 16, QLatin1Char('0')).toUpper()};
        // Row 0 is the heading, hence n + 1. The table owns its items and deletes the old one when
        // a cell is set again.
        for (int c = 0; c < 4; ++c)
            FErrors->setItem(n + 1, c, new QTableWidgetItem(cells[c]));
    }
}

// Shows a complete set of parameters. The standard and RuleControls come first, because they fill
// the lists and put default limits into the fields; the values of p are written over them
// afterwards. In the opposite order the defaults would replace the limits of the box.
void TFormConfigBox::ParamsToControls(const TParams &p)
{
    RecorderIgnoreChanges = true;
    // Parameters without a standard leave the current one in place, as the lists and units need a
    // valid one.
    SetRichtlinie(p.Richtlinie == richtNil ? GetRichtlinie() : p.Richtlinie);
    FillRichtlinieCombo(Combo(QStringLiteral("EditRule")), GetRichtlinie(), true);
    RuleControls();
    // A number beyond the entries of the list shows as no choice instead of a wrong one.
    Combo(QStringLiteral("EditKind"))
        .setCurrentIndex(p.MeasKind < Combo(QStringLiteral("EditKind")).count() ? p.MeasKind : -1);
    SelectMessart(p.RowMode, Combo(QStringLiteral("EditMode")), GetRichtlinie());
    Check(QStringLiteral("EditMux")).setChecked(p.DisplayMux);
    QComboBox &eprom = Combo(QStringLiteral("EditEpromVers"));
    eprom.setCurrentIndex(p.EpromVers <= TParams::EpromThreePoints  ? 0
                          : p.EpromVers == TParams::EpromFivePoints ? 1
                                                                    : -1);
    // Repeats the work of EpromLayoutChanged, because setting the index by program does not raise
    // the signal activated.
    const bool five = p.EpromVers > TParams::EpromThreePoints;
    for (const char *name : {"EditRaw4", "EditRaw5", "EditForce4", "EditForce5"})
        Control(QString::fromLatin1(name)).setEnabled(five);
    const auto showId = [this](const QString &s, const TId &id) {
        Edit(QStringLiteral("Edit%1IdNr").arg(s)).setText(QString::number(id.IdNr));
        Edit(QStringLiteral("Edit%1Vers").arg(s)).setText(VersToStr(id.Vers));
        Edit(QStringLiteral("Edit%1Rev").arg(s)).setText(QString::number(id.Revis));
        Edit(QStringLiteral("Edit%1SN").arg(s)).setText(QString::number(id.SNr));
    };
    showId(QString(), p.BoxID);
    showId(QStringLiteral("S"), p.SenID);
    Static(QStringLiteral("BoxName")).setText(IdToBoxName(p.BoxID));
    Static(QStringLiteral("SensName")).setText(TSensorServer::Current().Info().Name(p.SenID));
    Check(QStringLiteral("EditShutdown")).setChecked(p.Shutdown.Enabled);
    // A box that never had a switch-off time shows the default one.
    const bool timeValid = p.Shutdown.Time >= 10 && p.Shutdown.Time <= 600;
    Edit(QStringLiteral("EditTimer")).setText(QString::number(timeValid ? p.Shutdown.Time : 60));
    Edit(QStringLiteral("EditUses")).setText(QString::number(p.MeasCount));
    Edit(QStringLiteral("EditDebug")).setText(QString::number(p.BoxDebug));
    Check(QStringLiteral("EditCompress")).setChecked(p.Compress);
    Check(QStringLiteral("EditNoSave")).setChecked(p.SaveMode.NoSaveAll);
    Check(QStringLiteral("EditNoSaveM")).setChecked(p.SaveMode.NoSaveAuto);
    Check(QStringLiteral("EditNoSaveM")).setEnabled(!p.SaveMode.NoSaveAll);
    Check(QStringLiteral("EditCanKind")).setChecked(!p.EditFlags.NoKind);
    Check(QStringLiteral("EditCanMode")).setChecked(!p.EditFlags.NoMode);
    Check(QStringLiteral("EditSpiOut")).setChecked(p.SpiOut);
    Combo(QStringLiteral("EditSpiScal")).setCurrentIndex(p.SpiScal >= 0 && p.SpiScal <= 3 ? p.SpiScal : -1);
    // The codes equal the list index, so FillCodes must have run before. A code unknown to this
    // box model shows as no choice.
    const auto code = [this](const QString &name, int value) {
        QComboBox &combo = Combo(name);
        combo.setCurrentIndex(value < combo.count() ? value : -1);
    };
    code(QStringLiteral("EditIncr"), p.MessKonf.Incr);
    code(QStringLiteral("EditGain"), p.MessKonf.Gain);
    code(QStringLiteral("EditRate"), p.MessKonf.Rate);
    Edit(QStringLiteral("EditInterleave")).setText(QString::number(p.MessKonf.Interl));
    SetReal(QStringLiteral("EditRpm"), p.RpmScal, 2);
    SetReal(QStringLiteral("EditStiffness"), p.Stiffness, 3);
    ShowCalib(p.Calib, GetRichtlinie());
    // Must follow the stiffness and ShowCalib, since it calculates the travel from the stiffness
    // field and the first two forces.
    TravelFromStiffness();
    SetReal(QStringLiteral("EditTrigger"), p.Grenzen.Schwellwert, 2);
    SetReal(QStringLiteral("EditThreshold"), p.Grenzen.DynSchwelle, 1);
    SetReal(QStringLiteral("EditLimit1"), p.Grenzen.Grenze1, 1);
    SetReal(QStringLiteral("EditLimit2"), p.Grenzen.Grenze2, 1);
    SetReal(QStringLiteral("EditLimit3"), p.Grenzen.Grenze3, 1);
    SetReal(QStringLiteral("EditPeriod"), p.Zeiten.Dauer, 3);
    SetReal(QStringLiteral("EditForeRun"), p.Zeiten.Vorlauf, 3);
    SetReal(QStringLiteral("EditIdleRun"), p.Zeiten.Leerlauf, 3);
    SetReal(QStringLiteral("EditPulse"), p.Zeiten.Pulsdauer, 3);
    Edit(QStringLiteral("EditCalTime")).setText(QString::number(p.CalTime));
    ShowErrors();
}

// Reads and checks all fields. It works on a copy of the given parameters, so values without an
// input field, such as the errors of the box, are kept, and the copy is handed over only when no
// field has raised an error.
void TFormConfigBox::ControlsToParams(TParams &params) const
{
    TParams p = params;
    p.Richtlinie = GetRichtlinie();
    // A list without a choice has the index -1, which is stored as 0. The lists further down are
    // treated in the same way.
    p.MeasKind = std::max(0, Combo(QStringLiteral("EditKind")).currentIndex());
    p.RowMode = TReihung(ComboItemValue(Combo(QStringLiteral("EditMode"))));
    p.DisplayMux = Check(QStringLiteral("EditMux")).isChecked();
    // The bounds match the widths of the fields, so the casts cut nothing off.
    const auto readId = [this](const QString &s) {
        TId id;
        id.IdNr = uint16_t(Integer(QStringLiteral("Edit%1IdNr").arg(s), 0, 65535));
        id.Vers = StrToVers(Edit(QStringLiteral("Edit%1Vers").arg(s)).text());
        id.Revis = uint8_t(Integer(QStringLiteral("Edit%1Rev").arg(s), 0, 255));
        id.SNr = uint16_t(Integer(QStringLiteral("Edit%1SN").arg(s), 0, 65535));
        return id;
    };
    p.BoxID = readId(QString());
    p.SenID = readId(QStringLiteral("S"));
    p.Shutdown.Enabled = Check(QStringLiteral("EditShutdown")).isChecked();
    // An empty field means 60 seconds. Decimals are allowed and rounded: 59,6 gives 60.
    p.Shutdown.Time = int32_t(std::lround(Real(QStringLiteral("EditTimer"), 10, 600, 60)));
    p.MeasCount = Integer(QStringLiteral("EditUses"), 0, 0x7FFFFFFF);
    p.BoxDebug = Integer(QStringLiteral("EditDebug"), -0x7FFFFFFF, 0x7FFFFFFF);
    p.Compress = Check(QStringLiteral("EditCompress")).isChecked();
    p.SaveMode = {Check(QStringLiteral("EditNoSave")).isChecked(),
                  Check(QStringLiteral("EditNoSaveM")).isChecked()};
    p.EditFlags = {!Check(QStringLiteral("EditCanKind")).isChecked(),
                   !Check(QStringLiteral("EditCanMode")).isChecked()};
    const int layout = Combo(QStringLiteral("EditEpromVers")).currentIndex();
    // The versions are not the list index, so they are translated here; no choice gives 0.
    p.EpromVers = layout == 0 ? TParams::EpromThreePoints : layout == 1 ? TParams::EpromFivePoints : 0;
    p.SpiOut = Check(QStringLiteral("EditSpiOut")).isChecked();
    p.SpiScal = std::max(0, Combo(QStringLiteral("EditSpiScal")).currentIndex());
    p.MessKonf.Incr = uint8_t(std::max(0, Combo(QStringLiteral("EditIncr")).currentIndex()));
    p.MessKonf.Gain = uint8_t(std::max(0, Combo(QStringLiteral("EditGain")).currentIndex()));
    p.MessKonf.Rate = uint8_t(std::max(0, Combo(QStringLiteral("EditRate")).currentIndex()));
    p.MessKonf.Interl = uint8_t(Integer(QStringLiteral("EditInterleave"), 0, 15));
    p.RpmScal = Real(QStringLiteral("EditRpm"), -1e6, 1e6, 0);
    p.Stiffness = Real(QStringLiteral("EditStiffness"), -1e6, 1e6, 0);
    p.Calib = ReadCalib(p.Richtlinie);
    // For the three limits an empty field means not set, which differs from a limit of 0. In the
    // other fields below, empty simply counts as 0.
    const double notSet = TRuleLimits::NotSet();
    p.Grenzen.Schwellwert = Real(QStringLiteral("EditTrigger"), 0, 2000, 0);
    p.Grenzen.DynSchwelle = Real(QStringLiteral("EditThreshold"), 0, 2000, 0);
    p.Grenzen.Grenze1 = Real(QStringLiteral("EditLimit1"), 0, 2000, notSet);
    p.Grenzen.Grenze2 = Real(QStringLiteral("EditLimit2"), 0, 2000, notSet);
    p.Grenzen.Grenze3 = Real(QStringLiteral("EditLimit3"), 0, 2000, notSet);
    p.Zeiten.Dauer = Real(QStringLiteral("EditPeriod"), 0, 60, 0);
    p.Zeiten.Vorlauf = Real(QStringLiteral("EditForeRun"), 0, 60, 0);
    p.Zeiten.Leerlauf = Real(QStringLiteral("EditIdleRun"), 0, 60, 0);
    p.Zeiten.Pulsdauer = Real(QStringLiteral("EditPulse"), 0, 60, 0);
    p.CalTime = uint8_t(Integer(QStringLiteral("EditCalTime"), 0, 200));
    params = p;
}

void TFormConfigBox::EnablePages()
{
    // Only the older model keeps an error memory and the settings of the extended page.
    const bool config = FModel && FModel->Online() && FModel->Capabilities().Has(featureConfig);
    // Each of the two names stands for its page, found as the control's parent. Both controls were
    // added without a unit, so the parent is the page itself and not a row.
    for (const char *name : {"StringGridErr", "EditUses"})
        FPages->setTabEnabled(FPages->indexOf(Control(QString::fromLatin1(name)).parentWidget()), config);
    IBoxPlugIns *plugIns = FWindows.PlugIns();
    // The page is hidden instead of disabled when there is no production plug-in. The tab stays in
    // place, so the page indexes, and with them lastPage, do not shift.
    FPages->setTabVisible(FPages->indexOf(FDatabasePage), plugIns && plugIns->Exist(ProductionPlugIn));
}

// Has to be called after every change of connection, transfer state or database answer, since
// nothing else switches the actions. Commands to the box need a connection and no configuration
// transfer in progress.
void TFormConfigBox::UpdateActionStates()
{
    const bool ready = FModel && FModel->Online() && !ConfigModel().IsInConfig();
    for (const char *name : {"ActionGet", "ActionSetTime", "ActionClearError", "ActionSetCalDate"})
        Action(QString::fromLatin1(name)).setEnabled(ready);
    bool write = false;
    // Only the flag is of interest here; the question itself is put later by SensorDataChecked,
    // when the user really writes.
    SensorDataQuestion(ConfigModel().EpromStat(), write);
    Action(QStringLiteral("ActionSet")).setEnabled(ready && write);
    // The answers of the database are valid only for its page, which asks again whenever it is
    // shown.
    if (DatabasePageActive()) {
        Action(QStringLiteral("ActionNewBox")).setEnabled(FCanNewBox);
        Action(QStringLiteral("ActionUpdBox")).setEnabled(FCanUpdBox);
        Action(QStringLiteral("ActionNewSensor")).setEnabled(FCanNewSen);
        Action(QStringLiteral("ActionUpdSensor")).setEnabled(FCanUpdSen);
    }
}

// Gives two answers, and both are needed. With write false the sensor's state does not allow
// writing. With write true an empty text means go ahead, while any other text must first be
// confirmed by the user. The empty text alone does not tell the first case from the second.
QString TFormConfigBox::SensorDataQuestion(TRomStatus status, bool &write)
{
    const QString lost =
        QStringLiteral("Dabei gehen die im Sensor vorhandenen Kalibrierdaten und Einstellungen verloren.");
    // Set for the states that return from the switch; those that break out of it reach the line
    // below that takes it back.
    write = true;
    switch (status) {
    case rsValid:
        return {};
    case rsDirty:
        return QStringLiteral("Vor dem Konfigurieren muss der Sensor neu initialisiert werden.");
    case rsToOld:
        return QStringLiteral(
                   "Die Sensor-Daten sind zu alt und müssen daher vor dem Konfigurieren neu initialisert "
                   "werden.") +
               QLatin1Char(' ') + lost;
    case rsToNew:
        return QStringLiteral(
                   "Die Version der Sensor-Daten sind neuer als die der OTR2. Vor dem Konfigurieren "
                   "müssen sie auf den alten Stand zurückgesetzt werden.") +
               QLatin1Char(' ') + lost;
    case rsEmpty:
        return QStringLiteral("Vor dem Konfigurieren muss der Sensor initialisiert werden.");
    case rsUndef:
    case rsInval:
    case rsEnded:
        break;
    }
    write = false;
    return {};
}

// Answers whether a command may write to the sensor. Where its data must be initialized first, the
// user is asked, and only a confirmation starts the initialization. Callers stop on false without
// a message.
bool TFormConfigBox::SensorDataChecked()
{
    bool write = false;
    const QString question = SensorDataQuestion(ConfigModel().EpromStat(), write);
    if (!write)
        return false;
    if (question.isEmpty())
        return true;
    if (!TMessageDialog::Confirm(
            question + QStringLiteral("\r\r") + QStringLiteral("Fortfahren") + QLatin1Char('?'), false))
        return false;
    ConfigModel().InitializeSensor();
    return true;
}

void TFormConfigBox::GetConfiguration()
{
    // The fields are filled in the callback, not after the call, so that they show Params once the
    // model reports the configuration as read.
    ConfigModel().GetConfig([this] {
        ParamsToControls(ConfigModel().Params);
        ShowIdentity();
        UpdateActionStates();
    });
}

void TFormConfigBox::SetConfiguration()
{
    // Asked before the fields are read into Params, so a refusal changes nothing in the model.
    if (!SensorDataChecked())
        return;
    // Throws on a bad field, so a configuration with invalid entries never reaches SetConfig.
    ControlsToParams(ConfigModel().Params);
    ConfigModel().SetConfig([this] {
        ShowIdentity();
        UpdateActionStates();
    });
}

void TFormConfigBox::SetClockNow()
{
    ConfigModel().SetClock();
}

void TFormConfigBox::SetCalibDate()
{
    if (!SensorDataChecked())
        return;
    FModel->SetCalibDate([this] { ShowIdentity(); });
}

void TFormConfigBox::ClearErrors()
{
    ConfigModel().ClearBoxErrors();
    // The model's own copy is emptied as well, because ShowErrors shows that copy and would
    // otherwise list the old errors until the next read.
    ConfigModel().Params.BoxErrors.fill(TBoxError());
    ShowErrors();
}

// Common to the file and the database text. It takes the values from the fields into a local copy,
// so saving does not change the model's parameters. A bad field raises an error before anything is
// written into ini.
void TFormConfigBox::WriteConfig(TIniFileX &ini) const
{
    TParams params = ConfigModel().Params;
    ControlsToParams(params);
    TConfigFile::Save(params, FKind == cwBluetooth, ini);
    ini.WriteString(sInfo, QStringLiteral("RuleStr"), StandardName(params.Richtlinie));
    FModel->FillIniFile(ini);
}

void TFormConfigBox::SaveFile(const QString &fileName)
{
    TIniFileX ini(fileName);
    // The old sections are erased so that no outdated keys remain. If the file had five points and
    // three are saved now, Raw4 and Raw5 would otherwise be loaded again as part of the
    // calibration.
    for (const QString &section : ini.ReadSections())
        ini.EraseSection(section);
    WriteConfig(ini);
    // Reached only when all fields were valid, since WriteConfig throws otherwise.
    ini.UpdateFile();
}

// The same content that SaveFile writes, built in an ini object without a file name. It throws
// when a field is invalid.
QString TFormConfigBox::ConfigText() const
{
    TIniFileX ini;
    WriteConfig(ini);
    return ini.Text();
}

void TFormConfigBox::LoadFile(const QString &fileName)
{
    // Checked here because loading treats missing keys as unchanged values, so an empty ini would
    // pass without an error and change nothing.
    if (!QFileInfo::exists(fileName))
        throw EReadError(QStringLiteral("Die Konfigurationsdatei \"%1\" gibt es nicht.").arg(fileName));
    // The base is what the window shows now, not only what the box sent, so keys missing from the
    // file keep the user's entries. It also means that a bad entry stops the loading.
    TParams base = ConfigModel().Params;
    ControlsToParams(base);
    const TParams loaded = TConfigFile::Load(TIniFileX(fileName), base, *FCodes);
    // Reached only when the whole file was valid. The values go into the fields alone; the model
    // gets them when the user writes them to the box.
    ParamsToControls(loaded);
}

void TFormConfigBox::SaveToFile()
{
    auto &options = FWindows.Options();
    const QString fileName =
        QFileDialog::getSaveFileName(this, QStringLiteral("Konfiguration speichern"), options.SensConfig,
                                     QStringLiteral("Konfigurationsdatei (*.ini)"));
    // An empty name means that the dialog was cancelled.
    if (fileName.isEmpty())
        return;
    // Remembered before the file is written, so the next dialog starts from this choice even if
    // saving fails.
    options.SensConfig = fileName;
    options.Save();
    SaveFile(fileName);
}

void TFormConfigBox::LoadFromFile()
{
    auto &options = FWindows.Options();
    const QString fileName =
        QFileDialog::getOpenFileName(this, QStringLiteral("Konfiguration laden"), options.SensConfig,
                                     QStringLiteral("Konfigurationsdatei (*.ini)"));
    // Cancelled, as in SaveToFile.
    if (fileName.isEmpty())
        return;
    options.SensConfig = fileName;
    options.Save();
    LoadFile(fileName);
}

void TFormConfigBox::SetSensor(ISensor &sender)
{
    TFormSensorRule::SetSensor(sender);
    Static(QStringLiteral("StaticTextUhr")).setText(ConfigModel().ClockText());
    UpdateActionStates();
}

void TFormConfigBox::SensorConnected(ISensor &sender, bool online)
{
    TFormSensorRule::SensorConnected(sender, online);
    // The window configures the box in the main slot; changes of other slots do not touch its
    // fields.
    if (sender.GetNum() != snMain)
        return;
    ShowIdentity();
    EnablePages();
    UpdateActionStates();
    // A newly connected box is read at once. That replaces all entries in the fields, including
    // those not yet written.
    if (online)
        GetConfiguration();
}

void TFormConfigBox::ProgressBegin(int volume)
{
    // At least 1, because Qt shows a bar whose range is 0 to 0 as a busy indicator without a
    // position.
    FProgressBar->setMaximum(std::max(volume, 1));
    FProgressBar->setValue(0);
    FProgressBar->show();
}

void TFormConfigBox::ProgressEnd()
{
    FProgressBar->hide();
}

void TFormConfigBox::Progress(int position)
{
    SetProgress(*FProgressBar, position);
}

void TFormConfigBox::closeEvent(QCloseEvent *event)
{
    // The database page asks the plug-in when it shows: the window opens on it only when chosen.
    if (!DatabasePageActive())
        lastPage = FPages->currentIndex();
    // The flag is cleared while it is read, so a second close event does not disconnect again. It
    // is set only by a successful connection in QueryDatabase.
    if (std::exchange(FDatabaseConnected, false))
        if (IBoxPlugIns *plugIns = FWindows.PlugIns()) {
            // An error while disconnecting is shown, but does not keep the window from closing.
            try {
                plugIns->Disconnect(ProductionPlugIn, 0);
            } catch (const std::exception &error) {
                TMessageDialog::Error(error);
            }
        }
    TFormSensorRule::closeEvent(event);
}

// Extends the finished base window, whose constructor has already built the common pages. The two
// new fields are kept in members and not registered by name, so Control and Edit do not find them.
TFormConfigBox2::TFormConfigBox2(QWidget *owner, TBoxWindows &windows) : TFormConfigBox(owner, windows)
{
    QWidget &page = AddPage(QStringLiteral("TabSheetBlue"), QStringLiteral("&Bluetooth"));
    auto *layout = static_cast<QFormLayout *>(page.layout());
    auto *address = new QLabel(&page);
    address->setObjectName(QStringLiteral("StaticTextBlue"));
    auto *name = new QLineEdit(&page);
    name->setObjectName(QStringLiteral("EditBluName"));
    layout->addRow(QStringLiteral("Bluetooth Adresse:"), address);
    layout->addRow(QStringLiteral("Bluetooth Name:"), name);
    // Possible only now, as it looks up controls that the base constructor created.
    SetBluetooth();
    FBlueAddress = address;
    FBlueName = name;
}

void TFormConfigBox2::ParamsToControls(const TParams &params)
{
    TFormConfigBox::ParamsToControls(params);
    // The address is shown as twelve upper case hexadecimal digits with leading zeros: 0x1A2B
    // gives "000000001A2B". It is a label, so ControlsToParams does not read it back.
    FBlueAddress->setText(QStringLiteral("%1").arg(params.BlueAddr, 12, 16, QLatin1Char('0')).toUpper());
    FBlueName->setText(params.BlueName);
}

void TFormConfigBox2::ControlsToParams(TParams &params) const
{
    // Called first: if a common field is invalid it throws, and the name is not changed either.
    TFormConfigBox::ControlsToParams(params);
    params.BlueName = FBlueName->text();
}

// The window is chosen once, by the capabilities of the box in the main slot at the time of the
// call. A box of the other model connected later needs a new window.
TFormSensor *NewConfigForm(QWidget *owner, TBoxWindows &windows)
{
    if (TSensorServer::Current().MainBoxCapabilities().ConfigWindow == cwBluetooth)
        return TFormSensor::New<TFormConfigBox2>(owner, windows);
    return TFormSensor::New<TFormConfigBox>(owner, windows);
}
