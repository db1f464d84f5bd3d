/*
 * Fills one XML document, the store, with data from many kinds of sources. A value is first
 * offered to the loaded plug-ins if it is text; otherwise CreateValueImport picks an importer by
 * its type, CreateTextImport by its prefix or look and CreateFileImport by its file type, and the
 * importer is then run on the store. The document is built on first use, and FSysNode caches its
 * "system" element, so whatever swaps or ends the document must reset that pointer. Done ends a
 * session's use of the store, including its plug-ins and its own database connection.
 */
#include "templateproc/core/Zep.Store.h"

#include "foundation/base/PathUtils.h"
#include "templateproc/core/XmlUtils.Check.h"
#include "templateproc/core/XmlUtils.Enum.h"
#include "templateproc/core/XmlUtils.Naming.h"
#include "templateproc/core/Zep.Errors.h"
#include "templateproc/core/Zep.Import.Catalog.h"
#include "templateproc/core/Zep.Import.Database.h"
#include "templateproc/core/Zep.Import.Docs.h"
#include "templateproc/core/Zep.Import.Markdown.h"
#include "templateproc/core/Zep.Import.OneNote.h"
#include "templateproc/core/Zep.Import.Resources.h"
#include "templateproc/core/Zep.Import.System.h"
#include "templateproc/core/Zep.Import.Values.h"
#include "templateproc/core/Zep.Plugins.h"
#include "templateproc/core/Zep.Register.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <libxml/tree.h>

namespace {

QString Tr(const char *text)
{
    // The context "Zep.Store" is part of the lookup key: translations are found only under this
    // exact name.
    return QCoreApplication::translate("Zep.Store", text);
}

// A record as the client's sources and source files are imported: everything empty, deep.
TAddSource DefaultRecord(const QString &name)
{
    TAddSource source;
    source.Name = name;
    source.Deep = true;
    return source;
}

// Changes the text only on a match, so callers can try one prefix after another on the same text.
// "file=a.txt" tested with "File=" becomes "a.txt", keeping the case of the rest.
bool CutPrefix(QString &text, const char *prefix)
{
    const QLatin1String start(prefix);
    if (!text.startsWith(start, Qt::CaseInsensitive))
        return false;
    text.remove(0, start.size());
    return true;
}

// Strings are left out on purpose of the dispatch: CreateValueImport must send them to
// CreateTextImport, where their prefix decides.
bool IsScalar(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

} // namespace

// Throws on every call, so the default branch of CreateFileImport needs no return value after it.
void UnsupportedSource(const QString &text)
{
    throw EImportError(Tr("Die Datenquelle \"%1\" wird hier nicht unterstützt").arg(text));
}

TStore::TStore(TSession &session) : TZelBase(session, QString()), FZelSession(session)
{
    FZelSpace.Add(QStringLiteral("zel"), QLatin1String(ZelNamespace));
}

TStore::~TStore()
{
    // Covers a store destroyed without Done. After Done the connection name is empty and this does
    // nothing.
    FreeDatabase();
}

// The new node belongs to the document but is not yet linked into its tree; the caller has to
// attach it. Any type other than an attribute yields an element.
xmlNode *TStore::CreateNode(int nodeType, const QString &name)
{
    const QByteArray text = name.toUtf8();
    // libxml2 lays out the common leading fields of xmlAttr and xmlNode alike, which is what
    // permits the cast; callers must check the node's type before they use fields beyond those.
    if (nodeType == XML_ATTRIBUTE_NODE)
        return reinterpret_cast<xmlNode *>(
            xmlNewDocProp(Document().Doc(), BAD_CAST text.constData(), nullptr));
    return xmlNewDocNode(Document().Doc(), nullptr, BAD_CAST text.constData(), nullptr);
}

void TStore::Init()
{
    TZelBase::Init();
    FVariables.Init();
}

void TStore::Done()
{
    // Taken out of the member first, so FPlugins is already null during the steps below and stays
    // so even if Close throws.
    const std::unique_ptr<TPlugins> plugins = std::move(FPlugins);
    DocumentChanged();
    // The pointer leads into the document being given up; once it is null, the next SysNode call
    // searches again.
    FSysNode = nullptr;
    FreeDatabase();
    FVariables.Clear();
    TZelBase::Done();
    // Last, so that a plug-in failing to close leaves the store ended all the same.
    if (plugins)
        plugins->Close();
}

TXMLDOMDocument &TStore::Document()
{
    if (!FDoc) {
        FDoc = CreateDom();
        xmlNode *root = FDoc->CreateElement(QStringLiteral("source"));
        xmlNewNs(root, BAD_CAST ZelNamespace, BAD_CAST "zel");
        FDoc->SetDocumentElement(root);
        AddHeaderInstructions(*FDoc, QStringLiteral("zep.source"));
        // Must come after FDoc and its root are set: SysNode calls Document again, which then
        // returns at once instead of starting another document.
        SysNode();
    }
    return *FDoc;
}

xmlNode *TStore::SysNode()
{
    // The cached pointer holds until Done or Replace resets it.
    if (FSysNode)
        return FSysNode;
    xmlNode *root = Document().DocumentElement();
    // A root copied in by Replace may bring its own "system" element, which is then adopted
    // instead of adding a second one. Only direct children without a namespace count.
    for (xmlNode *child = root->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, BAD_CAST "system") && !child->ns) {
            FSysNode = child;
            return FSysNode;
        }
    FSysNode = xmlNewDocNode(root->doc, nullptr, BAD_CAST "system", nullptr);
    xmlAddChild(root, FSysNode);
    return FSysNode;
}

