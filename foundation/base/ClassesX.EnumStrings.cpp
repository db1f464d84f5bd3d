/*
 * Raises EEnumError with the unknown text placed in a translated message.
 */
#include "foundation/base/ClassesX.EnumStrings.h"

#include <QCoreApplication>

void EnumDetail::RaiseNotFound(const QString &text)
{
    throw EEnumError(QCoreApplication::translate("ClassesX", "Enum-String \"%1\" nicht vorhanden").arg(text));
}
