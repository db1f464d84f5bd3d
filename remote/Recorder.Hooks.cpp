/*
 * Turns what the user does in the program's windows into steps of the recorder. An event filter on
 * the application finds windows as they show, and Watch connects their controls and actions;
 * global callbacks report what dialogs, automation calls and list entries do. The handlers gather
 * a TProps and build a TRecordItem from it. An action can be reported after the dialogs and
 * changes it caused, so FRowsAtInput marks where its step belongs and FPendingFile keeps a file
 * dialog's answer for it. FIsInIdle and FCouldCloseTime keep the after-effects of an action from
 * becoming steps of their own.
 */
#include "remote/Recorder.Hooks.h"

#include "foundation/logging/Remote.Logging.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/FormTypes.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "ui/mvc/MVC.Controls.Vcl.h"
#include "ui/mvc/Recorder.Flags.h"
#include "uicore/dialogs/Dialogs.Messages.h"
#include "uicore/dialogs/Messaging.Messages.h"
#include "uicore/mvc/MVC.Action.Types.h"
#include "uicore/mvc/MVC.Entry.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/Remote.Entries.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMouseEvent>
#include <QToolButton>

using namespace RemoteLog;

namespace {
bool NameIn(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *listed : names)
        if (name.compare(QLatin1String(listed), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Windows whose controls make no steps: the confirmation form and the recorder's own windows.
bool Unwatched(const QString &name)
{
    return NameIn(name, {"Comfirm", "Recorder", "RecEdit"});
}

// Windows whose close makes no step: those, and the main window, whose close ends the program.
bool CloseUnrecorded(const QString &name)
{
    return Unwatched(name) || NameIn(name, {"Main"});
}

// What the user chose in a file dialog: one name, or a list for a multiple selection.
QVariant ChosenFiles(QFileDialog &dialog)
{
    // In a multiple selection, no file gives an invalid value, one file a plain string and several
    // a list, so a single choice looks the same in both modes.
    const QStringList files = dialog.selectedFiles();
    if (dialog.fileMode() == QFileDialog::ExistingFiles)
        return files.isEmpty() ? QVariant() : files.size() == 1 ? QVariant(files.first()) : QVariant(files);
    // value(0) gives an empty string when nothing is selected, where first() would need a
    // non-empty list.
    return files.value(0);
}

// Controls made inside Qt's own widgets (a spin box's edit) stand for the control that holds them.
QWidget *NamedControl(QWidget *widget)
{
    // Climbs until a control has a name of its own or the window is reached. A click in a spin box
    // lands on its inner edit "qt_spinbox_lineedit", and the result is the spin box. Null stays
    // null.
    while (widget && !widget->isWindow() &&
           (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_"))))
        widget = widget->parentWidget();
    return widget;
}

// Only tool buttons are looked at; null means a different control or a tool button without a
// default action, and the caller then treats it as a plain control.
QAction *ActionOf(QObject *control)
{
    if (auto *button = qobject_cast<QToolButton *>(control))
        return button->defaultAction();
    return nullptr;
}

QString StepCaption(const QString &text)
{
    // QString::remove changes the string in place, hence the copy. "&Open" becomes "Open".
    QString caption = text;
    return caption.remove(QLatin1Char('&'));
}
} // namespace

TFormElements::TFormElements(QWidget *form, const std::function<void(TProxy *proxy)> &controlChange)
{
    LogRemoteFmt(lrRecord, QStringLiteral("Scan  %s.%s"),
                 {QString::fromLatin1(form->metaObject()->className()), form->objectName()});
    Scan(form, controlChange);
}

TFormElements::~TFormElements() = default;

// Walks the whole tree below the form once and keeps a proxy for each named object that TLink can
// handle. A control created after the scan gets no proxy until the form is scanned anew.
void TFormElements::Scan(QObject *owner, const std::function<void(TProxy *proxy)> &controlChange)
{
    for (QObject *child : owner->children()) {
        const auto *widget = qobject_cast<QWidget *>(child);
        // A window owned by the form, such as a dialog, is skipped with all it holds: it is
        // watched on its own when it shows.
        if (widget && widget->isWindow())
            continue;
        // Qt's own parts of a control (a spin box's edit) are no controls of the window's.
        const QString name = child->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            if (auto proxy = TLink::BuildProxy(child, TLink::lfEdit)) {
                proxy->SetOnChange(controlChange);
                // The proxies are owned here, so they last as long as the form's entry in
                // FFormList.
                FProxys.push_back(std::move(proxy));
            }
        // Containers that hold a value themselves (a page control) hold further controls too.
        Scan(child, controlChange);
    }
}

// Connects to the application's single callback slots, so only one instance can be in use at a
// time: a second would replace the first one's callbacks, and its destructor would clear them.
// Windows already open have had their show event before the filter was there, which is why
// LoadLoadedForms runs at the end.
TRecorderHooks::TRecorderHooks(QWidget *recorderForm, TRecorder &recorder)
    : FRecorderForm(recorderForm), FRecorder(recorder)
{
    qApp->installEventFilter(this);
    FIdle =
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            // The event loop is about to wait, so what the last action set off directly is done.
            // Control changes from now on count as the user's again.
            FIsInIdle = true;
            RecorderIgnoreChanges = false;
            // An idle turn outside any modal window: what comes next starts anew.
            if (!QApplication::activeModalWidget())
                TakeInput();
        });
    TRemoteEntries::Instance().OnChanged = [this](TEntry *entry, TAccess access, const QString &agentName,
                                                  const QString &entity) {
        EntryEdited(entry, access, agentName, entity);
    };
    TRemoteStorage::Instance().OnGetValue = [this](QObject *control, const QString &name,
                                                   const QVariant &value) {
        ValueRead(control, name, value);
    };
    TRemoteStorage::Instance().OnActionStart = [this](QAction *action, const TRemoteFile &file) {
        ActionStarted(action, file);
    };
    FileDialogRecordHook = [this](QFileDialog &dialog, TFileFormat format) {
        FileDialogDone(dialog, format);
    };
    DialogRecordHook = [this](int result, const QString &name, const QString &msg) {
        DialogAnswered(result, name, msg);
    };
    LoadLoadedForms();
}

TRecorderHooks::~TRecorderHooks()
{
    Stop();
    qApp->removeEventFilter(this);
    disconnect(FIdle);
    // The callbacks capture this object, so they must be empty before it goes.
    DialogRecordHook = nullptr;
    FileDialogRecordHook = nullptr;
    TRemoteStorage::Instance().OnGetValue = nullptr;
    TRemoteStorage::Instance().OnActionStart = nullptr;
    TRemoteEntries::Instance().OnChanged = nullptr;
    FFormList.clear();
}

// Only flags change here. Forms are watched while recording is off too, and the handlers return
// early then, so a start needs no new scan.
void TRecorderHooks::Start()
{
    FEnabled = true;
    RecorderRunning = true;
    LogRemoteEmpty();
    LogRemoteText(lrRecord, QStringLiteral("Recorder Start"));
}

void TRecorderHooks::Stop()
{
    // A second stop does nothing, which lets the destructor call Stop without asking whether
    // recording runs.
    if (!FEnabled)
        return;
    RecorderRunning = false;
    FEnabled = false;
    LogRemoteText(lrRecord, QStringLiteral("Recorder Stop"));
}

// Setting the same value again does nothing. Turning execution on empties the list of forms;
// turning it off scans all visible windows, including those the replay opened.
void TRecorderHooks::SetExecution(bool value)
{
    if (value == FExecution)
        return;
    FExecution = value;
    if (value)
        FFormList.clear();
    else
        LoadLoadedForms();
}

// The name a window is registered under goes before its object name. The recorder's window has the
// object name "FormRecorder" but is registered as "Recorder", and that second name is the one
// Unwatched knows.
QString TRecorderHooks::FormName(const QWidget *form)
{
    if (TFormManager *manager = TFormManager::Instance())
        if (TFormLook *look = manager->TryFindFormLook(form))
            return look->Name();
    return form->objectName();
}

bool TRecorderHooks::Ignored(const QWidget *form) const
{
    const QString name = FormName(form);
    // The recorder's window is also compared by pointer, in case it is shown without being
    // registered. A window without a name is left out, as a step could not say which window it
    // means.
    return form == FRecorderForm || name.isEmpty() || Unwatched(name);
}

void TRecorderHooks::LoadLoadedForms()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            Watch(widget);
}

void TRecorderHooks::Watch(QWidget *form)
{
    // A form is taken once only, as a window can show many times. File dialogs report through
    // FileDialogRecordHook instead.
    if (FExecution || FFormList.contains(form) || Ignored(form) || qobject_cast<QFileDialog *>(form))
        return;
    TWatched &watched = FFormList[form];
    watched.Elements =
        std::make_unique<TFormElements>(form, [this](TProxy *proxy) { ControlChanged(proxy); });
    for (QAction *action : form->findChildren<QAction *>())
        watched.Actions.push_back(
            connect(action, &QAction::triggered, this, [this, action] { ActionExecuted(action); }));
    // By the time destroyed is emitted the widget part of the form is gone, so the pointer serves
    // only as a key and must not be used to reach the form.
    connect(form, &QObject::destroyed, this, [this, form] { Unwatch(form); });
}

void TRecorderHooks::Unwatch(QObject *form)
{
    const auto found = FFormList.find(form);
    // The form may have left the list already: SetExecution clears the list, while the connection
    // to destroyed stays.
    if (found == FFormList.end())
        return;
    for (const QMetaObject::Connection &connection : found->second.Actions)
        disconnect(connection);
    FFormList.erase(found);
}

// Sees the events of all objects of the application. Qt first sends input to the QWindow and then
// to the widget; for the QWindow the casts to QWidget give null, so that pass makes no step and
// swallows nothing.
bool TRecorderHooks::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow())
            Watch(widget);
        break;
    case QEvent::Close:
        // The close box's close comes from the window system; a dialog's own end closes it too.
        if (auto *widget = qobject_cast<QWidget *>(watched);
            widget && widget->isWindow() && event->spontaneous() && !qobject_cast<QFileDialog *>(widget))
            FormClosed(widget);
        break;
    case QEvent::KeyPress:
    case QEvent::Shortcut:
        // Input inside a modal window belongs to the action that opened it. The row mark must stay
        // where it was before that action, so it is moved only when no modal window is open.
        if (!QApplication::activeModalWidget())
            TakeInput();
        break;
    case QEvent::MouseButtonPress: {
        if (!QApplication::activeModalWidget())
            TakeInput();
        const auto *mouse = static_cast<QMouseEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (FEnabled && widget && mouse->button() == Qt::LeftButton &&
            mouse->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier)) {
            // The click reads the control's value and does nothing else: no caret, no press.
            ControlClicked(NamedControl(widget));
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Builds the path by which a step names its component. A name already in props becomes a prefix:
// "List" and "Remove" give "List.Remove". Each frame on the way up is put in front, so "Edit" in
// frame "Inner" within "Outer" gives "Outer/Inner/Edit". The search begins at the parent and ends
// at the first window, so a dialog gets the form that owns it.
void TRecorderHooks::SetComponent(TProps &props, QObject *component) const
{
    props.Name = props.Name.isEmpty() ? component->objectName()
                                      : props.Name + QLatin1Char('.') + component->objectName();
    props.Comp = component;
    const QWidget *window = nullptr;
    for (QObject *owner = component->parent(); owner && !window; owner = owner->parent()) {
        if (qobject_cast<TFrame *>(owner))
            props.Name = owner->objectName() + QLatin1Char('/') + props.Name;
        const auto *widget = qobject_cast<QWidget *>(owner);
        if (widget && widget->isWindow()) {
            window = widget;
            props.Form = FormName(widget);
        }
    }
    // Without a window above the component Form stays empty, and the result is not valid. Callers
    // make no step from invalid props.
    props.Valid = !props.Name.isEmpty() && !props.Form.isEmpty() && window != FRecorderForm;
}

TProps TRecorderHooks::ActionProps(QAction *action) const
{
    TProps props;
    props.Capt = StepCaption(action->text());
    // QAction makes up a tooltip from its text when none is set; one equal to the caption adds
    // nothing and is left out.
    props.Hint = action->toolTip() == props.Capt ? QString() : action->toolTip();
    if (action->objectName().startsWith(QLatin1String("HistFileAction"), Qt::CaseInsensitive)) {
        // For the entries of the file history the tooltip is taken as the step's value, and
        // ActionStep makes a file step of it.
        props.Value = action->toolTip();
        props.Capt = QStringLiteral("Open file");
    }
    QString owner;
    // An action that belongs to a list is named through its owner, so that equal actions of two
    // lists stay apart.
    if (IsMvcListAction(action, owner))
        props.Name = owner;
    SetComponent(props, action);
    return props;
}

TProps TRecorderHooks::ControlProps(QWidget *control) const
{
    TProps props;
    // A proxy just for this reading: the clicked control need not belong to a watched form, and
    // nothing listens for its changes.
    const auto proxy = TLink::BuildProxy(control, TLink::lfNone);
    if (!proxy) {
        props.Valid = false;
        return props;
    }
    props.Hint = control->toolTip();
    props.Value = proxy->Value();
    props.Capt = proxy->Caption();
    SetComponent(props, control);
    props.Valid = props.Valid && !props.Value.isNull() && props.Value.isValid();
    return props;
}

TProps TRecorderHooks::ProxyProps(TProxy *proxy) const
{
    TProps props;
    // The scan offers all named objects to TLink, not only widgets, so a proxy's control may fail
    // this cast and then makes no step.
    auto *control = qobject_cast<QWidget *>(proxy->Control());
    if (!control) {
        props.Valid = false;
        return props;
    }
    props.Hint = control->toolTip();
    props.Capt = proxy->Caption();
    props.Value = proxy->Value();
    SetComponent(props, control);
    props.Valid = props.Valid && !props.Value.isNull() && props.Value.isValid();
    return props;
}

// A form stands in both Name and Form. FormClosed later overwrites Name and relies on Form to tell
// which window was closed.
TProps TRecorderHooks::FormProps(QWidget *form) const
{
    TProps props;
    props.Capt = form->windowTitle();
    props.Hint = form->toolTip();
    props.Name = FormName(form);
    props.Comp = form;
    props.Form = props.Name;
    props.Valid = !props.Name.isEmpty() && form != FRecorderForm;
    return props;
}

TProps TRecorderHooks::FileDialogProps(QFileDialog &dialog, const QVariant &value,
                                       const QString &actionName) const
{
    TProps props;
    props.Capt = dialog.windowTitle();
    props.Value = value;
    SetComponent(props, &dialog);
    // SetComponent has put the dialog's path into Name; it moves to Dialog, and Name goes to the
    // action that ran the dialog.
    props.Dialog = props.Name;
    props.Name = actionName;
    // The dialog is named from the frame the action sits in, as the automation call looks it up.
    QString action = props.Name;
    // Drops the leading frames that both paths share. With dialog "A/B/Dlg" and action "A/C/Act"
    // the first round leaves "B/Dlg" and "C/Act"; B and C differ, so Dialog becomes "B/Dlg". Only
    // the local copy of the action's path is cut, props.Name keeps it whole.
    while (props.Dialog.contains(QLatin1Char('/')) && action.contains(QLatin1Char('/')) &&
           props.Dialog.section(QLatin1Char('/'), 0, 0) == action.section(QLatin1Char('/'), 0, 0)) {
        props.Dialog = props.Dialog.section(QLatin1Char('/'), 1);
        action = action.section(QLatin1Char('/'), 1);
    }
    return props;
}

bool TRecorderHooks::LastIsAction() const
{
    const TRecordItem *last = FRecorder.LastItem();
    return last && last->RecordType() == rtExecAction;
}

// Finds the last step by identity, not by content, as two steps can be alike. The result is -1
// when there is no last step or it is no longer in the list.
int TRecorderHooks::LastRow() const
{
    const std::vector<const TRecordItem *> items = FRecorder.Items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == FRecorder.LastItem())
            return int(i);
    return -1;
}

