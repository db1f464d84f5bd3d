/*
 * Words the deletion and discard questions and carries records to the bus and back. Each send
 * builds a message from the caller's record, delivers it and then copies the answer out, so the
 * message lives only for the duration of the call.
 */
#include "uicore/dialogs/Messaging.Messages.h"

#include <QCoreApplication>

QString TDlgMessageConfirmExt::GetText() const
{
    if (Value.Confirm == cfNoSave)
        return QCoreApplication::translate("Messaging.Messages",
                                           "Die Änderungen gehen verloren. Fortfahren?");
    return QCoreApplication::translate("Messaging.Messages", "Wirklich löschen?");
}

bool TDlgMessageConfirmExt::SendMessage(QObject *sender, TConfirmMsg &confirmMsg)
{
    TDlgMessageConfirmExt message(confirmMsg);
    Deliver(sender, message);
    // NoMore is the one field handed back here, unlike the sends below, which replace the whole
    // record.
    confirmMsg.NoMore = message.Value.NoMore;
    return message.Confirmed;
}

bool TDlgMessageLogin::SendMessage(QObject *sender, TLogin &login)
{
    TDlgMessageLogin message(login);
    Deliver(sender, message);
    login = message.Login;
    return message.Confirmed;
}

bool TDlgMessageRecEdit::SendMessage(QObject *sender, TRecordEdit &edit)
{
    TDlgMessageRecEdit message(edit);
    Deliver(sender, message);
    edit = message.Edit;
    return message.Confirmed;
}
