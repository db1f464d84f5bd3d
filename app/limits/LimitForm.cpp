/*
 * Lets the user edit the limits and the diagram scaling of a rule in a modal dialog. The
 * constructor builds the controls and subscribes to the rule message; the first such message runs
 * Execute, which shows the rule's values and writes them back after OK if something changed. Limit
 * rows are kept in FRows with an accessor to their field, so loading and storing run over the same
 * table. Stored values that an edit can't hold are collected in FClamped and shown as a note.
 * TFormLimit2 adds a second force maximum.
 */
#include "app/limits/LimitForm.h"

#include "foundation/base/NumberFormat.h"
#include "measurement/Rule.Classes.h"
#include "ui/controls/Edits.h"
#include "ui/controls/ExtCtrlsX.h"
#include "ui/controls/FormUtils.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"
#include "uicore/dialogs/Dialogs.Messaging.h"
#include "uicore/dialogs/Messaging.Dialogs.h"
#include "uicore/dialogs/Messaging.Messages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("LimitForm", text);
}

// The limit edits end at 290 + 57 = 347, which leaves 30 pixels for the unit up to the frame's
// edge at 377. Scaling edits end at 66 + 70 = 136 inside a group box 153 wide.
constexpr int ClientWidth = 385;
constexpr int ClientHeight = 257; // above the button panel
constexpr int LimitX = 290;
constexpr int LimitWidth = 57;
constexpr int ScaleX = 66;
constexpr int ScaleWidth = 70;

// The caption of a labelled control, without its accelerator.
QString PlainCaption(const TUnitRealEdit &edit)
{
    // An edit without a label is named by its object name.
    QString caption = edit.EditLabel() ? edit.EditLabel()->Caption() : edit.objectName();
    return caption.remove(QLatin1Char('&'));
}

TUnitRealEdit *MakeEdit(QWidget *parent, const char *name, QRect geometry, const QString &hint)
{
    auto *edit = new TUnitRealEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    edit->setToolTip(hint);
    edit->SetHasNull(true);
    // The scaling edits stand under captions of their own; the limit rows show theirs.
    edit->SetLabelVisible(false);
    return edit;
}

QCheckBox *MakeCheck(QWidget *parent, const char *name, const QString &caption, QPoint at,
                     const QString &hint)
{
    auto *check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromLatin1(name));
    check->move(at);
    check->setToolTip(hint);
    return check;
}

QLabel *MakeLabel(QWidget *parent, const QString &caption, QPoint at)
{
    auto *label = new QLabel(caption, parent);
    label->move(at);
    label->adjustSize();
    return label;
}

// The edit beside an automatic-scaling switch is enabled exactly while the switch is clear.
void BindAuto(QCheckBox *check, QWidget *edit)
{
    QObject::connect(check, &QCheckBox::toggled, edit, [edit](bool on) { edit->setEnabled(!on); });
}

// Sets the precision too, unlike SetEditUnit, which leaves it as it was.
void SetUnit(TUnitRealEdit *edit, TPhysUnit unit, int digits, int precision)
{
    edit->UnitLabel()->SetPhysUnit(unit);
    edit->UnitLabel()->SetShowPrefix(false);
    edit->SetDigits(digits);
    edit->SetPrecision(precision);
}

} // namespace