// Marks the end of the list at the moment of fresh input: rows from here on are effects of that
// input. A file answer that no action has claimed is dropped, so that it cannot reach a later,
// unrelated action.
void TRecorderHooks::TakeInput()
{
    FRowsAtInput = FRecorder.Count();
    FPendingFile.reset();
}

std::optional<TRecordItem> TRecorderHooks::ActionStep(QAction *action)
{
    const TProps props = ActionProps(action);
    if (!props.Valid)
        return std::nullopt;
    if (action->objectName().startsWith(QLatin1String("HistFileAction"), Qt::CaseInsensitive))
        return TRecordItem::CreateFile(true, props);
    return TRecordItem::CreateAction(props);
}

void TRecorderHooks::ActionExecuted(QAction *action)
{
    if (!FEnabled)
        return;
    // Until the next idle turn, control changes count as the action's doing and make no steps.
    FIsInIdle = false;
    // ActionStarted has already recorded this run, so its signal is used up here once; the next
    // run of the same action is recorded again.
    if (action == FRemoteStarted) {
        FRemoteStarted = nullptr;
        return;
    }
    std::optional<TRecordItem> step = ActionStep(action);
    // Taken out before the early returns, so that the answer is gone even when this action makes
    // no step.
    std::optional<TPendingFile> file = std::exchange(FPendingFile, std::nullopt);
    if (!step)
        return;
    // The user cancelled the file dialog, so the action did nothing that a replay should repeat.
    if (file && file->Cancelled)
        return;
    if (file && file->Dialog) {
        const TProps props = FileDialogProps(*file->Dialog, file->Value, step->ActionName());
        step = TRecordItem::CreateFile(file->Dialog->acceptMode() == QFileDialog::AcceptOpen, props);
    }
    // The action goes before the steps it caused, but after the answers of its dialogs, which a replay
    // sets before it runs the action.
    const std::vector<const TRecordItem *> items = FRecorder.Items();
    // If FRowsAtInput is 5 and the action left a dialog answer in row 5 and a control change in
    // row 6, the loop moves to row 6: the action lands after the answer and before the change. The
    // min guards against rows removed since the input.
    int row = std::min(FRowsAtInput, int(items.size()));
    while (row < int(items.size()) && items[std::size_t(row)]->RecordType() == rtCloseDialog)
        ++row;
    FRecorder.AddAt(row, std::move(*step));
    // A further action without new input goes behind this one and its effects.
    FRowsAtInput = FRecorder.Count();
    FCouldCloseTime = QDateTime::currentDateTime();
}

