/*
 * Gives template processor objects their common ground: loading documents and texts, reading and
 * writing attributes in the object's own namespace, and saving logs. Init fills the selection
 * namespaces that CreateDom hands to new documents, and Done drops them with FDoc, so Init has to
 * come before CreateDom for its prefixes to be known. The session supplies folders, switches and
 * permission to save. Load failures leave here as exceptions, built from the parse error that the
 * document itself only records.
 */
#include "templateproc/core/xml/Zep.Base.h"

#include "foundation/base/Versions.h"
#include "templateproc/core/base/LocalTime.h"
#include "templateproc/core/base/Zep.Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/tree.h>

#include <mutex>

#include <pwd.h>
#include <unistd.h>

namespace {

// getpwuid opens and reads the user database on every call, which cost a run of a small template more
// than some of its rules; the name of an account is kept per effective user once it was found.
QString UserName()
{
    static std::mutex lock;
    static uid_t knownUser = 0;
    static QString knownName;
    // The effective user counts, so a process that changes its user gets the new name on the next
    // call.
    const uid_t user = geteuid();
    // The lock also covers getpwuid, whose result lies in storage that the next call may
    // overwrite.
    const std::lock_guard guard(lock);
    // An empty name marks that nothing is stored yet; knownUser cannot tell, as 0 is a valid user.
    if (knownName.isEmpty() || knownUser != user) {
        const passwd *entry = getpwuid(user);
        // The answer from the environment is not kept, so the next call asks the user database
        // again.
        if (!entry)
            return qEnvironmentVariable("USER");
        knownName = QString::fromLocal8Bit(entry->pw_name);
        knownUser = user;
    }
    return knownName;
}

} // namespace

bool IsResUrl(const QString &name)
{
    return name.startsWith(QLatin1String("res://"), Qt::CaseInsensitive);
}

bool IsResName(const QString &name)
{
    return IsResUrl(name) && !ResNameOf(name).contains(QLatin1Char('/')) &&
           !ResNameOf(name).contains(QLatin1Char('\\'));
}

QString ResNameOf(const QString &name)
{
    return name.mid(6);
}

TZelBase::TZelBase(IBaseSession &session, const QString &namespaceUri)
    : FNamespace(namespaceUri), FSession(session)
{}

TZelBase::~TZelBase() = default;

void TZelBase::Init()
{
    // Running Init twice does no harm, because Add answers the existing entry for an equal pair.
    FNamespaces.Add(QStringLiteral("zel"), QLatin1String(ZelNamespace));
    FNamespaces.Add(QStringLiteral("h"), QLatin1String(XhtmlNamespace));
}

void TZelBase::Done()
{
    FDoc.reset();
    FNamespaces.Clear();
}

std::unique_ptr<TXMLDOMDocument> TZelBase::CreateDom() const
{
    auto document = std::make_unique<TXMLDOMDocument>();
    document->SetPreserveWhiteSpace(FSession.PreserveWS());
    // The document takes a copy, so prefixes added to FNamespaces later do not reach it.
    document->SetSelectionNamespaces(FNamespaces);
    document->SetUrlTimeout(FUrlTimeout);
    return document;
}

void TZelBase::AddHeaderInstructions(TXMLDOMDocument &document, const QString &programId)
{
    xmlDoc *doc = document.Doc();
    // The document owns its version string and frees it with xmlFree, so the new one must come
    // from libxml2's allocator.
    xmlFree(const_cast<xmlChar *>(doc->version));
    doc->version = xmlStrdup(BAD_CAST "1.0");
    const QByteArray data = QStringLiteral("progid=\"%1\"").arg(programId).toUtf8();
    xmlNode *instruction = xmlNewDocPI(doc, BAD_CAST "zel-app", BAD_CAST data.constData());
    if (!instruction)
        throw std::bad_alloc();
    // The instruction has to stand before the root element; without a root it becomes the last
    // child of the document so far. Each call adds another one.
    if (xmlNode *root = document.DocumentElement())
        xmlAddPrevSibling(root, instruction);
    else
        xmlAddChild(reinterpret_cast<xmlNode *>(doc), instruction);
}