TFormLimit::TFormLimit(QWidget *parent) : TFormButtons(parent)
{
    setObjectName(QStringLiteral("FormLimit"));
    setWindowTitle(Tr("Einstellungen"));
    setToolTip(Tr("Einstellungen bzgl. Richtlinie"));
    SetCloseAction(this, caFree);
    QWidget *client = ClientArea();
    client->setMinimumSize(ClientWidth, ClientHeight);

    LabelSkalierung = MakeLabel(client, Tr("Skalierungen"), {8, 8});
    BevelSkalierung = new QFrame(client);
    BevelSkalierung->setFrameShape(QFrame::StyledPanel);
    BevelSkalierung->setGeometry(8, 24, 169, 233);

    GroupBoxZeit = new QGroupBox(Tr("Zeitachse"), client);
    GroupBoxZeit->setObjectName(QStringLiteral("GroupBoxZeit"));
    GroupBoxZeit->setGeometry(16, 32, 153, 129);
    QLabel *labelTmin = MakeLabel(GroupBoxZeit, Tr("&Minimum"), {16, 24});
    CheckBoxTmin = MakeCheck(GroupBoxZeit, "CheckBoxTmin", Tr("&Auto"), {16, 40},
                             Tr("Automatische Skalierung für Zeitminimum"));
    EditTmin =
        MakeEdit(GroupBoxZeit, "EditTmin", {ScaleX, 38, ScaleWidth, 21}, Tr("Zeitminimum im Diagramm"));
    LabelTmax = MakeLabel(GroupBoxZeit, Tr("Ma&ximum"), {16, 72});
    CheckBoxTmax = MakeCheck(GroupBoxZeit, "CheckBoxTmax", Tr("A&uto"), {16, 88},
                             Tr("Automatische Skalierung für Zeitmaximum"));
    EditTmax =
        MakeEdit(GroupBoxZeit, "EditTmax", {ScaleX, 86, ScaleWidth, 21}, Tr("Zeitmaximum im Diagramm"));
    for (TUnitRealEdit *edit : {EditTmin, EditTmax})
        SetUnit(edit, puSekunde, 2, 4);
    labelTmin->setBuddy(EditTmin);
    LabelTmax->setBuddy(EditTmax);

    GroupBoxKraft = new QGroupBox(Tr("Kraftachse"), client);
    GroupBoxKraft->setObjectName(QStringLiteral("GroupBoxKraft"));
    GroupBoxKraft->setGeometry(16, 168, 153, 81);
    LabelFmax = MakeLabel(GroupBoxKraft, Tr("Max&imum"), {16, 24});
    CheckBoxFmax = MakeCheck(GroupBoxKraft, "CheckBoxFmax", Tr("Aut&o"), {16, 40},
                             Tr("Automatische Skalierung für Kraftmaximum"));
    EditFmax =
        MakeEdit(GroupBoxKraft, "EditFmax", {ScaleX, 38, ScaleWidth, 21}, Tr("Kraftmaximum im Diagramm"));
    SetUnit(EditFmax, puNewton, 1, 4);
    LabelFmax->setBuddy(EditFmax);
    BindAuto(CheckBoxTmin, EditTmin);
    BindAuto(CheckBoxTmax, EditTmax);
    BindAuto(CheckBoxFmax, EditFmax);

    LabelGrenzwerte = MakeLabel(client, Tr("Grenzwerte"), {184, 8});
    BevelGrenzwerte = new QFrame(client);
    BevelGrenzwerte->setFrameShape(QFrame::StyledPanel);
    BevelGrenzwerte->setGeometry(184, 24, 193, 233);
    // The frames go to the bottom of the stacking order, so that the controls lying on them stay
    // visible and get the mouse.
    BevelGrenzwerte->lower();
    BevelSkalierung->lower();
    // The accessor returns a reference, so the same function serves for showing and for storing
    // the value.
    EditFtrigg =
        AddLimit("EditFtrigg", Tr("Ansprechsch&welle"), 32, Tr("Definiert zugleich zeitlichen Nullpunkt"),
                 qForce, [](TLimit &l) -> double & { return l.Bas.Ftrigg; });

    LabelClamped = new QLabel(client);
    LabelClamped->setObjectName(QStringLiteral("LabelClamped"));
    LabelClamped->setWordWrap(true);
    LabelClamped->setStyleSheet(QStringLiteral("color: #b00000"));
    LabelClamped->hide();

    connect(ButtonSave(), &QPushButton::clicked, this, &TFormLimit::ButtonSaveClick);
    connect(ButtonStandard(), &QPushButton::clicked, this, &TFormLimit::ButtonStandardClick);
    // The callback holds this, so the subscription has to end before the form does. The cast
    // relies on the type subscribed to here.
    FSubscription = TMessageManagerRemote::Instance().Subscribe(
        typeid(TDlgDialogRule),
        [this](QObject *, TMessageRemote &message) { OnDialogRule(static_cast<TDlgDialogRule &>(message)); });
}

TFormLimit::~TFormLimit()
{
    Unsubscribe();
}

// The destructor and the first message both come here. FSubscription is set to 0 on the way, so
// the second call does nothing.
void TFormLimit::Unsubscribe()
{
    if (FSubscription != 0)
        TMessageManagerRemote::Instance().Unsubscribe(typeid(TDlgDialogRule),
                                                      std::exchange(FSubscription, 0));
}

