/*
 * Extends the measuring window with service controls and passes what the user does to the
 * measuring model, which it creates itself as a TMeasAdcModel. The constructor builds the widgets
 * with most box commands disabled; later calls to UpdateActions decide what is visible from the
 * box's capabilities, and EnableButtons decides what can be pressed. Raw values arrive through
 * ShowValues, which also works out a proposed full-scale coefficient, and StoreAdjustment sends
 * that to the box. SensorEvent reads the stored coefficient back and drives automatic triggering
 * and series. The overrides of window events run the base class's handling first and then add
 * their own.
 */
#include "boxwindows/Form_MessDiag.h"

#include "app/options/Unit_Options.h"
#include "box/drivers/Sensor.API.h"
#include "boxwindows/BoxWindows.h"
#include "boxwindows/Measure.AdcModel.h"
#include "foundation/base/NumberFormat.h"
#include "ui/controls/Edits.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace {
// Looks texts up under the fixed context "Form_MessDiag". The class's own tr() would use the class
// name as context and miss translations filed under this one.
QString Tr(const char *text)
{
    return QCoreApplication::translate("Form_MessDiag", text);
}

// Hands back the pointer it was given with its own type, so a new widget can be created, named and
// stored in one expression. Without a hint the tooltip stays empty.
template <class W>
W *Named(W *widget, const char *name, const QString &hint = {})
{
    widget->setObjectName(QLatin1String(name));
    widget->setToolTip(hint);
    return widget;
}

QLabel *RawDisplay(QWidget *owner, const char *name)
{
    auto *display = Named(new QLabel(owner), name, Tr("Rohwert ohne Einheit"));
    display->setFrameShape(QFrame::Panel);
    display->setFrameShadow(QFrame::Sunken);
    display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A label paints no background of its own by default, so without this the palette colour set
    // below would not show.
    display->setAutoFillBackground(true);
    QPalette palette = display->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base).lighter(104));
    display->setPalette(palette);
    display->setMinimumWidth(90);
    return display;
}

TNumEdit *AdcEdit(QWidget *owner, const char *name, const QString &hint)
{
    auto *edit = Named(new TNumEdit(owner), name, hint);
    // Allows an empty state besides the numbers. Clear and the null check in StoreAdjustment
    // depend on it.
    edit->SetHasNull(true);
    edit->SetLabelVisible(false);
    edit->setAlignment(Qt::AlignRight);
    edit->setMinimumWidth(90);
    return edit;
}

// An invalid QVariant stands for "no value", which differs from 0: ButtonErase shows a real 0,
// while an edit with nothing known yet is empty.
void Clear(TNumEdit *edit)
{
    edit->SetAsVariant(QVariant());
}

// The narrow window and the one with the adjustment area, in pixels at 96 dpi.
constexpr int NarrowWidth = 565;
constexpr int WideWidth = 748;
} // namespace

TFormMessDiag::TFormMessDiag(QWidget *owner, TBoxWindows &windows) : TFormMess(owner, windows)
{
    setObjectName(QStringLiteral("FormMessDiag"));
    setWindowTitle(Tr("Diagnose - Messungen"));
    // Comes first because the two calls below use the widgets it creates. ShowAdjust also gives
    // ButtonJust its caption, as that button is created without one.
    BuildControls();
    ResetAdcEdits();
    ShowAdjust(false);
}

// The callbacks given to the model capture this window and write into its edits.
TFormMessDiag::~TFormMessDiag()
{
    // The model stops calling this window before the parts of the diagnosis window go.
    if (FModel)
        FModel->Close();
}

// The cast is unchecked. It holds because CreateModel makes a TMeasAdcModel; an override that
// makes another model must still derive from that class.
TMeasAdcModel &TFormMessDiag::AdcModel() const
{
    return static_cast<TMeasAdcModel &>(Model());
}

std::shared_ptr<TSensorModel> TFormMessDiag::CreateModel()
{
    return TSensorModel::Make<TMeasAdcModel>(*this, FWindows.Options());
}

