/*
 * Builds the XML document a template reads and fills it from values, texts and files. Texts and
 * file names are offered to the loaded plug-ins first; what they leave goes to an importer, whose
 * Execute puts it into the document, except that AddFile declines a file no loaded plug-in takes.
 * Document and SysNode create the tree on demand and share FSysNode, a cached pointer into that
 * tree, which has to be reset whenever the document is swapped or dropped. Init and Done frame a
 * run, and Done also releases variables, plug-ins and the database connection.
 */
#include "templateproc/core/store/Zep.Store.h"

#include "foundation/base/PathUtils.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/plugins/Zep.Plugins.h"
#include "templateproc/core/xml/XmlUtils.Enum.h"
#include "templateproc/core/xml/Zep.Register.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <libxml/tree.h>

namespace {

QString Tr(const char *text)
{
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

} // namespace

void UnsupportedSource(const QString &text)
{
    throw EImportError(Tr("Die Datenquelle \"%1\" wird hier nicht unterstützt").arg(text));
}

TStore::TStore(TSession &session, const IImporters &importers)
    : TZelBase(session, QString()), FZelSession(session), FImporters(importers)
{
    FZelSpace.Add(QStringLiteral("zel"), QLatin1String(ZelNamespace));
}

TStore::~TStore()
{
    FreeDatabase();
}

// An attribute type gives an attribute, any other type an element. The node carries the store
// document but is not linked into its tree, so the caller has to link or free it.
xmlNode *TStore::CreateNode(int nodeType, const QString &name)
{
    const QByteArray text = name.toUtf8();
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
    // Taken out of the member first, so Plugins() answers nullptr during the rest of the shutdown,
    // and the libraries are still released if Close throws.
    const std::unique_ptr<TPlugins> plugins = std::move(FPlugins);
    DocumentChanged();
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
    // FDoc and its root must be set before SysNode is called below, because SysNode calls Document
    // again and must find both in place.
    if (!FDoc) {
        FDoc = CreateDom();
        xmlNode *root = FDoc->CreateElement(QStringLiteral("source"));
        xmlNewNs(root, BAD_CAST ZelNamespace, BAD_CAST "zel");
        FDoc->SetDocumentElement(root);
        AddHeaderInstructions(*FDoc, QStringLiteral("zep.source"));
        SysNode();
    }
    return *FDoc;
}

xmlNode *TStore::SysNode()
{
    if (FSysNode)
        return FSysNode;
    // May build the document, and then a nested SysNode call has already appended the element. The
    // loop below finds that one, so no second is added.
    xmlNode *root = Document().DocumentElement();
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
    // The flag is cleared after the writing, so it stays set if the writing throws.
    WriteSysInfo(SysNode());
    FZelSession.DirtySysInfo = false;
}

void TStore::UpdateSysInfo()
{
    // Without a known system element nothing is written and the dirty flag stays set; a mere
    // refresh does not build the document.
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
    // The catalogue is created with its first entry. From then on the system element has a child,
    // which makes Replace refuse.
    xmlNode *system = SysNode();
    xmlNode *toc = nullptr;
    for (xmlNode *child = system->children; child && !toc; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, BAD_CAST "toc"))
            toc = child;
    if (!toc)
        toc = xmlNewChild(system, nullptr, BAD_CAST "toc", nullptr);
    return xmlNewChild(toc, nullptr, BAD_CAST "item", nullptr);
}

void TStore::ImportSource(TOrigin origin, const TAddSource &source)
{
    // The folders and the output file are set before the importer is made, because an importer may
    // read its data while it is being created. They change even when the value is empty and
    // nothing is imported.
    FZelSession.SourcePath().SetByRule(source.Input);
    FZelSession.SourcePath().SetByRuleExpl(source.ExpInput);
    FZelSession.SetOutSourceFile(source.OutFile);
    if (std::unique_ptr<TImport> import = CreateValueImport(source.Value))
        import->Execute(origin, source);
}

void TStore::AddValue(const QVariant &value, const QString &name)
{
    if (value.typeId() == QMetaType::QString && OfferTextToPlugins(value.toString(), name))
        return;
    TAddSource source = DefaultRecord(name);
    source.Value = value;
    ImportSource(origExtern, source);
}

void TStore::AddIntValue(const TAddSource &source)
{
    // A text taken by a plug-in returns here, so the record's folders and output file are not
    // passed to the session.
    if (source.Value.typeId() == QMetaType::QString && OfferToPlugins(source))
        return;
    ImportSource(origIntern, source);
}

