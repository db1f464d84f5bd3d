/*
 * Tells the localisation tool over DDE which element was clicked or which action ran, and puts the
 * translated texts it returns onto the element. Clicks, shortcuts and triggered actions meet in
 * Describe, which fills FCurrent, shows it and sends it with identifiers looked up in FResStrings.
 * Answers come in through TakeRecord, which acknowledges them and passes them on to the table, the
 * element and the program's callback. A text is recognised by the string data an element holds,
 * not by its wording, so elements must be given the table's own strings. FResChange must be
 * cleared before each Describe, since the lookup only sets it.
 */
#include "remote/Local.Form.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/Global.h"
#include "foundation/base/Versions.h"
#include "foundation/dde/DDE.Bus.h"
#include "foundation/dde/DDE.Client.h"
#include "foundation/diagnostics/Language.h"
#include "remote/Local.Controls.h"
#include "ui/controls/ExtCtrlsX.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWindow>

namespace {
const QString AppModule = QStringLiteral("<App>");

TFormLocal *TheLink = nullptr;

// The context "FormLocal" is part of the key: a translation filed under another context is not
// found, and the German text appears.
QString Tr(const char *text)
{
    return QCoreApplication::translate("FormLocal", text);
}

// The widget whose window receives a click; nullptr for a window of another kind.
QWidget *WidgetOf(const QWindow *window)
{
    // A widget without a native window has a null handle and so never matches the window that got
    // the click.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget;
    return nullptr;
}

// Further modifiers do not matter here: Shift+Ctrl+Alt counts as held too, unlike in the exact
// comparison made for mouse clicks.
bool ShiftCtrlHeld(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlags(Qt::ShiftModifier | Qt::ControlModifier);
}

TLabelEdit *NewLabelEdit(QWidget *parent, const QString &name, const QString &caption)
{
    auto *edit = new TLabelEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->EditLabel()->SetCaption(caption);
    return edit;
}
} // namespace

void TFormLocal::Localize(bool debug, std::function<void()> onResUpdate)
{
    if (!TheLink) {
        TheLink = new TFormLocal(onResUpdate);
        // The window belongs to the application: it goes before the application's own widgets do.
        qAddPostRoutine([] { delete TheLink; });
    }
    // Each call replaces the callback, so the last caller's one runs. The constructor gets a copy
    // above because the original is moved from here.
    TheLink->FOnResUpdate = std::move(onResUpdate);
    if (debug)
        TheLink->show();
}

TFormLocal *TFormLocal::Instance()
{
    return TheLink;
}

const QString TFormLocal::ToolService = QStringLiteral("AppLocalTool");

TFormLocal::TFormLocal(std::function<void()> onResUpdate, const QString &service)
    : FOnResUpdate(std::move(onResUpdate))
{
    setObjectName(QStringLiteral("FormLocal"));
    setWindowTitle(Tr("Lokalisierung"));
    // The program ends with its main window, whether this one is open or not.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Room above each labelled edit for its caption label.
    const int labelRoom = fontMetrics().height() + 6;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(8, labelRoom + 4, 8, 0);
    EditCaption = NewLabelEdit(this, QStringLiteral("EditCaption"), Tr("Beschriftung / Label / Caption"));
    EditHint = NewLabelEdit(this, QStringLiteral("EditHint"), Tr("Hinweis / Tipp-Text / Hint"));
    LabelText = new QLabel(Tr("Textzeilen"), this);
    LabelText->setObjectName(QStringLiteral("LabelText"));
    EditText = new QPlainTextEdit(this);
    EditText->setObjectName(QStringLiteral("EditText"));
    EditText->setReadOnly(true);
    LabelText->setBuddy(EditText);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    for (QLabel *&panel : StatusPanels) {
        panel = new QLabel(StatusBar);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        StatusBar->addWidget(panel, 1);
    }
    layout->addWidget(EditCaption);
    layout->addSpacing(labelRoom);
    layout->addWidget(EditHint);
    layout->addSpacing(6);
    layout->addWidget(LabelText);
    layout->addWidget(EditText, 1);
    layout->addWidget(StatusBar);
    resize(420, 360);

    // Read before the link opens, because SendVersion, run from OnOpen, puts these three into its
    // record.
    FTitle = QApplication::applicationDisplayName();
    FVers = GetFileVersionText();
    FBuild = ProgramBuild();

    DdeClientConv = std::make_unique<TDdeClientConv>(service, QStringLiteral("Localize"));
    // The tool's records keep their line breaks.
    DdeClientConv->SetFormatChars(true);
    DdeClientConv->OnNoAnswer = [] {
        TMessageDialog::Error(Tr("Das Lokalisierungs-Tool antwortet nicht. Die Verbindung wird getrennt."));
    };
    DdeUpdateItem = &DdeClientConv->Item(QStringLiteral("Update"));
    DdeUpdateItem->OnChange = [this] { UpdateItemChange(); };
    // Reset and announced before the tool's present record is taken, which would otherwise be cleared.
    DdeClientConv->OnOpen = [this] { ResetLink(); };
    qApp->installEventFilter(this);
    // The actions in place now; those added later announce themselves to the event filter.
    for (QWidget *widget : QApplication::allWidgets())
        for (QAction *action : widget->actions())
            HookAction(action);
    // A failure is only reported: the event filter and the hooks stay, so the window goes on
    // showing what is clicked.
    if (!DdeClientConv->OpenLink())
        TMessageDialog::Error(Tr("Keine Verbindung mit dem Lokalisierungs-Tool herstellbar"));
}

