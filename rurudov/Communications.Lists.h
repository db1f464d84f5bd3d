#pragma once

#include "rurudov/Communications.h"

// The five settings of the port page, numbered 0 port, 1 baud rate, 2 data bits, 3 stop bits, 4 parity:
// their hints, their choices and the conversions between a field of TCommParam and a list position.
// Ports and baud rates are taken from the list as text, the others by position. No range checks here:
// TComm::SetParameter checks what the dialog hands over.

// The five hints in setting order.
QStringList GetCommSettingCaptions();
// The choices of settings 1 to 4 (the ports come from GetCommPortNames).
QStringList FillBaudRates();
QStringList FillDataBits();
// "1", 1.5 with the decimal separator of the user's number format, "2".
QStringList FillStopBits();
QStringList FillParities();

// The position to show: for settings 0 and 1 the position of the port name or of the baud rate's text
// in list (-1 when absent); for 2 to 4 computed from the field alone; 0 for another setting number.
int CommSettingIndex(int setting, const TCommParam &param, const QStringList &list);
// param with the choice stored into the setting's field: text for settings 0 and 1 (setting 1 raises
// EConvertError for a text that is no decimal integer), position for settings 2 to 4; unchanged for
// another setting number.
TCommParam SetCommSetting(int setting, TCommParam param, const QString &text, int position);
