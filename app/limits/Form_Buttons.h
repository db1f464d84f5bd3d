#pragma once

#include "ui/controls/OCForm.h"

class QPushButton;

// The OK/Cancel dialog of the settings dialogs, with "Als Standard &festlegen" (stores the dialog's
// values as the user's defaults) at the left and "&Standard" (loads them) beside it.
class TFormButtons : public TFormOC
{
    Q_OBJECT

public:
    explicit TFormButtons(QWidget *parent = nullptr);

    QPushButton *ButtonSave() const { return m_buttonSave; }
    QPushButton *ButtonStandard() const { return m_buttonStandard; }

private:
    QPushButton *m_buttonSave;
    QPushButton *m_buttonStandard;
};