void TFormMessDiag::BuildControls()
{
    auto *raw = new QHBoxLayout;
    // Inserting at the index after the top area puts the raw values directly below it. The service
    // grid is placed after this row in the same way, so the order is top area, raw values, service
    // buttons.
    Body().insertLayout(Body().indexOf(&TopBox()) + 1, raw);
    LabelRohKraft = new QLabel(Tr("Kraft/Strom-Rohwert:"), this);
    RohDispKraft = RawDisplay(this, "RohDispKraft");
    LabelRohWeg = new QLabel(Tr("Weg-Rohwert:"), this);
    RohDispWeg = RawDisplay(this, "RohDispWeg");
    for (QWidget *widget :
         std::initializer_list<QWidget *>{LabelRohKraft, RohDispKraft, LabelRohWeg, RohDispWeg})
        raw->addWidget(widget);
    raw->addStretch();

    auto *service = new QGridLayout;
    Body().insertLayout(Body().indexOf(raw) + 1, service);
    BitBtnTara = Named(new QPushButton(Tr("&Tarieren"), this), "BitBtnTara", Tr("Erneute Tarierung"));
    BitBtnKalib =
        Named(new QPushButton(Tr("&Kalibrieren"), this), "BitBtnKalib", Tr("A/D-Konverter kalibrieren"));
    RadioCal = Named(new QGroupBox(Tr("Cal."), this), "RadioCal", Tr("Kalibriermethode"));
    auto *radios = new QHBoxLayout(RadioCal);
    RadioSelf = new QRadioButton(Tr("S&elf"), RadioCal);
    RadioZero = new QRadioButton(Tr("&Zero"), RadioCal);
    RadioFull = new QRadioButton(Tr("&Full"), RadioCal);
    for (QRadioButton *radio : {RadioSelf, RadioZero, RadioFull})
        radios->addWidget(radio);
    BitBtnTrigger =
        Named(new QPushButton(Tr("Trigger&n"), this), "BitBtnTrigger", Tr("Ansprechschwelle auslösen"));
    CheckBoxAutoTrigg = Named(new QCheckBox(Tr("Aut&om."), this), "CheckBoxAutoTrigg",
                              Tr("Bei Start Ansprechschwelle auslösen"));
    ButtonClear = Named(new QPushButton(Tr("Alle Messdaten &löschen"), this), "ButtonClear",
                        Tr("Alle Messdaten in der Box löschen"));
    CheckBoxBoxMitt = Named(new QCheckBox(Tr("Box Mittelung"), this), "CheckBoxBoxMitt",
                            Tr("Mittellung der Messwerte von der Box"));
    // Set before the toggled signal is connected further down, so building the window makes no
    // call to the model.
    CheckBoxBoxMitt->setChecked(true);
    CheckBoxLongRaw = Named(new QCheckBox(Tr("Rohwert bei Dauermessung"), this), "CheckBoxLongRaw",
                            Tr("Dauermessung mit Rohwert"));
    CheckBoxSerial = Named(new QCheckBox(Tr("Serienmessung"), this), "CheckBoxSerial", Tr("Serienmessung"));
    ButtonJust = Named(new QPushButton(this), "ButtonJust", Tr("Justierung Ein- und Ausblenden"));
    service->addWidget(BitBtnTara, 0, 0);
    service->addWidget(BitBtnTrigger, 0, 1);
    service->addWidget(CheckBoxAutoTrigg, 0, 2);
    service->addWidget(ButtonClear, 0, 3);
    service->addWidget(RadioCal, 1, 0, 1, 2);
    service->addWidget(BitBtnKalib, 1, 2);
    service->addWidget(ButtonJust, 1, 3);
    service->addWidget(CheckBoxBoxMitt, 2, 0);
    service->addWidget(CheckBoxLongRaw, 2, 1, 1, 2);
    service->addWidget(CheckBoxSerial, 2, 3);
    // Keeps the Enter key from choosing one of these as an automatic default button in a dialog,
    // which matters for commands such as erasing all measurements.
    for (QPushButton *button : {BitBtnTara, BitBtnKalib, BitBtnTrigger, ButtonClear, ButtonJust})
        button->setAutoDefault(false);

    GroupBoxADC = Named(new QGroupBox(Tr("ADC Justierung"), this), "GroupBoxADC");
    TopBox().addWidget(GroupBoxADC);
    auto *adc = new QGridLayout(GroupBoxADC);
    NumEditZS = AdcEdit(GroupBoxADC, "NumEditZS", Tr("Koeffizient für Null-Abgleich"));
    NumEditFS = AdcEdit(GroupBoxADC, "NumEditFS", Tr("Koeffizient für Voll-Abgleich"));
    ButtonSetFS = Named(new QPushButton(Tr("Set"), GroupBoxADC), "ButtonSetFS",
                        Tr("Aktuellen Voll-Justier-Koeffizient setzen"));
    NumEditSoll = AdcEdit(GroupBoxADC, "NumEditSoll", Tr("Soll-Rohwert für Voll-Abgleich"));
    ButtonSetSoll = Named(new QPushButton(Tr("Set"), GroupBoxADC), "ButtonSetSoll",
                          Tr("Sollwert als Standard speichern"));
    NumEditIst = AdcEdit(GroupBoxADC, "NumEditIst", Tr("Ist-Rohwert (gemittelt)"));
    NumEditAdjust = AdcEdit(GroupBoxADC, "NumEditAdjust", Tr("Neuer Justier-Koeffizient für Voll-Abgleich"));
    NumEditBisher = AdcEdit(GroupBoxADC, "NumEditBisher", Tr("Bisheriger Justier-Koeffizient"));
    ButtonAdjust = Named(new QPushButton(Tr("Justierung speichern"), GroupBoxADC), "ButtonAdjust",
                         Tr("Neuen Justier-Koeffizienten an Box übertragen"));
    ButtonErase = Named(new QPushButton(Tr("Justierung löschen"), GroupBoxADC), "ButtonErase",
                        Tr("Justier-Koeffizient in Box löschen"));
    // The order fixes the grid rows and must agree with the Set buttons below: Full-Scale is row 1
    // and Sollwert row 2, where ButtonSetFS and ButtonSetSoll are placed. With six entries,
    // ButtonAdjust lands in row 6, ButtonErase in row 7 and the stretch in row 8. A new entry in
    // the middle shifts the rows but not the two Set buttons.
    const std::pair<const char *, TNumEdit *> rows[] = {
        {"Zero-Scale", NumEditZS}, {"Full-Scale", NumEditFS},     {"Sollwert", NumEditSoll},
        {"Istwert", NumEditIst},   {"Justierung", NumEditAdjust}, {"Bisher", NumEditBisher},
    };
    for (int row = 0; row < int(std::size(rows)); ++row) {
        auto *label = new QLabel(Tr(rows[row].first), GroupBoxADC);
        label->setBuddy(rows[row].second);
        adc->addWidget(label, row, 0);
        adc->addWidget(rows[row].second, row, 1);
    }
    adc->addWidget(ButtonSetFS, 1, 2);
    adc->addWidget(ButtonSetSoll, 2, 2);
    adc->addWidget(ButtonAdjust, int(std::size(rows)), 0, 1, 3);
    adc->addWidget(ButtonErase, int(std::size(rows)) + 1, 0, 1, 3);
    adc->setRowStretch(int(std::size(rows)) + 2, 1);
    for (QPushButton *button : {ButtonSetFS, ButtonSetSoll, ButtonAdjust, ButtonErase}) {
        button->setAutoDefault(false);
        button->setEnabled(false);
    }
    // This button only writes to the program's options and needs no box, so it stays usable
    // throughout; EnableButtons leaves it out as well.
    ButtonSetSoll->setEnabled(true);
    // These wait for EnableButtons, which turns them on when the matching command is offered.
    for (QPushButton *button : {BitBtnTara, BitBtnKalib, BitBtnTrigger, ButtonClear})
        button->setEnabled(false);
    CheckBoxLongRaw->setEnabled(false);

    connect(BitBtnKalib, &QPushButton::clicked, this, [this] { DoButton(cbKalib); });
    connect(BitBtnTara, &QPushButton::clicked, this, [this] { DoButton(cbTara); });
    connect(BitBtnTrigger, &QPushButton::clicked, this, [this] { DoButton(cbTrigger); });
    connect(ButtonClear, &QPushButton::clicked, this, [this] { DoButton(cbClear); });
    // The checkbox says "average" and the model's switch says "do not average", hence the
    // negation: checked passes false.
    connect(CheckBoxBoxMitt, &QCheckBox::toggled, this,
            [this](bool on) { MeasModel().SetNoBoxAverage(!on); });
    connect(CheckBoxLongRaw, &QCheckBox::toggled, this, [this](bool on) { MeasModel().SetLongRawMode(on); });
    connect(ButtonJust, &QPushButton::clicked, this, [this] { ShowAdjust(!FAdjust); });
    // Saves the target as the new default, which ResetAdcEdits puts back into the edit at the next
    // connection.
    connect(ButtonSetSoll, &QPushButton::clicked, this, [this] {
        TOptions &options = FWindows.Options();
        options.AdcFullScale = NumEditSoll->Value();
        options.Save();
    });
    connect(ButtonSetFS, &QPushButton::clicked, this,
            [this] { AdcModel().SetFullScale(NumEditFS->Value()); });
    connect(ButtonAdjust, &QPushButton::clicked, this, &TFormMessDiag::StoreAdjustment);
    // Shows 0 as the previous coefficient at once, without waiting for the next read from the box.
    // The Full-Scale edit keeps its value.
    connect(ButtonErase, &QPushButton::clicked, this, [this] {
        AdcModel().DisableFS();
        NumEditBisher->SetValue(0);
    });
}