// Records an action run by an automation call before it runs, so its step can simply go at the
// end. FRemoteStarted then tells ActionExecuted to skip the signal that follows.
void TRecorderHooks::ActionStarted(QAction *action, const TRemoteFile &file)
{
    if (!FEnabled)
        return;
    FIsInIdle = false;
    std::optional<TRecordItem> step = ActionStep(action);
    if (!step)
        return;
    if (file.Dialog) {
        // Several files come joined by a bar: "a.txt|b.txt" becomes a list of two, while a single
        // name stays a plain string.
        const QStringList names = file.FileName.split(QLatin1Char('|'));
        const QVariant value = names.size() > 1 ? QVariant(names) : QVariant(file.FileName);
        step = TRecordItem::CreateFile(file.Open, FileDialogProps(*file.Dialog, value, step->ActionName()));
    }
    FRecorder.Add(std::move(*step));
    FRemoteStarted = action;
    FRowsAtInput = FRecorder.Count();
    FCouldCloseTime = QDateTime::currentDateTime();
}

// Records a reading, not a change. A button with an action has its enabled state read, under a
// name such as "ActionSave.Enabled"; other controls give their value. Recording is on whenever the
// event filter calls this.
void TRecorderHooks::ControlClicked(QWidget *control)
{
    if (!control)
        return;
    if (QAction *action = ActionOf(control)) {
        TProps props = ActionProps(action);
        props.Name += QStringLiteral(".Enabled");
        props.Prop = ptEnabled;
        props.Value = action->isEnabled();
        if (props.Valid)
            FRecorder.Add(TRecordItem::CreateControl(accGet, props));
        return;
    }
    const TProps props = ControlProps(control);
    if (props.Valid)
        FRecorder.Add(TRecordItem::CreateControl(accGet, props));
}

