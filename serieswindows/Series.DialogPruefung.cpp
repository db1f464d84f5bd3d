/*
 * Builds the modal list dialog as a label above a list that takes all spare height, both in the
 * client area of the base form.
 */
#include "serieswindows/Series.DialogPruefung.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TFormDialogPruefung::TFormDialogPruefung(QWidget *parent)
    : TFormOC(parent),
      FLabelListBox(new QLabel(QStringLiteral("Bitte wählen Sie eine Prüfung aus"), ClientArea())),
      FListBox(new QListWidget(ClientArea()))
{
    setObjectName(QStringLiteral("FormDialogPruefung"));
    setWindowTitle(QStringLiteral("Prüfung wählen"));
    setModal(true);
    FLabelListBox->setObjectName(QStringLiteral("LabelListBox"));
    FListBox->setObjectName(QStringLiteral("ListBox"));
    FLabelListBox->setBuddy(FListBox);
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addWidget(FLabelListBox);
    layout->addWidget(FListBox, 1);
    // Accepting here gives the caller the same result code as OK.
    connect(FListBox, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TFormDialogPruefung::showEvent(QShowEvent *event)
{
    // The palette is read at every show, so a colour scheme changed in between is picked up.
    UpdatePanelOC(*this, palette().color(QPalette::Midlight));
    TFormOC::showEvent(event);
}