void TFormMessDiag::Init()
{
    TFormMess::Init();
    // Whenever the model reports a scaling, both coefficients are shown. ButtonSetFS later sends
    // whatever the Full-Scale edit then holds, whether reported or typed.
    AdcModel().SetOnUpdScaling([this](TAdcScaling scaling) {
        NumEditZS->SetValue(scaling.ZeroScale);
        NumEditFS->SetValue(scaling.FullScale);
    });
}

// Empties the values that belong to one particular box. The target is the exception: it comes from
// the options, so a typed target that was not saved with its Set button is replaced.
void TFormMessDiag::ResetAdcEdits()
{
    for (TNumEdit *edit : {NumEditZS, NumEditFS, NumEditIst, NumEditBisher, NumEditAdjust})
        Clear(edit);
    NumEditSoll->SetValue(FWindows.Options().AdcFullScale);
}

void TFormMessDiag::ShowAdjust(bool shown)
{
    FAdjust = shown;
    GroupBoxADC->setVisible(shown);
    ButtonJust->setText(shown ? QStringLiteral("<< ") + Tr("Justierung")
                              : Tr("Justierung") + QStringLiteral(" >>"));
    // The width is the one asked for, unless the window's contents need more.
    layout()->activate();
    // The layout was activated just before so that the size hints already count the group box as
    // shown or hidden. The height never shrinks here: a window 600 high with a hint of 500 stays
    // at 600, and a hint of 700 raises it to 700.
    resize(std::max(Scale(shown ? WideWidth : NarrowWidth), minimumSizeHint().width()),
           std::max(height(), sizeHint().height()));
}

