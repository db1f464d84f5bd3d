#pragma once

#include "remote/Recorder.Hooks.h"
#include "remote/Recorder.List.h"
#include "ui/controls/OCForm.h"
#include "uicore/dialogs/Messaging.Types.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>

class QAction;
class QFileDialog;
class QPlainTextEdit;
class TControlList;
class TFormManager;
class TImageList;
class TRadioGroup;
class TToggleSwitch;

// The recorder window ("Recorder"): the list of recorded steps (a control list whose rows show the
// step's picture, title, command text and description, edited through the list's operations), the
// switch that starts and stops recording, the replay of the list and its saving as a script in the
// folder "Scripts" of the common data. Recording runs from the window's creation until switched off or
// the window closes; the hooks live exactly as long as the window. The window stays usable while the
// program shows a modal window, so that what is done there is recorded and can be commented. It answers
// the comment requests of the dialog bus with the comment window while it lives. Main thread only.
class TFormRecorder : public QWidget
{
    Q_OBJECT
public:
    // delay: the option RemoteDelay for the replay's calls.
    explicit TFormRecorder(QWidget *owner = nullptr, TRemote::TDelay delay = {});
    ~TFormRecorder() override;

    TRecorder &Recorder() const { return *FRecorder; }
    TRecorderHooks &Hooks() const { return *FHooks; }
    TControlList *RecordList() const { return FRecordList; }
    TToggleSwitch *RecordSwitch() const { return FRecordSwitch; }
    QFileDialog *SaveDialog() const { return FSaveDialog; }
    QAction *ActionRecord() const { return FActionRecord; }
    QAction *ActionSave() const { return FActionSave; }
    QAction *ActionExecute() const { return FActionExecute; }
    // The replay under way; an error of the last replay, empty after one that succeeded.
    bool Executing() const { return bool(FExecution); }
    const QString &LastError() const { return FLastError; }

protected:
    bool event(QEvent *event) override;

private:
    QAction *AddAction(const char *name, const QString &caption, const QString &hint);
    void BuildRecordList();
    void UpdateActions();
    void Save();
    void Execute();
    // Unblocks the window while another window is modal: made transient for that window, it is one of
    // the windows the modal one lets through.
    void StayUsable();

    std::unique_ptr<TImageList> FImages;
    std::unique_ptr<TRecorder> FRecorder;
    std::unique_ptr<TRecorderHooks> FHooks;
    std::unique_ptr<TRemoteExecution> FExecution;
    TRemote::TDelay FDelay;
    TControlList *FRecordList;
    TToggleSwitch *FRecordSwitch;
    QFileDialog *FSaveDialog;
    QAction *FActionRecord;
    QAction *FActionSave;
    QAction *FActionExecute;
    QPointer<QWindow> FOwnTransient;
    QMetaObject::Connection FModalEnd;
    QString FLastError;
    int FRecEditSubscription = 0;
};

// The comment window ("RecEdit"): a comment's text and its separator line.
class TFormRecEdit : public TFormOC
{
    Q_OBJECT
public:
    explicit TFormRecEdit(QWidget *owner = nullptr);

    // Shows the registered window "RecEdit" modally with the record; true on OK, with the record edited.
    static bool Dialog(TRecordEdit &recordEdit);

    TRadioGroup *LineGroup() const { return FLineGroup; }
    QPlainTextEdit *Memo() const { return FMemo; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TRadioGroup *FLineGroup;
    QPlainTextEdit *FMemo;
};

// Binds the recorder's windows to the names the main window registered ("Recorder", "RecEdit").
void RegisterRecorderForms(TFormManager &manager, TRemote::TDelay delay);