void TZelBase::SetAttribute(xmlNode *element, const QString &name, const QString &dflt, const QString &value)
{
    // With neither value nor default nothing is written, and an attribute already there keeps its
    // old value.
    if (!element || (value.isEmpty() && dflt.isEmpty()))
        return;
    const QByteArray key = name.toUtf8();
    const QByteArray uri = FNamespace.toUtf8();
    xmlAttr *attr = xmlHasNsProp(element, BAD_CAST key.constData(),
                                 FNamespace.isEmpty() ? nullptr : BAD_CAST uri.constData());
    // A missing attribute is created and linked first, so that the call below can take name and
    // namespace from attr in both cases.
    if (!attr) {
        attr = reinterpret_cast<xmlAttr *>(CreateNode(XML_ATTRIBUTE_NODE, name));
        xmlAddChild(element, reinterpret_cast<xmlNode *>(attr));
    }
    const QByteArray text = (value.isEmpty() ? dflt : value).toUtf8();
    // The text is stored as plain characters, so an ampersand in it needs no escaping by the
    // caller.
    xmlSetNsProp(element, attr->ns, attr->name, BAD_CAST text.constData());
}

QString TZelBase::GetAttribute(const xmlNode *node, const QString &name, const QString &dflt) const
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return dflt;
    const QByteArray key = name.toUtf8();
    const QByteArray uri = FNamespace.toUtf8();
    const xmlAttr *attr = xmlHasNsProp(node, BAD_CAST key.constData(),
                                       FNamespace.isEmpty() ? nullptr : BAD_CAST uri.constData());
    // The default stands in only for a missing attribute; one that is present but empty gives an
    // empty text.
    if (!attr)
        return dflt;
    xmlChar *text = xmlNodeListGetString(node->doc, attr->children, 1);
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(text));
    xmlFree(text);
    return result;
}

QString TZelBase::ExpandName(const QString &fileName) const
{
    // An absolute name stays where it points. With the template folder "/t/a", the name "../b.xml"
    // becomes "/t/b.xml".
    return QDir::cleanPath(QDir(FSession.TemplateFolder()).absoluteFilePath(fileName));
}

void TZelBase::LoadFromFile(const QString &kind, TXMLDOMDocument &document, QString &fullName,
                            TTextEncoding &encoding, const QString &fileName)
{
    // Stays empty for resources, which have no place in the file system.
    fullName.clear();
    // This test must come before IsResUrl, which is true for these names as well. A name without a
    // module is looked up in the resources of ModuleName.
    if (IsResName(fileName)) {
        QFile resource(ModuleResourcePath(QLatin1String(ModuleName), ResNameOf(fileName)));
        if (!resource.open(QIODevice::ReadOnly))
            throw EReadError(
                QCoreApplication::translate("Zep.Base", "Die Ressource \"%1\" ist nicht vorhanden")
                    .arg(ResNameOf(fileName)));
        const QByteArray text = resource.readAll();
        encoding = EncodingOfPreamble(text);
        if (!document.LoadXml(text, fileName))
            throw EDomError(document.ParseError(), kind, fileName);
        return;
    }
    if (IsResUrl(fileName)) {
        LoadDocUrl(kind, document, fileName);
        encoding = DocEncoding(document);
        return;
    }
    LoadDocFile(kind, document, fullName, fileName);
    // The content of a URL is not fetched again, so its encoding comes from the document; a file
    // is opened a second time for its first bytes.
    encoding = IsUrlName(fileName) ? DocEncoding(document) : FileEncoding(fileName);
}

void TZelBase::LoadFromFile(const QString &kind, TXMLDOMDocument &document, const QString &fileName)
{
    QString fullName;
    TTextEncoding encoding = teUnknown;
    LoadFromFile(kind, document, fullName, encoding, fileName);
}

void TZelBase::LoadFromText(const QString &kind, TXMLDOMDocument &document, TTextEncoding &encoding,
                            const QByteArray &text)
{
    encoding = EncodingOfPreamble(text);
    // Text has no file name, so the error carries an empty one and the document gets no base URL.
    if (!document.LoadXml(text))
        throw EDomError(document.ParseError(), kind, QString());
}

void TZelBase::LoadFromText(const QString &kind, TXMLDOMDocument &document, const QByteArray &text)
{
    TTextEncoding encoding = teUnknown;
    LoadFromText(kind, document, encoding, text);
}

void TZelBase::LoadDocFile(const QString &kind, TXMLDOMDocument &document, QString &fullName,
                           const QString &fileName)
{
    // Set before loading, so the caller knows the full name even when the load throws.
    fullName = IsUrlName(fileName) ? fileName : ExpandName(fileName);
    if (!document.Load(fullName))
        throw EDomError(document.ParseError(), kind, fullName);
}

void TZelBase::LoadDocUrl(const QString &kind, TXMLDOMDocument &document, const QString &url)
{
    // The document may come from elsewhere than CreateDom and still carry another time-out.
    document.SetUrlTimeout(FUrlTimeout);
    if (!document.Load(url))
        throw EDomError(document.ParseError(), kind, url);
}

