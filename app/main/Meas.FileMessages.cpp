/*
 * Shows a document's file message as a dialog; any name form but short counts as normal, any kind
 * but warning as error.
 */
#include "app/main/Meas.FileMessages.h"

#include "measurement/Files.Meas.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

void ShowFileMessage(const TFileMessage &message)
{
    TMessageDialog::FileError(message.Msg, message.FileName,
                              message.Name == TFileMessage::nmShort ? mfShort : mfNorm,
                              message.Kind == TFileMessage::fmWarning ? mtWarning : mtError);
}
