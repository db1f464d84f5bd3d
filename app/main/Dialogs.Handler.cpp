/*
 * Connects the message types of the dialog bus to the message boxes, the form manager and the save
 * dialog. The constructor subscribes one handler per message type and keeps the returned ids in
 * FSubscriptions; the destructor gives each id back to the type it came from. Answers travel
 * inside the message object, in ModalResult, Confirmed or FileName, where the sender reads them
 * afterwards.
 */
#include "app/main/Dialogs.Handler.h"

#include "app/main/Dialogs.Vcl.h"
#include "ui/controls/FormManager.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "uicore/dialogs/Dialogs.Messages.h"
#include "uicore/dialogs/Messaging.Messages.h"

namespace {
// Positions in FSubscriptions. The order must match the initializer list in the constructor, or
// the destructor would hand an id to the wrong message type: subFile is 6, so TDlgMessageFileDlg
// has to be the seventh entry.
enum TSubscription
{
    subMessage,
    subWarning,
    subError,
    subException,
    subExt,
    subConfirm,
    subFile,
    subForm,
    subSaveAs
};

// Only foShow writes an answer; after the other operations, and when there is no form manager,
// ModalResult keeps what the sender put there.
void HandleForm(TDlgMessageForm &message)
{
    TFormManager *manager = TFormManager::Instance();
    if (!manager)
        return;
    const TFormCall &call = message.Value;
    switch (call.Op) {
    case foCreate:
        manager->CreateForm(call.Name);
        break;
    case foShow:
        message.ModalResult = manager->ShowForm(call.Name, call.Command);
        break;
    case foClose:
        manager->CloseForm(call.Name);
        break;
    case foDestroy:
        manager->DestroyForm(call.Name);
        break;
    }
}
} // namespace

TDialogHandlerVcl::TDialogHandlerVcl()
{
    FSubscriptions = {
        TDlgMessage::Subscribe([](QObject *, TDlgMessage &m) { TDialogsVcl::MessageDialog(m.Value); }),
        TDlgMessageWarning::Subscribe(
            [](QObject *, TDlgMessageWarning &m) { TDialogsVcl::WarningDialog(m.Value); }),
        TDlgMessageError::Subscribe(
            [](QObject *, TDlgMessageError &m) { TDialogsVcl::ErrorDialog(m.Value); }),
        // A caught exception that logic code reports is shown by its message, as an error.
        TDlgMessageException::Subscribe(
            [](QObject *, TDlgMessageException &m) { TDialogsVcl::ErrorDialog(m.GetText()); }),
        TDlgMessageExt::Subscribe(
            [](QObject *, TDlgMessageExt &m) { m.ModalResult = TDialogsVcl::MessageDialog(m.Value); }),
        TDlgMessageConfirm::Subscribe([](QObject *, TDlgMessageConfirm &m) {
            const TConfirmation &c = m.Value;
            // Only mrYes confirms; mrNo and the mrCancel of a box closed without a button both
            // give false.
            m.Confirmed = TDialogsVcl::MessageDialog(c.Question, c.Warning ? mtWarning : mtConfirmation,
                                                     c.Default, {mbYes, mbNo}) == mrYes;
        }),
        TDlgMessageFileDlg::Subscribe([](QObject *, TDlgMessageFileDlg &m) {
            const TFileDlg &f = m.Value;
            m.ModalResult =
                TDialogsVcl::MessageFileDlg(f.Msg, f.FileName, f.Format, f.DlgType, f.Buttons, f.Default);
        }),
        TDlgMessageForm::Subscribe([](QObject *, TDlgMessageForm &m) { HandleForm(m); }),
        TDlgMessageSaveAs::Subscribe([](QObject *, TDlgMessageSaveAs &m) {
            // The proposed name goes into the answer field first, because the dialog call is given
            // that field and not the one in Value.
            m.FileName = m.Value.FileName;
            m.Confirmed = ExecMessageSaveDialog(m.Value.Title, m.Value.Format, m.FileName);
        }),
    };
}

TDialogHandlerVcl::~TDialogHandlerVcl()
{
    TDlgMessage::Unsubscribe(FSubscriptions[subMessage]);
    TDlgMessageWarning::Unsubscribe(FSubscriptions[subWarning]);
    TDlgMessageError::Unsubscribe(FSubscriptions[subError]);
    TDlgMessageException::Unsubscribe(FSubscriptions[subException]);
    TDlgMessageExt::Unsubscribe(FSubscriptions[subExt]);
    TDlgMessageConfirm::Unsubscribe(FSubscriptions[subConfirm]);
    TDlgMessageFileDlg::Unsubscribe(FSubscriptions[subFile]);
    TDlgMessageForm::Unsubscribe(FSubscriptions[subForm]);
    TDlgMessageSaveAs::Unsubscribe(FSubscriptions[subSaveAs]);
}
