/*
 * Converts the menu record's short texts to and from Windows-1252 and turns errors into messages
 * and back at the plug-in boundary.
 */
#include "plugins/interface/PlugIn.Types.h"

#include "foundation/base/CodePage.h"
#include "foundation/base/Exceptions.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

QString TShortString::ToString() const
{
    return Win1252ToString(QByteArrayView(Text, Length));
}

void TShortString::Assign(QStringView text)
{
    // One byte per character in this code page, so cutting the bytes never splits a character.
    const QByteArray bytes = StringToWin1252(text);
    // Limited before the cast: 300 bytes give 255, where a bare cast would wrap to 44.
    Length = std::uint8_t(std::min<qsizetype>(bytes.size(), sizeof(Text)));
    // Clears what a longer earlier text left behind.
    std::memset(Text, 0, sizeof(Text));
    std::memcpy(Text, bytes.constData(), Length);
}

QString PlugInDetail::CurrentMessage(const std::exception_ptr &error)
{
    if (const std::exception *caught = ExceptionOf(error))
        return ExceptionMessage(*caught);
    return QCoreApplication::translate("PlugIn.Types", "Unbekannter Fehler im Plug-In");
}

void PlugInCheck(const TPiStatus &status)
{
    if (status.Failed)
        throw EPlugInError(status.Error);
}
