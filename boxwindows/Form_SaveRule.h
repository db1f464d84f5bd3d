#pragma once

#include "ui/controls/OCForm.h"

class QLabel;
class QLineEdit;
class TDlgDialogRule;
class TRule;

// The dialog "SaveRule": asked before the current limits become the defaults of a standard, it shows
// the standard's display name, which the user may change on the way. It answers the first rule sent
// over the dialog bus while it exists: true exactly when the user pressed OK, and then a new, non-empty
// name becomes the standard's display name. Storing the defaults is the asker's job. Freed on close;
// main thread only.
class TFormSaveRule : public TFormOC
{
    Q_OBJECT

public:
    explicit TFormSaveRule(QWidget *owner);
    ~TFormSaveRule() override;

    QLineEdit *EditLaw() const { return FEditLaw; }

    // Shows the rule's standard name modally through the look "SaveRule"; true for OK.
    bool Execute(TRule &rule);

protected:
    void showEvent(QShowEvent *event) override;
    // A modal run that ends closes the dialog, which frees it.
    void done(int result) override;

private:
    void OnDialogRule(TDlgDialogRule &message);

    QLabel *FLabelSave;
    QLineEdit *FEditLaw;
    int FSubscription = 0;
};
