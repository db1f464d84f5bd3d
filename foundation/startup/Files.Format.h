#pragma once

#include "foundation/base/ClassesX.Enums.h"

#include <QString>
#include <array>

// The program's file kinds.
MORV_ENUM(TFileFormat, ftNone, ftQzdx, ftQzd, ftQzrx, ftQzr, ftQzx, ftHtm, ftPdf, ftImg, ftPng, ftJpg, ftEmf,
          ftBmp, ftTxt, ftCsv, ftJson, ftQdas, ftIni, ftXml, ftAcc, ftMdb, ftSQLi, ftUdl, ftPy, ftPs1, ftAu3,
          ftJs);

// One file kind: its default extension without the dot, its file-dialog masks separated by ";" and its
// display name (a German text that the language module may replace; see Caption()).
struct TFileFormatDef
{
    const char *Ext;
    const char *Masks;
    const char *CaptionSource;

    QString Caption() const;
};

// The rows of ftQzdx to ftJs; ftNone has none.
extern const std::array<TFileFormatDef, 26> FileFormats;

// The row of a kind; ftNone or a value outside the kinds raises ERangeError.
const TFileFormatDef &FileFormatDef(TFileFormat format);

// The kind whose default extension the file name has (letters A to Z in either case); ftNone for none.
TFileFormat GetFileFormat(const QString &fileName);

// Appends "." and the row's extension unless the name already ends in it or in one of the row's masks
// (letter case counts).
void EnsureFormatExt(QString &fileName, const TFileFormatDef &row);
void EnsureFileFormatExt(QString &fileName, TFileFormat format);
