#pragma once

#include "foundation/base/Global.h"
#include "ui/controls/OCForm.h"

class QCheckBox;
class QRadioButton;
class TLogFactory;

// The log window: starts the log of one protocol towards the remote viewer or a file, or stops it. One
// class serves the five registrations "SenLogger", "XmlLogger", "DdeLogger", "DbLogger" and "RemLogger";
// the command text of the registration names the protocol ("Sensor", "File", "DDE", "Data", "Remote").
// Every opening makes a new window, which shows the protocol's state of that moment and frees itself
// when closed. Main thread only.
class TFormLogging : public TFormOC
{
    Q_OBJECT

public:
    explicit TFormLogging(QWidget *parent = nullptr);

    // Takes the protocol from the command text (an empty text is "Sensor"; one that names no protocol
    // raises EEnumError), shows its logger's name as caption and preselects stopping a running log, or
    // the file target without one: a log to the network keeps collecting until a viewer comes.
    void FormShow(const QString &command);
    void RadioClick();
    // Starts or stops the log as chosen and closes the window; a failure keeps it open.
    void ButtonOkClick();

    TLoggerType Logger() const { return FLogger; }
    QRadioButton *RadioEnableNet() const { return FRadioEnableNet; }
    QRadioButton *RadioEnableFile() const { return FRadioEnableFile; }
    QRadioButton *RadioDisable() const { return FRadioDisable; }
    QCheckBox *CheckBoxNew() const { return FCheckBoxNew; }
    QCheckBox *CheckBoxText() const { return FCheckBoxText; }

protected:
    // The command of the window's registration.
    void showEvent(QShowEvent *event) override;

private:
    TLoggerType FLogger = logSensor;
    TLogFactory *FFactory = nullptr;
    QRadioButton *FRadioEnableNet;
    QRadioButton *FRadioEnableFile;
    QRadioButton *FRadioDisable;
    QCheckBox *FCheckBoxNew;
    QCheckBox *FCheckBoxText;
};
