/*
 * Drives a measurement window from the events of a sensor model. Mode changes arrive in
 * SensorEvent, which fills the displays, derives the permitted buttons from the mode and passes
 * the new state to the plug-ins and the DDE form; ticks in between arrive in SetSensor, which
 * refreshes the live values at a limited rate. Clicks, DDE words and plug-in commands meet in
 * DoButton, and FBtnEnable is the gate they share: a button outside that set does nothing. A
 * finished run comes back as a posted FileEvent, is filed in FileMeasurement, and AfterUpload then
 * releases the model from filing. The model must exist before MeasModel() is used.
 */
#include "boxwindows/Form_Mess.h"

#include "app/limits/Rule.Ctrls.h"
#include "app/main/DDE.Form.h"
#include "app/options/Unit_Options.h"
#include "box/drivers/Sensor.API.h"
#include "box/service/Sensor.Service.h"
#include "boxwindows/BoxWindows.h"
#include "boxwindows/Form_Offset.h"
#include "boxwindows/Upload.Dlgs.h"
#include "foundation/base/NumberFormat.h"
#include "measurement/Measure.Main.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Types.h"
#include "measurement/Sensor.Rules.h"
#include "ui/controls/Edits.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/FormTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>

#include <cmath>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Form_Mess", text);
}

// The object name is set apart from the caption, so the button can be found by name whatever
// language the caption is translated to. The owner deletes the button.
QPushButton *Button(QWidget *owner, const char *name, const QString &caption, const QString &hint = {})
{
    auto *button = new QPushButton(caption, owner);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    return button;
}

// A panel of a live value: large digits, right-aligned, sunken.
QLabel *Display(QWidget *owner, const char *name, int pointSize)
{
    auto *display = new QLabel(owner);
    display->setObjectName(QLatin1String(name));
    display->setFrameShape(QFrame::Panel);
    display->setFrameShadow(QFrame::Sunken);
    display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display->setAutoFillBackground(true);
    QFont font = display->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    display->setFont(font);
    display->setMinimumWidth(180);
    return display;
}

QString Number(int digits, int decimals, double value)
{
    return FloatToStrPrec(digits, decimals, value);
}
} // namespace

// The number must differ from those of the program's other event types, because event() recognises
// a run to be filed by this type alone.
const QEvent::Type TFormMess::FileEvent = AppEventType(6);

// The set serves for more than push buttons: cbMessart and cbReihe stand for the combo boxes and
// the sequence check box, so kind and sequence can be changed in smReady only. A mode not listed
// gives the empty set, which locks everything that goes through DoButton.
TCtrlBtns ButtonsForMode(TModus mode)
{
    switch (mode) {
    case smReady:
        return {cbStart, cbDauer, cbMessart, cbReihe, cbClear, cbAus};
    case smThreshold:
        return {cbAbbruch, cbKalib, cbTara, cbTrigger};
    case smMeasure:
        return {cbStopp, cbAbbruch, cbKalib, cbTara};
    case smLong:
        return {cbAbbruch, cbKalib, cbTara, cbTrigger, cbAus};
    case smResult:
        return {cbSpeich, cbAbbruch};
    case smEdit:
        return {cbAbbruch};
    case smError:
    case smService:
        return {cbAbbruch, cbAus};
    case smAuto:
        return {cbStopp, cbKalib, cbTara, cbTrigger};
    default:
        return {};
    }
}

// Logs in to the main box for as long as the local login object lives and copies the result, the
// samples and the box data into a new record. A failed login or read leaves as an exception, and
// FileMeasurement relies on that to tell an unread run from one that was read but not filed.
TBoxMeasurement ReadStraightRun(TSensorModel &model)
{
    TBoxMeasurement run;
    TSenItem &item = run.Item;
    auto straight = TSensorServer::Current().Login<IStraight>(model, snMain, ltNormal);
    item.Info.Present = true;
    // The error field is 255 when the box is in smError at the time of reading, otherwise 0.
    item.Info.BoxError = straight.Sensor().GetMode() == smError ? 255 : 0;
    item.Ergebnis = straight->MeasResult();
    item.Resultat = straight->MeasValue();
    run.Force.Samples = straight->GetData();
    item.Info.Version = straight.Sensor().GetVersion();
    item.Info.Simulation = straight.Sensor().Simulation();
    // Must follow the reading of Ergebnis above, as the rate code to be converted comes from it.
    run.Force.Rate = straight.Sensor().GetParam().Rate2Val(item.Ergebnis.Rate);
    return run;
}

