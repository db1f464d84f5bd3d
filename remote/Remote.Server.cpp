/*
 * Carries out a remote client's calls on the running windows. A call logs what it was asked, turns
 * the names into objects (window, then frames, then component) and acts on what it found; a name
 * that leads nowhere is logged by NotFound and thrown as an ERemote. Calls that take a reply catch
 * this and hand it over as the error, while the two reading calls let it pass to their caller.
 * Actions go through Perform, whose callback leads to Answer, and other changes end in Delayed;
 * both ways let the configured delay pass before success is reported.
 */
#include "remote/Remote.Server.h"

#include "app/main/Main.Messages.h"
#include "foundation/base/ClassesX.TextComponent.h"
#include "foundation/logging/Remote.Logging.h"
#include "remote/Remote.MessageHandler.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/FormTypes.h"
#include "ui/mvc/MVC.Controls.Vcl.h"
#include "ui/mvc/MVC.ListAction.Vcl.h"
#include "uicore/mvc/Remote.Entries.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

#include <deque>

using namespace RemoteLog;

namespace {

// The exception is returned, so the caller has to throw it. Filling the three places in one arg
// call keeps a name such as "%3" from being taken for a placeholder. A missing window "Main"
// gives: Form "Main" not found.
ERemote NotFound(TAccType kind, const QString &name, TLogRemote logType)
{
    const QString text = QStringLiteral("%1 \"%2\" %3")
                             .arg(TAccTypeStrings::AsString(kind), name, QStringLiteral("not found"));
    LogRemoteError(logType, text);
    return ERemote(text);
}

bool SameName(const QObject *object, const QString &name)
{
    return object->objectName().compare(name, Qt::CaseInsensitive) == 0;
}

// The component named name among those root owns: its children at any depth, but not what sits inside
// a frame or another window, which own their components themselves.
QObject *FindOwned(QObject *root, const QString &name)
{
    // Unnamed objects have an empty objectName, so an empty name would match the first of them.
    if (name.isEmpty())
        return nullptr;
    // The queue makes the search go level by level: of two components with the same name, the one
    // nearer to root is found.
    std::deque<QObject *> queue(root->children().begin(), root->children().end());
    while (!queue.empty()) {
        QObject *object = queue.front();
        queue.pop_front();
        // The name is compared before the frame test, so a frame or window can itself be found
        // although its inside is left out.
        if (SameName(object, name))
            return object;
        const auto *widget = qobject_cast<QWidget *>(object);
        if (qobject_cast<TFrame *>(object) || (widget && widget->isWindow()))
            continue;
        for (QObject *child : object->children())
            queue.push_back(child);
    }
    return nullptr;
}

// The frame path in front of a name ("Frame1/Frame2/Name"): the component reached and the name left.
std::pair<QObject *, QString> FollowFrames(QObject *form, const QString &path, TLogRemote logType)
{
    // split gives at least one segment, so takeLast has something to take. "Frame1/Edit1" leaves
    // Frame1 to walk through and Edit1 as rest; a path without a slash stays at the form.
    QStringList segments = path.split(QLatin1Char('/'));
    const QString rest = segments.takeLast();
    QObject *current = form;
    for (const QString &segment : segments) {
        QObject *frame = FindOwned(current, segment);
        if (!qobject_cast<TFrame *>(frame))
            throw NotFound(atFrame, segment, logType);
        current = frame;
    }
    return {current, rest};
}

QWidget *Form(const QString &formName, TLogRemote logType)
{
    if (QWidget *form = TRemote::FindForm(formName))
        return form;
    throw NotFound(atForm, formName, logType);
}

QAction *Action(QObject *owner, const QString &name, TLogRemote logType)
{
    QAction *action = nullptr;
    // "List1.Copy" looks up Copy through TPopupActions for the widget List1, while "Copy" names a
    // QAction among the owner's components. The first dot splits, so further dots belong to the
    // action's name.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        if (auto *view = qobject_cast<QWidget *>(FindOwned(owner, name.left(dot))))
            action = TPopupActions::FindAction(view, name.mid(dot + 1));
    } else {
        action = qobject_cast<QAction *>(FindOwned(owner, name));
    }
    if (!action)
        throw NotFound(atAction, name, logType);
    return action;
}

