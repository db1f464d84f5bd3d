/*
 * Builds a dialog with one labelled edit for the travel offset; the opener sets and reads the
 * value through EditOffset, as nothing is stored here.
 */
#include "boxwindows/Form_Offset.h"

#include "ui/controls/Edits.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

TFormOffset::TFormOffset(QWidget *owner) : TFormOC(owner)
{
    setObjectName(QStringLiteral("FormOffset"));
    setWindowTitle(QCoreApplication::translate("Form_Offset", "Offset"));
    auto *layout = new QHBoxLayout(ClientArea());
    auto *label = new QLabel(QCoreApplication::translate("Form_Offset", "Weg-Offset"), ClientArea());
    FEditOffset = new TUnitRealEdit(ClientArea());
    FEditOffset->setObjectName(QStringLiteral("EditOffset"));
    label->setBuddy(FEditOffset);
    layout->addWidget(label);
    layout->addWidget(FEditOffset);
    layout->addSpacing(40);
}

void TFormOffset::showEvent(QShowEvent *event)
{
    TFormOC::showEvent(event);
    // Takes the colour from the palette at each show, so a changed colour scheme is followed.
    UpdatePanelOC(*this, palette().color(QPalette::Light));
}