TFormMess::TFormMess(QWidget *owner, TBoxWindows &windows) : TFormSensorRule(owner), FWindows(windows)
{
    setObjectName(QStringLiteral("FormMess"));
    setWindowTitle(Tr("Messen"));
    BuildControls();
    // The keys must be lower case, because PokeMeasuring lowers the client's text before it looks
    // here.
    FCmdList = {{QStringLiteral("start"), cbStart},    {QStringLiteral("stop"), cbStopp},
                {QStringLiteral("cancel"), cbAbbruch}, {QStringLiteral("save"), cbSpeich},
                {QStringLiteral("tare"), cbTara},      {QStringLiteral("trigger"), cbTrigger},
                {QStringLiteral("clear"), cbClear},    {QStringLiteral("close"), cbClose}};
    FFormDDE = FWindows.FormDDE();
    if (TFormDDE *dde = FormDDE())
        dde->Measuring.OnPokeData = [this](TDdeServerItem &item) { PokeMeasuring(item.Text()); };
    // The command target below holds a bare pointer to this window, so DisconnectPlugIns has to
    // take it back before the window is gone.
    FPlugIns = FWindows.PlugIns();
    if (FPlugIns)
        FPlugIns->SetCommandTarget([this](int command, int info) { return HostCommand(command, info); });
}

TFormMess::~TFormMess()
{
    // The model stops calling this window before its parts go.
    if (FModel)
        FModel->Close();
    DisconnectPlugIns();
    if (TFormDDE *dde = FormDDE())
        dde->Finish();
}

TFormDDE *TFormMess::FormDDE() const
{
    return FFormDDE ? FFormDDE() : nullptr;
}

void TFormMess::showEvent(QShowEvent *event)
{
    TFormSensorRule::showEvent(event);
    if (FPlugInsConnected)
        return;
    // Set before the connection is made, so that hiding and showing the window again does not
    // schedule a second one.
    FPlugInsConnected = true;
    // Runs from the event loop after this show event has been handled. The timer is bound to the
    // window, so nothing is called if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { ConnectPlugIns(); });
}

void TFormMess::ConnectPlugIns()
{
    if (!FPlugIns)
        return;
    for (const int id : {1, 2}) {
        // The try block stands inside the loop, so a failure of plug-in 1 is shown and plug-in 2
        // is still connected.
        try {
            FPlugIns->Connect(id, 0);
        } catch (...) {
            ShowError(std::current_exception());
        }
    }
}

void TFormMess::DisconnectPlugIns()
{
    if (!FPlugIns)
        return;
    // Comes before the check of FPlugInsConnected, because the constructor sets the target even
    // for a window that is never shown.
    FPlugIns->SetCommandTarget({});
    if (!FPlugInsConnected)
        return;
    // A window that goes has no one to show a plug-in's failure to; the other plug-in still hears of it.
    for (const int id : {1, 2}) {
        try {
            // Called from the destructor, where an exception that got out would end the program.
            FPlugIns->Disconnect(id, 0);
        } catch (...) {
        }
    }
}