QString TZelBase::LoadTextFile(const QString &fileName, QString &fullName, TTextEncoding withoutMark) const
{
    fullName = ExpandName(fileName);
    auto file = std::make_unique<QFile>(fullName);
    if (!file->open(QIODevice::ReadOnly))
        throw EReadError(
            QCoreApplication::translate("Zep.Base", "Die Datei \"%1\" kann nicht gelesen werden: %2")
                .arg(fullName, file->errorString()));
    // Peeking leaves the read position at the start, so the byte-order mark is still in the stream
    // for StreamToTextEnc. Three bytes suffice for the UTF-8 mark, and withoutMark applies only
    // when no mark is found.
    TTextEncoding encoding = EncodingOfPreamble(file->peek(3)) == teAnsi ? withoutMark : teUnknown;
    return StreamToTextEnc(std::move(file), encoding);
}

TTextEncoding TZelBase::FileEncoding(const QString &fileName) const
{
    if (fileName.isEmpty())
        return teUnknown;
    QFile file(ExpandName(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(
            QCoreApplication::translate("Zep.Base", "Die Datei \"%1\" kann nicht gelesen werden: %2")
                .arg(file.fileName(), file.errorString()));
    // Only a byte-order mark is looked at: a file that states its encoding just in the XML
    // declaration answers teAnsi.
    return EncodingOfPreamble(file.read(3));
}

TTextEncoding TZelBase::DocEncoding(const TXMLDOMDocument &document)
{
    return document.Encoding();
}

void TZelBase::WriteSysInfo(xmlNode *element)
{
    const TSysInfo info = FSession.SysInfo();
    // Without a valid time stamp from the session the current time is used, and the conversion to
    // UTC below applies to either.
    QDateTime stamp = info.TimeStamp.isValid() ? info.TimeStamp : QDateTime::currentDateTime();
    if (info.SourceAsUtc)
        stamp = LocalToUtc(stamp);
    const QString program = QCoreApplication::applicationFilePath();
    // As the default for every attribute it makes SetAttribute skip empty values, so an unknown
    // title leaves no empty "title" behind.
    const QString empty;
    const std::pair<const char *, QString> attributes[] = {
        {"name", ExtractBaseName(info.TargetName)},
        {"version", info.Version},
        {"template", info.Template},
        {"target", info.Target},
        {"source.input", info.SourceFolder},
        {"document.output", info.TargetFolder},
        {"template.input", info.TemplateFolder},
        {"include.input", info.IncludeFolder},
        {"provide.input", info.MediaFolder},
        {"plugin.imput", info.PluginFolder},
        {"provide.output", info.ProviderFolder},
        {"report.output", info.ReportFolder},
        {"workdir", QDir::currentPath()},
        {"zelvers", ZelVersName(info.ZelVers)},
        {"procname", QStringLiteral("ZEL-Processor")},
        {"procvers", info.ProcVersion},
        {"appname", ExtractBaseName(program)},
        {"appvers", GetFileVersionText()},
        {"appdir", QFileInfo(program).absolutePath() + QLatin1Char('/')},
        {"timestamp", IsoTimeStamp(stamp)},
        {"title", info.Title},
        {"username", UserName()},
        {"author", info.Author},
        {"topic", info.Topic},
        {"comment", info.Comment},
        {"keywords", info.Keywords},
        {"return", info.Return.toString()},
    };
    for (const auto &[name, value] : attributes)
        SetAttribute(element, QLatin1String(name), empty, value);
}

void TZelBase::SaveToLogFile(const QString &fileName)
{
    // Without this test an empty report folder would resolve the name against the current
    // directory.
    if (FSession.ReportFolder().isEmpty())
        return;
    const QString fullName = QDir::cleanPath(QDir(FSession.ReportFolder()).absoluteFilePath(fileName));
    // Asked before Refresh, so a file that may not be saved costs no refresh and is not announced
    // to the session.
    if (!FDoc || !FSession.CanSaveFile(fullName))
        return;
    Refresh();
    FSession.BeforeSaveFile(fullName);
    FDoc->Save(fullName);
}

void TZelBase::SaveToDebugFile(int debugSwitch, const QString &debugName)
{
    if (!FSession.HasDebug(debugSwitch))
        return;
    // SaveToLogFile refreshes once more before it writes, so Refresh must bear being run twice in
    // a row.
    Refresh();
    const int index = FSession.Index();
    // Index 2 and the name "Rules" give "Debug Rules [2].xml"; index 0 gives "Debug Rules.xml".
    SaveToLogFile(index != 0 ? QStringLiteral("Debug %1 [%2].xml").arg(debugName).arg(index)
                             : QStringLiteral("Debug %1.xml").arg(debugName));
}