void TStore::AddFile(const QString &fileName, TSrcFileType type)
{
    // Plug-ins get the file name as text, not the file's content, and the bare file name as the
    // source's name.
    if (OfferTextToPlugins(fileName, ExtractBareFileName(fileName)))
        return;
    if (FPlugins && !FPlugins->IsEmpty())
        throw EZelDecline();
    // A name without a listed extension, also one ending in a bare dot, is read as text.
    if (type == stNull && (!SrcFileTypeOf(fileName, type) || type == stNull))
        type = stTxtFile;
    // The importer reads the file here. Its standard name is set afterwards, so that DefaultName
    // gives "file" instead of the root name; the record itself carries no name.
    std::unique_ptr<TImport> import = CreateFileImport(fileName, type);
    import->SetStdName(QStringLiteral("file"));
    import->Execute(origExtern, DefaultRecord(QString()));
}

void TStore::LoadPlugin(const QString &name, const QString &config)
{
    if (!FPlugins)
        FPlugins = std::make_unique<TPlugins>();
    QString fileName;
    if (!GetPluginFile(name, fileName))
        fileName = FZelSession.PluginPath().Expand(name);
    FPlugins->Load(fileName, config);
}

bool TStore::OfferToPlugins(const TAddSource &source)
{
    if (!FPlugins)
        return false;
    const QString text = source.Value.toString();
    // Opening is tried before importing: an opened source stays with the plug-in and adds nothing
    // to the store here, while an imported one comes back as XML text.
    if (FPlugins->Open(source.Name, text))
        return true;
    QString xml;
    if (!FPlugins->Import(source.Name, text, xml))
        return false;
    FImporters.ForXmlText(*this, xml)->Execute(origPlugin, source);
    return true;
}

bool TStore::OfferTextToPlugins(const QString &text, const QString &name)
{
    TAddSource source = DefaultRecord(name);
    source.Value = text;
    return OfferToPlugins(source);
}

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

bool TStore::Replace(const QVariant &source)
{
    if (!source.canConvert<TDocumentRef>())
        return false;
    const TDocumentRef document = source.value<TDocumentRef>();
    xmlNode *clientRoot = document ? document->DocumentElement() : nullptr;
    // Compares the local name alone; a namespace on the client's root makes no difference.
    if (!clientRoot || !xmlStrEqual(clientRoot->name, BAD_CAST "source"))
        return false;
    // Only a store that holds no source yet may be replaced: its root holds at most the system element, and
    // that no catalogue.
    xmlNode *root = Document().DocumentElement();
    // A text or comment node below the root also counts as content and prevents the replacement.
    for (xmlNode *child = root->children; child; child = child->next)
        if (child != FSysNode || child->children)
            return false;
    // A deep copy, so the client's document stays untouched. It is made before anything is reset,
    // so a failed copy leaves the store as it was.
    xmlNode *copy = xmlDocCopyNode(clientRoot, Document().Doc(), 1);
    if (!copy)
        throw std::bad_alloc();
    DocumentChanged();
    // The cached element belongs to the old root. Once it is cleared, SetSysInfo looks for a
    // system element in the copy and appends one if there is none.
    FSysNode = nullptr;
    Document().SetDocumentElement(copy);
    SetSysInfo();
    return true;
}

void TStore::AddNamespace(const QString &name, const QString &value)
{
    // A negative result means the prefix is taken, and the document's selection namespaces then
    // stay unchanged.
    if (MutableNamespaces().Add(name, value) < 0)
        throw EImportError(Tr("Das Namensraum-Präfix \"%1\" wird schon verwendet").arg(name));
    Document().SetSelectionNamespaces(Namespaces());
}

std::unique_ptr<TImport> TStore::CreateValueImport(const QVariant &value)
{
    return FImporters.ForValue(*this, value);
}

std::unique_ptr<TImport> TStore::CreateTextImport(const QString &value)
{
    return FImporters.ForText(*this, value);
}

std::unique_ptr<TImport> TStore::CreateFileImport(const QString &fileName, TSrcFileType type)
{
    return FImporters.ForFile(*this, fileName, type);
}

void TStore::SetConnection(const QString &connectionName, bool owned)
{
    // A connection that is not owned leaves FMyConnection alone, so one the store opened earlier
    // is still closed by FreeDatabase.
    FConnection = connectionName;
    if (owned)
        FMyConnection = connectionName;
}

void TStore::FreeDatabase()
{
    // Runs from both Done and the destructor; the second call finds the names empty and does
    // nothing.
    if (!FMyConnection.isEmpty()) {
        // Passing false fetches the connection without opening it. The temporary handle is gone at
        // the end of this statement, as removeDatabase expects no handle still in use.
        QSqlDatabase::database(FMyConnection, false).close();
        QSqlDatabase::removeDatabase(FMyConnection);
    }
    FMyConnection.clear();
    FConnection.clear();
}
