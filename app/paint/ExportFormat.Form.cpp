/*
 * Puts the details of a result export into controls and takes the user's changes back. The options
 * live in a shared working copy held by reference, so storing writes straight into it, and a
 * dialog that is not accepted leaves it as it was. Loading and storing mirror each other and
 * exchange the separators as list positions, so the order of the list entries has to match the
 * enums. The format held while the form is built decides which value separators it offers.
 */
#include "app/paint/ExportFormat.Form.h"

#include "app/options/OptForm.h"
#include "measurement/Measure.Options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("ExportFormat.Form", text);
}

} // namespace

TFormExpFormat::TFormExpFormat(QWidget *parent)
    : TFormOC(parent), FWork(ExportWorkingCopy()), FCheckBox4Lines(new QCheckBox(Tr("mehrzeiliger Export"))),
      FCheckBoxHeadline(new QCheckBox(Tr("mit Kopfzeile"))),
      FRadioDatum{new QRadioButton(Tr("Nur Datum")), new QRadioButton(Tr("Datum und Uhrzeit"))},
      FComboBoxValSep(new QComboBox), FComboBoxDecSep(new QComboBox)
{
    setObjectName(QStringLiteral("FormExpFormat"));
    setWindowTitle(Tr("Export Format"));
    setToolTip(Tr("Format für Export"));
    setAttribute(Qt::WA_DeleteOnClose);
    FCheckBox4Lines->setObjectName(QStringLiteral("CheckBox4Lines"));
    FCheckBoxHeadline->setObjectName(QStringLiteral("CheckBoxHeadline"));
    FComboBoxValSep->setObjectName(QStringLiteral("ComboBoxValSep"));
    FComboBoxValSep->setToolTip(Tr("Trennzeichen (nur CSV)"));
    FComboBoxDecSep->setObjectName(QStringLiteral("ComboBoxDecSep"));
    FComboBoxDecSep->setToolTip(Tr("Dezimaltrennzeichen (nur CSV)"));

    auto *dates = new QGroupBox(Tr("Datum / Uhrzeit"));
    dates->setObjectName(QStringLiteral("RadioGroupDatum"));
    auto *dateLayout = new QVBoxLayout(dates);
    for (QRadioButton *radio : FRadioDatum)
        dateLayout->addWidget(radio);
    auto *separators = new QFormLayout;
    separators->addRow(Tr("Trennzeichen für Werte"), FComboBoxValSep);
    separators->addRow(Tr("Dezimaltrennzeichen"), FComboBoxDecSep);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addWidget(FCheckBox4Lines);
    layout->addWidget(FCheckBoxHeadline);
    layout->addWidget(dates);
    layout->addLayout(separators);

    // Q-DAS separates its values by character 15, which cannot be chosen.
    if (FWork.Format == expQDAS) {
        FComboBoxValSep->addItem(QStringLiteral("#15"));
        FComboBoxValSep->setEnabled(false);
    } else {
        // LoadFormat and StoreFormat cast between list position and TExportSep, so a new entry or
        // another order here needs the matching change in the enum.
        FComboBoxValSep->addItems(
            {QStringLiteral(" ; "), QStringLiteral(" , "), QStringLiteral("Tab"), QStringLiteral(" | ")});
    }
    // StoreFormat takes position 1 as the point and any other position as the comma.
    FComboBoxDecSep->addItems({QStringLiteral(" , "), QStringLiteral(" . ")});
}

int TFormExpFormat::exec()
{
    LoadFormat();
    const int result = TFormOC::exec();
    if (result == QDialog::Accepted)
        StoreFormat();
    return result;
}

void TFormExpFormat::LoadFormat()
{
    FCheckBox4Lines->setChecked(FWork.MultiLines);
    FCheckBoxHeadline->setChecked(FWork.Header);
    // The two buttons share one parent and exclude each other, so checking one clears the other.
    // Any date form but edStamp shows as the plain date.
    FRadioDatum[FWork.DateForm == edStamp ? 1 : 0]->setChecked(true);
    if (FWork.Format != expQDAS)
        FComboBoxValSep->setCurrentIndex(int(FWork.ValSeperator));
    else
        FComboBoxValSep->setCurrentIndex(0);
    FComboBoxDecSep->setCurrentIndex(int(FWork.DecSeperator));
}

// Without a selection a combo box reports -1; the lower bound 0 turns that into the first
// separator instead of an invalid enum value.
void TFormExpFormat::StoreFormat()
{
    FWork.MultiLines = FCheckBox4Lines->isChecked();
    FWork.Header = FCheckBoxHeadline->isChecked();
    FWork.DateForm = FRadioDatum[1]->isChecked() ? edStamp : edDate;
    // Q-DAS has no choice of its own; the value separator chosen for CSV stays.
    if (FWork.Format != expQDAS)
        FWork.ValSeperator = TExportSep(std::max(FComboBoxValSep->currentIndex(), 0));
    FWork.DecSeperator = FComboBoxDecSep->currentIndex() == 1 ? dsPeriod : dsComma;
    // This looks at the stored separator, not at the list: under Q-DAS the one kept from CSV still
    // counts here.
    if (FWork.ValSeperator == esComma && FWork.DecSeperator == dsComma)
        FWork.DecSeperator = dsPeriod;
}

void TFormExpFormat::showEvent(QShowEvent *event)
{
    TFormOC::showEvent(event);
    UpdatePanelOC(*this, palette().color(QPalette::Window));
    // The panel was hidden when the layout last placed the controls.
    layout()->activate();
}
