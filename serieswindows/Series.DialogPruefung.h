#pragma once

#include "ui/controls/OCForm.h"

class QLabel;
class QListWidget;

// The choice of an inspection ("Inspect", caption "Prüfung wählen"): its caller fills the list and reads
// the selection after OK; a double click on an entry chooses it.
class TFormDialogPruefung : public TFormOC
{
    Q_OBJECT

public:
    explicit TFormDialogPruefung(QWidget *parent = nullptr);

    QLabel *LabelListBox() const { return FLabelListBox; }
    QListWidget *ListBox() const { return FListBox; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *FLabelListBox;
    QListWidget *FListBox;
};
