/*
 * Builds paths as text from a result's numbers or from a name the user gives; only
 * ResolveMeasFileFormat looks at the disk. MeasFilePath stacks the optional folders on SensPath
 * and takes the last part from MeasFileBaseName, while NamedMeasFilePath cleans the name first and
 * derives the sub-folder from the cleaned text. Both end in MeasExtension, so one debug flag
 * switches the extension for both.
 */
#include "measurement/Files.Naming.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"
#include "foundation/base/PathUtils.h"
#include "measurement/Measure.Options.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

QString MeasExtension()
{
    return HasDebugFlag(debugKeinUpload_inXML) ? QStringLiteral(".qzd") : QStringLiteral(".qzdx");
}

bool IsAlphaNum(QChar c)
{
    // ASCII only, unlike QChar::isLetterOrNumber: an umlaut at either end of a name is trimmed
    // away.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

QString Digits(int value, int width)
{
    // The width is a minimum: 7 at width 3 gives 007, 1234 stays 1234. The cast turns a negative
    // value into ten digits without a sign.
    return QStringLiteral("%1").arg(static_cast<unsigned>(value), width, 10, QLatin1Char('0'));
}

} // namespace

QString MeasFileBaseName(int blockNr, const TErgebnis &ergebnis, const TMeasOptions &options)
{
    QString name;
    if (options.SensFlags.contains(sfSnInFileName))
        name = IdToStr(ergebnis.Sensor, false) + QLatin1Char(' ');
    name += Digits(blockNr, 3) + QLatin1Char(' ') + Digits(ergebnis.ID.Ident, 2);
    if (ergebnis.Auto == aMulti)
        name += QLatin1Char('.') + Digits(ergebnis.ID.Messung, 2);
    // The instance name comes from the command line: it is made a valid name part like every other.
    if (QString instance = InstanceName; MakeValidFileName(instance))
        name += QLatin1Char(' ') + instance;
    else if (InstanceNumber > 0)
        name += QLatin1Char(' ') + QString::number(InstanceNumber);
    return name;
}

QString MeasFilePath(int blockNr, const TErgebnis &ergebnis, const QString &subFolder,
                     const TMeasOptions &options)
{
    QString path = options.SensPath;
    if (!subFolder.isEmpty())
        path += QLatin1Char('/') + subFolder;
    if (options.SensFlags.contains(sfBlockPath))
        path += QLatin1Char('/') + Digits(blockNr, 6);
    QDateTime time;
    // The conversion fills time, so it must stand before the date comparison. A measurement dated
    // 1899-12-30, day zero of OLE dates, or earlier gets no date folder.
    if (options.SensFlags.contains(sfDatePath) && ZeitToDateTime(ergebnis.Zeitpunkt, time) &&
        time.date() > QDate(1899, 12, 30))
        path += QLatin1Char('/') + time.date().toString(QStringLiteral("yyyy-MM-dd"));
    return path + QLatin1Char('/') + MeasFileBaseName(blockNr, ergebnis, options) + MeasExtension();
}

bool MakeValidFileName(QString &text)
{
    // Runs from the back, so that a removal does not shift characters still to be visited.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == u'/' || c == u'\\' || c == u'|')
            text[i] = u'-';
        else if (c == u'"')
            text[i] = u'\'';
        else if (c == u'*' || c == u':')
            text[i] = u'.';
        else if (c == u'<' || c == u'>')
            text[i] = u' ';
        else if (c == u'?' || c.unicode() < 32)
            text.remove(i, 1);
    }
    // Must follow the replacements, which can leave marks at the ends: "*a/b?" becomes ".a-b" and
    // then "a-b".
    TrimNonAlphaNum(text);
    return !text.isEmpty();
}

void TrimNonAlphaNum(QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && !IsAlphaNum(text[first]))
        ++first;
    while (last > first && !IsAlphaNum(text[last - 1]))
        --last;
    text = text.mid(first, last - first);
}

QString MeasSubFolderName(const QString &name)
{
    QString text = name;
    // Names that differ only in their last three letters or digits share a folder: 12345 and 12399
    // both give 0012.
    for (int i = 0; i < 3 && !text.isEmpty(); ++i) {
        TrimNonAlphaNum(text);
        text.chop(1);
    }
    TrimNonAlphaNum(text);
    return text.rightJustified(4, QLatin1Char('0'));
}

QString NamedMeasFilePath(const QString &name, const QString &defaultPath)
{
    QString fileName = name;
    if (!MakeValidFileName(fileName))
        return QString();
    // A default path without a folder gives a path relative to the working folder, as it did.
    QString folder = ExtractFolder(defaultPath);
    // An empty folder stays empty, as a lone slash would point to the root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + MeasSubFolderName(fileName) + QLatin1Char('/') + fileName + MeasExtension();
}

TFileFormat ResolveMeasFileFormat(QString &path)
{
    const QString qzd = QStringLiteral("qzd");
    if (!QFileInfo::exists(path)) {
        const QString other =
            StripFileExt(path) +
            (QFileInfo(path).suffix().toLower() == qzd ? QStringLiteral(".qzdx") : QStringLiteral(".qzd"));
        if (QFileInfo::exists(other))
            path = other;
    }
    // Read after the possible swap, so the format fits the path handed back.
    return QFileInfo(path).suffix().toLower() == qzd ? ftQzd : ftQzdx;
}