TFormLocal::~TFormLocal()
{
    // The public constructor allows further instances; destroying one of those must not clear the
    // pointer to the one Localize made.
    if (TheLink == this)
        TheLink = nullptr;
}

bool TFormLocal::Connected() const
{
    return DdeClientConv->Connected();
}

bool TFormLocal::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Taken where the window system hands the click to a window, before any widget sees it, so that
        // it can be swallowed and disabled controls count too.
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The filter sees a press twice, first for the window object and then for the widget under
        // it. Taking only the first keeps one click from being described twice.
        if (!watched->isWindowType() || mouse->button() != Qt::LeftButton)
            return false;
        // Both comparisons are exact: a click with Shift+Ctrl+Alt, or with a second mouse button
        // down, is described but still carried out.
        const bool handled = mouse->buttons() == Qt::LeftButton &&
                             mouse->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier);
        FResChange = false;
        QWidget *form = WidgetOf(static_cast<QWindow *>(watched));
        // When no widget belongs to the window, nullptr empties FCurrent, and a record with little
        // more than title and language goes out.
        Describe(form ? Local::ElementAt(form, mouse->position().toPoint()) : nullptr);
        return handled;
    }
    case QEvent::ActionAdded:
        HookAction(static_cast<QActionEvent *>(event)->action());
        return false;
    case QEvent::Shortcut:
        // An action's own shortcut: with Shift and Ctrl held it is described instead of carried out.
        if (auto *action = qobject_cast<QAction *>(watched);
            action && ShiftCtrlHeld(QApplication::keyboardModifiers())) {
            FResChange = false;
            Describe(action);
            return true;
        }
        // The event goes on, the action emits triggered, and ActionTriggered describes it then.
        return false;
    default:
        return false;
    }
}

// An action in both a menu and a tool bar comes here once for each; the unique connection keeps a
// single trigger from being described twice.
void TFormLocal::HookAction(QAction *action)
{
    if (!action->isSeparator())
        connect(action, &QAction::triggered, this, &TFormLocal::ActionTriggered, Qt::UniqueConnection);
}

void TFormLocal::ActionTriggered()
{
    FResChange = false;
    // sender() is set only while a signal runs this slot; a direct call would describe nothing.
    Describe(sender());
}

void TFormLocal::Describe(QObject *element)
{
    if (auto *action = qobject_cast<QAction *>(element))
        ReadAction(action);
    else
        ReadControl(qobject_cast<QWidget *>(element));
    ShowProp();
    SendProp();
}

