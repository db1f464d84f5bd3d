#include "remote/Remote.Actions.h"

#include "foundation/logging/Remote.Logging.h"
#include "ui/controls/FormAction.h"
#include "ui/controls/FormLook.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <vector>

using namespace RemoteLog;

namespace {
std::vector<QPointer<QAction>> &ModalList()
{
    static std::vector<QPointer<QAction>> list;
    return list;
}

ERemote TimedOut(const QString &name)
{
    const QString text = QStringLiteral("    Timeout for \"%1\"").arg(name);
    LogRemoteError(lrExec, text);
    return ERemote(text);
}
} // namespace

void TModalActions::Add(QAction *action)
{
    std::erase_if(ModalList(), [](const QPointer<QAction> &entry) { return entry.isNull(); });
    ModalList().emplace_back(action);
}

bool TModalActions::IsModal(const QAction *action)
{
    for (const QPointer<QAction> &entry : ModalList())
        if (entry == action)
            return true;
    return false;
}

bool TRemoteEvents::IsModal(const QAction *action)
{
    if (const auto *formAction = qobject_cast<const TFormAction *>(action))
        if (formAction->FormLook().Modal())
            return true;
    return TModalActions::IsModal(action);
}

bool TRemoteEvents::PerformAction(QAction *action, TDone done, const TRemoteFile &file)
{
    const bool modal = IsModal(action);
    // A modal action lets its client go on at once: the action's modal loop serves its next calls.
    TDone answerNow;
    if (modal) {
        answerNow = std::move(done);
        done = [](std::exception_ptr) {};
    }
    FPending.push_back({action, action->objectName(), std::move(done), file});
    // An action that cannot start in time (the loop is held elsewhere) answers with a time-out.
    QTimer::singleShot(Timeout, this, [this, action = QPointer<QAction>(action)] {
        for (auto run = FPending.begin(); run != FPending.end(); ++run)
            if (run->Action == action) {
                TRun late = std::move(*run);
                FPending.erase(run);
                Finish(late, std::make_exception_ptr(TimedOut(late.Name)));
                return;
            }
    });
    // Posted, not timed, and before a modal action's answer goes out: a client's next call, which comes
    // after that answer, is posted after the start and so finds what the action opened.
    if (!FScheduled) {
        FScheduled = true;
        QMetaObject::invokeMethod(this, &TRemoteEvents::StartNext, Qt::QueuedConnection);
    }
    if (answerNow)
        answerNow(nullptr);
    return modal;
}

void TRemoteEvents::StartNext()
{
    FScheduled = false;
    if (FPending.empty())
        return;
    TRun run = std::move(FPending.front());
    FPending.pop_front();
    if (!FPending.empty()) {
        FScheduled = true;
        QMetaObject::invokeMethod(this, &TRemoteEvents::StartNext, Qt::QueuedConnection);
    }
    if (!run.Action) {
        Finish(run, nullptr);
        return;
    }
    FRunning.push_back(&run);
    if (FRunning.size() == 1)
        qApp->installEventFilter(this);
    // A started action that neither ends nor opens a modal window in time answers with a time-out; it
    // goes on running.
    QTimer overdue;
    overdue.setSingleShot(true);
    connect(&overdue, &QTimer::timeout, this,
            [this, &run] { Finish(run, std::make_exception_ptr(TimedOut(run.Name))); });
    overdue.start(Timeout);
    std::exception_ptr error;
    try {
        if (const TRemoteStorage::TOnActionStart &started = TRemoteStorage::Instance().OnActionStart)
            started(run.Action, run.File);
        run.Action->trigger();
    } catch (...) {
        error = std::current_exception();
    }
    overdue.stop();
    FRunning.pop_back();
    if (FRunning.empty())
        qApp->removeEventFilter(this);
    Finish(run, error);
}

void TRemoteEvents::Finish(TRun &run, std::exception_ptr error)
{
    if (!run.Done)
        return;
    const TDone done = std::move(run.Done);
    run.Done = nullptr;
    done(error);
}

bool TRemoteEvents::eventFilter(QObject *watched, QEvent *event)
{
    // A modal window that a running action opens: the call answers now, the window's loop serves the
    // client's next calls.
    if (event->type() == QEvent::Show && !FRunning.empty()) {
        const auto *widget = qobject_cast<const QWidget *>(watched);
        if (widget && widget->isWindow() && widget->isModal()) {
            TRun *run = FRunning.back();
            QTimer::singleShot(0, this, [this, run] {
                for (TRun *running : FRunning)
                    if (running == run)
                        Finish(*run, nullptr);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

TRemoteStorage &TRemoteStorage::Instance()
{
    static TRemoteStorage instance;
    return instance;
}

void TRemoteStorage::NotifyGetValue(QObject *control, const QString &name, const QVariant &value) const
{
    if (OnGetValue)
        OnGetValue(control, name, value);
}
