/*
 * Shows the properties of a measurement rule in rows of labelled controls and takes the entries
 * back into the rule. BeforeAny binds the rule and fills the controls through the virtual SetData;
 * BeforeEdit adds point names, tester history and row layout. AfterEdit and CloseEdit go the other
 * way through GetData. Picking another standard posts an event to the window, and RuleChange then
 * builds the new rule from the old one and the entries. The tester names live in the registry,
 * apart from the rule.
 */
#include "app/limits/Frame_Prop.h"

#include "app/limits/Rule.Ctrls.h"
#include "foundation/base/PropList.h"
#include "foundation/registry/RegistryEx.h"
#include "foundation/xml/SaxDates.h"
#include "measurement/Rule.Classes.h"
#include "richtext/RtfPlainText.h"
#include "ui/controls/ExtCtrlsX.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Frame_Prop", text);
}

// Row n stands at FirstRow + n * RowPitch, so the date, row 7, is at 8 + 7 * 24 = 176. The
// constructor writes these places as plain numbers; a new pitch has to be changed there too.
constexpr int RowX = 76;
constexpr int RowWidth = 297;
constexpr int FirstRow = 8;
constexpr int RowPitch = 24;
constexpr int MaxTesters = 8;
const QString TesterKey = QStringLiteral("Software\\Quarnetix\\Morvellant\\User");

// A template because it needs the QWidget calls and the label calls of the same control. The
// caption stands left of the control and ends 4 pixels before RowX.
template <class C>
void Place(C *control, const char *name, const QString &caption, int y, const QString &hint)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(RowX, y, RowWidth, 21);
    control->setToolTip(hint);
    control->SetLabelPosition(lpLeft);
    control->SetLabelSpacing(4);
    control->EditLabel()->SetCaption(caption);
}

} // namespace

// Qt hands out the number at run time, so a receiver has to compare with EventType and not with a
// constant.
const QEvent::Type TRuleChangeEvent::EventType = QEvent::Type(QEvent::registerEventType());

// Reads Name0, Name1 and so on up to the first number without a value; names behind a gap are not
// found. If the key can't be opened the list is empty.
QStringList ReadTesterHistory()
{
    QStringList names;
    TRegistry reg(KEY_READ);
    if (!reg.OpenKey(TesterKey, false))
        return names;
    for (int i = 0;; ++i) {
        const QString name = QStringLiteral("Name%1").arg(i);
        if (!reg.ValueExists(name))
            break;
        names << reg.GetString(name, QString());
    }
    return names;
}

// Writes the names without gaps, as ReadTesterHistory expects. If the key can't be opened, nothing
// is stored and the caller isn't told.
void WriteTesterHistory(const QStringList &names)
{
    TRegistry reg;
    if (!reg.OpenKey(TesterKey, true))
        return;
    for (int i = 0; i < names.size(); ++i)
        reg.WriteString(QStringLiteral("Name%1").arg(i), names[i]);
    // Removes what is left of a longer list. With three names written over eight, Name3 to Name7
    // go; otherwise the next read would bring them back.
    for (int i = int(names.size()); reg.ValueExists(QStringLiteral("Name%1").arg(i)); ++i)
        reg.DeleteValue(QStringLiteral("Name%1").arg(i));
}