struct TControlRef
{
    QWidget *Control;
    QString Property;
};

TControlRef Control(const QString &formName, const QString &ctrlName, TLogRemote logType)
{
    // "Frame1/Edit1.Enabled" gives the owner Frame1, the control Edit1 and the property Enabled;
    // "Edit1" alone gives the form as owner and the property Value.
    const auto [owner, rest] = FollowFrames(Form(formName, logType), ctrlName, logType);
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    const QString name = dot >= 0 ? rest.left(dot) : rest;
    auto *control = qobject_cast<QWidget *>(FindOwned(owner, name));
    if (!control)
        throw NotFound(atControl, name, logType);
    return {control, dot >= 0 ? rest.mid(dot + 1) : QStringLiteral("Value")};
}

std::unique_ptr<TProxy> Proxy(QWidget *control, TLogRemote logType)
{
    auto proxy = TLink::BuildProxy(control, TLink::lfNone);
    if (!proxy)
        throw NotFound(atEdit, control->objectName(), logType);
    return proxy;
}

IRemoteAgent *Agent(const QString &agentName, TLogRemote logType)
{
    TAgentItem *item = TRemoteEntries::Instance().FindAgent(agentName);
    if (!item)
        throw NotFound(atAgent, agentName, logType);
    return item->Agent();
}

QString Text(const QVariant &value)
{
    return value.toString();
}

} // namespace

TRemote::TRemote(TDelay delay, const QString &progId) : FDelay(std::move(delay))
{
    TRemoteMessageHandler::Instance().BeginRemote();
    LogRemoteEmpty();
    LogRemoteFmt(lrApp, QStringLiteral("%s initialize"), {progId});
}

TRemote::~TRemote()
{
    TRemoteMessageHandler::Instance().EndRemote();
    LogRemoteText(lrApp, QStringLiteral("Destroy Remote"));
}

QWidget *TRemote::FindForm(const QString &formName)
{
    // Top-level widgets include hidden ones. File dialogs are passed over, so that one with the
    // same name is not taken for the window.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (SameName(widget, formName) && !qobject_cast<QFileDialog *>(widget))
            return widget;
    if (TFormManager *manager = TFormManager::Instance())
        if (TFormLook *look = manager->TryFindLook(formName))
            if (look->Form())
                return look->Form();
    return nullptr;
}

void TRemote::Answer(TReply &reply, std::exception_ptr error)
{
    if (error)
        reply(QVariant(), error);
    else
        Delayed(std::move(reply));
}

void TRemote::Delayed(TReply reply)
{
    const int delay = FDelay ? FDelay() : 0;
    // Without a delay the reply runs inside this call, so a caller must be ready for it before the
    // call returns.
    if (delay <= 0) {
        reply(QVariant(), nullptr);
        return;
    }
    // With this as the context object, the timer is dropped when the object is destroyed first,
    // and the reply is then not called.
    QTimer::singleShot(delay, this, [reply = std::move(reply)] { reply(QVariant(), nullptr); });
}

void TRemote::Perform(QAction *action, TReply reply, const TRemoteFile &file)
{
    // The object may be gone by the time the action has run; the QPointer is then null and the
    // answer is dropped.
    QPointer<TRemote> self(this);
    TRemoteStorage::Instance().Events().PerformAction(
        action,
        [self, reply = std::move(reply)](std::exception_ptr error) mutable {
            if (self)
                self->Answer(reply, error);
        },
        file);
}