void TFormLocal::ReadControl(QWidget *control)
{
    FCurrent.Clear();
    if (!control)
        return;
    // Fills only caption, hint and lines, so the fields that identify the element are set below.
    Local::ReadControl(control, FCurrent);
    FCurrent.Comp = control;
    FCurrent.Class = QString::fromLatin1(control->metaObject()->className());
    FCurrent.Name = control->objectName();
    FCurrent.Inst = Local::OwnerModule(control);
    FCurrent.Modul = FCurrent.Inst ? FCurrent.Inst->objectName() : QString();
}

void TFormLocal::ReadAction(QAction *action)
{
    FCurrent.Clear();
    FCurrent.Capt = action->text();
    FCurrent.Hint = action->toolTip();
    FCurrent.Comp = action;
    FCurrent.Class = QString::fromLatin1(action->metaObject()->className());
    FCurrent.Name = action->objectName();
    // An action without a widget has no owner: its module stays empty, and TakeRecord will not
    // treat it as the current element.
    FCurrent.Inst = Local::OwnerModule(action);
    FCurrent.Modul = FCurrent.Inst ? FCurrent.Inst->objectName() : QString();
}

void TFormLocal::ShowProp()
{
    if (!isVisible())
        return;
    EditCaption->setText(FCurrent.Capt);
    EditHint->setText(FCurrent.Hint);
    QStringList lines;
    for (const Local::TText &line : FCurrent.Lines)
        lines << line.Text;
    EditText->setPlainText(lines.join(QLatin1Char('\n')));
    StatusPanels[0]->setText(FCurrent.Modul);
    StatusPanels[1]->setText(FCurrent.Name);
    StatusPanels[2]->setText(FCurrent.Class);
}

void TFormLocal::SendProp()
{
    FCurrent.App = FTitle;
    FCurrent.Local = LanguageId();
    if (FCurrent.CaptID == 0)
        FCurrent.Capt = LookupText(FCurrent.Capt, FCurrent.CaptID);
    FCurrent.Hint = LookupText(FCurrent.Hint, FCurrent.HintID);
    for (Local::TText &line : FCurrent.Lines)
        line.Text = LookupText(line.Text, line.Id);
    // Rewrites the element only if a lookup found at least one of its texts out of date.
    if (FResChange)
        ApplyProp(FCurrent);
    Poke(FCurrent);
}

// Gives id the identifier of text, or 0 if the table does not know the string, and returns the
// wording now valid. If 12 held "Datei" and now holds "File", an element still showing the old
// string is found as 12 through the former texts; "File" comes back, and FResChange makes SendProp
// write it to the element.
QString TFormLocal::LookupText(const QString &text, int &id)
{
    id = FResStrings.FindResId(text);
    if (id == 0)
        return text;
    const QString current = FResStrings.Find(id);
    if (current == text)
        return text;
    FResChange = true;
    return current;
}

void TFormLocal::Poke(const Local::TProp &prop)
{
    prop.SetDdeLines(FDdeOut);
    // Queued: a tool that hangs must not hold the program at every click.
    DdeClientConv->QueuePoke(QStringLiteral("Live"), DdeText(FDdeOut));
}

void TFormLocal::ResetLink()
{
    // Identifiers from an earlier connection are dropped; texts go out with 0 until the tool
    // supplies them again.
    FResStrings.Clear();
    SendVersion();
}

void TFormLocal::SendVersion()
{
    // The version travels as caption and the build number as hint, the same places CheckVersion
    // reads. No lookup is made, so both identifiers stay 0.
    Local::TProp version;
    version.App = FTitle;
    version.Local = LanguageId();
    version.Modul = AppModule;
    version.Name = QStringLiteral("Version");
    version.Capt = FVers;
    version.Hint = QString::number(FBuild);
    Poke(version);
}

void TFormLocal::SendDone()
{
    DdeClientConv->QueuePoke(QStringLiteral("Request"), QStringLiteral("<Done>"));
}

void TFormLocal::UpdateItemChange()
{
    // A faulty record of the tool must not disturb the program: its handling just ends.
    try {
        TakeRecord(DdeUpdateItem->Lines());
    } catch (const std::exception &) {
    }
}