void TFormMess::BuildControls()
{
    FTopBox = new QHBoxLayout;
    QHBoxLayout *top = FTopBox;
    Body().addLayout(top, 1);

    auto *values = new QGridLayout;
    values->setSpacing(6);
    top->setSpacing(12);
    top->addLayout(values, 1);
    LabelKraft = new QLabel(Tr("Kraft"), this);
    LabelWeg = new QLabel(Tr("Weg"), this);
    LabelImpuls = new QLabel(Tr("Dauer"), this);
    FDisplayKraft = Display(this, "DisplayKraft", 28);
    FDisplayWeg = Display(this, "DisplayWeg", 20);
    FDisplayDauer = Display(this, "DisplayDauer", 16);
    FDisplayDauer->setToolTip(Tr("Pulsdauer"));
    UnitLabelKraft = new QLabel(this);
    UnitLabelWeg = new QLabel(this);
    UnitLabel3 = new QLabel(QStringLiteral("s"), this);
    const QLabel *labels[] = {LabelKraft, LabelWeg, LabelImpuls};
    QLabel *displays[] = {FDisplayKraft, FDisplayWeg, FDisplayDauer};
    QLabel *units[] = {UnitLabelKraft, UnitLabelWeg, UnitLabel3};
    for (int row = 0; row < 3; ++row) {
        values->addWidget(const_cast<QLabel *>(labels[row]), row, 0);
        values->addWidget(displays[row], row, 1);
        values->addWidget(units[row], row, 2);
    }
    FDisplayWeg->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *popupBarWeg = new QMenu(this);
    popupBarWeg->setObjectName(QStringLiteral("PopupBarWeg"));
    popupBarWeg->addAction(Tr("&Anzeige als Offset"), this, &TFormMess::OffsetFromDisplay);
    popupBarWeg->addAction(Tr("&Weg als Offset"), this, &TFormMess::OffsetFromTravel);
    popupBarWeg->addAction(Tr("Offset &löschen"), this, &TFormMess::ClearOffset);
    popupBarWeg->addAction(Tr("&Offset bearbeiten ..."), this, &TFormMess::EditOffset);
    // The menu request gives its position relative to the display, while popup() expects screen
    // coordinates.
    connect(FDisplayWeg, &QWidget::customContextMenuRequested, this,
            [this, popupBarWeg](const QPoint &at) { popupBarWeg->popup(FDisplayWeg->mapToGlobal(at)); });

    auto *result = new QHBoxLayout;
    ShapeResult = new QFrame(this);
    ShapeResult->setObjectName(QStringLiteral("ShapeResult"));
    ShapeResult->setToolTip(Tr("Ergebnis vom Sensor"));
    ShapeResult->setFixedSize(28, 28);
    ShapeResult->setFrameShape(QFrame::Box);
    ShapeResult->setAutoFillBackground(true);
    auto *labelSpeicher = new QLabel(Tr("Speicherplatz"), this);
    FSpeicherplatz = new QLabel(this);
    FSpeicherplatz->setObjectName(QStringLiteral("Speicherplatz"));
    FSpeicherplatz->setToolTip(Tr("Aktueller Speicherplatz im Sensor"));
    FSpeicherplatz->setFrameShape(QFrame::Panel);
    FSpeicherplatz->setFrameShadow(QFrame::Sunken);
    FSpeicherplatz->setAlignment(Qt::AlignCenter);
    FSpeicherplatz->setMinimumWidth(60);
    FSpeicherplatz->setFixedHeight(28);
    result->addWidget(ShapeResult);
    result->addStretch();
    result->addWidget(labelSpeicher);
    result->addWidget(FSpeicherplatz);
    // The units stay readable however narrow the window, and the result row keeps its height.
    values->setColumnMinimumWidth(2, fontMetrics().horizontalAdvance(QStringLiteral("mm")) + 4);
    // Row 3 lies under the three value rows; the result row starts in the display column and spans
    // the unit column too.
    values->addLayout(result, 3, 1, 1, 2, Qt::AlignVCenter);

    FSideBox = new QVBoxLayout;
    top->addLayout(FSideBox);
    auto *labelKind = new QLabel(Tr("&Grenzwert"), this);
    ComboBoxKind = new QComboBox(this);
    ComboBoxKind->setObjectName(QStringLiteral("ComboBoxKind"));
    ComboBoxKind->setToolTip(Tr("Grenzwert"));
    labelKind->setBuddy(ComboBoxKind);
    auto *labelReihe = new QLabel(Tr("Modus"), this);
    ComboBoxReihe = new QComboBox(this);
    ComboBoxReihe->setObjectName(QStringLiteral("ComboBoxReihe"));
    ComboBoxReihe->setToolTip(Tr("Messreihen"));
    labelReihe->setBuddy(ComboBoxReihe);
    CheckBoxAutoSequ = new QCheckBox(Tr("Auto-Sequenz"), this);
    CheckBoxAutoSequ->setObjectName(QStringLiteral("CheckBoxAutoSequ"));
    CheckBoxMittel = new QCheckBox(Tr("Mittelwerte"), this);
    CheckBoxMittel->setObjectName(QStringLiteral("CheckBoxMittel"));
    CheckBoxMittel->setToolTip(Tr("Mittelwertbildung für Kraft- und Rohwerte"));
    CheckBoxAutoUpload = new QCheckBox(Tr("autom. Upload"), this);
    CheckBoxAutoUpload->setObjectName(QStringLiteral("CheckBoxAutoUpload"));
    CheckBoxAutoUpload->setToolTip(Tr("Nach Speichern automatisch hochladen"));
    RadioGroupResultat = new QGroupBox(Tr("Resultat"), this);
    RadioGroupResultat->setObjectName(QStringLiteral("RadioGroupResultat"));
    RadioGroupResultat->setToolTip(Tr("Resultat - Behandlung am Ende einer Messung"));
    auto *radios = new QHBoxLayout(RadioGroupResultat);
    RadioManuell = new QRadioButton(Tr("&Manuell"), RadioGroupResultat);
    RadioSpeichern = new QRadioButton(Tr("S&peichern"), RadioGroupResultat);
    RadioVerwerfen = new QRadioButton(Tr("&Verwerfen"), RadioGroupResultat);
    // With "Manuell" neither branch for smResult in SensorEvent applies, so a finished run waits
    // for the user's decision.
    RadioManuell->setChecked(true);
    for (QRadioButton *radio : {RadioManuell, RadioSpeichern, RadioVerwerfen})
        radios->addWidget(radio);
    for (QWidget *widget : std::initializer_list<QWidget *>{labelKind, ComboBoxKind, labelReihe,
                                                            ComboBoxReihe, CheckBoxAutoSequ, CheckBoxMittel,
                                                            CheckBoxAutoUpload, RadioGroupResultat})
        FSideBox->addWidget(widget);
    FSideBox->addStretch();

    auto *folder = new QHBoxLayout;
    Body().addLayout(folder);
    auto *labelDirectory = new QLabel(Tr("Speichern im Ordner"), this);
    PanelDirectory = new QLabel(this);
    PanelDirectory->setObjectName(QStringLiteral("PanelDirectory"));
    PanelDirectory->setToolTip(Tr("Ordner für die Dateiablage"));
    PanelDirectory->setFrameShape(QFrame::Panel);
    PanelDirectory->setFrameShadow(QFrame::Sunken);
    PanelDirectory->setMinimumWidth(200);
    auto *buttonSaveDir2 = Button(this, "ButtonSaveDir2", Tr("..."), Tr("Ordner für die Dateiablage ändern"));
    connect(buttonSaveDir2, &QPushButton::clicked, this, [this] { FWindows.UploadDlgs().ChooseFolder(); });
    folder->addWidget(labelDirectory);
    folder->addWidget(PanelDirectory, 1);
    folder->addWidget(buttonSaveDir2);

    auto *buttons = new QHBoxLayout;
    Body().addLayout(buttons);
    BitBtnStart = Button(this, "BitBtnStart", Tr("&Start"), Tr("Messung starten"));
    BitBtnStopp = Button(this, "BitBtnStopp", Tr("St&opp"), Tr("Messung beenden"));
    BitBtnDauer = Button(this, "BitBtnDauer", Tr("&Dauer"), Tr("Dauermessung starten"));
    BitBtnSpeichern = Button(this, "BitBtnSpeichern", Tr("Spei&chern"), Tr("Messung speichern"));
    BitBtnAbbruch = Button(this, "BitBtnAbbruch", Tr("A&bbruch"), Tr("Messung verwerfen"));
    ButtonReset = Button(this, "ButtonReset", Tr("Neuer Block"));
    ButtonShutdown =
        Button(this, "ButtonShutdown", Tr("&Abschalten und Schließen"), Tr("Abschalten und Dialog beenden"));
    ButtonClose = Button(this, "ButtonClose", Tr("S&chließen"));
    for (QPushButton *button : {BitBtnStart, BitBtnStopp, BitBtnDauer, BitBtnSpeichern, BitBtnAbbruch,
                                ButtonReset, ButtonShutdown, ButtonClose}) {
        // In a dialog, Enter presses an auto-default button. Turning that off keeps Enter in
        // another control from starting or discarding a measurement.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        // The buttons start disabled to match the empty FBtnEnable: EnableButtons returns at once
        // for an unchanged set and would not correct a button left enabled here.
        button->setEnabled(false);
    }
    // The close button does not go through DoButton and is missing from the map in EnableButtons,
    // so it stays usable in every mode.
    ButtonClose->setEnabled(true);

    connect(BitBtnStart, &QPushButton::clicked, this, [this] { DoButton(cbStart); });
    connect(BitBtnStopp, &QPushButton::clicked, this, [this] { DoButton(cbStopp); });
    connect(BitBtnDauer, &QPushButton::clicked, this, [this] { DoButton(cbDauer); });
    connect(BitBtnSpeichern, &QPushButton::clicked, this, [this] { DoButton(cbSpeich); });
    connect(BitBtnAbbruch, &QPushButton::clicked, this, [this] { DoButton(cbAbbruch); });
    connect(ButtonReset, &QPushButton::clicked, this, [this] { DoButton(cbClear); });
    connect(ButtonShutdown, &QPushButton::clicked, this, [this] { DoButton(cbAus); });
    connect(ButtonClose, &QPushButton::clicked, this, &QWidget::close);
    // activated and, for the check box, clicked are sent for user actions only. When the program
    // selects an entry, as ShowKind and UpdateActions do, no command goes back to the box.
    connect(ComboBoxKind, &QComboBox::activated, this, [this] { DoButton(cbMessart); });
    connect(ComboBoxReihe, &QComboBox::activated, this, [this] { ComboBoxReiheChange(); });
    connect(CheckBoxAutoSequ, &QCheckBox::clicked, this, [this] { DoButton(cbReihe); });
    connect(CheckBoxMittel, &QCheckBox::toggled, this, [this](bool on) { MeasModel().SetExtraAverage(on); });
    // toggled also fires when the program sets the check box. In Init this merely writes the
    // option's own value back.
    connect(CheckBoxAutoUpload, &QCheckBox::toggled, this,
            [this](bool on) { FWindows.Options().AutoUpload = on; });
    SetShape(palette().color(QPalette::Button));
}