void TFormMessDiag::StoreAdjustment()
{
    // An empty edit means ShowValues found no proposal. Neither that nor a coefficient of zero or
    // less may reach the box.
    if (NumEditAdjust->IsNull() || NumEditAdjust->Value() <= 0)
        return;
    const int value = NumEditAdjust->Value();
    AdcModel().SetStoredFS(value);
    // The value just sent becomes both the previous and the current coefficient on screen, without
    // a read back from the box.
    NumEditBisher->SetValue(value);
    NumEditFS->SetValue(value);
}

void TFormMessDiag::ShowValues(TModus mode)
{
    TFormMess::ShowValues(mode);
    const TMeasures &measures = MeasModel().Measures();
    RohDispKraft->setText(FloatToStrPrec(5, 0, measures.Rohwert));
    RohDispWeg->setText(FloatToStrPrec(5, 0, measures.RohWeg));
    // The edit shows the mean rounded to a whole number, with halves going away from zero (1234.5
    // becomes 1235). The proposal below is calculated from the unrounded mean, so working it out
    // by hand from the displayed figure can differ slightly.
    NumEditIst->SetValue(int(std::lround(measures.RohMittel)));
    // The proposal may have no value. The edit is then emptied, so that a result from an earlier
    // measurement cannot be stored by StoreAdjustment.
    if (const auto c = ProposedFullScale(NumEditSoll->Value(), measures.RohMittel, NumEditFS->Value()))
        NumEditAdjust->SetValue(*c);
    else
        Clear(NumEditAdjust);
}