// Creates a limit row and enters it in FRows, from where GetData and SetData serve it. Force and
// energy go from 0 to 2000, time from 0 to 10; a stored value outside is reported by ShowValue.
// The field function must return a reference into the limit it is given, not into another one.
TUnitRealEdit *TFormLimit::AddLimit(const char *name, const QString &caption, int y, const QString &hint,
                                    TQuantity quantity, TField field)
{
    TUnitRealEdit *edit = MakeEdit(ClientArea(), name, {LimitX, y, LimitWidth, 21}, hint);
    edit->SetLabelVisible(true);
    edit->SetLabelPosition(lpLeft);
    edit->SetLabelSpacing(4);
    edit->EditLabel()->SetCaption(caption);
    switch (quantity) {
    case qForce:
        SetUnit(edit, puNewton, 1, 4);
        edit->SetMaxValue(2000);
        break;
    case qTime:
        SetUnit(edit, puSekunde, 2, 4);
        edit->SetMaxValue(10);
        break;
    case qEnergy:
        SetUnit(edit, puJoule, 1, 4);
        edit->SetMaxValue(2000);
        break;
    }
    edit->SetMinValue(0);
    FRows.push_back({edit, std::move(field)});
    return edit;
}

// Gives a limit a check box that turns it on and off. The edit must come from AddLimit, otherwise
// no row is found and the switch wouldn't be stored.
QCheckBox *TFormLimit::AddSwitch(TUnitRealEdit *edit, const char *name, int x, const QString &hint)
{
    auto *check = MakeCheck(ClientArea(), name, QString(), {x, edit->y() + 2}, hint);
    for (TRow &row : FRows)
        if (row.Edit == edit)
            row.Switch = check;
    connect(check, &QCheckBox::toggled, edit, &QWidget::setEnabled);
    // The caption moves left of the check box.
    edit->SetLabelSpacing(edit->x() - x + 4);
    // The spacing counts from the edit: with the edit at 290 and the box at 270 it is 24, so the
    // caption ends 4 pixels left of the box.
    return check;
}

// Takes the row's switch along at the same offset of 2 pixels that AddSwitch uses.
void TFormLimit::MoveRow(QWidget *edit, int y)
{
    edit->move(edit->x(), y);
    for (const TRow &row : FRows)
        if (row.Edit == edit && row.Switch)
            row.Switch->move(row.Switch->x(), y + 2);
}

// The range stays as AddLimit set it, so a unit of another quantity needs its own maximum.
void TFormLimit::SetEditUnit(TUnitRealEdit *edit, TPhysUnit unit, int digits)
{
    edit->UnitLabel()->SetPhysUnit(unit);
    edit->SetDigits(digits);
}

// Reads the value back after setting it, to find out whether the edit changed it. A force of 2500
// in a row with the maximum 2000 reads back as 2000 and goes on the list.
void TFormLimit::ShowValue(TRealEdit &edit, double value)
{
    edit.SetValue(value);
    // NaN differs from itself, so without this test a missing value would be reported as clamped.
    if (!std::isnan(value) && edit.Value() != value) {
        const auto *unitEdit = dynamic_cast<TUnitRealEdit *>(&edit);
        const QString caption = unitEdit ? PlainCaption(*unitEdit) : edit.objectName();
        FClamped << QStringLiteral("%1: %2 → %3")
                        .arg(caption, FloatToStrPrec(edit.Precision() + 1, edit.Digits(), value),
                             edit.text());
    }
}

// Fills the controls from the limit; SetData stores them. That is the opposite direction to the
// methods of the same name in TFrameProp.
void TFormLimit::GetData(const TLimit &limit)
{
    const TLimitBas &bas = limit.Bas;
    CheckBoxTmin->setChecked(bas.TminAuto);
    CheckBoxTmax->setChecked(bas.TmaxAuto);
    CheckBoxFmax->setChecked(bas.Fauto);
    ShowValue(*EditTmin, bas.Tmin);
    ShowValue(*EditTmax, bas.Tmax);
    ShowValue(*EditFmax, bas.Fmax);
    // Set directly as well, because toggled isn't sent when a check box already has the state it
    // is given.
    EditTmin->setEnabled(!bas.TminAuto);
    EditTmax->setEnabled(!bas.TmaxAuto);
    EditFmax->setEnabled(!bas.Fauto);
    // The accessors return a reference that can be written to, so they need a limit that isn't
    // const.
    TLimit copy = limit;
    for (TRow &row : FRows) {
        const double value = row.Field(copy);
        if (row.Switch) {
            // A limit of 0 means switched off, and NaN gives the same result as it isn't greater
            // than 0.
            row.Switch->setChecked(value > 0);
            row.Edit->setEnabled(value > 0);
        }
        ShowValue(*row.Edit, value);
    }
}