// MeasModel() casts the model to TMeasureModel without a check, so an override in a derived window
// must return a TMeasureModel or a class derived from it.
std::shared_ptr<TSensorModel> TFormMess::CreateModel()
{
    return TSensorModel::Make<TMeasureModel>(*this, FWindows.Options());
}

void TFormMess::Init()
{
    TFormSensorRule::Init();
    CheckBoxAutoUpload->setChecked(FWindows.Options().AutoUpload);
    FWindows.UploadDlgs().SetDisplay(PanelDirectory);
    // Both callbacks hold a bare pointer to this window; the destructor closes the model before
    // the labels and lists they write to are gone.
    MeasModel().SetOnNewIndex([this](TMessIndex index) { ShowIndex(index); });
    MeasModel().SetOnNewType([this](int messart) { ShowKind(messart); });
    // SetSensor asks this timer for its elapsed time, which is defined only once the timer has
    // been started.
    FDisplTime.start();
}

// ---- Displays ----------------------------------------------------------------------------------------

QString TFormMess::DisplayKraft() const
{
    return FDisplayKraft->text();
}

QString TFormMess::DisplayWeg() const
{
    return FDisplayWeg->text();
}

QString TFormMess::DisplayDauer() const
{
    return FDisplayDauer->text();
}

QString TFormMess::Speicherplatz() const
{
    return FSpeicherplatz->text();
}