void TRecorderHooks::ControlChanged(TProxy *proxy)
{
    // A change counts as the user's only after an idle turn; those made by program code during an
    // action are its effects, which a replay brings about by itself.
    if (!FEnabled || !FIsInIdle || RecorderIgnoreChanges)
        return;
    if (QAction *action = ActionOf(proxy->Control())) {
        ActionExecuted(action);
        return;
    }
    const TProps props = ProxyProps(proxy);
    if (!props.Valid)
        return;
    TRecordItem item = TRecordItem::CreateControl(accSet, props);
    const TRecordItem *last = FRecorder.LastItem();
    // Changes in a row to the same control become one step with the latest value: typing "abc"
    // leaves one step with "abc", not three. Any other step in between starts a new one.
    if (last && last->RecordType() == rtSetControl && last->Component() == proxy->Control())
        FRecorder.Replace(std::move(item));
    else
        FRecorder.Add(std::move(item));
    // A button may close its window; the time lets FormClosed tell such a close from the user's
    // own.
    if (qobject_cast<QAbstractButton *>(proxy->Control()))
        FCouldCloseTime = QDateTime::currentDateTime();
}

void TRecorderHooks::ValueRead(QObject *control, const QString &name, const QVariant &value)
{
    if (!FEnabled || !control)
        return;
    TProps props;
    SetComponent(props, control);
    // Only the name "Enabled", in any case, reads the enabled state; any other name is recorded as
    // a reading of the value.
    props.Prop = name.compare(QLatin1String("Enabled"), Qt::CaseInsensitive) == 0 ? ptEnabled : ptValue;
    if (props.Prop == ptEnabled)
        props.Name += QStringLiteral(".Enabled");
    props.Value = value;
    if (props.Valid)
        FRecorder.Add(TRecordItem::CreateControl(accGet, props));
}

