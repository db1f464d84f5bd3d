/*
 * Shows the recorded steps in a window with a switch for recording, saves them as a script and
 * replays them, and supplies the window in which a comment is written. The switch and its action
 * drive TRecorderHooks, which fills the TRecorder behind the list; the recorder's OnChanged in
 * turn decides which actions are enabled. A replay is owned by FExecution and ends in a queued
 * call that puts recording back as it was. A comment passes through the record RecordEdit, which
 * Dialog fills before the window shows and reads after it has hidden.
 */
#include "remote/Recorder.Form.h"

#include "foundation/base/Global.h"
#include "ui/controls/ControlList.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/ImageList.Types.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/controls/VirtualImage.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"
#include "uicore/dialogs/Messaging.Dialogs.h"
#include "uicore/dialogs/Messaging.Messages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Recorder.Form", text);
}

// The button's name is built from the action's, "ActionSave" giving "ButtonActionSave", so the
// action must have its name before it comes here.
QToolButton *Button(QWidget *parent, QAction *action)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("Button") + action->objectName());
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// The pictures of the steps, named after their types: a badge in the type's colour with its letters.
std::unique_ptr<TImageList> StepImages()
{
    const struct
    {
        TRecordType Type;
        const char *Letters;
        QColor Color;
    } badges[] = {
        {rtComment, "#", QColor(120, 120, 120)},  {rtExecAction, "A", QColor(40, 110, 190)},
        {rtGetControl, "G", QColor(40, 150, 90)}, {rtSetControl, "S", QColor(210, 120, 30)},
        {rtGetEntry, "GE", QColor(40, 150, 90)},  {rtSetEntry, "SE", QColor(210, 120, 30)},
        {rtOpenFile, "O", QColor(130, 80, 170)},  {rtSaveFile, "W", QColor(130, 80, 170)},
        {rtCloseForm, "X", QColor(190, 50, 50)},  {rtCloseDialog, "D", QColor(190, 50, 50)},
    };
    auto images = std::make_unique<TImageList>(true);
    for (const auto &badge : badges) {
        QPixmap picture(24, 24);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(badge.Color);
        painter.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
        QFont font = painter.font();
        font.setBold(true);
        // Two letters need a smaller font to fit the badge: "GE" is drawn with 10 pixels, "G" with
        // 13.
        font.setPixelSize(std::strlen(badge.Letters) > 1 ? 10 : 13);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QString::fromLatin1(badge.Letters));
        // The painter has to let go of the picture before the list takes it; a pixmap should not
        // be handed on while it is still painted on.
        painter.end();
        images->Add(picture, TRecordTypeStrings::AsString(badge.Type));
    }
    return images;
}

// The comment being edited travels through the registered window in this record.
TRecordEdit RecordEdit;
} // namespace

