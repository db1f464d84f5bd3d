#include "templateproc/core/xml/Zep.XsltEval.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/xml/XmlUtils.Document.h"

#include <QCoreApplication>

#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.XsltEval", text);
}

// Collects what libxslt reports while it is installed, instead of printing it.
class TXsltMessages
{
public:
    TXsltMessages()
    {
        xsltSetGenericErrorFunc(this, &TXsltMessages::Collect);
        xmlSetStructuredErrorFunc(this, &TXsltMessages::CollectStructured);
    }
    ~TXsltMessages()
    {
        xsltSetGenericErrorFunc(nullptr, nullptr);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
    }
    TXsltMessages(const TXsltMessages &) = delete;
    TXsltMessages &operator=(const TXsltMessages &) = delete;

    static void Collect(void *context, const char *format, ...)
    {
        va_list args;
        va_start(args, format);
        char buffer[1024];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        static_cast<TXsltMessages *>(context)->FText += QString::fromUtf8(buffer);
    }
    // XPath faults come through libxml2's channel.
    static void CollectStructured(void *context, xmlError *error)
    {
        if (error && error->message)
            static_cast<TXsltMessages *>(context)->FText += QString::fromUtf8(error->message);
    }
    QStringList Lines() const { return FText.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

private:
    QString FText;
};

// Asks the evaluator's permission, which the context carries.
int CheckRead(xsltSecurityPrefsPtr, xsltTransformContextPtr context, const char *path)
{
    const auto *mayRead = context ? static_cast<const TReadPermission *>(context->_private) : nullptr;
    return mayRead && *mayRead && path && (*mayRead)(QString::fromUtf8(path)) ? 1 : 0;
}

// Documents that document() reads: no network, and neither entities substituted nor a document type
// loaded, which would read further files past the permission.
constexpr int ReadOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;

[[noreturn]] void Fail(const QString &message, const TXsltMessages &messages)
{
    EZelError error(message);
    error.AddDetails(messages.Lines());
    throw error;
}

} // namespace

struct TXsltEvaluator::TEntry
{
    QString Text;
    xsltStylesheetPtr Style = nullptr;
    xsltTransformContextPtr Context = nullptr;
    xmlDoc *Document = nullptr;

    ~TEntry()
    {
        DropContext();
        if (Style)
            xsltFreeStylesheet(Style);
    }
    void DropContext()
    {
        if (Context)
            xsltFreeTransformContext(Context);
        Context = nullptr;
        Document = nullptr;
    }
};

void TXsltEvaluator::TSecurityDeleter::operator()(_xsltSecurityPrefs *prefs) const
{
    xsltFreeSecurityPrefs(prefs);
}

TXsltEvaluator::TXsltEvaluator(TReadPermission mayRead)
    : FMayRead(std::move(mayRead)), FSecurity(xsltNewSecurityPrefs())
{
    if (!FSecurity)
        throw std::bad_alloc();
    xsltSetSecurityPrefs(FSecurity.get(), XSLT_SECPREF_READ_FILE, CheckRead);
    for (const xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                            XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(FSecurity.get(), option, xsltSecurityForbid);
}

TXsltEvaluator::~TXsltEvaluator()
{
    Clear();
}

void TXsltEvaluator::Clear()
{
    FIndex.clear();
    FRecent.clear();
}

TXsltEvaluator::TEntry &TXsltEvaluator::Prepare(const QString &stylesheet, xmlDoc *document)
{
    auto found = FIndex.find(stylesheet);
    if (found != FIndex.end()) {
        FRecent.splice(FRecent.begin(), FRecent, found->second);
    } else {
        TXMLDOMDocument parsed;
        if (!parsed.LoadXml(stylesheet.toUtf8()))
            throw EDomError(parsed.ParseError(), QStringLiteral("Transformation"), QString());
        auto entry = std::make_unique<TEntry>();
        entry->Text = stylesheet;
        {
            TXsltMessages messages;
            // A stylesheet made takes over the copy; a failed parse leaves it to us.
            std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> copy(xmlCopyDoc(parsed.Doc(), 1), xmlFreeDoc);
            entry->Style = xsltParseStylesheetDoc(copy.get());
            if (entry->Style)
                copy.release();
            if (!entry->Style || entry->Style->errors > 0)
                Fail(Tr("Die Transformation kann nicht übersetzt werden"), messages);
        }
        if (FRecent.size() >= MaxCached) {
            FIndex.erase(FRecent.back()->Text);
            FRecent.pop_back();
        }
        FRecent.push_front(std::move(entry));
        FIndex.emplace(stylesheet, FRecent.begin());
    }
    TEntry &entry = *FRecent.front();
    if (entry.Document != document) {
        entry.DropContext();
        TXsltMessages messages;
        entry.Context = xsltNewTransformContext(entry.Style, document);
        if (!entry.Context)
            throw std::bad_alloc();
        entry.Context->_private = &FMayRead;
        if (xsltSetCtxtSecurityPrefs(FSecurity.get(), entry.Context) != 0) {
            entry.DropContext();
            throw std::bad_alloc();
        }
        xsltSetCtxtParseOptions(entry.Context, ReadOptions);
        entry.Document = document;
        entry.Context->initialContextDoc = document;
        entry.Context->initialContextNode = reinterpret_cast<xmlNode *>(document);
        entry.Context->node = reinterpret_cast<xmlNode *>(document);
        entry.Context->xpathCtxt->contextSize = 1;
        entry.Context->xpathCtxt->proximityPosition = 1;
        if (!entry.Context->globalVars)
            entry.Context->globalVars = xmlHashCreate(20);
        // Global variables are part of the stylesheet text, so their values hold for every run of the entry.
        if (xsltEvalGlobalVariables(entry.Context) != 0 || entry.Context->state != XSLT_STATE_OK) {
            entry.DropContext();
            Fail(Tr("Die Variablen der Transformation können nicht berechnet werden"), messages);
        }
        entry.Context->varsBase = entry.Context->varsNr - 1;
    }
    return entry;
}

QString TXsltEvaluator::Evaluate(const QString &stylesheet, xmlNode *node)
{
    TEntry &entry = Prepare(stylesheet, node->doc);
    xsltTransformContextPtr context = entry.Context;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> output(xmlNewDoc(BAD_CAST "1.0"), xmlFreeDoc);
    if (!output)
        throw std::bad_alloc();
    // Output text may be interned in the context's dictionary.
    output->dict = context->dict;
    xmlDictReference(output->dict);
    TXsltMessages messages;
    context->output = output.get();
    context->insert = reinterpret_cast<xmlNode *>(output.get());
    context->node = node;
    context->xpathCtxt->contextSize = 1;
    context->xpathCtxt->proximityPosition = 1;
    xsltProcessOneNode(context, node, nullptr);
    context->output = nullptr;
    context->insert = nullptr;
    if (context->state != XSLT_STATE_OK) {
        entry.DropContext();
        Fail(Tr("Die Transformation ist gescheitert"), messages);
    }
    QByteArray text;
    for (const xmlNode *child = output->children; child; child = child->next)
        if (child->content)
            text += reinterpret_cast<const char *>(child->content);
    return QString::fromUtf8(text);
}
