/*
 * Builds the choice lists for the serial port settings and converts between a field of TCommParam
 * and its place in a list. Lists and conversions depend on each other: a position in the stop bit
 * or parity list is the stored number itself, and the data bits are shifted by 4 because their
 * list starts there.
 */
#include "rurudov/Communications.Lists.h"

#include <QCoreApplication>
#include <QLocale>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Communications", text);
}
} // namespace

QStringList GetCommSettingCaptions()
{
    return {Tr("Serieller Port für die Kommunikation"), Tr("Anzahl der Bits pro Sekunde"),
            Tr("Anzahl der Datenbits"), Tr("Anzahl der Stoppbits"), Tr("Paritätsprüfung")};
}

QStringList FillBaudRates()
{
    QStringList list;
    for (const int rate :
         {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000})
        list << QString::number(rate);
    return list;
}

QStringList FillDataBits()
{
    QStringList list;
    for (int bits = 4; bits <= 8; ++bits)
        list << QString::number(bits);
    return list;
}

QStringList FillStopBits()
{
    return {QStringLiteral("1"), QLocale().toString(1.5, 'g', 3), QStringLiteral("2")};
}

// The order must match the Parities table in TComm::Open, which is indexed with the same number; a
// new entry in between would change the meaning of stored settings.
QStringList FillParities()
{
    return {Tr("Keine"), Tr("Ungerade"), Tr("Gerade"), Tr("Markierung"), Tr("Leerzeichen")};
}

int CommSettingIndex(int setting, const TCommParam &param, const QStringList &list)
{
    switch (setting) {
    case 0:
        return int(list.indexOf(param.Port));
    case 1:
        return int(list.indexOf(QString::number(param.BaudRate)));
    case 2:
        // 8 data bits give position 4, the fifth entry; SetCommSetting adds the 4 again.
        return param.DataBits - 4;
    case 3:
        return param.StopBits;
    case 4:
        return param.Parity;
    default:
        return 0;
    }
}

// Works on its own copy of param, so the caller's settings stay as they were when the conversion
// throws.
TCommParam SetCommSetting(int setting, TCommParam param, const QString &text, int position)
{
    switch (setting) {
    case 0:
        param.Port = text;
        break;
    case 1: {
        bool ok = false;
        const int rate = text.toInt(&ok);
        if (!ok)
            throw EConvertError(
                QCoreApplication::translate("Communications", "'%1' ist kein gültiger Integerwert")
                    .arg(text));
        param.BaudRate = rate;
        break;
    }
    case 2:
        param.DataBits = position + 4;
        break;
    case 3:
        param.StopBits = position;
        break;
    case 4:
        param.Parity = position;
        break;
    default:
        break;
    }
    return param;
}