void TRecorderHooks::FileDialogDone(QFileDialog &dialog, TFileFormat format)
{
    if (!FEnabled)
        return;
    // The recorder's own save dialog must not become a step, so the owners are searched up to the
    // recorder's window.
    for (QObject *owner = dialog.parent(); owner; owner = owner->parent())
        if (owner == FRecorderForm)
            return;
    if (!LastIsAction()) {
        // The action that ran the dialog has not been told yet: its step takes the dialog's answer.
        FPendingFile = TPendingFile{&dialog, ChosenFiles(dialog), format == ftNone};
        return;
    }
    // The action is already the last step here. A cancelled dialog takes that step away; a
    // confirmed one turns it into a file step under the action's name, so one replayed call covers
    // both.
    if (format == ftNone) {
        FRecorder.Delete(LastRow());
        return;
    }
    const TProps props = FileDialogProps(dialog, ChosenFiles(dialog), FRecorder.LastItem()->ActionName());
    if (props.Valid)
        FRecorder.Replace(TRecordItem::CreateFile(dialog.acceptMode() == QFileDialog::AcceptOpen, props));
}

// Records a close by the user as "Cancel" on that form. A close 60 ms after an action or button
// makes no step, one after 150 ms does.
void TRecorderHooks::FormClosed(QWidget *form)
{
    if (!FEnabled || Ignored(form) || CloseUnrecorded(FormName(form)))
        return;
    // A close right after an action or a button is taken as its doing.
    if (FCouldCloseTime.isValid() && FCouldCloseTime.msecsTo(QDateTime::currentDateTime()) <= 100)
        return;
    TProps props = FormProps(form);
    props.Name = QStringLiteral("Cancel");
    if (props.Valid)
        FRecorder.Add(TRecordItem::CreateCloseForm(props));
}

