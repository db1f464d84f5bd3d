/*
 * Adapts the common property frame to the standard families. Descendants with values of their own
 * override GetData and SetData, call the base version first and then handle their part of TProp.
 * Extra rows are pushed in below the system row and reach the property list through AddProps. The
 * measuring kind is stored as a number, either the combo's position or a position worked out from
 * the rule's points.
 */
#include "app/limits/Frame_PropFamilies.h"

#include "app/limits/Rule.Ctrls.h"
#include "foundation/base/PropList.h"
#include "measurement/Rule.Classes.h"
#include "ui/controls/ExtCtrlsX.h"

#include <QCoreApplication>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Frame_PropFamilies", text);
}

QString Caption(const TLabelledControl &control)
{
    return control.EditLabel() ? control.EditLabel()->Caption().remove(QLatin1Char('&')) : QString();
}
} // namespace

// GetData and SetData are inherited, so the choice in EditMessart isn't stored in the properties
// here.
TFramePropBas::TFramePropBas(QWidget *parent) : TFrameProp(parent)
{
    setObjectName(QStringLiteral("FramePropBas"));
}

TFramePropKein::TFramePropKein(QWidget *parent) : TFrameProp(parent)
{
    setObjectName(QStringLiteral("FramePropKein"));
}

// The position counts from 0; with nothing selected, currentIndex() gives -1.
void TFramePropKein::GetData(TProp &prop)
{
    TFrameProp::GetData(prop);
    prop.None.Messart = EditMessart->currentIndex();
}

void TFramePropKein::SetData(const TProp &prop)
{
    TFrameProp::SetData(prop);
    // A stored position past the end of the list selects nothing: with three entries, 2 is the
    // last one and 3 leads to -1. The list must be filled before, which BeforeAny sees to.
    EditMessart->setCurrentIndex(prop.None.Messart < EditMessart->count() ? prop.None.Messart : -1);
}

// Uses the object and system rows for vehicle and door under new captions; the stored fields stay
// Objekt and System.
TFramePropKom::TFramePropKom(QWidget *parent) : TFrameProp(parent)
{
    setObjectName(QStringLiteral("FramePropKom"));
    EditObjekt->EditLabel()->SetCaption(Tr("Fa&hrzeug:"));
    EditObjekt->setToolTip(Tr("Fahrzeug: Name, Typ, Kennzeichen o.ä."));
    EditSystem->EditLabel()->SetCaption(Tr("&Tür:"));
    EditSystem->setToolTip(Tr("Tür-Bezeichnung"));
    EditMessart->setToolTip(Tr("Haupt- oder Nebenschließkanten"));
    // The new row gets 104 + 24 = 128, and the rows from there on move down. The date ends at 200,
    // which gives the height 228.
    const int row = EditSystem->y() + Pitch();
    InsertRow(row);
    EditPruefart =
        AddCombo("EditPruefart", Tr("Prüfu&ng:"), row, Tr("Haupt- oder Zwischenuntersuchung"), false);
    // The position is what GetData stores, 0 for the main and 1 for the intermediate inspection,
    // so changing the order would change the meaning of stored measurements.
    EditPruefart->addItems({Tr("Hauptuntersuchung"), Tr("Zwischenuntersuchung")});
    resize(width(), 228);
}

void TFramePropKom::GetData(TProp &prop)
{
    TFrameProp::GetData(prop);
    prop.Kom.Pruefart = EditPruefart->currentIndex();
    prop.Kom.Messart = EditMessart->currentIndex();
}

void TFramePropKom::SetData(const TProp &prop)
{
    TFrameProp::SetData(prop);
    EditPruefart->setCurrentIndex(prop.Kom.Pruefart < EditPruefart->count() ? prop.Kom.Pruefart : -1);
    EditMessart->setCurrentIndex(prop.Kom.Messart < EditMessart->count() ? prop.Kom.Messart : -1);
}

void TFramePropKom::AddProps(TPropList &list)
{
    list.Add(QStringLiteral("Type"), Caption(*EditPruefart), EditPruefart->currentText());
}

// Here, too, the extra row goes in at 128, but as free text for the drive.
TFramePropTut::TFramePropTut(QWidget *parent) : TFrameProp(parent)
{
    setObjectName(QStringLiteral("FramePropTut"));
    EditObjekt->setToolTip(Tr("Kennzeichnung für Objekt"));
    EditSystem->EditLabel()->SetCaption(Tr("&Tür / Tor:"));
    EditSystem->setToolTip(Tr("Typ und SN vom Tor"));
    const int row = EditSystem->y() + Pitch();
    InsertRow(row);
    EditAntrieb = AddEdit("EditAntrieb", Tr("&Antrieb:"), row, Tr("Typ und SN vom Antrieb"));
    resize(width(), 226);
}

// The drive is stored as text, the measuring kind as the combo's position.
void TFramePropTut::GetData(TProp &prop)
{
    TFrameProp::GetData(prop);
    prop.Tut.Antrieb = string64(EditAntrieb->text());
    prop.Tut.Messart = EditMessart->currentIndex();
}

void TFramePropTut::SetData(const TProp &prop)
{
    TFrameProp::SetData(prop);
    EditAntrieb->setText(prop.Tut.Antrieb.ToString());
    EditMessart->setCurrentIndex(prop.Tut.Messart < EditMessart->count() ? prop.Tut.Messart : -1);
}

void TFramePropTut::AddProps(TPropList &list)
{
    list.Add(QStringLiteral("Drive"), Caption(*EditAntrieb), EditAntrieb->text());
}

TFramePropDB::TFramePropDB(QWidget *parent) : TFrameProp(parent)
{
    setObjectName(QStringLiteral("FramePropDB"));
}

// Stores what ComboPointIndex returns for the selection and the rule's points, not the combo's own
// position.
void TFramePropDB::GetData(TProp &prop)
{
    TFrameProp::GetData(prop);
    prop.Bahn.Messart = ComboPointIndex(*EditMessart, *Rule());
}

// Rule() is used unchecked, so the frame has to be bound first; BeforeAny exchanges the rule
// before it calls this.
void TFramePropDB::SetData(const TProp &prop)
{
    TFrameProp::SetData(prop);
    SelectPointIndex(prop.Bahn.Messart, *EditMessart, *Rule());
}
