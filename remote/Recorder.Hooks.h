#pragma once

#include "remote/Recorder.List.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QFileDialog;
class TProxy;

// The watched controls of one window or frame: a proxy of every editable control, each reporting its
// changes to the recorder, and the window's actions.
class TFormElements
{
public:
    TFormElements(QWidget *form, const std::function<void(TProxy *proxy)> &controlChange);
    ~TFormElements();
    TFormElements(const TFormElements &) = delete;
    TFormElements &operator=(const TFormElements &) = delete;

private:
    void Scan(QObject *owner, const std::function<void(TProxy *proxy)> &controlChange);

    std::vector<std::unique_ptr<TProxy>> FProxys;
};

// Watches what the user does in the program while the recorder window is open and turns it into steps
// of the recorder: actions triggered, values changed in controls, files chosen in file dialogs, windows
// closed with their close box, dialog answers, entries edited in lists, values a remote client read, and
// on Ctrl+Shift+click a control's current value. Nothing of the recorder window's own makes a step. It
// hooks Qt where Qt tells: the application's event filter (clicks, shows and closes of windows), the
// event dispatcher's aboutToBlock (idle turns), the triggered signal of every watched action, and the
// program-wide recorder hooks of the dialog bus, the file dialogs, the list entries and the remote reads,
// all released when it is freed. Main thread only.
class TRecorderHooks : public QObject
{
public:
    // recorderForm: the recorder window, whose own components make no steps.
    TRecorderHooks(QWidget *recorderForm, TRecorder &recorder);
    ~TRecorderHooks() override;

    void Start();
    void Stop();
    bool Enabled() const { return FEnabled; }

    // While a replay runs no window is watched, so that the replayed changes make no steps.
    bool Execution() const { return FExecution; }
    void SetExecution(bool value);

    // The name a window is known by in steps: its registered name, else its objectName.
    static QString FormName(const QWidget *form);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TWatched
    {
        std::unique_ptr<TFormElements> Elements;
        std::vector<QMetaObject::Connection> Actions;
    };

    void LoadLoadedForms();
    void Watch(QWidget *form);
    void Unwatch(QObject *form);
    bool Ignored(const QWidget *form) const;

    // Property collection: the path of a component, then what each kind adds.
    void SetComponent(TProps &props, QObject *component) const;
    TProps ActionProps(QAction *action) const;
    TProps ControlProps(QWidget *control) const;
    TProps ProxyProps(TProxy *proxy) const;
    TProps FormProps(QWidget *form) const;
    TProps FileDialogProps(QFileDialog &dialog, const QVariant &value, const QString &actionName) const;

    void ActionExecuted(QAction *action);
    void ActionStarted(QAction *action, const TRemoteFile &file);
    // The step of an action: a file step when its file dialog answered, else an action step.
    std::optional<TRecordItem> ActionStep(QAction *action);
    void ControlClicked(QWidget *control);
    void ControlChanged(TProxy *proxy);
    void ValueRead(QObject *control, const QString &name, const QVariant &value);
    void FileDialogDone(QFileDialog &dialog, TFileFormat format);
    void FormClosed(QWidget *form);
    void DialogAnswered(int result, const QString &name, const QString &msg);
    void EntryEdited(TEntry *entry, TAccess access, const QString &agentName, const QString &entity);
    bool LastIsAction() const;
    void TakeInput();
    int LastRow() const;

    QPointer<QWidget> FRecorderForm;
    TRecorder &FRecorder;
    std::map<QObject *, TWatched> FFormList;
    bool FEnabled = false;
    bool FIsInIdle = false;
    bool FExecution = false;
    QDateTime FCouldCloseTime;
    QMetaObject::Connection FIdle;
    // Qt tells of an action once it ran: the steps it caused meanwhile (its dialog's answers, its file
    // dialog) are sorted in then. A user's action starts with an input event, where the list's length
    // is taken; an action a remote client runs is told as it starts.
    int FRowsAtInput = 0;
    QPointer<QAction> FRemoteStarted;
    struct TPendingFile
    {
        QPointer<QFileDialog> Dialog;
        QVariant Value;
        bool Cancelled = false;
    };
    std::optional<TPendingFile> FPendingFile;
};
