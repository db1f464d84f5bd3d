#pragma once

#include "uicore/dialogs/Messaging.Types.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The program's modal yes/no question before something is deleted or changes are discarded ("Achtung"),
// with the choice not to be asked again about the same kind of thing. Main thread only.
class TFormConfirm : public QDialog
{
    Q_OBJECT

public:
    explicit TFormConfirm(QWidget *owner = nullptr);

    // The question for a request: for deletions worded by how many things and the subject's grammatical
    // gender, the name in double quotes; empty for quNone.
    static QString Message(const TConfirmMsg &confirm);

    // Asks the question modally over the active window; NoMore comes back as answered. True for "Ja".
    static bool Dialog(TConfirmMsg &confirm);

    // Takes the request: the message laid out and the check box unchecked.
    void SetRequest(const TConfirmMsg &confirm);
    bool NoMore() const;
    QLabel &ConfirmMessage() const { return *FMessage; }
    QPushButton &ButtonYes() const { return *FYes; }
    QPushButton &ButtonNo() const { return *FNo; }
    QCheckBox &CheckBoxNoMore() const { return *FNoMore; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Arrange();
    int Scale(int pixels) const;

    QLabel *FImage = nullptr;
    QLabel *FMessage = nullptr;
    QPushButton *FYes = nullptr;
    QPushButton *FNo = nullptr;
    QCheckBox *FNoMore = nullptr;
};

// Answers the deletion and discard questions of the dialog bus with this dialog while the object lives;
// without it nobody asks, and every such question counts as answered "Nein". Main thread only.
class TConfirmHandler
{
public:
    TConfirmHandler();
    ~TConfirmHandler();
    TConfirmHandler(const TConfirmHandler &) = delete;
    TConfirmHandler &operator=(const TConfirmHandler &) = delete;

private:
    int FSubscription;
};