void TStore::SetSysInfo()
{
    WriteSysInfo(SysNode());
    // Cleared only after the writing, so if that throws, the flag stays set and the next
    // AutoUpdSysInfo tries again.
    FZelSession.DirtySysInfo = false;
}

void TStore::UpdateSysInfo()
{
    // Without a cached element nothing is written, because SetSysInfo would otherwise create the
    // element and, if need be, the whole document. The dirty flag then stays as it is.
    if (FSysNode)
        SetSysInfo();
}

void TStore::AutoUpdSysInfo()
{
    if (FZelSession.DirtySysInfo)
        UpdateSysInfo();
}

xmlNode *TStore::NewTocItem()
{
    xmlNode *system = SysNode();
    xmlNode *toc = nullptr;
    // The loop condition stops at the first "toc", so later items are appended to the same one, in
    // the order of the calls.
    for (xmlNode *child = system->children; child && !toc; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, BAD_CAST "toc"))
            toc = child;
    if (!toc)
        toc = xmlNewChild(system, nullptr, BAD_CAST "toc", nullptr);
    return xmlNewChild(toc, nullptr, BAD_CAST "item", nullptr);
}

void TStore::ImportSource(TOrigin origin, const TAddSource &source)
{
    // The paths are set before the importer is made, since CreateTextImport already expands a
    // "File=" name against the source path to look into the file.
    FZelSession.SourcePath().SetByRule(source.Input);
    FZelSession.SourcePath().SetByRuleExpl(source.ExpInput);
    FZelSession.SetOutSourceFile(source.OutFile);
    // An empty value or a "Null=" text gives no importer, and the store stays unchanged apart from
    // the path settings above.
    if (std::unique_ptr<TImport> import = CreateValueImport(source.Value))
        import->Execute(origin, source);
}

void TStore::AddValue(const QVariant &value, const QString &name)
{
    // Only text is offered to plug-ins. If none takes it, the built-in importers get it, unlike in
    // AddFile.
    if (value.typeId() == QMetaType::QString && OfferTextToPlugins(value.toString(), name))
        return;
    TAddSource source = DefaultRecord(name);
    source.Value = value;
    ImportSource(origExtern, source);
}

void TStore::AddIntValue(const TAddSource &source)
{
    if (source.Value.typeId() == QMetaType::QString && OfferToPlugins(source))
        return;
    ImportSource(origIntern, source);
}

void TStore::AddFile(const QString &fileName, TSrcFileType type)
{
    // The plug-ins see the file name as the text and its bare name as the record's name.
    if (OfferTextToPlugins(fileName, ExtractBareFileName(fileName)))
        return;
    // Once a plug-in is loaded, a file that none of them took is declined and not read by the
    // built-in importers.
    if (FPlugins && !FPlugins->IsEmpty())
        throw EZelDecline();
    // A name without a listed extension, also one ending in a bare dot, is read as text.
    if (type == stNull && (!SrcFileTypeOf(fileName, type) || type == stNull))
        type = stTxtFile;
    // The type is no longer stNull here, the one case in which CreateFileImport returns null. A
    // type given by the caller has precedence over the extension.
    std::unique_ptr<TImport> import = CreateFileImport(fileName, type);
    import->SetStdName(QStringLiteral("file"));
    import->Execute(origExtern, DefaultRecord(QString()));
}