void TRemote::ExecAction(const QString &formName, const QString &actionName, TReply reply)
{
    LogRemoteFmt(lrExec, QStringLiteral("%s.%s"), {formName, actionName});
    QAction *action = nullptr;
    // Perform stays outside the try: it takes reply by move, and the handler below needs a reply
    // that still holds its function.
    try {
        const auto [owner, rest] = FollowFrames(Form(formName, lrExec), actionName, lrExec);
        action = Action(owner, rest, lrExec);
    } catch (...) {
        reply(QVariant(), std::current_exception());
        return;
    }
    Perform(action, std::move(reply));
}

void TRemote::SetControl(const QString &formName, const QString &ctrlName, const QVariant &value,
                         TReply reply)
{
    LogRemoteFmt(lrSet, QStringLiteral("%s.%s := %s"), {formName, ctrlName, Text(value)});
    try {
        const TControlRef ref = Control(formName, ctrlName, lrSet);
        Proxy(ref.Control, lrSet)->SetValue(value);
    } catch (...) {
        reply(QVariant(), std::current_exception());
        return;
    }
    Delayed(std::move(reply));
}

QVariant TRemote::GetControl(const QString &formName, const QString &ctrlName)
{
    LogRemoteFmt(lrGet, QStringLiteral("%s.%s"), {formName, ctrlName});
    const TControlRef ref = Control(formName, ctrlName, lrGet);
    const auto proxy = Proxy(ref.Control, lrGet);
    QVariant value;
    // A property other than these two is reported together with its control, as in: Property
    // "Edit1.Color" not found.
    if (ref.Property.compare(QLatin1String("Value"), Qt::CaseInsensitive) == 0)
        value = proxy->Value();
    else if (ref.Property.compare(QLatin1String("Enabled"), Qt::CaseInsensitive) == 0)
        value = proxy->Enabled();
    else
        throw NotFound(atProperty, ref.Control->objectName() + QLatin1Char('.') + ref.Property, lrGet);
    LogRemoteText(lrGet, QStringLiteral("    Result = ") + Text(value));
    TRemoteStorage::Instance().NotifyGetValue(ref.Control, ref.Property, value);
    return value;
}

void TRemote::SetEntry(const QString &agentName, const QString &entityName, const QString &fieldName,
                       int index, const QVariant &value, TReply reply)
{
    LogRemoteFmt(lrSet, QStringLiteral("%s.%s[%d].%s := %s"),
                 {agentName, entityName, index, fieldName, Text(value)});
    try {
        // The agent reports failure by returning false, without a reason; the error therefore
        // names the field, whatever part did not fit.
        if (!Agent(agentName, lrSet)->SetEntry(entityName, fieldName, index, value))
            throw NotFound(atEntry, fieldName, lrSet);
    } catch (...) {
        reply(QVariant(), std::current_exception());
        return;
    }
    Delayed(std::move(reply));
}

QVariant TRemote::GetEntry(const QString &agentName, const QString &entityName, const QString &fieldName,
                           int index)
{
    LogRemoteFmt(lrGet, QStringLiteral("%s.%s[%d].%s"), {agentName, entityName, index, fieldName});
    QVariant value;
    if (!Agent(agentName, lrGet)->GetEntry(entityName, fieldName, index, value))
        throw NotFound(atEntry, fieldName, lrGet);
    LogRemoteText(lrGet, QStringLiteral("    Result = ") + Text(value));
    return value;
}

void TRemote::OpenFile(const QString &formName, const QString &actionName, const QString &dialogName,
                       const QString &fileName, TReply reply)
{
    LogRemoteFmt(lrFile, QStringLiteral("Open %s.%s(%s) := \"%s\""),
                 {formName, actionName, dialogName, fileName});
    // With a dialog named, the file goes through the window's action and that dialog. Without one,
    // the window or frame must take the file itself through IRemoteProcess; of actionName the
    // frame path counts then, and its last segment is not looked up.
    if (!dialogName.isEmpty()) {
        FileAction(formName, actionName, dialogName, fileName, true, std::move(reply));
        return;
    }
    try {
        const auto [owner, rest] = FollowFrames(Form(formName, lrFile), actionName, lrFile);
        auto *process = dynamic_cast<IRemoteProcess *>(owner);
        if (!process)
            throw NotFound(atMethod, QStringLiteral("OpenFile"), lrFile);
        process->OpenFile(fileName);
    } catch (...) {
        reply(QVariant(), std::current_exception());
        return;
    }
    Delayed(std::move(reply));
}

