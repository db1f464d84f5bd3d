/*
 * Turns a DDE error code into a translated message; codes without a text of their own, such as
 * DdeErrNotProcessed, get the general one.
 */
#include "foundation/dde/DDE.Error.h"

#include <QCoreApplication>

QString DdeErrorText(unsigned code)
{
    const char *text = nullptr;
    switch (code) {
    case DdeErrLowMemory:
    case DdeErrMemoryError:
        text = "Wegen Speichermangel bei DDE ist ein Fehler aufgetreten ($0%1).";
        break;
    case DdeErrNoConvEstablished:
        text = "DDE-Fehler - Konversation konnte nicht eingerichtet werden ($0%1)";
        break;
    default:
        text = "DDE gab einen Fehler zurück ($0%1)";
    }
    // The code is put in as hexadecimal: 0x400A shows as "$400a".
    return QCoreApplication::translate("DDE.Error", text).arg(code, 0, 16);
}