QColor TFormMess::ResultColor() const
{
    return FResultColor;
}

void TFormMess::SetShape(const QColor &color)
{
    // The colour is kept separately as well, so ResultColor() reports exactly what was set and
    // does not depend on the palette.
    FResultColor = color;
    QPalette palette = ShapeResult->palette();
    palette.setColor(QPalette::Window, color);
    ShapeResult->setPalette(palette);
}

QString TFormMess::Travel(double value) const
{
    return Number(4, DistanceDigits(GetRichtlinie()), value);
}

void TFormMess::ShowValues(TModus mode)
{
    const TMeasures &measures = MeasModel().Measures();
    // In raw mode the display shows the raw value without decimals, otherwise the force with one.
    // SensorEvent drops the unit label in the same case.
    FDisplayKraft->setText(MeasModel().LongRawMode() ? Number(4, 0, measures.Rohwert)
                                                     : Number(4, 1, measures.KraftWert));
    FDisplayWeg->setText(Travel(measures.WegWert));
    // Only a running measurement has a duration to show and turns the shape yellow; in the other
    // live modes both stay as they were. The time is divided by 1000 for the label "s", so 2500 is
    // shown as 2.5.
    if (mode == smMeasure) {
        FDisplayDauer->setText(Number(3, 1, measures.Messzeit / 1000.0));
        SetShape(Qt::yellow);
    }
}

void TFormMess::ShowIndex(TMessIndex index)
{
    // A full memory takes precedence over the index, which is then not shown at all.
    FSpeicherplatz->setText(MeasModel().MemoryFull() ? QStringLiteral("Full") : MessIndexToStr(index));
}

void TFormMess::ShowKind(int messart)
{
    PointsToList(*ComboBoxKind, Rule(), messart);
}

// ---- Ticks and modes ---------------------------------------------------------------------------------

void TFormMess::SetSensor(ISensor &sender)
{
    TFormSensorRule::SetSensor(sender);
    const TModus mode = sender.GetMode();
    // Only the four modes with live values get past here. In smResult the peak values set by
    // SensorEvent would otherwise be overwritten by the next tick.
    if (mode != smThreshold && mode != smMeasure && mode != smLong && mode != smAuto)
        return;
    // The first tick of a new mode only restarts the clock, so live values appear after a full
    // interval. With FDisplRate at 400 and a tick every 100 ms, the display changes at 400 ms,
    // then at 800 ms, and the ticks between are skipped.
    if (sender.GetLastMode() != mode) {
        FDisplTime.restart();
        return;
    }
    if (FDisplTime.elapsed() >= FDisplRate) {
        FDisplTime.restart();
        ShowValues(mode);
    }
}

