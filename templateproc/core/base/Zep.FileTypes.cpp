/*
 * Finds file types and MIME types by extension in one static table. FileExtension cuts the
 * extension off the name, and EntryOfName lowers its case and finds the row through a hash, from
 * which the type and MIME look-ups read. TypeName goes the other way and scans the table in order,
 * so the order of rows matters to it.
 */
#include "templateproc/core/base/Zep.FileTypes.h"

#include <QHash>

namespace {

struct TFileTypeEntry
{
    TFileType Type;
    // With the dot and in lower case, as EntryOfName looks it up; a row with capitals would never
    // be found.
    const char *Extension;
    const char *Mime;
};

// In the order of the types; a type's first row gives its name.
constexpr TFileTypeEntry FileTypeTable[] = {
    {ftText, ".txt", "text/plain"},
    {ftXml, ".xml", "text/xml"},
    {ftHtml, ".html", "text/html"},
    {ftHtml, ".htm", "text/html"},
    {ftHtml, ".xhtml", "text/html"},
    {ftHta, ".hta", "application/hta"},
    {ftMht, ".mht", "message/rfc822"},
    {ftPdf, ".pdf", "application/pdf"},
    {ftXps, ".xps", ""},
    {ftChm, ".chm", ""},
    {ftSvg, ".svg", ""},
    {ftEmf, ".emf", ""},
    {ftBmp, ".bmp", "image/bmp"},
    {ftGif, ".gif", "image/gif"},
    {ftJpeg, ".jpeg", "image/jpeg"},
    {ftJpeg, ".jpe", "image/jpeg"},
    {ftJpeg, ".jpg", "image/jpeg"},
    {ftPing, ".png", "image/png"},
    {ftIco, ".ico", ""},
    {ftWave, ".wav", "audio/wav"},
    {ftMid, ".mid", ""},
    {ftCss, ".css", ""},
    {ftJs, ".js", ""},
};

const QHash<QString, const TFileTypeEntry *> &ExtensionTable()
{
    // Built once on first use. The pointers stay valid because the rows they point to have static
    // storage.
    static const QHash<QString, const TFileTypeEntry *> table = [] {
        QHash<QString, const TFileTypeEntry *> result;
        for (const TFileTypeEntry &entry : FileTypeTable)
            result.insert(QLatin1String(entry.Extension), &entry);
        return result;
    }();
    return table;
}

const TFileTypeEntry *EntryOfName(const QString &fileName)
{
    // An extension that is not listed, or an empty one, gives a null pointer, which callers have
    // to test.
    return ExtensionTable().value(FileExtension(fileName).toLower());
}

} // namespace

QString FileExtension(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot in a directory name does not count: "a.b/c" has its slash at 3 and its dot at 1, so
    // the result is empty. Without either, both are -1 and the result is empty too. "a.tar.gz"
    // gives ".gz".
    return dot > slash ? fileName.mid(dot) : QString();
}

TFileType FileTypeOfName(const QString &fileName, TFileType dflt)
{
    // The default plays a different part here than in TFileTypeStrings::FileType: "readme" gives
    // ftNone here and dflt there, "a.foo" gives dflt here and ftUnknown there.
    if (FileExtension(fileName).isEmpty())
        return ftNone;
    const TFileTypeEntry *entry = EntryOfName(fileName);
    return entry ? entry->Type : dflt;
}

TFileType TFileTypeStrings::FileType(const QString &fileName, TFileType dflt)
{
    // Has to come before the extension test, which an empty name would also meet, giving dflt.
    if (fileName.isEmpty())
        return ftEmpty;
    if (FileExtension(fileName).isEmpty())
        return dflt;
    const TFileTypeEntry *entry = EntryOfName(fileName);
    return entry ? entry->Type : ftUnknown;
}

QString TFileTypeStrings::TypeName(TFileType type)
{
    for (const TFileTypeEntry &entry : FileTypeTable)
        if (entry.Type == type)
            return QLatin1String(entry.Extension);
    return QString();
}

QString TFileTypeStrings::ContentType(const QString &fileName)
{
    const TFileTypeEntry *entry = EntryOfName(fileName);
    return entry ? QLatin1String(entry->Mime) : QString();
}
