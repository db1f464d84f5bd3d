#include "templateproc/core/xml/Zep.XsltEval.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/xml/XmlUtils.Document.h"

#include <QCoreApplication>

#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxslt/pattern.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstring>
#include <optional>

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

// The template of a stylesheet that holds one xsl:value-of and nothing else, with that instruction, when
// the value's expression calls no function: such an expression reads only the source and the variables,
// never the instruction's place in the stylesheet, and makes no tree fragment that the template's run
// would have to release.
struct TPlainValueOf
{
    xsltTemplatePtr Template = nullptr;
    xmlNode *Instruction = nullptr;
    // The template is the stylesheet's only one and matches every element and attribute, so that no
    // lookup is needed to know that it applies to one.
    bool MatchesAny = false;
};

// Whether the template applies to the node: the lookup, which compiles every match pattern against the
// node, is left out where the answer is plain.
bool Applies(xsltTransformContextPtr context, const TPlainValueOf &plain, xmlNode *node)
{
    if (plain.MatchesAny && (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE))
        return true;
    return xsltGetTemplate(context, node, nullptr) == plain.Template;
}

TPlainValueOf FindPlainValueOf(xsltStylesheetPtr style)
{
    const xsltTemplatePtr templ = style->templates;
    xmlNode *instruction = templ ? templ->content : nullptr;
    if (!instruction || instruction->next || instruction->type != XML_ELEMENT_NODE ||
        !IS_XSLT_ELEM(instruction) || !instruction->psvi)
        return {};
    const auto *compiled = static_cast<const xsltStylePreComp *>(instruction->psvi);
    if (compiled->type != XSLT_FUNC_VALUEOF || !compiled->comp || !compiled->select ||
        std::strchr(reinterpret_cast<const char *>(compiled->select), '('))
        return {};
    const bool matchesAny = !templ->next && !style->imports && !templ->mode && templ->match &&
                            xmlStrEqual(templ->match, BAD_CAST "*|@*");
    return {templ, instruction, matchesAny};
}

// What running the template does for its plain xsl:value-of on the node, without building an output
// document: the template's own scope of variables, the instruction as the current one, the expression
// evaluated with the instruction's namespaces and cast to text. On failure the error is reported and
// the context stopped, as the instruction does it.
std::optional<QString> PlainValue(xsltTransformContextPtr context, const TPlainValueOf &plain, xmlNode *node)
{
    const auto *compiled = static_cast<const xsltStylePreComp *>(plain.Instruction->psvi);
    xmlXPathContextPtr xpath = context->xpathCtxt;
    const int varsBase = context->varsBase;
    const xsltTemplatePtr rule = context->currentTemplateRule;
    xmlNode *const instruction = context->inst;
    xmlNsPtr *const namespaces = xpath->namespaces;
    const int namespaceCount = xpath->nsNr;
    context->varsBase = context->varsNr;
    context->currentTemplateRule = plain.Template;
    context->node = node;
    context->inst = plain.Instruction;
    xpath->node = node;
    xpath->namespaces = compiled->nsList;
    xpath->nsNr = compiled->nsNr;
    xmlXPathObjectPtr result = xmlXPathCompiledEval(compiled->comp, xpath);
    xpath->namespaces = namespaces;
    xpath->nsNr = namespaceCount;
    xmlChar *value = result ? xmlXPathCastToString(result) : nullptr;
    if (result)
        xmlXPathFreeObject(result);
    if (!value) {
        xsltTransformError(
            context, nullptr, plain.Instruction,
            result ? "Internal error in xsltValueOf(): failed to cast an XPath object to string.\n"
                   : "XPath evaluation returned no result.\n");
        context->state = XSLT_STATE_STOPPED;
    }
    context->varsBase = varsBase;
    context->currentTemplateRule = rule;
    context->inst = instruction;
    if (!value)
        return std::nullopt;
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(value));
    xmlFree(value);
    return text;
}

} // namespace

struct TXsltEvaluator::TEntry
{
    QString Key;
    xsltStylesheetPtr Style = nullptr;
    TPlainValueOf Plain;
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

TXsltEvaluator::TEntry &TXsltEvaluator::Prepare(const QString &key, const std::function<QString()> &make,
                                                xmlDoc *document)
{
    // The values of a repeated element ask for the same few stylesheets in turn. Comparing the key with
    // the most recent entries costs less than hashing it, which covers the namespace declarations too.
    constexpr int RecentCompared = 4;
    auto hit = FRecent.end();
    int compared = 0;
    for (auto entry = FRecent.begin(); entry != FRecent.end() && compared < RecentCompared;
         ++entry, ++compared)
        if ((*entry)->Key == key) {
            hit = entry;
            break;
        }
    if (hit == FRecent.end())
        if (const auto found = FIndex.find(key); found != FIndex.end())
            hit = found->second;
    if (hit != FRecent.end()) {
        FRecent.splice(FRecent.begin(), FRecent, hit);
    } else {
        const QString stylesheet = make();
        TXMLDOMDocument parsed;
        // The stylesheet carries the values of variables, the output of a program among them, which may
        // pass the ten megabytes that a text holds by default. It is the processor's own text, whose
        // stylesheet element follows its XML declaration: it holds no document type and no entity to expand.
        parsed.SetLongTexts(true);
        if (!parsed.LoadXml(stylesheet.toUtf8()))
            throw EDomError(parsed.ParseError(), QStringLiteral("Transformation"), QString());
        auto entry = std::make_unique<TEntry>();
        entry->Key = key;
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
        entry->Plain = FindPlainValueOf(entry->Style);
        if (FRecent.size() >= MaxCached) {
            FIndex.erase(FRecent.back()->Key);
            FRecent.pop_back();
        }
        FRecent.push_front(std::move(entry));
        FIndex.emplace(key, FRecent.begin());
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
    const auto given = [&stylesheet] { return stylesheet; };
    return Evaluate(stylesheet, given, node);
}

QString TXsltEvaluator::Evaluate(const QString &key, const std::function<QString()> &make, xmlNode *node)
{
    TEntry &entry = Prepare(key, make, node->doc);
    xsltTransformContextPtr context = entry.Context;
    if (entry.Plain.Template && Applies(context, entry.Plain, node)) {
        TXsltMessages messages;
        context->xpathCtxt->contextSize = 1;
        context->xpathCtxt->proximityPosition = 1;
        std::optional<QString> value = PlainValue(context, entry.Plain, node);
        if (!value) {
            entry.DropContext();
            Fail(Tr("Die Transformation ist gescheitert"), messages);
        }
        return *std::move(value);
    }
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