// Handles a mode change from top to bottom in a fixed order: displays, buttons, automatic
// commands, plug-ins, DDE. The buttons must be set before the automatic commands, because DoButton
// refuses a button the new mode has not yet enabled.
void TFormMess::SensorEvent(ISensor *sender, TModus mode, TModus lastMode)
{
    TFormSensorRule::SensorEvent(sender, mode, lastMode);
    const TMeasures &measures = MeasModel().Measures();
    if (mode == smResult || mode == smAuto) {
        FDisplayKraft->setText(Number(4, 1, measures.Spitzenkraft));
        FDisplayWeg->setText(Travel(measures.Spitzenweg));
        FDisplayDauer->setText(Number(3, 2, measures.Pulsdauer));
        // Red for a bad and green for a good rating; any other rating gets the neutral button
        // colour.
        SetShape(measures.Bewertung == fBad    ? QColor(Qt::red)
                 : measures.Bewertung == fGood ? QColor(Qt::green)
                                               : palette().color(QPalette::Button));
    }
    // This range and the one used for clearing compare enum values, so they depend on the order in
    // which the modes are declared.
    if (mode >= smReady && mode <= smLong)
        UnitLabelKraft->setText(MeasModel().LongRawMode() ? QString() : ForceUnitSymbol(GetRichtlinie()));
    EnableButtons(ButtonsForMode(mode));
    if (mode == smReady)
        BitBtnStart->setFocus();
    // smAuto is excepted by name because it shows the peak values set above, which would otherwise
    // be cleared in the same call.
    if ((mode < smThreshold || mode > smResult) && mode != smAuto) {
        FDisplayKraft->clear();
        FDisplayWeg->clear();
        FDisplayDauer->clear();
        SetShape(palette().color(QPalette::Button));
    }
    if (mode == smResult) {
        if (RadioSpeichern->isChecked())
            DoButton(cbSpeich);
        else if (RadioVerwerfen->isChecked())
            DoButton(cbAbbruch);
    }
    // After the box was off, the sequence chosen in the window is sent to it again. The button
    // gate applies here too, so this happens only if the new mode allows cbReihe.
    if (lastMode == smOff)
        DoButton(cbReihe);
    // Each mode event opens the gate for one plug-in command; HostCommand closes it after carrying
    // one out.
    FExtEnable = true;
    if (FPlugIns) {
        try {
            // The low byte carries the mode, the next byte the rating. Mode 3 with rating 1, for
            // instance, gives 0x0103.
            FPlugIns->HandleEvent(piBoxState, (int(mode) & 0xFF) | ((int(measures.Bewertung) & 0xFF) << 8));
        } catch (...) {
            ShowError(std::current_exception());
        }
    }

    TFormDDE *dde = FormDDE();
    if (!dde)
        return;
    if (mode == smResult) {
        // The force is written before the state, so a client that reacts to "Ok" or "Nok" finds
        // the force of the same run.
        dde->Force.SetText(Number(4, 1, measures.Spitzenkraft));
        dde->MeasState.SetText(measures.Bewertung == fBad    ? QStringLiteral("Nok")
                               : measures.Bewertung == fGood ? QStringLiteral("Ok")
                                                             : ModusToStr(smResult));
    } else {
        dde->MeasState.SetText(ModusToStr(mode));
    }
    if (lastMode == smResult && mode == smReady)
        dde->Saved.SetText(QStringLiteral("T"));
    if (mode == smThreshold || mode == smMeasure || mode == smLong || mode == smAuto)
        dde->Saved.SetText(QStringLiteral("F"));
}

void TFormMess::SensorConnected(ISensor &sender, bool online)
{
    // Emptying the set blocks DoButton while the controls are refilled, and makes the next
    // EnableButtons call with a non-empty set apply it even if it equals the one from before the
    // connection.
    FBtnEnable = {};
    // The box's guideline must be set first: the sequence controls, the units and the limits below
    // are all worked out from GetRichtlinie().
    if (online)
        SetRichtlinie(MeasModel().Richtlinie());
    TFormSensorRule::SensorConnected(sender, online);
    if (!online)
        return;
    SetMessartControls(MeasModel().Reihung(), *ComboBoxReihe, *CheckBoxAutoSequ, GetRichtlinie());
    if (!MeasModel().Capabilities().Has(featureEprom)) {
        // A box that keeps no limits of its own gets those of the window's rule.
        TGrenzen grenzen;
        TZeiten zeiten;
        TRuleLimits::Execute(Rule(), grenzen, zeiten);
        TLimits limits;
        TTimes times;
        grenzen.ToLimits(GetRichtlinie(), limits);
        // The rule's times depend on how fast this box samples, so they are converted with its
        // rate before they are sent together with the limits.
        zeiten.ToTimes(times, MeasModel().SampleRate());
        MeasModel().SetMeasParam(limits, times);
    }
}

void TFormMess::UpdateActions()
{
    TMeasureModel &model = MeasModel();
    const TBoxCapabilities box = model.Capabilities();
    // The upload check box and the "Neuer Block" button exclude each other: a box with
    // featureUpload shows the first, one without it the second.
    CheckBoxAutoUpload->setVisible(box.Has(featureUpload));
    ButtonReset->setVisible(!box.Has(featureUpload));
    const bool weg = model.HasWeg();
    LabelWeg->setVisible(weg);
    FDisplayWeg->setVisible(weg);
    UnitLabelWeg->setVisible(weg);
    // Without travel the force display grows from 60 to 112 units before scaling and fills the
    // room of the hidden travel row.
    FDisplayKraft->setMinimumHeight(Scale(weg ? 60 : 112));
    ButtonShutdown->setVisible(box.Has(featureShutdown));
    LabelKraft->setText(Tr("Kraft"));
    UnitLabelKraft->setText(ForceUnitSymbol(GetRichtlinie()));
    UnitLabelWeg->setText(DistanceUnitSymbol(GetRichtlinie()));
    FDisplayKraft->setToolTip(Tr("Kraftmesswert in %1").arg(ForceUnitSymbol(GetRichtlinie())));
    FDisplayWeg->setToolTip(Tr("Wegmesswert in %1").arg(DistanceUnitSymbol(GetRichtlinie())));
    // The list has to be filled for the box's features before the current sequence can be selected
    // in it.
    FillMessartCombo(*ComboBoxReihe, GetRichtlinie(), box.Features);
    SelectMessart(model.Reihung(), *ComboBoxReihe, GetRichtlinie());
    PointsToList(*ComboBoxKind, Rule(), model.Messart());
}