void TFormMessDiag::SensorConnected(ISensor &sender, bool online)
{
    TFormMess::SensorConnected(sender, online);
    // A newly connected box may be a different one, so old coefficients must not stay. Losing the
    // connection clears nothing and the last values remain readable.
    if (online)
        ResetAdcEdits();
}

void TFormMessDiag::SensorEvent(ISensor *sender, TModus mode, TModus lastMode)
{
    TFormMess::SensorEvent(sender, mode, lastMode);
    if (mode == smReady) {
        // The answer comes through a callback, and each return to ready asks again, so the
        // previous coefficient follows what the box holds.
        AdcModel().GetStoredFS([this](int value) { NumEditBisher->SetValue(value); });
        // A series goes on only while the box stored the last measurement under a new index.
        if (lastMode == smResult && CheckBoxSerial->isChecked() && MeasModel().IndexChanged())
            DoButton(cbStart);
    }
    // Triggers as soon as the measurement enters one of these two modes, by the same path as a
    // click on the trigger button.
    if ((mode == smThreshold || mode == smAuto) && CheckBoxAutoTrigg->isChecked())
        DoButton(cbTrigger);
}

void TFormMessDiag::UpdateActions()
{
    TFormMess::UpdateActions();
    const TMeasureModel &model = MeasModel();
    // A box that delivers raw values with its measurements gets the raw displays. For the others
    // these are hidden and the checkbox for raw values in continuous measurement is offered
    // instead. The travel display also needs a model with travel.
    const bool raw = model.Capabilities().Has(featureRawInMeas);
    LabelRohKraft->setVisible(raw);
    RohDispKraft->setVisible(raw);
    LabelRohWeg->setVisible(raw && model.HasWeg());
    RohDispWeg->setVisible(raw && model.HasWeg());
    CheckBoxLongRaw->setVisible(!raw);
    const bool adc = model.Capabilities().Has(featureAdcCalib);
    ButtonJust->setVisible(adc);
    RadioCal->setVisible(adc);
    // ButtonJust has just been hidden, so the user could no longer close an open adjustment area.
    if (!adc && FAdjust)
        ShowAdjust(false);
}

void TFormMessDiag::EnableButtons(TCtrlBtns buttons)
{
    TFormMess::EnableButtons(buttons);
    const bool kalib = buttons.contains(cbKalib);
    // isVisible is also false while the window itself is hidden, so the button is enabled only by
    // a call made while the group is on screen.
    BitBtnKalib->setEnabled(kalib && RadioCal->isVisible());
    BitBtnTara->setEnabled(buttons.contains(cbTara));
    BitBtnTrigger->setEnabled(buttons.contains(cbTrigger));
    ButtonClear->setEnabled(buttons.contains(cbClear));
    // Writing coefficients is tied to the same permission as calibrating.
    for (QPushButton *button : {ButtonSetFS, ButtonAdjust, ButtonErase})
        button->setEnabled(kalib);
    CheckBoxLongRaw->setEnabled(buttons.contains(cbDauer));
}

// Calibration is the one command handled here, because it depends on the chosen method; the rest
// go to the base class.
void TFormMessDiag::DoButton(TCtrlBtn button)
{
    if (button == cbKalib)
        Calibrate();
    else
        TFormMess::DoButton(button);
}

// The radio buttons share a parent and so exclude each other. BuildControls checks none of them,
// and with none checked no command is sent.
void TFormMessDiag::Calibrate()
{
    // The button's enabled state guards the calibration; the choice of method picks the command.
    if (RadioSelf->isChecked())
        AdcModel().Command(cmCalib);
    else if (RadioZero->isChecked())
        AdcModel().Command(cmCalibZS);
    else if (RadioFull->isChecked())
        AdcModel().Command(cmCalibFS);
}
