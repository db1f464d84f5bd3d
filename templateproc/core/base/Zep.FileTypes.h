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

// The file types with their extensions and MIME types, as media are served and packed.
class TFileTypeStrings
{
public:
    // ftEmpty for an empty name; dflt for a name without extension; ftUnknown for an extension of no
    // listed type. Extensions are compared without case.
    static TFileType FileType(const QString &fileName, TFileType dflt);
    // The first extension of a type with its dot (".html" for ftHtml); empty for ftNone and the types
    // without extension.
    static QString TypeName(TFileType type);
    // The MIME type of the file's type ("message/rfc822" for ".mht"); empty for types without one.
    static QString ContentType(const QString &fileName);
};
