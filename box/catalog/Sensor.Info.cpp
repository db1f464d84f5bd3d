/*
 * Answers attribute lookups for a sensor identity from an XML list that is parsed on first use.
 * The public lookups go through Find, which takes the lock, has the list loaded and runs up to
 * three XPath queries, from the most to the least specific. Each caller adds its own fallback for
 * a missing value. The bytes come from the replacement file if it is accepted, otherwise from the
 * embedded resource.
 */
#include "box/catalog/Sensor.Info.h"

#include "box/protocol/Sensor.Logger.h"
#include "foundation/base/Global.h"
#include "foundation/base/SharedFiles.h"
#include "foundation/xml/XmlEntities.h"

#include <QCoreApplication>
#include <QFile>

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <optional>

// The resources of a static library are registered by hand, from the global namespace.
static void InitSensorsResource()
{
    // A local static is initialized once, even with concurrent callers, so repeated calls register
    // nothing again.
    static const bool registered = [] {
        Q_INIT_RESOURCE(sensors);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {
// The identity number of the simulated box's force sensor.
constexpr uint16_t SimulatedSensor = 99;

// Far more than any list of assemblies; a larger file is no list.
constexpr qint64 MaxListSize = 4 * 1024 * 1024;

QByteArray ListBytes()
{
    // Any user may be able to put a file into the common data folder: only a list of root or of the
    // program's user replaces the built-in one.
    const QString replacement = CommonDataFolder() + QStringLiteral("Sensors.xml");
    try {
        // No value falls through to the built-in list without a message; a thrown refusal is
        // logged first.
        if (std::optional<QByteArray> bytes = ReadSharedFile(replacement, MaxListSize, soTrustedUser))
            return *bytes;
    } catch (const ESharedFile &refusal) {
        TLogger::Message(QCoreApplication::translate("Sensor.Info",
                                                     "Die Liste der Messaufbauten wird nicht gelesen, es "
                                                     "gilt die eingebaute: %1")
                             .arg(refusal.message()));
    }
    InitSensorsResource();
    QFile embedded(QStringLiteral(":/sensors/Sensors.xml"));
    return embedded.open(QIODevice::ReadOnly) ? embedded.readAll() : QByteArray();
}

bool ReadsTrue(const QString &text)
{
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    // Numbers count as true unless zero: "1" and " -1 " are true, while "0", "1.5" and an empty
    // text are false.
    bool number = false;
    const long long value = text.trimmed().toLongLong(&number);
    return number && value != 0;
}
} // namespace

TSensorInfo::TSensorInfo() : FDocument(nullptr, xmlFreeDoc)
{}

TSensorInfo::~TSensorInfo() = default;

void TSensorInfo::Load()
{
    if (FLoaded)
        return;
    // Set before reading, so a list that fails to load is not read again at every lookup.
    FLoaded = true;
    const QByteArray bytes = ListBytes();
    // The parser detects the encoding from the byte-order mark or the declaration.
    FDocument.reset(
        ReadBoundedXml(bytes, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

std::optional<QString> TSensorInfo::Select(const QString &path) const
{
    if (!FDocument)
        return std::nullopt;
    std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContext *)> context(xmlXPathNewContext(FDocument.get()),
                                                                          xmlXPathFreeContext);
    if (!context)
        return std::nullopt;
    // Relative paths start at the document node, so their first step is the root element
    // "assemblies".
    context->node = reinterpret_cast<xmlNodePtr>(FDocument.get());
    const QByteArray expression = path.toUtf8();
    std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObject *)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(expression.constData()), context.get()),
        xmlXPathFreeObject);
    // A missing attribute gives an empty node set and so no value; an attribute that is present
    // but empty gives an empty string, which keeps the callers' fallbacks from applying.
    if (!result || !result->nodesetval || result->nodesetval->nodeNr == 0)
        return std::nullopt;
    // The content is a copy that belongs to the caller; it is freed once the QString has taken its
    // own.
    xmlChar *content = xmlNodeGetContent(result->nodesetval->nodeTab[0]);
    QString value = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return value;
}

std::optional<QString> TSensorInfo::Find(const QString &attribute, const TId &id)
{
    // The simulated sensor is answered from constants, before the lock or the list is touched.
    if (id.IdNr == SimulatedSensor) {
        if (attribute == QLatin1String("name"))
            return QStringLiteral("Simulation");
        if (attribute == QLatin1String("fmax"))
            return QStringLiteral("2047");
        if (attribute == QLatin1String("cal"))
            return QStringLiteral("false");
        return QStringLiteral("???");
    }
    const std::lock_guard lock(FLock);
    Load();
    // The exact revision wins, then an entry for every revision, then an entry of any revision.
    // For id 12, revision 3, with one entry for vers 2 and one without vers, the second query
    // answers. Each query selects the attribute itself, so an exact entry that lacks it does not
    // stop the search.
    if (std::optional<QString> value = Select(QStringLiteral("assemblies/assembly[@id=%1 and @vers=%2]/@%3")
                                                  .arg(id.IdNr)
                                                  .arg(id.Revis)
                                                  .arg(attribute)))
        return value;
    if (std::optional<QString> value = Select(
            QStringLiteral("assemblies/assembly[@id=%1 and not (@vers)]/@%2").arg(id.IdNr).arg(attribute)))
        return value;
    return Select(QStringLiteral("assemblies/assembly[@id=%1]/@%2").arg(id.IdNr).arg(attribute));
}

QString TSensorInfo::Name(const TId &id)
{
    return Find(QStringLiteral("name"), id).value_or(QString::number(id.IdNr));
}

QString TSensorInfo::Name(uint16_t idNr)
{
    TId id;
    id.IdNr = idNr;
    return Name(id);
}

QString TSensorInfo::Fmax(const TId &id)
{
    return Find(QStringLiteral("fmax"), id).value_or(QStringLiteral("2000"));
}

bool TSensorInfo::Calib(const TId &id)
{
    const std::optional<QString> value = Find(QStringLiteral("cal"), id);
    return value && ReadsTrue(*value);
}
