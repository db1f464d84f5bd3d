/*
 * Keeps one table row for each file kind and answers lookups from it. A kind finds its row by its
 * distance from ftQzdx, and a file name finds its kind by comparing its extension with the rows in
 * order. The functions that complete a file name take the same extension, but compare it with
 * letter case and also accept the row's masks.
 */
#include "foundation/startup/Files.Format.h"

#include "foundation/base/Exceptions.h"

#include <QCoreApplication>

// The rows must stand in the order of TFileFormat from ftQzdx to ftJs, since FileFormatDef finds
// them by position alone; a kind added to the enumeration needs its row at the same place.
// QT_TRANSLATE_NOOP only marks the captions for translation; Caption() looks them up.
const std::array<TFileFormatDef, 26> FileFormats = {{
    {"qzdx", "*.qzdx;*.qzd", QT_TRANSLATE_NOOP("Files.Format", "Morvellant Messdatei")},
    {"qzd", "*.qzd", QT_TRANSLATE_NOOP("Files.Format", "Morvellant Messdatei")},
    {"qzrx", "*.qzrx;*.qzr", QT_TRANSLATE_NOOP("Files.Format", "Morvellant Vorlage")},
    {"qzr", "*.qzr", QT_TRANSLATE_NOOP("Files.Format", "Morvellant Vorlage")},
    {"qzx", "*.qzx", QT_TRANSLATE_NOOP("Files.Format", "Messdaten")},
    {"html", "*.html;*.htm;*.xhtm", QT_TRANSLATE_NOOP("Files.Format", "HTML-Datei")},
    {"pdf", "*.pdf", QT_TRANSLATE_NOOP("Files.Format", "PDF-Datei")},
    {"", "*.png;*.jpg;*.jpeg;*.jpe;*.emf;*.wmf;*.bmp;*.ico",
     QT_TRANSLATE_NOOP("Files.Format", "Alle Bildtypen")},
    {"png", "*.png", QT_TRANSLATE_NOOP("Files.Format", "Ping Grafik")},
    {"jpg", "*.jpg;*.jpeg;*.jpe", QT_TRANSLATE_NOOP("Files.Format", "JPEG Grafik")},
    {"emf", "*.emf;*.wmf", QT_TRANSLATE_NOOP("Files.Format", "Erweiterte Metadatei")},
    {"bmp", "*.bmp;*.ico", QT_TRANSLATE_NOOP("Files.Format", "Bitmap Grafik")},
    {"txt", "*.txt", QT_TRANSLATE_NOOP("Files.Format", "Textdokument")},
    {"csv", "*.csv", QT_TRANSLATE_NOOP("Files.Format", "CSV-Datei")},
    {"json", "*.json", QT_TRANSLATE_NOOP("Files.Format", "JSON-Datei")},
    {"dfx", "*.dfx", QT_TRANSLATE_NOOP("Files.Format", "Q-DAS Datei")},
    {"ini", "*.ini", QT_TRANSLATE_NOOP("Files.Format", "Konfigurationsdatei")},
    {"xml", "*.xml", QT_TRANSLATE_NOOP("Files.Format", "XML-Datei")},
    {"accdb", "*.accdb;*.mdb", QT_TRANSLATE_NOOP("Files.Format", "Access Datenbankdatei")},
    {"mdb", "*.mdb;*.accdb", QT_TRANSLATE_NOOP("Files.Format", "Access Datenbankdatei")},
    {"sqlite", "*.sqlite", QT_TRANSLATE_NOOP("Files.Format", "SQLite Datenbankdatei")},
    {"udl", "*.udl", QT_TRANSLATE_NOOP("Files.Format", "Datenverküpfung")},
    {"py", "*.py", QT_TRANSLATE_NOOP("Files.Format", "Python Script")},
    {"ps1", "*.ps1", QT_TRANSLATE_NOOP("Files.Format", "PowerShell")},
    {"au3", "*.au3", QT_TRANSLATE_NOOP("Files.Format", "AutoId")},
    {"js", "*.js", QT_TRANSLATE_NOOP("Files.Format", "JScript")},
}};

namespace {

// The extension with its dot: from the last "." of the name part; empty without one.
QString ExtractExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot before the last "/" belongs to a folder, so "/x.qzd/readme" has no extension. Without
    // any "/" the second search gives -1 and the dot counts.
    if (dot < 0 || dot < fileName.lastIndexOf(QLatin1Char('/')))
        return QString();
    return fileName.mid(dot);
}

QString AsciiLower(QString text)
{
    // Only A to Z change, so the result depends neither on the locale nor on Unicode case rules.
    for (QChar &c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

} // namespace

QString TFileFormatDef::Caption() const
{
    // The context must be the one given to QT_TRANSLATE_NOOP in the table, or no translation is
    // found and the German source text is returned.
    return QCoreApplication::translate("Files.Format", CaptionSource);
}

const TFileFormatDef &FileFormatDef(TFileFormat format)
{
    // The check has to come before the subtraction: ftNone lies before ftQzdx and would give an
    // index outside the table.
    if (format < ftQzdx || format > ftJs)
        throw ERangeError();
    return FileFormats[std::size_t(format - ftQzdx)];
}

TFileFormat GetFileFormat(const QString &fileName)
{
    const QString extension = AsciiLower(ExtractExtension(fileName));
    // A lone "." must stop here: without its dot it is empty and would match the empty extension
    // of the ftImg row.
    if (extension.size() < 2)
        return ftNone;
    // Only the default extension is compared, not the masks, so "a.htm" gives ftNone although the
    // ftHtm row lists "*.htm".
    for (int format = ftQzdx; format <= ftJs; ++format)
        if (extension.mid(1) == QLatin1String(FileFormatDef(TFileFormat(format)).Ext))
            return TFileFormat(format);
    return ftNone;
}

void EnsureFormatExt(QString &fileName, const TFileFormatDef &row)
{
    const QString extension = ExtractExtension(fileName);
    const QString ownExtension = QLatin1Char('.') + QLatin1String(row.Ext);
    if (!extension.isEmpty()) {
        if (extension == ownExtension)
            return;
        // Whole masks are compared: for ftJpg, "x.jpeg" is kept because "*.jpeg" is in the list,
        // while "x.JPG" matches none and becomes "x.JPG.jpg".
        const QStringList masks = QString::fromLatin1(row.Masks).split(QLatin1Char(';'));
        if (masks.contains(QLatin1Char('*') + extension))
            return;
    }
    // A foreign extension is kept and added to, not replaced: "x.png" becomes "x.png.jpg" for
    // ftJpg.
    fileName += ownExtension;
}

void EnsureFileFormatExt(QString &fileName, TFileFormat format)
{
    // The row is looked up first, so ftNone raises before the name is touched.
    EnsureFormatExt(fileName, FileFormatDef(format));
}
