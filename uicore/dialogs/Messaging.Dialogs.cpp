/*
 * Turns plain calls from logic code into typed bus messages without a sender. The questions pack
 * their arguments into a payload, send it and return whether the answer was a confirmation, with
 * answer fields copied back to the caller; the creation notifications only pass a value on.
 */
#include "uicore/dialogs/Messaging.Dialogs.h"

#include "uicore/dialogs/Dialogs.Dialogs.h"
#include "uicore/dialogs/Messaging.Messages.h"

bool TMessageDlg::Confirm(TConfirmMsg &confirmMsg)
{
    return TDlgMessageConfirmExt::SendMessage(nullptr, confirmMsg);
}

bool TMessageDlg::Confirm(const QString &subject, bool &noMore)
{
    TConfirmMsg confirmMsg;
    confirmMsg.Confirm = cfNoSave;
    confirmMsg.Subject = subject;
    const bool confirmed = Confirm(confirmMsg);
    noMore = confirmMsg.NoMore;
    return confirmed;
}

bool TMessageDlg::Login(TLogin &login)
{
    return TDlgMessageLogin::SendMessage(nullptr, login);
}

bool TMessageDlg::RecordEdit(QString &text, TLineType &lineType)
{
    TRecordEdit edit{text, lineType};
    const bool confirmed = TDlgMessageRecEdit::SendMessage(nullptr, edit);
    // Copied back after a refusal too, so the result decides whether the values count.
    text = edit.Text;
    lineType = edit.LineType;
    return confirmed;
}

bool TMessageDlg::SaveAs(const QString &title, QString &fileName, TFileFormat format)
{
    TFileDialog dialog{title, fileName, format};
    const bool confirmed = TDlgMessageSaveAs::SendMessage(nullptr, dialog);
    fileName = dialog.FileName;
    return confirmed;
}

bool TMessageDlg::RuleForm(const QString &name, TRule *rule)
{
    // The form has to exist first: delivery happens inside the send and nothing is queued, so a
    // rule sent earlier would miss it.
    TMessageDialog::CreateForm(name);
    return TDlgDialogRule::SendMessage(nullptr, rule);
}

void TCreationDlg::Start(int steps)
{
    TMsgCreationStart::SendMessage(nullptr, steps);
}

void TCreationDlg::Step(const QString &text)
{
    TMsgCreationStep::SendMessage(nullptr, text);
}

void TCreationDlg::Error(const QString &errorMsg)
{
    TMsgCreationError::SendMessage(nullptr, errorMsg);
}

void TCreationDlg::Stop(const QStringList &properties)
{
    TMsgCreationStop::SendMessage(nullptr, properties);
}