void TStore::LoadPlugin(const QString &name, const QString &config)
{
    if (!FPlugins)
        FPlugins = std::make_unique<TPlugins>();
    QString fileName;
    // A name that GetPluginFile does not resolve is taken as a file name and expanded by the
    // plug-in path.
    if (!GetPluginFile(name, fileName))
        fileName = FZelSession.PluginPath().Expand(name);
    FPlugins->Load(fileName, config);
}

// Gives the plug-ins two chances: Open may take the source over completely, else Import may turn
// it into XML, which is then imported here with the record's settings. False means that nothing
// was taken and the caller goes on.
bool TStore::OfferToPlugins(const TAddSource &source)
{
    if (!FPlugins)
        return false;
    const QString text = source.Value.toString();
    if (FPlugins->Open(source.Name, text))
        return true;
    QString xml;
    if (!FPlugins->Import(source.Name, text, xml))
        return false;
    MakeImport<TXML>(*this, &TImport::CreateFromText, xml)->Execute(origPlugin, source);
    return true;
}

bool TStore::OfferTextToPlugins(const QString &text, const QString &name)
{
    TAddSource source = DefaultRecord(name);
    source.Value = text;
    return OfferToPlugins(source);
}

// Picks the importer as for adding a value but does not call Execute, and plug-ins are not asked.
// Null when the value gives no importer.
xmlNode *TStore::EncodeNode(const QVariant &value, const QString &name)
{
    std::unique_ptr<TImport> import = CreateValueImport(value);
    return import ? import->AsNode(name) : nullptr;
}

xmlNode *TStore::EncodeElement(const QVariant &value, const QString &name)
{
    std::unique_ptr<TImport> import = CreateValueImport(value);
    return import ? import->AsElement(name) : nullptr;
}

// Takes over a client document whose root is "source" as the store's content. On false nothing of
// the client's was copied, though the store's own document may have been created by the check.
bool TStore::Replace(const QVariant &source)
{
    if (!source.canConvert<TDocumentRef>())
        return false;
    const TDocumentRef document = source.value<TDocumentRef>();
    xmlNode *clientRoot = document ? document->DocumentElement() : nullptr;
    if (!clientRoot || !xmlStrEqual(clientRoot->name, BAD_CAST "source"))
        return false;
    // Only a store that holds no source yet may be replaced: its root holds at most the system element, and
    // that no catalogue.
    xmlNode *root = Document().DocumentElement();
    // Any other child, even a comment or blank text, counts as content and prevents the
    // replacement, and so does a system element that has children.
    for (xmlNode *child = root->children; child; child = child->next)
        if (child != FSysNode || child->children)
            return false;
    // A deep copy owned by the store's document, so the client's tree stays untouched. A null
    // result means that libxml2 could not make it.
    xmlNode *copy = xmlDocCopyNode(clientRoot, Document().Doc(), 1);
    if (!copy)
        throw std::bad_alloc();
    // Derived classes drop what they cached while the old tree is still in place.
    DocumentChanged();
    // Must be reset before SetSysInfo; otherwise the system data would go into the element of the
    // replaced root and not into the copy.
    FSysNode = nullptr;
    Document().SetDocumentElement(copy);
    SetSysInfo();
    return true;
}

void TStore::AddNamespace(const QString &name, const QString &value)
{
    // A negative result means that the prefix is taken, and the document's selection namespaces
    // are then left as they were.
    if (MutableNamespaces().Add(name, value) < 0)
        throw EImportError(Tr("Das Namensraum-Präfix \"%1\" wird schon verwendet").arg(name));
    // Hands the extended list to the document so that selections in it can use the new prefix.
    Document().SetSelectionNamespaces(Namespaces());
}

