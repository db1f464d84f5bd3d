/*
 * Holds the recorder hook, empty until set, and the text reported for exceptions.
 */
#include "uicore/dialogs/Dialogs.Messages.h"

#include "foundation/base/Exceptions.h"

TDialogRecordHook DialogRecordHook;

QString TDlgMessageException::GetText() const
{
    if (Value)
        return ExceptionMessage(*Value);
    return QStringLiteral("TObject");
}