void TRemote::SaveFile(const QString &formName, const QString &actionName, const QString &dialogName,
                       const QString &fileName, TReply reply)
{
    LogRemoteFmt(lrFile, QStringLiteral("Save %s.%s(%s) := \"%s\""),
                 {formName, actionName, dialogName, fileName});
    FileAction(formName, actionName, dialogName, fileName, false, std::move(reply));
}

void TRemote::FileAction(const QString &formName, const QString &actionName, const QString &dialogName,
                         const QString &fileName, bool open, TReply reply)
{
    QAction *action = nullptr;
    QFileDialog *dialog = nullptr;
    try {
        QWidget *form = Form(formName, lrFile);
        const auto [owner, rest] = FollowFrames(form, actionName, lrFile);
        action = Action(owner, rest, lrFile);
        // One dialog class serves opening and saving; the file action sets its mode when it runs it.
        dialog = qobject_cast<QFileDialog *>(FindOwned(owner, dialogName));
        // The dialog was not found beside the action, so its name is now read as a path of its own
        // from the form. For the action "Frame1/Open" and the dialog "Dlg1", Frame1 is searched
        // first, then the form.
        if (!dialog) {
            const auto [dialogOwner, dialogRest] = FollowFrames(form, dialogName, lrFile);
            dialog = qobject_cast<QFileDialog *>(FindOwned(dialogOwner, dialogRest));
            // A window that makes its file dialogs on first use makes the one asked for now.
            if (!dialog)
                if (auto *process = dynamic_cast<IRemoteProcess *>(dialogOwner))
                    dialog = process->RemoteFileDialog(dialogRest);
        }
        if (!dialog)
            throw NotFound(atDialog, dialogName, lrFile);
        auto *text =
            dialog->findChild<TTextComponent *>(QStringLiteral("TextComponent"), Qt::FindDirectChildrenOnly);
        if (!text)
            text = new TTextComponent(dialog);
        text->SetText(fileName);
    } catch (...) {
        reply(QVariant(), std::current_exception());
        return;
    }
    Perform(action, std::move(reply), {dialog, fileName, open});
}

void TRemote::CloseForm(const QString &formName, const QString &actionName, TReply reply)
{
    LogRemoteFmt(lrForm, QStringLiteral("%s %s"), {formName, actionName});
    try {
        QWidget *form = Form(formName, lrForm);
        auto *dialog = qobject_cast<QDialog *>(form);
        // done() needs both an active modal window and a named window that is a QDialog; a dialog
        // shown while nothing is modal goes the close() way. "OK" in any letter case gives mrOk,
        // any other text mrCancel.
        if (QApplication::activeModalWidget() && dialog) {
            const bool ok = actionName.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0;
            dialog->done(ok ? mrOk : mrCancel);
        } else {
            // A window that is no dialog ends its modal run by being hidden; it is closed as its user
            // closes it, so that its closing does what it must (writes, reloads the windows it changed)
            // and a window that goes when closed is gone.
            form->close();
        }
    } catch (...) {
        reply(QVariant(), std::current_exception());
        return;
    }
    Delayed(std::move(reply));
}

void TRemote::CloseDialog(const QString &className, const QString &resultName, TReply reply)
{
    LogRemoteFmt(lrDialog, QStringLiteral("%s %s"), {className, resultName});
    try {
        // The answer is stored ahead of the dialog, so this call has to come before the one that
        // makes the dialog appear. Decode stands inside the try, so an exception from it reaches
        // the client through reply.
        const TDialogResult result = TDialogResultStrings::Decode(resultName);
        TRemoteMessageHandler::Instance().SetDialogResult(className, result);
    } catch (...) {
        reply(QVariant(), std::current_exception());
        return;
    }
    Delayed(std::move(reply));
}
