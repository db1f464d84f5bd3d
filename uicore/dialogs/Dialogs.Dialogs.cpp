/*
 * Turns plain calls into messages on the dialog bus and hands back what a listener answered. The
 * calls pack their arguments into the payload of one message class and send it. The answer is read
 * as soon as sending returns, so a listener must set it during the call; with no listener a modal
 * result is mrNone and a confirmation false.
 */
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include "uicore/dialogs/Dialogs.Messages.h"

void TMessageDialog::Messsage(const QString &value)
{
    TDlgMessage::SendMessage(nullptr, value);
}

TModalResult TMessageDialog::Dialog(const QString &msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                    TMsgDlgBtn defaultButton)
{
    return TDlgMessageExt::SendMessage(
        nullptr, TDialogConfig{QString(), QString(), msg, dlgType, buttons, defaultButton});
}

void TMessageDialog::Warning(const QString &warnMsg)
{
    TDlgMessageWarning::SendMessage(nullptr, warnMsg);
}

void TMessageDialog::Error(const QString &errorMsg)
{
    TDlgMessageError::SendMessage(nullptr, errorMsg);
}

void TMessageDialog::Error(const std::exception &errorObj)
{
    // Only the address travels, which keeps the exception's real type; listeners must not hold it
    // beyond the call.
    TDlgMessageException::SendMessage(nullptr, &errorObj);
}

bool TMessageDialog::Confirm(const QString &question, bool warning)
{
    // Yes is the default button even for a warning.
    return TDlgMessageConfirm::SendMessage(nullptr, TConfirmation{question, warning, mbYes});
}

TModalResult TMessageDialog::FileDlg(const QString &msg, const QString &fileName, TDlgFormat dlgFormat,
                                     TMsgDlgType dlgType, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton)
{
    return TDlgMessageFileDlg::SendMessage(
        nullptr, TFileDlg{msg, fileName, dlgFormat, dlgType, buttons, defaultButton});
}

TModalResult TMessageDialog::FileError(const QString &msg, const QString &fileName, TDlgFormat dlgFormat,
                                       TMsgDlgType dlgType)
{
    // OK is the only button offered, so the result carries no choice.
    return FileDlg(msg, fileName, dlgFormat, dlgType, {mbOK}, mbOK);
}

void TMessageDialog::CreateForm(const QString &name)
{
    TDlgMessageForm::SendMessage(nullptr, TFormCall{name, QString(), foCreate});
}

TModalResult TMessageDialog::ShowForm(const QString &name, const QString &command)
{
    return TDlgMessageForm::SendMessage(nullptr, TFormCall{name, command, foShow});
}

void TMessageDialog::CloseForm(const QString &name)
{
    TDlgMessageForm::SendMessage(nullptr, TFormCall{name, QString(), foClose});
}
