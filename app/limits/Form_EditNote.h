#pragma once

#include "ui/controls/OCForm.h"

#include <QString>

class QPushButton;
class TFormManager;
class TFrameRichEdit;
class TRichEdit;

// The remarks editor: a dialog around the rich-text frame with a standard text of the user's that can be
// stored ("Als Standard &festlegen") and recalled ("&Standard"). Registered as the modal form "Note", whose
// look holds the one instance. Main thread only.
class TFormEditNote : public TFormOC
{
    Q_OBJECT

public:
    explicit TFormEditNote(QWidget *parent = nullptr);

    // Edits the content of richEdit in place; true when confirmed with OK.
    bool Dialog(TRichEdit &richEdit, const QString &standard);
    // Edits a remark held as text (on OK note takes the editor's text) and offers storing the standard;
    // true when the standard changed, which is taken over also when the dialog was cancelled.
    bool Dialog(QString &note, QString &standard);

    QString Text() const;
    void SetText(const QString &value);
    TFrameRichEdit *FrameRichEdit() const { return m_frame; }
    QPushButton *ButtonSave() const { return m_buttonSave; }
    QPushButton *ButtonStandard() const { return m_buttonStandard; }

    void ButtonSaveClick();
    void ButtonStandardClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Shows the window "Note" modally through the form manager (or by itself where there is none).
    bool ShowModal();

    TFrameRichEdit *m_frame;
    QPushButton *m_buttonSave;
    QPushButton *m_buttonStandard;
    QString m_standard;
};

// Registers the form "Note" (modal).
void RegisterFormEditNote(TFormManager &manager);
