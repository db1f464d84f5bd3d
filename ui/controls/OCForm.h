#pragma once

#include <QDialog>

class QPushButton;

// The base of the dialogs with an OK and a Cancel button at the bottom right. A derived dialog puts its
// controls into ClientArea. The button panel starts hidden; UpdatePanelOC shows it when the dialog is
// shown.
class TFormOC : public QDialog
{
    Q_OBJECT

public:
    explicit TFormOC(QWidget *parent = nullptr);

    QWidget *ClientArea() const { return m_clientArea; }
    QWidget *PanelOC() const { return m_panelOC; }
    QPushButton *ButtonOk() const { return m_buttonOk; }
    QPushButton *ButtonCancel() const { return m_buttonCancel; }

private:
    QWidget *m_clientArea;
    QWidget *m_panelOC;
    QPushButton *m_buttonOk;
    QPushButton *m_buttonCancel;
};

// Gives a dialog the program's dialog colour (the light style colour of the main window) and shows its
// button panel; the dialogs call it when they are shown. The program draws every window in the
// system's style, so the panel is always shown.
void UpdatePanelOC(TFormOC &form, const QColor &styleLight);