// Exact types are tested first, then those reached by conversion. Null means there is nothing to
// import, while a value of an unknown kind still gets an importer, TElse.
std::unique_ptr<TImport> TStore::CreateValueImport(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    if (IsScalar(value))
        return std::make_unique<TVariant>(*this, value);
    switch (value.typeId()) {
    case QMetaType::QString:
        return CreateTextImport(value.toString());
    case QMetaType::QVariantList:
        return std::make_unique<TArray>(*this, value.toList());
    case QMetaType::QStringList: {
        QVariantList cells;
        for (const QString &text : value.toStringList())
            cells << text;
        return std::make_unique<TArray>(*this, cells);
    }
    default:
        break;
    }
    if (value.typeId() == qMetaTypeId<QSqlDatabase>())
        return std::make_unique<TConnect>(*this, value.value<QSqlDatabase>());
    // From here on references are tested for null as well as for their type, so the importers
    // below receive only ones that are set.
    if (value.canConvert<IAddSource *>() && value.value<IAddSource *>())
        return std::make_unique<TAdd>(*this, value.value<IAddSource *>());
    if (value.canConvert<TDocumentRef>() && value.value<TDocumentRef>())
        return std::make_unique<TXML>(*this, value.value<TDocumentRef>());
    if (value.canConvert<TNodeListRef>() && value.value<TNodeListRef>()) {
        const TNodeListRef list = value.value<TNodeListRef>();
        std::vector<xmlNode *> nodes;
        for (int i = 0; i < list->length(); ++i)
            nodes.push_back(list->item(i));
        return std::make_unique<TNodes>(*this, std::move(nodes));
    }
    if (value.canConvert<xmlNode *>() && value.value<xmlNode *>()) {
        xmlNode *node = value.value<xmlNode *>();
        if (node->type != XML_ELEMENT_NODE)
            return std::make_unique<TNode>(*this, node);
        // The namespace pointer is checked first because an element without a namespace has none
        // to compare. Only the session's source rule element becomes a template; other elements
        // are imported as data.
        if (node->ns && xmlStrEqual(node->ns->href, BAD_CAST ZelNamespace) &&
            NodeName(node) == FZelSession.RuleNodeName(ruleSource))
            return std::make_unique<TTemplate>(*this, node);
        return std::make_unique<TElement>(*this, node);
    }
    return std::make_unique<TElse>(*this);
}

// The first matching test wins: quote, prefix, look of the content, file extension, and at last
// plain text. Null for blank text and for "Null=".
std::unique_ptr<TImport> TStore::CreateTextImport(const QString &value)
{
    QString text = value.trimmed();
    if (text.isEmpty())
        return nullptr;
    const auto fromText = &TImport::CreateFromText;
    const auto fromFile = &TImport::CreateFromFile;
    // A leading quote switches off all tests below: "'DSN=x'" is the text "DSN=x". The closing
    // quote may be missing.
    if (text.startsWith(QLatin1Char('\''))) {
        text.remove(0, 1);
        if (text.endsWith(QLatin1Char('\'')))
            text.chop(1);
        return MakeImport<TText>(*this, fromText, text);
    }
    if (CutPrefix(text, "DSN="))
        return MakeImport<TConnect>(*this, fromText, text, stNull, true);
    // Here the prefix stays in the text, since it is itself part of the connection string.
    if (text.startsWith(QLatin1String("Provider="), Qt::CaseInsensitive))
        return MakeImport<TConnect>(*this, fromText, text);
    // The blank belongs to the test, so "Selected rows" is not taken for a query.
    if (text.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive))
        return MakeImport<TDataSet>(*this, fromText, text);
    if (text.startsWith(QLatin1String("{\\rtf1")))
        return MakeImport<TRichtext>(*this, fromText, text);
    if (CutPrefix(text, "Text="))
        return MakeImport<TText>(*this, fromFile, text);
    // The "=" keeps related prefixes apart: "Bin.base64=" does not start with "Bin=", so the order
    // of these tests does not matter.
    if (CutPrefix(text, "Bin=") || CutPrefix(text, "Bin.hex="))
        return MakeImport<TBinary>(*this, fromFile, text);
    if (CutPrefix(text, "Bin.base64="))
        return MakeImport<TBase64>(*this, fromFile, text);
    if (CutPrefix(text, "Medium="))
        return MakeImport<TMedia>(*this, fromFile, text);
    if (CutPrefix(text, "Reg="))
        return MakeImport<TReg>(*this, fromText, text);
    if (CutPrefix(text, "Dir="))
        return MakeImport<TDir>(*this, fromFile, text);
    if (CutPrefix(text, "OneNote="))
        return MakeImport<TOneNotePage>(*this, fromText, text);
    if (CutPrefix(text, "OneNoteCat="))
        return MakeImport<TOneNoteCatalog>(*this, fromText, text);
    if (CutPrefix(text, "Res="))
        return MakeImport<TRes>(*this, fromFile, text);
    if (CutPrefix(text, "Markdown="))
        return MakeImport<TMarkdn>(*this, fromFile, text);
    if (CutPrefix(text, "MD.Macros="))
        return MakeImport<TMdMacros>(*this, fromText, text);
    if (CutPrefix(text, "MD.Options="))
        return MakeImport<TMdOptions>(*this, fromText, text);
    if (CutPrefix(text, "Catalog="))
        return MakeImport<TInventory>(*this, fromText, text);
    if (CutPrefix(text, "Namespace="))
        return MakeImport<TNsList>(*this, fromText, text);
    if (CutPrefix(text, "Json="))
        return MakeImport<TJSON>(*this, fromFile, text);
    if (CutPrefix(text, "Json.Text="))
        return MakeImport<TJSON>(*this, fromText, text);
    if (CutPrefix(text, "Null="))
        return nullptr;
    if (LooksLikeXml(text))
        return MakeImport<TXML>(*this, fromText, text);
    // The "[" stands at 0, so any "]" found passes: "[a]" gives 2, while "[a" gives -1 and goes on
    // to the tests below.
    if (text.startsWith(QLatin1Char('[')) && text.indexOf(QLatin1Char(']')) >= 1)
        return MakeImport<TINI>(*this, fromText, text);
    // The flag matters only when the extension decides nothing: with "File=" the name is then
    // opened as a file, without it the text itself is the value. A listed extension means a file
    // either way.
    const bool isFile = CutPrefix(text, "File=");
    TSrcFileType type = stNull;
    // A bare dot at the end ("Hello world.") names no file type: such a text stays text.
    if (SrcFileTypeOf(text, type) && type != stNull)
        return CreateFileImport(text, type);
    if (isFile) {
        // The name is expanded only for this look into the file; the importer gets it as written.
        if (IsXmlFile(FZelSession.SourcePath().Expand(text)))
            return MakeImport<TXML>(*this, fromFile, text);
        return MakeImport<TText>(*this, fromFile, text);
    }
    return MakeImport<TText>(*this, fromText, text);
}

