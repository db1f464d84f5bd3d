#pragma once

#include "foundation/base/ClassesX.Enums.h"

#include <QString>

// The kinds of files the processor writes and serves, known by their extension.
MORV_ENUM(TFileType, ftUnknown, ftEmpty, ftNone, ftText, ftXml, ftHtml, ftHta, ftMht, ftPdf, ftXps, ftChm,
          ftSvg, ftEmf, ftBmp, ftGif, ftJpeg, ftPing, ftIco, ftWave, ftMid, ftCss, ftJs, ftUndef);

// The type of a file by its extension, compared without case (".htm" and ".xhtml" are ftHtml, ".jpg" and
// ".jpe" ftJpeg); a name without extension gives ftNone, an extension of no listed type dflt.
TFileType FileTypeOfName(const QString &fileName, TFileType dflt);
// The extension of a file name with its dot; empty when the file part holds no dot.
QString FileExtension(const QString &fileName);