TFrameProp::TFrameProp(QWidget *parent) : TFrame(parent)
{
    setObjectName(QStringLiteral("FrameProp"));
    resize(378, 202);
    EditRichtlinie =
        AddCombo("EditRichtlinie", Tr("&Richtlinie:"), 8, Tr("Zugrundeliegende Richtlinie"), false);
    EditPruefer = AddCombo("EditPruefer", Tr("&Prüfer:"), 32, Tr("Name des Prüfers"), true);
    EditKunde = AddEdit("EditKunde", Tr("K&unde:"), 56, Tr("Kunde"));
    EditObjekt = AddEdit("EditObjekt", Tr("&Objekt:"), 80, Tr("Prüfobjekt"));
    EditSystem = AddEdit("EditSystem", Tr("S&ystem:"), 104, Tr("Schließ-System"));
    EditMessart =
        AddCombo("EditMessart", Tr("&Messart:"), 128, Tr("Messart für zulässigen Grenzwert"), false);
    EditMesspunkt =
        AddCombo("EditMesspunkt", Tr("&Messpunkt:"), 152, Tr("Lage und Höhe des Messpunktes"), true);
    EditDatum = new TLabelDateTimePicker(this);
    Place(EditDatum, "EditDatum", Tr("&Datum:"), 176, Tr("Datum von der Messung"));
    EditDatum->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // The signal activated comes from a choice by the user, not from filling the combo in code, so
    // BeforeAny can't set off a change of standard.
    connect(EditRichtlinie, &QComboBox::activated, this, &TFrameProp::EditRichtlinieChange);
}

TFrameProp::~TFrameProp() = default;

TLabelComboBox *TFrameProp::AddCombo(const char *name, const QString &caption, int y, const QString &hint,
                                     bool editable)
{
    auto *combo = new TLabelComboBox(this);
    Place(combo, name, caption, y, hint);
    combo->setEditable(editable);
    return combo;
}

TLabelEdit *TFrameProp::AddEdit(const char *name, const QString &caption, int y, const QString &hint)
{
    auto *edit = new TLabelEdit(this);
    Place(edit, name, caption, y, hint);
    return edit;
}

// Measured between two neighbouring rows. A family's extra row must therefore not go between
// object and system, or the result would be 48 instead of 24.
int TFrameProp::Pitch() const
{
    return EditSystem->y() - EditObjekt->y();
}

// Moves just the eight common rows; a row made by a descendant stays where it is. With y = 128,
// measuring kind, point and date go from 128, 152 and 176 to 152, 176 and 200.
void TFrameProp::InsertRow(int y)
{
    for (QWidget *row : std::initializer_list<QWidget *>{EditRichtlinie, EditPruefer, EditKunde, EditObjekt,
                                                         EditSystem, EditMessart, EditMesspunkt, EditDatum})
        if (row->y() >= y)
            row->move(row->x(), row->y() + RowPitch);
}

void TFrameProp::BeforeAny(const PRule &rule)
{
    TRule::ExchangeRule(FRule, rule);
    FRichtlinie = FRule->Richtlinie();
    FillRichtlinieCombo(*EditRichtlinie, FRichtlinie, true);
    // The measuring kinds have to be in the combo before SetData runs: descendants select by
    // position and would choose nothing in an empty list.
    PointsToList(*EditMessart, *FRule, true, false);
    SetData(FRule->Prop);
}

void TFrameProp::BeforeEdit(const PRule &rule, bool series, bool dirty)
{
    BeforeAny(rule);
    FSeries = series;
    FDirty = dirty;
    if (!series) {
        QStringList points;
        FRule->GetMeasPoints(points);
        // Clearing the combo also drops the text that SetData has just put in, so it is kept aside
        // and set again; the tester below is handled alike.
        const QString text = EditMesspunkt->currentText();
        // While this is set, SetMesspunkte returns at once, so refilling the list from here
        // doesn't count as new point names.
        FNoNeueMessp = true;
        EditMesspunkt->clear();
        EditMesspunkt->addItems(points);
        EditMesspunkt->setEditText(text);
        FNoNeueMessp = false;
    }
    const QString tester = EditPruefer->currentText();
    EditPruefer->clear();
    EditPruefer->addItems(ReadTesterHistory());
    EditPruefer->setEditText(tester);
    LayoutRows();
}