std::unique_ptr<TImport> TStore::CreateFileImport(const QString &fileName, TSrcFileType type)
{
    const auto fromFile = &TImport::CreateFromFile;
    switch (type) {
    case stTxtFile:
        return MakeImport<TText>(*this, fromFile, fileName);
    case stXmlFile:
        return MakeImport<TXML>(*this, fromFile, fileName);
    case stHtmFile:
        return MakeImport<THTML>(*this, fromFile, fileName);
    case stIniFile:
        return MakeImport<TINI>(*this, fromFile, fileName);
    case stRtfFile:
        return MakeImport<TRichtext>(*this, fromFile, fileName);
    case stBinFile:
        return MakeImport<TBinary>(*this, fromFile, fileName);
    case stJsonFile:
        return MakeImport<TJSON>(*this, fromFile, fileName);
    case stMdFile:
        return MakeImport<TMarkdn>(*this, fromFile, fileName);
    case stSqlFile:
        return MakeImport<TDataSet>(*this, fromFile, fileName);
    // These kinds share one importer, which is told the type to tell them apart.
    case stMdbFile:
    case stCsvFile:
    case stXlsFile:
    case stUdlFile:
    case stDsnFile:
        return MakeImport<TConnect>(*this, fromFile, fileName, type);
    case stNull:
        return nullptr;
    default:
        UnsupportedSource(fileName);
    }
}

// Only an owned connection is noted in FMyConnection and later closed by FreeDatabase. A borrowed
// one leaves that name alone, so an earlier owned connection is still closed.
void TStore::SetConnection(const QString &connectionName, bool owned)
{
    FConnection = connectionName;
    if (owned)
        FMyConnection = connectionName;
}

void TStore::FreeDatabase()
{
    if (!FMyConnection.isEmpty()) {
        // The argument false keeps Qt from opening a closed connection just to close it. The
        // temporary handle is gone at the end of this statement, as removeDatabase requires that
        // no handle is still in use.
        QSqlDatabase::database(FMyConnection, false).close();
        QSqlDatabase::removeDatabase(FMyConnection);
    }
    FMyConnection.clear();
    FConnection.clear();
}