void TRecorderHooks::DialogAnswered(int result, const QString &name, const QString &msg)
{
    // The comment window answers the recorder's own question for a comment, which the comment step
    // itself stands for: a replay has nothing to answer there.
    if (!FEnabled || name == QLatin1String(TDlgMessageRecEdit::Name))
        return;
    TRecordItem item = TRecordItem::CreateCloseDialog(result, msg, name);
    // A replay needs the answer set before the action that asks for it, so after an action the
    // step goes in by Insert instead of Add.
    if (LastIsAction())
        FRecorder.Insert(std::move(item));
    else
        FRecorder.Add(std::move(item));
}

void TRecorderHooks::EntryEdited(TEntry *entry, TAccess access, const QString &agentName,
                                 const QString &entity)
{
    if (!FEnabled || !entry || !entry->EntryType())
        return;
    TProps props;
    props.Name = entry->EntryType()->Name();
    props.Capt = entry->EntryType()->Caption();
    props.Hint = entry->EntryType()->Hint();
    props.Value = entry->DisplayValue();
    // An entry outside any list is recorded with index 0.
    props.Index = entry->EntryList() ? entry->EntryList()->Index() : 0;
    // An entry without a value makes no step, even though its display text was already taken.
    if (entry->Value().isNull() || !entry->Value().isValid())
        return;
    FRecorder.Add(TRecordItem::CreateEntry(access, props, entity, agentName));
}
