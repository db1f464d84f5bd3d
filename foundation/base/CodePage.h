#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Windows-1252, the code page of the single-byte texts in box records, stored files and registry
// values written by earlier versions of the program.

// Every byte to its character; the five bytes the code page leaves undefined map to the control
// characters of the same number, as the original platform did.
QString Win1252ToString(QByteArrayView bytes);

// Every character to its byte; a character the code page cannot hold becomes "?" (one per code
// point, also for characters outside the basic plane).
QByteArray StringToWin1252(QStringView text);

// A fixed-width text field of a record: the text up to the first zero byte.
QString DecodeFixedText(QByteArrayView field);

// A fixed-width text field of a record: exactly width bytes, cut or filled with zero bytes.
QByteArray EncodeFixedText(QStringView text, qsizetype width);
