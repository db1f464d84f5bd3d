/*
 * Defines the dialog record hook and derives an exception message's text from the value's dynamic
 * type.
 */
#include "ui/Dialogs.Messages.h"

#include "foundation/base/Exceptions.h"

TDialogRecordHook DialogRecordHook;

QString TDlgMessageException::GetText() const
{
    if (const auto *own = dynamic_cast<const Exception *>(Value))
        return own->message();
    if (Value)
        return QString::fromUtf8(Value->what());
    return QStringLiteral("TObject");
}
