#pragma once

#include "foundation/base/Exceptions.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <deque>
#include <exception>
#include <functional>

class QAction;
class QFileDialog;

// The file a remote call answers an action's file dialog with.
struct TRemoteFile
{
    QFileDialog *Dialog = nullptr;
    QString FileName;
    // An open call, else a save call (the dialog's own mode is set only when it runs).
    bool Open = true;
};

// The failure of a remote call: a name that was not found, or an action that did not run in time.
class ERemote : public Exception
{
public:
    using Exception::Exception;
};

// The actions known to open a modal window, which a remote call does not wait for. Not owning: an
// action that is freed drops out by itself. Main thread only.
class TModalActions
{
public:
    TModalActions() = delete;
    static void Add(QAction *action);
    // False for any action while none was ever added.
    static bool IsModal(const QAction *action);
};

// Runs the actions of remote calls from the event loop, never inside the call: one pending action at
// a time, each started on the loop's next turn (also inside a modal window's own loop, so that a
// client can drive a dialog that an earlier action opened). Main thread only.
class TRemoteEvents : public QObject
{
public:
    // Called once per action: with nullptr when the call may answer (at once for a modal action,
    // else once the action ran or opened a modal window), or with the ERemote of a time-out.
    using TDone = std::function<void(std::exception_ptr error)>;

    // The longest an action waits to start, and a started one that opens no modal window to end.
    static constexpr int Timeout = 3000;

    // Whether the action opens a modal window: a form action of a modal look or one of TModalActions.
    static bool IsModal(const QAction *action);

    // Returns IsModal(action). file: the answer left in the action's file dialog, if any.
    bool PerformAction(QAction *action, TDone done, const TRemoteFile &file = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TRun
    {
        QPointer<QAction> Action;
        QString Name;
        TDone Done;
        TRemoteFile File;
    };

    void StartNext();
    void Finish(TRun &run, std::exception_ptr error);

    std::deque<TRun> FPending;
    // The runs under way, innermost last: a modal window's loop may start the next action.
    std::deque<TRun *> FRunning;
    bool FScheduled = false;
};

// What remote calls share: the action runner and the recorder's hooks on values a client read and on
// actions a client runs (told as they start, with the file answer the client left for them).
class TRemoteStorage
{
public:
    using TOnGetValue = std::function<void(QObject *control, const QString &name, const QVariant &value)>;
    using TOnActionStart = std::function<void(QAction *action, const TRemoteFile &file)>;

    // One per process, as the automation server and the recorder serve the whole process.
    static TRemoteStorage &Instance();

    TRemoteEvents &Events() { return FEvents; }
    void NotifyGetValue(QObject *control, const QString &name, const QVariant &value) const;

    TOnGetValue OnGetValue;
    TOnActionStart OnActionStart;

private:
    TRemoteStorage() = default;
    TRemoteEvents FEvents;
};