bool TFormMess::event(QEvent *event)
{
    if (event->type() == TStartNotice::EventType) {
        // The base class handles the start notice first; only after that is the model used here to
        // attach the upload callback.
        TFormSensorRule::event(event);
        // A finished measurement is filed outside the tick that found it.
        MeasModel().SetOnUpload([this] { QCoreApplication::postEvent(this, new QEvent(FileEvent)); });
        return true;
    }
    if (event->type() == FileEvent) {
        FileMeasurement();
        return true;
    }
    return TFormSensorRule::event(event);
}

void TFormMess::FileMeasurement()
{
    TMeas &meas = FWindows.Meas();
    // The store whose rating the box and the window show: the main window's measurement once the run
    // reached it, even when its file could not be written; it stays there to be saved again.
    IStore *filed = &meas;
    std::exception_ptr error;
    try {
        if (MeasModel().Capabilities().Has(featureStraight)) {
            // While the box is being read there is no store to name, so a failed read hands
            // nullptr to AfterUpload. Once the run has been read, the main measurement is named
            // again, even if FileRun then throws.
            filed = nullptr;
            const TBoxMeasurement run = ReadStraightRun(MeasModel());
            filed = &meas;
            meas.FileRun(run);
            ShowFiledFigures(meas);
        } else if (TFormManager *manager = TFormManager::Instance()) {
            // Boxes that do not keep the run themselves are filed through the "Upload.One" form.
            // It gets the travel offset as text in the user's number format.
            manager->ShowForm(QStringLiteral("Upload.One"), this,
                              QLocale().toString(MeasModel().WegOffset()));
        }
    } catch (...) {
        // The exception is held back instead of passed on, because AfterUpload has to run in
        // either case; the message follows once the window works again.
        error = std::current_exception();
    }
    // Out of the filing mode first, so that the buttons and the DDE commands follow the box again
    // whatever the user does with the message.
    MeasModel().AfterUpload(filed);
    if (error)
        MeasModel().HandleError(error);
}

void TFormMess::ShowFiledFigures(const TMeas &meas)
{
    const TRule &rule = meas.Rule();
    // Valid items run from 1 to size - 1: with four entries in Res, items 1 to 3 are shown, while
    // 0 and 4 leave the figures alone.
    if (meas.Item() < 1 || meas.Item() >= static_cast<int>(rule.Res.size()))
        return;
    // Both figures start as NaN, so a result type without a pulse duration passes on "no value"
    // and not a misleading 0.
    double peak = std::nan("");
    double pulse = std::nan("");
    WithResVariant(rule.Res.at(static_cast<std::size_t>(meas.Item())), StandardRuleClass(rule.Richtlinie()),
                   [&](const auto &res) {
                       peak = res.Fmax;
                       // Chosen at compile time for each result type: Tp if the type has it,
                       // otherwise Tdyn, otherwise nothing.
                       if constexpr (requires { res.Tp; })
                           pulse = res.Tp;
                       else if constexpr (requires { res.Tdyn; })
                           pulse = res.Tdyn;
                   });
    MeasModel().SetRunFigures(peak, pulse);
}

// ---- Buttons -----------------------------------------------------------------------------------------

void TFormMess::EnableButtons(TCtrlBtns buttons)
{
    // SensorEvent calls this on every mode change; an unchanged set leaves the widgets untouched.
    if (buttons == FBtnEnable)
        return;
    const std::pair<QWidget *, TCtrlBtn> map[] = {
        {BitBtnStart, cbStart},      {BitBtnStopp, cbStopp},     {BitBtnDauer, cbDauer},
        {BitBtnSpeichern, cbSpeich}, {BitBtnAbbruch, cbAbbruch}, {ButtonReset, cbClear},
        {ButtonShutdown, cbAus},     {ComboBoxKind, cbMessart},
    };
    for (const auto &[widget, button] : map)
        widget->setEnabled(buttons.contains(button));
    // The set stays empty while the sequence controls are adjusted, so a signal they send
    // meanwhile is refused by DoButton and no command reaches the box. The new set counts only
    // from the last line on.
    FBtnEnable = {};
    EnableMessartControls(buttons.contains(cbReihe), *ComboBoxReihe, *CheckBoxAutoSequ,
                          MeasModel().Capabilities().Features);
    FBtnEnable = buttons;
}

