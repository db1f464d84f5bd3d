/*
 * Holds the name tables and text helpers behind the template processor's shared types. The filter
 * classes decide how enumeration identifiers become names and how a lookup treats case and empty
 * text; TSrcTypeStrings builds its extension table on one of them, and SrcFileTypeOf looks file
 * names up there. Version names convert both ways through one array, and both path helpers rely on
 * FileNameStart to tell a file's dot from a folder's.
 */
#include "templateproc/core/base/Zep.Types.h"

#include "templateproc/core/base/Zep.Errors.h"

#include <QCoreApplication>

#include <exception>

const TBoolStrings &DefaultBoolStrings()
{
    static const TBoolStrings words = {QStringLiteral("false"), QStringLiteral("true")};
    return words;
}

TEnumFindOptions TZelFilter::Options() const
{
    return {efoCaseSensitive, efoDefaultEmpty};
}

TEnumFindOptions TZelOptionFilter::Options() const
{
    return {efoCaseSensitive};
}

QString TSrcTypeFilter::Filter(const QString &identifier) const
{
    // stJsonFile has 10 characters, so 4 are taken from position 2 and give ".JSON"; stNull has 6,
    // which leaves none and gives ".". A five-character identifier would make the length -1, which
    // mid reads as the whole rest.
    return QLatin1Char('.') + identifier.mid(2, identifier.size() - 6).toUpper();
}

TEnumFindOptions TSrcTypeFilter::Options() const
{
    return {efoDefaultEmpty, efoDefaultAny};
}

void TSrcTypeStrings::FillNames()
{
    TEnumStrings::FillNames();
    const struct
    {
        TSrcFileType type;
        const char *extension;
    } further[] = {
        {stXmlFile, ".XSD"},  {stHtmFile, ".HTML"}, {stHtmFile, ".XHTML"}, {stMdbFile, ".ACCDB"},
        {stXlsFile, ".XLSX"}, {stXlsFile, ".XLSM"}, {stXlsFile, ".XLSB"},  {stMdFile, ".MARKDOWN"},
    };
    for (const auto &entry : further)
        AddString(QLatin1String(entry.extension), entry.type);
}

namespace {

bool StartsWithAny(const QString &name, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes)
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

// Indexed directly by the TZelVers value, so the entries must keep the order and count of that
// enumeration.
const char *const VersionNames[] = {"1.0", "2.0", "3.0"};

// Where the file name of a path begins: behind its last "/", "\\" or ":".
qsizetype FileNameStart(const QString &path)
{
    // lastIndexOf gives -1 for a missing separator, so a bare file name starts at 0.
    return 1 + std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')),
                         path.lastIndexOf(QLatin1Char(':'))});
}

} // namespace

bool IsUrlName(const QString &name)
{
    return StartsWithAny(name, {"res://", "http://", "https://", "ftp://", "file://"});
}

bool IsNullName(const QString &name)
{
    return StartsWithAny(name, {"null:"});
}

QString ExceptMessage()
{
    const std::exception *error = ExceptionOf(std::current_exception());
    return error ? ExceptionMessage(*error) : QString();
}

TZelVers StrToZelVers(const QString &text)
{
    for (int ordinal = vers10; ordinal <= vers30; ++ordinal)
        if (text == QLatin1String(VersionNames[ordinal]))
            return TZelVers(ordinal);
    throw EZelError(
        QCoreApplication::translate("Zep.Types", "Die ZEL Sprachversion \"%1\" ist nicht definiert")
            .arg(text));
}

QString ZelVersName(TZelVers version)
{
    return QLatin1String(VersionNames[version]);
}

QString UpperFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.front().toUpper() + text.mid(1);
}

QString ExtractBaseName(const QString &path)
{
    const QString name = path.mid(FileNameStart(path));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString IsoTimeStamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

bool SrcFileTypeOf(const QString &fileName, TSrcFileType &type)
{
    type = stNull;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Covers a missing dot (-1) as well as one in a folder name: in "/data.d/file" the dot is at 5
    // and the file name starts at 8.
    if (dot < FileNameStart(fileName))
        return false;
    return TSrcTypeStrings::Decode(fileName.mid(dot), type);
}