// Writes the fields that have a control and leaves the others in limit alone, so callers pass a
// filled one. A value clamped on display is stored as clamped.
void TFormLimit::SetData(TLimit &limit)
{
    TLimitBas &bas = limit.Bas;
    bas.TminAuto = CheckBoxTmin->isChecked();
    bas.TmaxAuto = CheckBoxTmax->isChecked();
    bas.Fauto = CheckBoxFmax->isChecked();
    bas.Tmin = EditTmin->Value();
    bas.Tmax = EditTmax->Value();
    bas.Fmax = EditFmax->Value();
    // A cleared switch stores 0, which GetData shows as off again; the number still in the edit is
    // lost. A switched-on limit of 0 also comes back as off.
    for (TRow &row : FRows)
        row.Field(limit) = row.Switch && !row.Switch->isChecked() ? 0.0 : row.Edit->Value();
}

void TFormLimit::ShowClamped()
{
    LabelClamped->setVisible(!FClamped.isEmpty());
    LabelClamped->setText(Tr("Gespeicherte Werte außerhalb des zulässigen Bereichs werden so übernommen: %1")
                              .arg(FClamped.join(QStringLiteral("; "))));
}

// Stretches both frames to the lowest visible control and puts the clamping note below them. The
// usual bottom is 257; with the taller force box of TFormLimit2 it is 168 + 129 + 8 = 305.
void TFormLimit::FitFrames()
{
    int bottom = 257;
    // The frames must not count themselves: one ending at pixel 256 would give 265, and they would
    // grow by 8 with each call.
    for (const QObject *child : ClientArea()->children())
        if (const auto *widget = qobject_cast<const QWidget *>(child);
            widget && widget->isVisibleTo(ClientArea()) && widget != LabelClamped &&
            widget != BevelGrenzwerte && widget != BevelSkalierung)
            bottom = std::max(bottom, widget->geometry().bottom() + 9);
    BevelGrenzwerte->setFixedHeight(bottom - BevelGrenzwerte->y());
    BevelSkalierung->setFixedHeight(bottom - BevelSkalierung->y());
    LabelClamped->setGeometry(8, bottom + 4, ClientWidth - 16,
                              LabelClamped->heightForWidth(ClientWidth - 16));
    ClientArea()->setMinimumHeight(
        bottom + (LabelClamped->isVisibleTo(ClientArea()) ? LabelClamped->height() + 8 : 0));
    adjustSize();
}

// The layout waits until the form is shown, when descendants have added their rows and ShowClamped
// has decided about the note.
void TFormLimit::showEvent(QShowEvent *event)
{
    UpdatePanelOC(*this, palette().color(QPalette::Window));
    FitFrames();
    TFormButtons::showEvent(event);
}

void TFormLimit::done(int result)
{
    TFormButtons::done(result);
    // The window is hidden now, and closing a hidden window sends no close event: the form's close
    // handling (and the look's, which frees it) gets one directly.
    QCloseEvent event;
    // sendEvent delivers at once and doesn't take ownership, so the event can live on the stack.
    QCoreApplication::sendEvent(this, &event);
}

void TFormLimit::UpdateCaption()
{
    setWindowTitle(Tr("Einstellungen für \"%1\"").arg(Law));
}

// Returns true if the rule was changed; after Cancel, or OK without a difference, it stays
// untouched. The rule is kept by address for the two buttons and must outlive the dialog.
bool TFormLimit::Execute(TRule &rule)
{
    Rule = &rule;
    Law = rule.Law;
    UpdateCaption();
    FClamped.clear();
    GetData(rule.Limit);
    ShowClamped();
    FDataChanged = false;
    CenterOnActiveForm(this);
    if (TMessageDialog::ShowForm(QStringLiteral("Limits"), QString()) != mrOk)
        return false;
    // The controls are read after the dialog has closed, so the form must still exist here
    // although its close action is caFree.
    TLimit working = rule.Limit;
    SetData(working);
    // FDataChanged covers the case that the limits are equal but UpdateLaw has set another name.
    if (rule.EqualLimit(working) && !FDataChanged)
        return false;
    rule.Limit = working;
    rule.Law = Law;
    return true;
}