// Stacks the lower rows from EditMessart, which itself stays in place. In the common frame with
// points, the point is at 152, the date at 176 and the height 204; without points 128, 152 and
// 180; in a series the date is at 128 and the height 156.
void TFrameProp::LayoutRows()
{
    const int p = Pitch();
    if (FSeries) {
        EditMessart->hide();
        EditMesspunkt->hide();
        EditDatum->move(EditDatum->x(), EditMessart->y());
    } else {
        EditMessart->setVisible(FRule->Point().HasPoints());
        EditMesspunkt->show();
        // Asks isVisibleTo and not isVisible, which would be false as long as the frame itself
        // isn't shown.
        EditMesspunkt->move(EditMesspunkt->x(), EditMessart->y() + (EditMessart->isVisibleTo(this) ? p : 0));
        EditDatum->move(EditDatum->x(), EditMesspunkt->y() + p);
    }
    setFixedHeight(EditDatum->y() + p + 4);
}

// QRect::right() is the last pixel inside, hence the 1: rows that end at 76 + 297 = 373 give a
// width of 381.
QSize TFrameProp::sizeHint() const
{
    // As much room right of the rows as above the first one.
    return {childrenRect().right() + 1 + FirstRow, height()};
}

// Needs a bound rule, as FRule is used without a check; BeforeAny must have run.
void TFrameProp::LoadFrame()
{
    FillRichtlinieCombo(*EditRichtlinie, FRichtlinie, true);
    EditDatum->move(EditDatum->x(), EditMessart->y());
    setFixedHeight(EditDatum->y() + 26);
    SetData(FRule->Prop);
}

// Fills the common part of prop and leaves the rest as it is, so callers pass a copy of the rule's
// properties or those themselves. Descendants call this first and then add their own part.
void TFrameProp::GetData(TProp &prop)
{
    TPropBas &bas = prop.Bas;
    bas.Pruefer = string64(EditPruefer->currentText());
    bas.Kunde = string64(EditKunde->text());
    bas.Objekt = string64(EditObjekt->text());
    bas.System = string64(EditSystem->text());
    bas.Messpunkt = string64(EditMesspunkt->currentText());
    bas.Zeitpunkt = DateTimeToDays(EditDatum->dateTime());
}

// Tester and point are editable combos, so a text that isn't in their list is shown as well.
void TFrameProp::SetData(const TProp &prop)
{
    const TPropBas &bas = prop.Bas;
    EditPruefer->setEditText(bas.Pruefer.ToString());
    EditKunde->setText(bas.Kunde.ToString());
    EditObjekt->setText(bas.Objekt.ToString());
    EditSystem->setText(bas.System.ToString());
    EditMesspunkt->setEditText(bas.Messpunkt.ToString());
    // A measurement without time shows now; the rule gets it when the edit is taken.
    EditDatum->setDateTime(bas.Zeitpunkt == 0 ? QDateTime::currentDateTime() : DaysToDateTime(bas.Zeitpunkt));
}

bool TFrameProp::AfterEdit()
{
    // Works on a copy, so that EqualProp can still compare with the old values. A stored time of 0
    // becomes the time shown in the picker.
    TProp prop = FRule->Prop;
    GetData(prop);
    const bool changed = !FRule->EqualProp(prop);
    if (changed)
        FRule->Prop = prop;
    if (FNeueMesspunkte)
        FRule->SetMeasPoints(GetMesspunkte());
    SaveEdit();
    return changed || FNeueMesspunkte;
}

// Without a rule there is nothing to take. A frame already dirty writes straight into the rule;
// otherwise the comparison comes first, so that FDirty is set by a real difference and not by
// leaving the page.
void TFrameProp::CloseEdit()
{
    if (!FRule)
        return;
    if (FDirty) {
        GetData(FRule->Prop);
        return;
    }
    TProp prop = FRule->Prop;
    GetData(prop);
    if (!FRule->EqualProp(prop)) {
        FRule->Prop = prop;
        FDirty = true;
    }
}

// Reads the registry again instead of using the combo's list, so names stored meanwhile by another
// instance survive. A known name keeps its place, an empty one isn't stored, and a ninth name
// pushes out the last.
void TFrameProp::SaveEdit()
{
    QStringList names = ReadTesterHistory();
    const QString tester = EditPruefer->currentText();
    if (!tester.isEmpty() && !names.contains(tester))
        names.prepend(tester);
    while (names.size() > MaxTesters)
        names.removeLast();
    WriteTesterHistory(names);
    EditPruefer->clear();
    EditPruefer->addItems(names);
    EditPruefer->setEditText(tester);
}

