/*
 * Maps a file name to a MIME type in two steps: the extension table answers first, and a switch
 * over the file type fills in where the table holds an empty type.
 */
#include "templateproc/core/base/Zep.ContentTypes.h"

#include "templateproc/core/base/Zep.FileTypes.h"

QString WebContentType(const QString &fileName)
{
    const QString known = TFileTypeStrings::ContentType(fileName);
    if (!known.isEmpty())
        return known;
    switch (TFileTypeStrings::FileType(fileName, ftNone)) {
    case ftCss:
        return QStringLiteral("text/css");
    case ftJs:
        return QStringLiteral("text/javascript");
    case ftSvg:
        return QStringLiteral("image/svg+xml");
    case ftIco:
        return QStringLiteral("image/vnd.microsoft.icon");
    case ftEmf:
        return QStringLiteral("image/emf");
    // Also reached by .xps, .chm and .mid, which the table lists without a MIME type.
    default:
        return QString();
    }
}
