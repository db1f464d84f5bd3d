/*
 * Finds the type of a file from its name alone; no file is opened. FileTypeOfName cuts the
 * extension with FileExtension, lowers its case and looks it up in a table built on first use.
 */
#include "templateproc/core/Zep.FileTypes.h"

#include <QHash>

namespace {

const QHash<QString, TFileType> &ExtensionTable()
{
    static const QHash<QString, TFileType> table = {
        {QStringLiteral(".txt"), ftText},   {QStringLiteral(".xml"), ftXml},
        {QStringLiteral(".html"), ftHtml},  {QStringLiteral(".htm"), ftHtml},
        {QStringLiteral(".xhtml"), ftHtml}, {QStringLiteral(".hta"), ftHta},
        {QStringLiteral(".mht"), ftMht},    {QStringLiteral(".pdf"), ftPdf},
        {QStringLiteral(".xps"), ftXps},    {QStringLiteral(".chm"), ftChm},
        {QStringLiteral(".svg"), ftSvg},    {QStringLiteral(".emf"), ftEmf},
        {QStringLiteral(".bmp"), ftBmp},    {QStringLiteral(".gif"), ftGif},
        {QStringLiteral(".jpeg"), ftJpeg},  {QStringLiteral(".jpe"), ftJpeg},
        {QStringLiteral(".jpg"), ftJpeg},   {QStringLiteral(".png"), ftPing},
        {QStringLiteral(".ico"), ftIco},    {QStringLiteral(".wav"), ftWave},
        {QStringLiteral(".mid"), ftMid},    {QStringLiteral(".css"), ftCss},
        {QStringLiteral(".js"), ftJs},
    };
    return table;
}

} // namespace

QString FileExtension(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Without a dot both searches may give -1, and the comparison fails. In "a.b/readme" the dot
    // at 1 lies before the slash at 3, so the result is empty; "x.tar.gz" gives ".gz".
    return dot > slash ? fileName.mid(dot) : QString();
}

TFileType FileTypeOfName(const QString &fileName, TFileType dflt)
{
    // The keys of the table are in lower case, so the lookup depends on this conversion. A name
    // ending in a dot has the extension "." and gets dflt, not ftNone.
    const QString extension = FileExtension(fileName).toLower();
    if (extension.isEmpty())
        return ftNone;
    return ExtensionTable().value(extension, dflt);
}