void TFrameProp::RuleChange(TRichtlinie richt, TFrameProp *newFrame)
{
    PRule rule = TRule::CreateRule(richt);
    rule->LoadDefault();
    // CopyRule takes its values from the old rule, so the entries are put into that rule for the
    // copy and taken out again afterwards. Without the restore, other holders of the old rule
    // would see an edit that nobody confirmed.
    const TProp saved = FRule->Prop;
    GetData(FRule->Prop);
    rule->CopyRule(*FRule);
    FRule->Prop = saved;
    (newFrame ? newFrame : this)->BeforeEdit(rule, FSeries, FDirty);
}

// Picking the current standard again also sends activated, hence the comparison. FRichtlinie keeps
// the old standard until the window calls RuleChange. The event must come from new, as postEvent
// takes ownership of it.
void TFrameProp::EditRichtlinieChange()
{
    const TRichtlinie chosen = GetComboRichtlinie(*EditRichtlinie, FRichtlinie);
    if (chosen != FRichtlinie)
        QCoreApplication::postEvent(window(), new TRuleChangeEvent(chosen));
}

QStringList TFrameProp::GetMesspunkte() const
{
    QStringList points;
    for (int i = 0; i < EditMesspunkt->count(); ++i)
        points << EditMesspunkt->itemText(i);
    return points;
}

// Replaces the list of point names and notes that AfterEdit has to store it, even if the new list
// equals the old one. Blank names are dropped; others go in untrimmed. The text being edited
// stays.
void TFrameProp::SetMesspunkte(const QStringList &punkte)
{
    if (FNoNeueMessp)
        return;
    FNeueMesspunkte = true;
    const QString text = EditMesspunkt->currentText();
    FNoNeueMessp = true;
    EditMesspunkt->clear();
    for (const QString &point : punkte)
        if (!point.trimmed().isEmpty())
            EditMesspunkt->addItem(point);
    EditMesspunkt->setEditText(text);
    FNoNeueMessp = false;
}

void TFrameProp::AddProps(TPropList &)
{}

// Takes the values from the controls, so entries not yet in the rule count too; law, error message
// and note come from the rule. The first argument is a fixed key, while the caption is translated
// and loses its accelerator: "S&ystem:" becomes "System:".
void TFrameProp::GetPropList(TPropList &list)
{
    const auto caption = [](const TLabelledControl &control) {
        return control.EditLabel() ? control.EditLabel()->Caption().remove(QLatin1Char('&')) : QString();
    };
    list.Add(QStringLiteral("Rule"), FRule->Law);
    list.Add(QStringLiteral("Error"), FRule->Fehlermeldung());
    list.Add(QStringLiteral("Tester"), caption(*EditPruefer), EditPruefer->currentText());
    list.Add(QStringLiteral("Client"), caption(*EditKunde), EditKunde->text());
    list.Add(QStringLiteral("Object"), caption(*EditObjekt), EditObjekt->text());
    list.Add(QStringLiteral("System"), caption(*EditSystem), EditSystem->text());
    // The family's items come here, between the system and the measuring kind.
    AddProps(list);
    if (!FSeries) {
        list.Add(QStringLiteral("Limit"), caption(*EditMessart), EditMessart->currentText());
        list.Add(QStringLiteral("Pos"), caption(*EditMesspunkt), EditMesspunkt->currentText());
    }
    list.Add(QStringLiteral("Date"), caption(*EditDatum),
             QLocale().toString(EditDatum->dateTime(), QLocale::ShortFormat));
    list.Add(QStringLiteral("Note"), FRule->Bemerkung);
    list.Add(QStringLiteral("PlainNote"), RtfToPlainText(FRule->Bemerkung));
}