void TFormLimit::OnDialogRule(TDlgDialogRule &message)
{
    // Only the first rule message is this dialog's: one sent while it is open is for another form.
    Unsubscribe();
    // Without a rule, Confirmed stays as the sender set it, but the subscription is used up all
    // the same.
    if (message.Value)
        message.Confirmed = Execute(*message.Value);
}

// Takes the name of the rule's standard in place of the rule's own. The rule gets it in Execute
// after OK, so Cancel leaves the old name.
void TFormLimit::UpdateLaw()
{
    Law = StandardName(Rule->Richtlinie());
    if (Law != Rule->Law) {
        UpdateCaption();
        FDataChanged = true;
    }
}

// Shows the defaults in the controls and leaves the rule alone until OK. The copy starts from the
// rule's limits, so a field that GetDefLimit doesn't set keeps its current value.
void TFormLimit::ButtonStandardClick()
{
    TLimit defaults = Rule->Limit;
    Rule->GetDefLimit(defaults);
    // GetData just appends to this list; without clearing, notes about the earlier values would
    // remain.
    FClamped.clear();
    GetData(defaults);
    ShowClamped();
    UpdateLaw();
}

// Makes the shown values the defaults, if the query form is confirmed. This happens at once, so a
// later Cancel in this dialog doesn't take it back.
void TFormLimit::ButtonSaveClick()
{
    if (!TMessageDlg::RuleForm(QStringLiteral("SaveRule"), Rule))
        return;
    TLimit defaults = Rule->Limit;
    Rule->GetDefLimit(defaults);
    // The controls come last and win over the old defaults; fields without a control keep the
    // default.
    SetData(defaults);
    Rule->SetDefLimit(defaults);
    UpdateLaw();
}

// The new maximum takes the place of the inherited one, which moves down by 48 pixels: label from
// 24 to 72, switch from 40 to 88, edit from 38 to 86. The box grows by the same amount, from 81 to
// 129.
TFormLimit2::TFormLimit2(QWidget *parent) : TFormLimit(parent)
{
    GroupBoxKraft->setFixedHeight(129);
    LabelFmaxL = MakeLabel(GroupBoxKraft, Tr("Max&imum (klein)"), {16, 24});
    CheckBoxFmaxL = MakeCheck(GroupBoxKraft, "CheckBoxFmaxL", Tr("Au&to"), {16, 40},
                              Tr("Automatische Skalierung für Kraftmaximum"));
    EditFmaxL = MakeEdit(GroupBoxKraft, "EditFmaxL", {ScaleX, 38, ScaleWidth, 21},
                         Tr("Kraftmaximum im Diagramm (für große Spitzenkräfte)"));
    SetUnit(EditFmaxL, puNewton, 1, 4);
    LabelFmaxL->setBuddy(EditFmaxL);
    BindAuto(CheckBoxFmaxL, EditFmaxL);
    LabelFmax->setText(Tr("Maximum (&groß)"));
    LabelFmax->adjustSize();
    LabelFmax->move(16, 72);
    CheckBoxFmax->move(16, 88);
    EditFmax->move(ScaleX, 86);
    EditFmax->setToolTip(Tr("Kraftmaximum im Diagramm (für kleine Spitzenkräfte)"));
}

// The base version comes first; a clamped second maximum is then added to the same list, before
// the caller shows the note.
void TFormLimit2::GetData(const TLimit &limit)
{
    TFormLimit::GetData(limit);
    CheckBoxFmaxL->setChecked(limit.Bas.Fauto2);
    ShowValue(*EditFmaxL, limit.Bas.Fmax2);
    EditFmaxL->setEnabled(!limit.Bas.Fauto2);
}

// EditFmaxL belongs to Fmax2 and the inherited EditFmax to Fmax, although the new edit stands
// above it.
void TFormLimit2::SetData(TLimit &limit)
{
    TFormLimit::SetData(limit);
    limit.Bas.Fauto2 = CheckBoxFmaxL->isChecked();
    limit.Bas.Fmax2 = EditFmaxL->Value();
}
