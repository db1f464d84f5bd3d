#include "remote/Recorder.Form.h"

#include "foundation/base/Global.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/dialogs/Dialogs.Dialogs.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "ui/dialogs/Messaging.Dialogs.h"
#include "ui/dialogs/Messaging.Messages.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Recorder.Form", text);
}

QToolButton *Button(QWidget *parent, QAction *action)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("Button") + action->objectName());
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// The comment being edited travels through the registered window in this record.
TRecordEdit RecordEdit;
} // namespace

TFormRecorder::TFormRecorder(QWidget *owner, TRemote::TDelay delay)
    : QWidget(owner, Qt::Window), FRecorder(std::make_unique<TRecorder>()), FDelay(std::move(delay))
{
    setObjectName(QStringLiteral("FormRecorder"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Recorder"));
    FActionRecord = AddAction("ActionRecord", Tr("Aufzeichnung"), Tr("Aufzeichnung starten und stoppen"));
    FActionRecord->setCheckable(true);
    FActionSave = AddAction("ActionSave", Tr("Speichern"), Tr("Liste als Srcript speichern"));
    FActionExecute = AddAction("ActionExecute", Tr("Ausführen"), Tr("Aufzeichnung ausführen"));
    FActionComment = AddAction("ActionComment", Tr("Kommentar"), Tr("Kommentar einfügen"));
    FActionRemove = AddAction("ActionRemove", Tr("Entfernen"), Tr("Schritt entfernen"));
    FActionUp = AddAction("ActionUp", Tr("Nach oben"), Tr("Schritt nach oben schieben"));
    FActionDown = AddAction("ActionDown", Tr("Nach unten"), Tr("Schritt nach unten schieben"));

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
    FRecordList = new QListView(this);
    FRecordList->setObjectName(QStringLiteral("RecordList"));
    FRecordList->setModel(FRecorder.get());
    FRecordList->setWordWrap(true);
    layout->addWidget(FRecordList);
    auto *rows = new QHBoxLayout;
    for (QAction *action : {FActionComment, FActionRemove, FActionUp, FActionDown})
        rows->addWidget(Button(this, action));
    rows->addStretch();
    layout->addLayout(rows);
    FSaveDialog = new QFileDialog(this, Tr("Skript speichern"));
    FSaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    FSaveDialog->setOption(QFileDialog::DontUseNativeDialog);
    resize(520, 420);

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
    connect(FActionComment, &QAction::triggered, this, &TFormRecorder::InsertComment);
    connect(FActionRemove, &QAction::triggered, this, [this] { FRecorder->Delete(CurrentRow()); });
    connect(FActionUp, &QAction::triggered, this, [this] {
        const int row = CurrentRow();
        FRecorder->Move(row, -1);
        FRecordList->setCurrentIndex(FRecorder->index(std::max(row - 1, 0)));
    });
    connect(FActionDown, &QAction::triggered, this, [this] {
        const int row = CurrentRow();
        FRecorder->Move(row, 1);
        FRecordList->setCurrentIndex(FRecorder->index(std::min(row + 1, FRecorder->rowCount() - 1)));
    });
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(FRecorder.get(), signal, this, [this] {
            UpdateActions();
            FRecordList->scrollToBottom();
        });
    connect(FRecorder.get(), &QAbstractItemModel::modelReset, this, &TFormRecorder::UpdateActions);
    FRecEditSubscription = TDlgMessageRecEdit::Subscribe([](QObject *, TDlgMessageRecEdit &message) {
        message.Edit = message.Value;
        message.Confirmed = TFormRecEdit::Dialog(message.Edit);
    });

    FHooks = std::make_unique<TRecorderHooks>(this, *FRecorder);
    FActionRecord->setChecked(true);
    UpdateActions();
}

TFormRecorder::~TFormRecorder()
{
    TDlgMessageRecEdit::Unsubscribe(FRecEditSubscription);
    FExecution.reset();
    FHooks.reset();
    FRecordList->setModel(nullptr);
}

QAction *TFormRecorder::AddAction(const char *name, const QString &caption, const QString &hint)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    addAction(action);
    return action;
}

void TFormRecorder::UpdateActions()
{
    const bool has = FRecorder->HasRecords() && !FExecution;
    FActionSave->setEnabled(has);
    FActionExecute->setEnabled(has);
    FActionRemove->setEnabled(has);
    FActionUp->setEnabled(has);
    FActionDown->setEnabled(has);
}

int TFormRecorder::CurrentRow() const
{
    const QModelIndex current = FRecordList->currentIndex();
    return current.isValid() ? current.row() : FRecorder->rowCount() - 1;
}

void TFormRecorder::Save()
{
    const QString folder = QDir(CommonDataFolder()).filePath(QStringLiteral("Scripts"));
    QDir().mkpath(folder);
    QString fileName;
    const TFileFormat format =
        ExecSaveDialogFormatsIn(*FSaveDialog, {ftPy, ftPs1, ftAu3}, folder, fileName, QString());
    if (format != ftNone)
        FRecorder->Save(fileName, format);
}

void TFormRecorder::Execute()
{
    const bool recording = FHooks->Enabled();
    FHooks->SetExecution(true);
    if (recording)
        FHooks->Stop();
    FLastError.clear();
    FExecution = std::make_unique<TRemoteExecution>(FRecorder->Items(), FDelay);
    UpdateActions();
    const std::vector<const TRecordItem *> items = FRecorder->Items();
    FExecution->Execute(
        [this, items](const TRecordItem &item) {
            for (std::size_t row = 0; row < items.size(); ++row)
                if (items[row] == &item)
                    FRecordList->setCurrentIndex(FRecorder->index(int(row)));
        },
        [this, recording](std::exception_ptr error) {
            // Freed from the loop: the replay's last call is still on the stack.
            QMetaObject::invokeMethod(
                this,
                [this, recording, error] {
                    FExecution.reset();
                    if (recording)
                        FHooks->Start();
                    FHooks->SetExecution(false);
                    UpdateActions();
                    if (!error)
                        return;
                    try {
                        std::rethrow_exception(error);
                    } catch (const Exception &e) {
                        FLastError = e.message();
                    } catch (const std::exception &e) {
                        FLastError = QString::fromUtf8(e.what());
                    }
                    TMessageDialog::Error(FLastError);
                },
                Qt::QueuedConnection);
        });
}

void TFormRecorder::InsertComment()
{
    QString text;
    TLineType lineType = TLineType::ltNone;
    if (!TMessageDlg::RecordEdit(text, lineType))
        return;
    const int row =
        FRecordList->currentIndex().isValid() ? FRecordList->currentIndex().row() : FRecorder->rowCount();
    FRecorder->InsertAt(row, TRecordItem::CreateComment(text, lineType));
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
    FLineGroup->SetItems({Tr("keine"), Tr("einfach"), Tr("doppelt"), Tr("Zaun")});
    FMemo = new QPlainTextEdit(ClientArea());
    FMemo->setObjectName(QStringLiteral("Memo"));
    layout->addWidget(FLineGroup);
    layout->addWidget(FMemo);
    resize(380, 300);
}

void TFormRecEdit::showEvent(QShowEvent *event)
{
    UpdatePanelOC(*this, palette().color(QPalette::Window));
    FMemo->setPlainText(RecordEdit.Text);
    FLineGroup->SetItemIndex(int(RecordEdit.LineType));
    FMemo->setFocus();
    TFormOC::showEvent(event);
}

void TFormRecEdit::hideEvent(QHideEvent *event)
{
    RecordEdit.Text = FMemo->toPlainText();
    RecordEdit.LineType = TLineType(std::max(FLineGroup->ItemIndex(), 0));
    TFormOC::hideEvent(event);
}

bool TFormRecEdit::Dialog(TRecordEdit &recordEdit)
{
    RecordEdit = recordEdit;
    TFormManager *manager = TFormManager::Instance();
    const TModalResult result = manager ? manager->ShowForm(QStringLiteral("RecEdit"), QString()) : mrCancel;
    recordEdit = RecordEdit;
    return result == mrOk;
}

void RegisterRecorderForms(TFormManager &manager, TRemote::TDelay delay)
{
    manager.FormLook(QStringLiteral("Recorder")).FormClass = [delay](QWidget *owner) -> QWidget * {
        return new TFormRecorder(owner, delay);
    };
    manager.FormLook(QStringLiteral("RecEdit")).FormClass = TFormManager::FormClassOf<TFormRecEdit>();
}