// The common way in for clicks, DDE words, plug-in commands and the automatic saving or
// discarding. The check against FBtnEnable is repeated here because the last three do not depend
// on a widget being enabled.
void TFormMess::DoButton(TCtrlBtn button)
{
    if (!FBtnEnable.contains(button))
        return;
    TMeasureModel &model = MeasModel();
    switch (button) {
    case cbStart:
        StartMeasurement();
        break;
    case cbStopp:
        // In the sequence rMultiAuto a stop is sent as cmOk, in the others as cmEndMeas.
        model.Command(model.Reihung() == rMultiAuto ? cmOk : cmEndMeas);
        break;
    case cbDauer:
        model.Command(cmLong);
        break;
    case cbSpeich:
        model.Command(cmOk);
        break;
    case cbAbbruch:
        model.Command(cmReady);
        break;
    case cbKalib:
        model.Command(cmCalib);
        break;
    case cbTara:
        model.Command(cmTara);
        break;
    case cbTrigger:
        model.Command(cmTrigger);
        break;
    case cbMessart:
        model.SetMessart(ComboPointIndex(*ComboBoxKind, Rule()));
        break;
    case cbReihe:
        model.SetReihung(GetMessartControls(*ComboBoxReihe, *CheckBoxAutoSequ));
        break;
    case cbClear:
        model.Command(cmErase);
        break;
    case cbAus:
        // The shutdown command is given before the window closes, while the model is still there
        // to take it.
        model.Command(cmShutdown);
        close();
        break;
    default:
        break;
    }
}

void TFormMess::StartMeasurement()
{
    // A run will be filed if automatic upload is on or if the box has featureStraight. In both
    // cases CanUpload is asked before the start, so no run begins that could not be stored
    // afterwards.
    const bool filing = FWindows.Options().AutoUpload || MeasModel().Capabilities().Has(featureStraight);
    if (filing && !FWindows.UploadDlgs().CanUpload())
        return;
    MeasModel().Command(cmNewMeas);
}

void TFormMess::ComboBoxReiheChange()
{
    if (!FBtnEnable.contains(cbReihe))
        return;
    // The check box follows the chosen sequence without sending anything on its own.
    FBtnEnable.exclude(cbReihe);
    // The check box is adjusted first, so the DoButton call below sends sequence and check box
    // together as one command.
    UpdateAutoSequenceCheck(*ComboBoxReihe, *CheckBoxAutoSequ, MeasModel().Capabilities().Features);
    FBtnEnable.include(cbReihe);
    DoButton(cbReihe);
}

// ---- Requests from outside ---------------------------------------------------------------------------

void TFormMess::PokeMeasuring(const QString &text)
{
    TFormDDE *dde = FormDDE();
    const auto answer = [dde](const QString &error) {
        if (dde)
            dde->Error.SetText(error);
    };
    // Surrounding blanks and upper case do not matter: " START " finds "start".
    const auto found = FCmdList.constFind(text.trimmed().toLower());
    if (found == FCmdList.cend()) {
        answer(Tr("Anforderung unbekannt"));
        return;
    }
    if (!FBtnEnable.contains(*found)) {
        answer(Tr("Funktion nicht verfügar"));
        return;
    }
    // An empty error tells the client that the word is known and allowed at present. It is written
    // before the command runs and so says nothing about its outcome.
    answer(QString());
    DoButton(*found);
}

int TFormMess::HostCommand(int command, int offset)
{
    const TCtrlBtn button = command == 1 ? cbStart : command == 2 ? cbSpeich : cbNone;
    // Unknown numbers, a second command before the next mode event and buttons the mode does not
    // allow are all refused with 0, before anything is changed.
    if (button == cbNone || !FExtEnable || !FBtnEnable.contains(button))
        return 0;
    // The offset must be in the model before the measurement starts. Command 1 with offset 5 sets
    // the offset to 5, starts and returns 1; for command 2 the offset is ignored.
    if (button == cbStart)
        MeasModel().SetWegOffset(offset);
    DoButton(button);
    FExtEnable = false;
    return 1;
}

// ---- Travel offset -----------------------------------------------------------------------------------

void TFormMess::OffsetFromDisplay()
{
    MeasModel().SetWegOffset(MeasModel().WegWert());
}

void TFormMess::OffsetFromTravel()
{
    // Takes the old offset out of the displayed value first. With 12.5 on display and an offset of
    // 2.5, the new offset is 10.
    MeasModel().SetWegOffset(MeasModel().WegWert() - MeasModel().WegOffset());
}

void TFormMess::ClearOffset()
{
    MeasModel().SetWegOffset(0.0);
}

void TFormMess::EditOffset()
{
    TFormManager *manager = TFormManager::Instance();
    if (!manager)
        return;
    TFormLook &look = manager->FormLook(QStringLiteral("Offset"));
    auto *form = qobject_cast<TFormOffset *>(look.CreateForm(this));
    // Declared before the type check, so the form is destroyed on every way out, including a form
    // of the wrong type, a cancelled dialog and an exception.
    const auto destroy = qScopeGuard([&look] { look.DestroyForm(); });
    if (!form)
        return;
    SetTravelEditUnit(*form->EditOffset(), StandardLengthUnit(GetRichtlinie()));
    form->EditOffset()->SetValue(MeasModel().WegOffset());
    // Only OK takes the value over. It is read here while the form still exists, as the guard
    // destroys it when the method ends.
    if (look.Start(this, QString()) == mrOk)
        MeasModel().SetWegOffset(form->EditOffset()->Value());
}
