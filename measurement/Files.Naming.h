#pragma once

#include "box/protocol/Sensor.Types.h"
#include "foundation/startup/Files.Format.h"

#include <QString>

struct TMeasOptions;

// Names and folders of measurement files: uploaded measurements are filed under names built from the
// box's own data, a user-given name becomes a file name and a sub-folder, and a measurement file's
// format follows its extension. Paths use "/"; no folder is created here.

// "<sensor> " (with sfSnInFileName) + block and ident ("%.3u %.2u", or "%.3u %.2u.%.2u" with the
// measurement number for a multiple measurement), then " " and the instance name (made valid as by
// MakeValidFileName) or, when that leaves nothing, the instance number (above 0).
QString MeasFileBaseName(int blockNr, const TErgebnis &ergebnis, const TMeasOptions &options);

// SensPath[/subFolder][/block as six digits (sfBlockPath)][/yyyy-mm-dd of the measurement
// (sfDatePath)]/base name, with ".qzdx" or, under debugKeinUpload_inXML, ".qzd".
QString MeasFilePath(int blockNr, const TErgebnis &ergebnis, const QString &subFolder,
                     const TMeasOptions &options);

// Replaces or deletes the characters file names may not hold (slash, backslash and bar become "-",
// the quotation mark "'", asterisk and colon ".", "<" and ">" a blank; control characters and "?"
// go), then TrimNonAlphaNum. False when nothing is left.
bool MakeValidFileName(QString &text);

// Removes every character other than 0-9, A-Z and a-z from both ends.
void TrimNonAlphaNum(QString &text);

// The name cut back by up to three trailing characters (trimmed before each cut), padded on the left
// with "0" to four characters: AB12-345 gives AB12, 7-1 gives 0000.
QString MeasSubFolderName(const QString &name);

// The folder of defaultPath, the sub-folder of the name and the name with the measurement extension;
// empty when the name gives no valid file name.
QString NamedMeasFilePath(const QString &name, const QString &defaultPath);

// ftQzd for ".qzd", else ftQzdx. When the file is missing but the one with the other measurement
// extension (".qzdx" for ".qzd", ".qzd" for any other) exists, path changes to that one.
TFileFormat ResolveMeasFileFormat(QString &path);