TFormRecorder::TFormRecorder(QWidget *owner, TRemote::TDelay delay)
    : QWidget(owner, Qt::Window), FImages(StepImages()), FRecorder(std::make_unique<TRecorder>()),
      FDelay(std::move(delay))
{
    setObjectName(QStringLiteral("FormRecorder"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Recorder"));
    FActionRecord = AddAction("ActionRecord", Tr("Aufzeichnung"), Tr("Aufzeichnung starten und stoppen"));
    FActionRecord->setCheckable(true);
    FActionSave = AddAction("ActionSave", Tr("Speichern"), Tr("Liste als Srcript speichern"));
    FActionExecute = AddAction("ActionExecute", Tr("Ausführen"), Tr("Aufzeichnung ausführen"));

    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *label = new QLabel(Tr("Aufzeichnung"), this);
    label->setObjectName(QStringLiteral("LabelRecord"));
    FRecordSwitch = new TToggleSwitch(this);
    FRecordSwitch->setObjectName(QStringLiteral("ToggleRecord"));
    FRecordSwitch->setToolTip(FActionRecord->toolTip());
    head->addWidget(label);
    head->addWidget(FRecordSwitch);
    head->addStretch();
    for (QAction *action : {FActionSave, FActionExecute})
        head->addWidget(Button(this, action));
    layout->addLayout(head);
    BuildRecordList();
    layout->addWidget(FRecordList);
    FSaveDialog = new QFileDialog(this, Tr("Skript speichern"));
    FSaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    FSaveDialog->setOption(QFileDialog::DontUseNativeDialog);
    resize(520, 420);

    // Switch and action set each other. The circle ends by itself, because toggled is emitted only
    // when the state really changes.
    connect(FRecordSwitch, &QAbstractButton::toggled, FActionRecord, &QAction::setChecked);
    connect(FActionRecord, &QAction::toggled, this, [this](bool on) {
        FRecordSwitch->setChecked(on);
        if (on)
            FHooks->Start();
        else
            FHooks->Stop();
    });
    connect(FActionSave, &QAction::triggered, this, &TFormRecorder::Save);
    connect(FActionExecute, &QAction::triggered, this, &TFormRecorder::Execute);
    FRecorder->OnChanged = [this] { UpdateActions(); };
    // The request's Value stays as it came; the window works on the copy in Edit, and Confirmed
    // tells the asker whether to use it.
    FRecEditSubscription = TDlgMessageRecEdit::Subscribe([](QObject *, TDlgMessageRecEdit &message) {
        message.Edit = message.Value;
        message.Confirmed = TFormRecEdit::Dialog(message.Edit);
    });

    // The hooks come after the list and the connections are built, but before the action is
    // checked: the toggled handler calls FHooks, which is null until here. Checking the action
    // then starts the recording.
    FHooks = std::make_unique<TRecorderHooks>(this, *FRecorder);
    FActionRecord->setChecked(true);
    UpdateActions();
}

TFormRecorder::~TFormRecorder()
{
    // What refers to the recorder goes before it: the replay was given the recorder's items and
    // the hooks hold a reference to it. The subscription ends first, since a comment request is
    // answered only while the window lives.
    disconnect(FModalEnd);
    TDlgMessageRecEdit::Unsubscribe(FRecEditSubscription);
    FExecution.reset();
    FHooks.reset();
    // The list's agent and its adapter go while the list they show still lives.
    FRecorder.reset();
}

// Lays out the panel that stands for one row and binds the list to the recorder. The object names
// are the entry types Image, Title, Info and Descr with "Ctrl" in front. Bind comes last, when the
// panel has all four controls.
void TFormRecorder::BuildRecordList()
{
    FRecordList = new TControlList(this);
    FRecordList->setObjectName(QStringLiteral("RecordList"));
    QWidget *panel = FRecordList->ItemPanel();
    auto *row = new QGridLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);
    row->setHorizontalSpacing(8);
    row->setVerticalSpacing(1);
    auto *image = new TVirtualImage(panel);
    image->setObjectName(QStringLiteral("CtrlImage"));
    image->SetImages(FImages.get());
    image->setFixedSize(24, 24);
    auto *title = new QLabel(panel);
    title->setObjectName(QStringLiteral("CtrlTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *info = new QLabel(panel);
    info->setObjectName(QStringLiteral("CtrlInfo"));
    auto *descr = new QLabel(panel);
    descr->setObjectName(QStringLiteral("CtrlDescr"));
    QPalette grey = descr->palette();
    // A label draws its text in the WindowText colour, so the palette's placeholder colour is put
    // in that place to make the description paler.
    grey.setColor(QPalette::WindowText, grey.color(QPalette::PlaceholderText));
    descr->setPalette(grey);
    // The texts take the row's width less their place, so that a long one is cut, not the row widened.
    for (QLabel *text : {title, info, descr})
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The picture spans all three text rows in column 0; column 1 alone stretches, so the texts
    // get the width that is left.
    row->addWidget(image, 0, 0, 3, 1, Qt::AlignTop);
    row->addWidget(title, 0, 1);
    row->addWidget(info, 1, 1);
    row->addWidget(descr, 2, 1);
    row->setColumnStretch(1, 1);
    panel->resize(480, 58);
    FRecorder->Bind(*FRecordList);
}

// StayUsable is queued so that it runs from the event loop, after the modal window has finished
// showing; called directly, it would work in the middle of Qt's own change to the modal state.
bool TFormRecorder::event(QEvent *event)
{
    // Qt blocks every other window while one is modal; the window frees itself once Qt is done.
    if (event->type() == QEvent::WindowBlocked)
        QMetaObject::invokeMethod(this, &TFormRecorder::StayUsable, Qt::QueuedConnection);
    return QWidget::event(event);
}

void TFormRecorder::StayUsable()
{
    QWidget *modal = QApplication::activeModalWidget();
    QWindow *window = windowHandle();
    // The window's own modal windows (the comment, the script's file) keep it waiting.
    if (!modal || !window || !modal->windowHandle() || isAncestorOf(modal) || modal == this)
        return;
    // Only the first modal window saves the own transient parent. If B opens over A, the window
    // becomes transient for B, but FOwnTransient still holds the parent from before A, and that
    // one comes back when A hides. Saving again at B would keep A as the parent to restore.
    if (!FModalEnd) {
        FOwnTransient = window->transientParent();
        // Once that window is gone the window is what it was before.
        FModalEnd = connect(modal->windowHandle(), &QWindow::visibleChanged, this, [this](bool visible) {
            if (visible)
                return;
            disconnect(FModalEnd);
            // With no connection held, the next modal window saves the transient parent afresh.
            // FOwnTransient is a QPointer, so a parent that was destroyed meanwhile is restored as
            // none.
            FModalEnd = {};
            if (QWindow *own = windowHandle())
                own->setTransientParent(FOwnTransient);
        });
    }
    window->setTransientParent(modal->windowHandle());
}

QAction *TFormRecorder::AddAction(const char *name, const QString &caption, const QString &hint)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    addAction(action);
    return action;
}

// Both actions need at least one step and no replay under way, which also keeps Execute from
// replacing a running FExecution. It must be called whenever FExecution is set or reset, as
// OnChanged reports changes of the recorder only.
void TFormRecorder::UpdateActions()
{
    const bool has = FRecorder->HasRecords() && !FExecution;
    FActionSave->setEnabled(has);
    FActionExecute->setEnabled(has);
}

void TFormRecorder::Save()
{
    const QString folder = QDir(CommonDataFolder()).filePath(QStringLiteral("Scripts"));
    // Makes the folder with any missing parents, so that the dialog can open in it on first use;
    // an existing folder is left as it is.
    QDir().mkpath(folder);
    QString fileName;
    const TFileFormat format =
        ExecSaveDialogFormatsIn(*FSaveDialog, {ftPy, ftPs1, ftAu3}, folder, fileName, QString());
    // ftNone means that the user cancelled, and then fileName is not used.
    if (format != ftNone)
        FRecorder->Save(fileName, format);
}

void TFormRecorder::Execute()
{
    // Remembered because the replay itself stops the hooks: the finish starts them again only if
    // they were running before. The switch is not touched and stays on meanwhile.
    const bool recording = FHooks->Enabled();
    // Execution mode drops the watched forms and keeps new ones from being watched, so that the
    // controls the replay changes do not report back as new steps.
    FHooks->SetExecution(true);
    if (recording)
        FHooks->Stop();
    FLastError.clear();
    // The replay works on the recorder's own items. It must exist before UpdateActions, which
    // reads FExecution to disable saving and a second replay.
    FExecution = std::make_unique<TRemoteExecution>(FRecorder->Items(), FDelay);
    UpdateActions();
    // The step handed over is selected in the list, so the user can follow the replay.
    FExecution->Execute([this](const TRecordItem &item) { FRecorder->Select(item); },
                        [this, recording](std::exception_ptr error) {
                            // Freed from the loop: the replay's last call is still on the stack.
                            QMetaObject::invokeMethod(
                                this,
                                [this, recording, error] {
                                    // Goes before UpdateActions, which would otherwise still see a
                                    // replay and leave both actions disabled. The queued call is
                                    // bound to the window, so it is dropped if the window has been
                                    // destroyed by then.
                                    FExecution.reset();
                                    if (recording)
                                        FHooks->Start();
                                    FHooks->SetExecution(false);
                                    UpdateActions();
                                    if (!error)
                                        return;
                                    // The error travelled as an exception_ptr, and only throwing
                                    // it again gives back its type, and with it the way to read
                                    // its text.
                                    try {
                                        std::rethrow_exception(error);
                                    } catch (const Exception &e) {
                                        FLastError = e.message();
                                    } catch (const std::exception &e) {
                                        FLastError = QString::fromUtf8(e.what());
                                    }
                                    // Shown last, when recording and the actions are already back
                                    // in their normal state; the text stays readable through
                                    // LastError.
                                    TMessageDialog::Error(FLastError);
                                },
                                Qt::QueuedConnection);
                        });
}

TFormRecEdit::TFormRecEdit(QWidget *owner) : TFormOC(owner)
{
    setObjectName(QStringLiteral("FormRecEdit"));
    setWindowTitle(Tr("Kommentar"));
    setToolTip(Tr("Kommentar einfügen"));
    auto *layout = new QVBoxLayout(ClientArea());
    FLineGroup = new TRadioGroup(ClientArea());
    FLineGroup->setObjectName(QStringLiteral("RadioGroupLine"));
    FLineGroup->setTitle(Tr("Trennlinie"));
    // The position of an item is its TLineType value, since showEvent and hideEvent cast between
    // the two. The order here and in the enumeration must therefore stay the same.
    FLineGroup->SetItems({Tr("keine"), Tr("einfach"), Tr("doppelt"), Tr("Zaun")});
    FMemo = new QPlainTextEdit(ClientArea());
    FMemo->setObjectName(QStringLiteral("Memo"));
    layout->addWidget(FLineGroup);
    layout->addWidget(FMemo);
    resize(380, 300);
}

// Loads the controls at each showing, so that a window used again starts with the record of the
// current call and not with the text typed before.
void TFormRecEdit::showEvent(QShowEvent *event)
{
    UpdatePanelOC(*this, palette().color(QPalette::Window));
    FMemo->setPlainText(RecordEdit.Text);
    FLineGroup->SetItemIndex(int(RecordEdit.LineType));
    FMemo->setFocus();
    TFormOC::showEvent(event);
}

// Writes the controls back whichever way the window was left, also on cancel; the result of Dialog
// tells whether the text counts. With no separator selected the index is -1, and max turns it into
// 0, the first item.
void TFormRecEdit::hideEvent(QHideEvent *event)
{
    RecordEdit.Text = FMemo->toPlainText();
    RecordEdit.LineType = TLineType(std::max(FLineGroup->ItemIndex(), 0));
    TFormOC::hideEvent(event);
}

// Lends the global record to the window for one call, so two calls must not overlap. Without a
// form manager nothing is shown: the result counts as cancelled and the record comes back as it
// went in.
bool TFormRecEdit::Dialog(TRecordEdit &recordEdit)
{
    RecordEdit = recordEdit;
    TFormManager *manager = TFormManager::Instance();
    const TModalResult result = manager ? manager->ShowForm(QStringLiteral("RecEdit"), QString()) : mrCancel;
    // Copied back after a cancel too, so a caller that needs the old text must keep its own copy
    // or go by the result.
    recordEdit = RecordEdit;
    return result == mrOk;
}

// The delay is captured by value, so each recorder window made later gets its own copy and nothing
// here has to outlive this call.
void RegisterRecorderForms(TFormManager &manager, TRemote::TDelay delay)
{
    manager.FormLook(QStringLiteral("Recorder")).FormClass = [delay](QWidget *owner) -> QWidget * {
        return new TFormRecorder(owner, delay);
    };
    manager.FormLook(QStringLiteral("RecEdit")).FormClass = TFormManager::FormClassOf<TFormRecEdit>();
}