// Each way through sends exactly one "<Done>", and does so before any text is applied, so a
// failure while applying leaves the record acknowledged.
void TFormLocal::TakeRecord(const QStringList &lines)
{
    Local::TProp record;
    // A record that cannot be read is acknowledged all the same, so that the tool goes on.
    try {
        record.GetDdeLines(lines);
    } catch (const EConvertError &) {
        SendDone();
        throw;
    }
    // Title, language, module and name take the first four lines; with fewer, no element can be
    // named. Records for another program or language are acknowledged but not used.
    if (lines.size() < 4 || record.App != FTitle || record.Local != LanguageId()) {
        SendDone();
        return;
    }
    // Comp and Inst turn null when their objects are destroyed, so an element that is gone is not
    // written to even if the names still match.
    if (record.Modul == FCurrent.Modul && record.Name == FCurrent.Name && FCurrent.Comp && FCurrent.Inst) {
        // The element stays; its form does not, so a further record for it is looked up by name.
        record.Comp = FCurrent.Comp;
        FCurrent = record;
        SendDone();
        ShowProp();
        TakeProp(FCurrent);
        return;
    }
    FRequest = record;
    SendDone();
    if (FRequest.Modul == AppModule) {
        if (FRequest.Name == QLatin1String("Strings"))
            TakeLines(FRequest);
        else if (FRequest.Name == QLatin1String("Version"))
            CheckVersion(FRequest);
        return;
    }
    FRequest.Comp = FindTarget(FRequest);
    if (FRequest.Comp)
        TakeProp(FRequest);
}

void TFormLocal::TakeProp(Local::TProp &prop)
{
    // Into the table first, then the element shows the table's very strings, by which it is recognised
    // later; the table keeps its string when the wording did not change.
    const auto adopt = [this](QString &text, int id) {
        // Insert refuses 0 and identifiers out of range; such a text still goes onto the element
        // as sent, but is not recognised later.
        if (FResStrings.Insert(id, text))
            text = FResStrings.Find(id);
    };
    adopt(prop.Capt, prop.CaptID);
    adopt(prop.Hint, prop.HintID);
    for (Local::TText &line : prop.Lines)
        adopt(line.Text, line.Id);
    ApplyProp(prop);
    if (FOnResUpdate)
        FOnResUpdate();
}

void TFormLocal::TakeLines(const Local::TProp &prop)
{
    // No element is touched here. One that still shows a former string gets the new one when it is
    // next described.
    for (const Local::TText &line : prop.Lines)
        FResStrings.Insert(line.Id, line.Text);
    if (FOnResUpdate)
        FOnResUpdate();
}

void TFormLocal::CheckVersion(const Local::TProp &prop)
{
    if (prop.Capt == FVers && prop.Hint == QString::number(FBuild))
        return;
    TMessageDialog::Error(Tr("Versionskonflikt mit der Datei vom Lokalisierungs-Tool aufgetreten. Es droht "
                             "Datenverlusst. Die Verbindung wird deshalb getrennt."));
    DdeClientConv->CloseLink();
}

QObject *TFormLocal::FindTarget(const Local::TProp &prop) const
{
    // The first window with the module's name decides, even if it holds no such element. A widget
    // is preferred to an action of the same name, and pop-up menus are passed over.
    for (QWidget *form : QApplication::topLevelWidgets()) {
        if (form->objectName() != prop.Modul || form->windowType() == Qt::Popup)
            continue;
        if (QWidget *control = form->findChild<QWidget *>(prop.Name))
            return control;
        return form->findChild<QAction *>(prop.Name);
    }
    return nullptr;
}

// If the element has been destroyed meanwhile, both casts give nullptr and nothing is written. For
// an action, text lines are ignored.
void TFormLocal::ApplyProp(const Local::TProp &prop)
{
    if (auto *action = qobject_cast<QAction *>(prop.Comp.data())) {
        Local::SetHeld([action] { return action->text(); },
                       [action](const QString &text) { action->setText(text); }, prop.Capt);
        Local::SetHeld([action] { return action->toolTip(); },
                       [action](const QString &text) { action->setToolTip(text); }, prop.Hint);
    } else if (auto *control = qobject_cast<QWidget *>(prop.Comp.data())) {
        Local::WriteControl(control, prop);
    }
}

QString TFormLocal::LanguageId()
{
    return QString::number(TextLanguageId(ProgramLanguage().CurrentLocale()));
}
