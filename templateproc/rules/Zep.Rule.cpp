/*
 * Carries one rule from its node in the template to its effect on the element. Prepare reads the
 * parameters and may hand the rule over to other elements, which deactivates it here; ExecRule
 * then applies it, turns exceptions into reported errors and takes the rule's node out of the
 * document. Prepare has to come first, since the parameters are empty until then. The remaining
 * methods are tools for Apply: they change elements and attributes, read parameters, pass on
 * sources and write to the report. The rules share the shuttle, through which they reach the
 * session, the source and the walk.
 */
#include "templateproc/rules/Zep.Rule.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/expr/Zep.Functs.Nodes.h"
#include "templateproc/core/session/Zep.Paths.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/store/Zep.Import.h"
#include "templateproc/core/xml/XmlUtils.Chars.h"
#include "templateproc/core/xml/XmlUtils.Document.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"
#include "templateproc/core/xml/Zep.Base.h"
#include "templateproc/core/xml/Zep.Report.Types.h"
#include "templateproc/rules/Zep.BytesMap.h"
#include "templateproc/rules/Zep.Nested.h"
#include "templateproc/rules/Zep.Shuttle.h"

#include <QCoreApplication>
#include <QVarLengthArray>

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <string_view>

using Functs::TFunctItem;

namespace {

// The German texts are the keys of the translation; without a translator they appear as they
// stand.
QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Rules", text);
}

const xmlChar *Xml(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

QString Utf8(const xmlChar *text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text));
}

// A rule's name as text and as the UTF-8 that looks its attribute up. Every copy of a repeated element
// makes its rules anew from a handful of names, so a decoded name is kept per thread and shared instead of
// decoded into a new text for every rule.
struct TRuleNameText
{
    QString Text;
    QByteArray Utf8;
};

// Past 256 names the result lies in the thread's single spare slot, which the next such call
// overwrites. Copy what is needed at once, as the constructor does.
const TRuleNameText &RuleName(const xmlChar *name)
{
    constexpr std::size_t MaxNames = 256;
    thread_local TBytesMap<TRuleNameText> names;
    thread_local TRuleNameText uncached;
    const std::string_view bytes(reinterpret_cast<const char *>(name));
    if (const auto found = names.find(bytes); found != names.end())
        return found->second;
    TRuleNameText text{Utf8(name), QByteArray(bytes.data(), qsizetype(bytes.size()))};
    if (names.size() < MaxNames)
        return names.emplace(bytes, std::move(text)).first->second;
    uncached = std::move(text);
    return uncached;
}

// The text of a parameter read from its attribute. The copies of a repeated element hold the same few
// texts, so a short text is decoded once per thread and shared instead of decoded into a new text for
// every copy; past the bounds texts are decoded each time.
QString ParamText(const xmlChar *value)
{
    constexpr std::size_t MaxTexts = 256;
    constexpr std::size_t MaxLength = 256;
    thread_local TBytesMap<QString> texts;
    const std::string_view bytes(reinterpret_cast<const char *>(value));
    if (bytes.size() > MaxLength)
        return Utf8(value);
    if (const auto found = texts.find(bytes); found != texts.end())
        return found->second;
    QString text = Utf8(value);
    if (texts.size() < MaxTexts)
        texts.emplace(bytes, text);
    return text;
}

// An XPath 1.0 literal of any text: a literal cannot hold its own quote, so a text with both quotes is
// joined from pieces with concat().
QString XPathLiteral(const QString &text)
{
    const QChar quote = QLatin1Char('"');
    if (!text.contains(quote))
        return quote + text + quote;
    if (!text.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    // The text a"b'c splits into a and b'c and becomes concat("a",'"',"b'c").
    QStringList pieces;
    const QStringList parts = text.split(quote);
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            pieces << QStringLiteral("'\"'");
        pieces << quote + parts[i] + quote;
    }
    return QStringLiteral("concat(%1)").arg(pieces.join(QLatin1Char(',')));
}

// Sets Context.Rule for the time of a call.
class TRuleScope
{
public:
    TRuleScope(TContext &context, IRule *rule) : FContext(context) { FContext.Rule = rule; }
    // Runs on an exception too, so no pointer to a rule stays behind in the context.
    ~TRuleScope() { FContext.Rule = nullptr; }
    TRuleScope(const TRuleScope &) = delete;
    TRuleScope &operator=(const TRuleScope &) = delete;

private:
    TContext &FContext;
};

} // namespace

// The node is only referred to; it belongs to the document and can vanish before the rule does,
// which RemoveZelNode and Cancel allow for.
TRule::TRule(xmlNode *node, TRuleType rule, int order, TShuttle &shuttle)
    : FRule(rule), FNode(node), FOrder(order), FShuttle(shuttle)
{
    const TRuleNameText &name = RuleName(node->name);
    FName = name.Text;
    FNameUtf8 = name.Utf8;
}

TRule::~TRule() = default;

bool TRule::IsElementRule() const
{
    return FNode->type == XML_ELEMENT_NODE;
}

// An element rule brings a set of parameters, an attribute rule just one, its whole value as
// parValue.
void TRule::ReadParams()
{
    if (IsElementRule()) {
        FParams.Append(FNode);
        return;
    }
    // An attribute of one text child (the usual case) is read in place, without the copy that the
    // general content read makes for every copy of a repeated element.
    const xmlNode *text = FNode->children;
    if (text && !text->next && text->type == XML_TEXT_NODE) {
        FParams.Add(std::make_unique<TParameter>(parValue, ParamText(text->content)));
        return;
    }
    // Covers what the short way above does not, such as an empty attribute or one split by entity
    // references. The returned text is a copy that must be freed with xmlFree.
    xmlChar *value = xmlNodeGetContent(FNode);
    FParams.Add(std::make_unique<TParameter>(parValue, Utf8(value)));
    xmlFree(value);
}

// An error here deactivates the rule, so ExecRule no longer applies it but still removes its node.
// Entering and leaving the rule in the report around the handler files the error under this rule.
void TRule::Prepare(TContext &context)
{
    if (!FActive)
        return;
    TRuleScope scope(context, this);
    try {
        ReadParams();
        Relocate(context);
    } catch (...) {
        FActive = false;
        IReport *report = FShuttle.Session->Report();
        if (report)
            report->EnterRule(*this);
        FShuttle.HandleException(context);
        if (report)
            report->LeaveRule();
    }
}

// Hands the rule to one element by ID or to all elements that an expression selects. Either way
// FActive is cleared before the search, so the rule is not applied here, even if no target turns
// up. The ID goes first: once it is used, the second branch is skipped.
void TRule::Relocate(TContext &context)
{
    TParameter *param = nullptr;
    if (FParams.Find(parIdent, param)) {
        FActive = false;
        param->SetDisabled(true);
        const QString id = param->Expression();
        const QString literal = XPathLiteral(id);
        xmlNode *target = nullptr;
        // Elements after the current one are tried first, so if an ID occurs both before and after
        // it, the later one is chosen. Only without such a hit does the search cover the whole
        // document.
        for (const QString &path : {QStringLiteral("following::*[@id=%1]"), QStringLiteral("//*[@id=%1]")}) {
            TEnumNodeList found(context.HtmlNode, path.arg(literal));
            if (found.Count() > 0) {
                target = found.Item(0);
                break;
            }
        }
        if (!target)
            throw ERuleError(Tr("Ein Element mit der ID \"%1\" existiert nicht").arg(id));
        CopyTo(context, target);
    }
    // Unlike a missing ID, an empty selection is no error here. Selected nodes that are not
    // elements, such as attributes, are passed over, since they cannot take a child.
    if (FActive && FParams.Find(parMatch, param)) {
        FActive = false;
        param->SetDisabled(true);
        const TNamespaces namespaces = FShuttle.Doc ? FShuttle.Doc->SelectionNamespaces() : TNamespaces();
        for (xmlNode *target : SelectNodesOf(context.HtmlNode, param->Expression(), namespaces))
            if (target->type == XML_ELEMENT_NODE)
                CopyTo(context, target);
    }
}

// The copy is always an element, even if this rule was an attribute. xmlXPathCmpNodes gives 1 when
// its first node comes before the second; for the element itself (0) or an earlier target (-1) the
// copy is run at once.
void TRule::CopyTo(TContext &context, xmlNode *target)
{
    xmlNode *copy = xmlNewDocNode(target->doc, nullptr, Xml(GetRuleName().toUtf8().constData()), nullptr);
    // A declaration already in scope at the target is reused; only without one does the copy get
    // its own with the prefix "zel".
    xmlNs *ns = xmlSearchNsByHref(target->doc, target, Xml(ZelNamespace));
    if (!ns)
        ns = xmlNewNs(copy, Xml(ZelNamespace), Xml("zel"));
    xmlSetNs(copy, ns);
    xmlAddChild(target, copy);
    FParams.GetParams(copy);
    // The walk reaches only what follows the element it is at in document order; anything else (the
    // element itself, its ancestors, what precedes it) would keep the copy unrun in the output.
    if (xmlXPathCmpNodes(context.HtmlNode, target) != 1)
        FShuttle.RunRule(context, copy);
}

// Returns false when the rule was cancelled, that is, when it has already dealt with the element
// in another way. The rule may delete itself here, so the caller must not touch it afterwards
// unless it still owns it.
bool TRule::ExecRule(TContext &context)
{
    // From here on FreeRule only marks the rule, so Apply may cause the rule list to be cleared
    // while this method still uses its members.
    FFreeMode = TFreeMode::fmDelay;
    {
        TRuleScope scope(context, this);
        if (FActive)
            RunGuarded(context);
        // After Cancel the element or the rule's node may already be gone, so neither is touched.
        if (!FCancel)
            RemoveZelNode(context);
    }
    // Read before the possible deletion, after which FCancel no longer exists.
    const bool result = !FCancel;
    if (FFreeMode == TFreeMode::fmDone)
        delete this;
    else
        FFreeMode = TFreeMode::fmIdle;
    return result;
}

// Validate runs only if Apply got through without an exception. The source's AutoUpdSysInfo
// follows in either case, in a guard of its own and after the rule was left in the report.
void TRule::RunGuarded(TContext &context)
{
    IReport *report = FShuttle.Session->Report();
    if (report)
        report->EnterRule(*this);
    try {
        FParams.Prepare(&FShuttle.Source->Expressions(), &context);
        Apply(context);
        FParams.Validate();
    } catch (const EZelAbort &) {
        // An abort also cancels the rule, so its node stays in place, and it sets Stop before the
        // handler is called. The clause must stand before the general one, which would otherwise
        // swallow the abort as an ordinary error.
        Cancel();
        FShuttle.Stop = TStop::sAbort;
        FShuttle.HandleException(context);
    } catch (...) {
        FShuttle.HandleException(context);
    }
    if (report)
        report->LeaveRule();
    try {
        FShuttle.Source->AutoUpdSysInfo();
    } catch (...) {
        FShuttle.HandleException(context);
    }
}

// Deletes an idle rule at once and leaves a running one to the end of its ExecRule. In both cases
// the caller has to give up its pointer.
void TRule::FreeRule(TRule *rule)
{
    if (!rule)
        return;
    if (rule->FFreeMode == TFreeMode::fmIdle)
        delete rule;
    else
        rule->FFreeMode = TFreeMode::fmDone;
}

void TRule::RemoveZelNode(TContext &context)
{
    if (IsElementRule()) {
        // Without a parent the node has already been taken out of the tree, and there is nothing
        // left to do.
        if (FNode->parent)
            FShuttle.Discard(FNode, true);
        return;
    }
    // The element is null after RemoveElement. The attribute is looked up by name again instead of
    // through FNode, which would dangle if Apply had removed it.
    if (!context.HtmlNode)
        return;
    if (xmlNode *attr = FindAttributeBytes(context.HtmlNode, FNameUtf8.constData(), ZelNamespace))
        xmlRemoveProp(reinterpret_cast<xmlAttr *>(attr));
}

QString TRule::GetRuleName()
{
    return FName;
}

QString TRule::GetFriendlyName()
{
    return UpperFirst(GetRuleName());
}

QVariant TRule::GetParameter(const QString &name, const QVariant &dflt)
{
    return TextToVariant(FParams.AsExpr(name, dflt.toString()));
}

// Clearing HtmlNode and cancelling go together: they keep later steps from using the discarded
// element.
void TRule::RemoveElement(TContext &context)
{
    FShuttle.Discard(context.HtmlNode, true);
    context.HtmlNode = nullptr;
    Cancel();
}

void TRule::RemoveRules(TContext &context)
{
    FShuttle.RemoveZelNodes(context);
    Cancel();
}

// Walks the element anew from within Apply. This rule can be released meanwhile, but ExecRule puts
// its deletion off, so calling Cancel afterwards is still valid.
void TRule::ProcessElement(TContext &context)
{
    FShuttle.HandleNode(context, nullptr);
    Cancel();
}

void TRule::ClearChildren(xmlNode *node)
{
    FShuttle.DiscardChildren(node);
}

// Plain ASCII is copied character by character. The first other character drops what was gathered
// and converts the whole text: with "aü" the "a" is added, then cleared, then both come from
// XmlUtf8. The closing NUL counts in the size.
TRule::TUtf8Bytes TRule::Utf8Bytes(const QString &text)
{
    TUtf8Bytes bytes;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            const QByteArray utf8 = XmlUtf8(text);
            bytes.clear();
            bytes.append(utf8.constData(), utf8.size());
            break;
        }
        // What XML cannot carry stays out of the document (a NUL would also end the text there).
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            bytes.append(char(c.unicode()));
    }
    bytes.append('\0');
    return bytes;
}

// An attribute in the given namespace wins over one of the same name without a namespace. Null
// when there is neither.
xmlNode *TRule::FindAttributeBytes(xmlNode *element, const char *name, const char *uri)
{
    xmlAttr *attr = xmlHasNsProp(element, Xml(name), Xml(uri));
    if (!attr)
        attr = xmlHasNsProp(element, Xml(name), nullptr);
    return reinterpret_cast<xmlNode *>(attr);
}

xmlNode *TRule::FindAttribute(xmlNode *element, const QString &name, const char *uri)
{
    // The temporary bytes live until the end of this expression, long enough for the lookup.
    return FindAttributeBytes(element, Utf8Bytes(name).constData(), uri);
}

void TRule::RemoveAttribute(xmlNode *element, const QString &name, const char *uri)
{
    if (xmlNode *attr = FindAttribute(element, name, uri))
        xmlRemoveProp(reinterpret_cast<xmlAttr *>(attr));
}

// An existing attribute comes back with its value untouched. For an empty name the result can be
// null, so callers must check it.
xmlNode *TRule::ForceAttribute(const QString &name, xmlNode *element)
{
    xmlNode *attr = FindAttribute(element, name, TZelBase::XhtmlNamespace);
    if (attr || name.isEmpty())
        return attr;
    return NewAttribute(name, element);
}

// Does not look for an attribute of the same name, and xmlNewNsProp would add a second one. Call
// it only when there is none, as ForceAttribute does.
xmlNode *TRule::NewAttribute(const QString &name, xmlNode *element, const char *value)
{
    xmlNs *ns = xmlSearchNsByHref(element->doc, element, Xml(TZelBase::XhtmlNamespace));
    // The XHTML namespace is the default namespace of templates; an attribute without prefix is in none.
    if (ns && !ns->prefix)
        ns = nullptr;
    return reinterpret_cast<xmlNode *>(
        xmlNewNsProp(element, ns, Xml(Utf8Bytes(name).constData()), Xml(value)));
}

bool TRule::HasParam(TParamName param)
{
    TParameter *found = nullptr;
    return FParams.Find(param, found);
}

// Parameters that are not given leave the directory as it is. Any param other than parInput is
// paired with parExplicitOutput.
void TRule::SetDirectory(TContext &context, TParamName param, TDirectory &directory)
{
    if (HasParam(param))
        directory.SetByRule(Param(context, param)->AsPath());
    const TParamName explicitParam = param == parInput ? parExplicitInput : parExplicitOutput;
    if (HasParam(explicitParam))
        directory.SetByRuleExpl(Param(context, explicitParam)->AsPath());
}

TFunctItem *TRule::MainValue(TContext &context, const QString &dflt)
{
    return FParams.Value(&context, dflt);
}

TFunctItem *TRule::Param(TContext &context, TParamName param, const QString &dflt)
{
    return FParams.Value(&context, param, dflt);
}

// The text must be the expected value or empty: for "yes" the text "yes" gives true, an empty one
// false, and "no" raises an error.
bool TRule::IsParamValue(TContext &context, TParamName param, const QString &value)
{
    const QString text = Param(context, param)->AsText();
    if (text == value)
        return true;
    if (text.isEmpty())
        return false;
    throw ERuleError(
        Tr("Ungültiger Wert für Parameter %1: \"%2\"").arg(TParameter::FriendlyName(param), value));
}

// The fallback counts only when the parameter is missing; one that is given but empty yields the
// empty text.
QString TRule::AssignParam(TContext &context, TParamName param, const QString &text)
{
    return HasParam(param) ? Param(context, param)->AsText() : text;
}

// Lets a long-running rule report progress. If the callback asks to abort, EZelAbort leaves Apply,
// and RunGuarded turns it into TStop::sAbort.
void TRule::ProgressTick()
{
    if (!FShuttle.Session->OnProgress)
        return;
    bool abort = false;
    FShuttle.Session->OnProgress(progIdle, QVariant(), abort);
    if (abort)
        throw EZelAbort();
    FShuttle.ResetTimer();
}

// Passes the sources named by the parameter to the nested processor, or to this run's own source
// when processor is null. An error is handled here, so sources passed before it stay and the rule
// goes on.
void TRule::AddSources(TContext &context, INestedZep *processor)
{
    try {
        TFunctItem *item = Param(context, parSource);
        if (item->IsNull())
            return;
        TFunctItem *list = item->AsList();
        if (!list)
            return;
        // Tested before the loop because a set has items too: without this its arguments would be
        // taken for separate sources instead of the fields of one.
        if (dynamic_cast<Functs::TSet *>(list)) {
            PassSource(processor, ReadSourceSet(list));
            return;
        }
        for (int i = 0; i < list->GetCount(); ++i) {
            TFunctItem *element = list->GetItem(i);
            if (!element)
                continue;
            if (dynamic_cast<Functs::TSet *>(element)) {
                PassSource(processor, ReadSourceSet(element));
                continue;
            }
            TAddSource source;
            source.Value = element->AsVariant();
            source.Name = element->GetName();
            // An unnamed element goes by the name of its list.
            if (source.Name.isEmpty())
                source.Name = list->GetName();
            PassSource(processor, source);
        }
    } catch (...) {
        FShuttle.HandleException(context);
    }
}

// Fields that the set does not mention keep the defaults of TAddSource, and a field given twice
// takes the last value. A name outside the cases raises an error instead of being ignored.
TAddSource TRule::ReadSourceSet(TFunctItem *set)
{
    TAddSource source;
    for (int i = 0; i < set->GetCount(); ++i) {
        TFunctItem *argument = set->GetItem(i);
        if (!argument)
            continue;
        const QString name = argument->GetName().trimmed();
        switch (TParamStrings::Decode(name)) {
        case parValue:
            source.Value = argument->AsVariant();
            break;
        case parSelect:
            source.Select = argument->AsText();
            break;
        case parDeep:
            source.Deep = argument->AsBool();
            break;
        case parTarget:
            source.Target = argument->AsNode();
            break;
        case parName:
            source.Name = argument->AsText();
            break;
        case parAttrs:
            source.Attrs = argument->AsAttrs();
            break;
        case parOutput:
            source.OutFile = argument->AsPath();
            break;
        case parInput:
            source.Input = argument->AsPath();
            break;
        case parExplicitInput:
            source.ExpInput = argument->AsPath();
            break;
        case parOutFile:
            source.OutFile = argument->AsFile();
            break;
        default:
            throw ERuleError(Tr("Parameter \"%1\" hier nicht definiert").arg(name));
        }
    }
    return source;
}

// FSource has room for one record, which the next call overwrites. A nested processor therefore
// has to read it during AddSource, and this rule must outlive that call.
void TRule::PassSource(INestedZep *processor, const TAddSource &source)
{
    LogNamedVariant(source.Name, source.Value);
    if (!processor) {
        FShuttle.Source->AddIntValue(source);
        return;
    }
    // The nested store reads the record back through this rule's IAddSource.
    FSource = source;
    processor->AddSource(QVariant::fromValue<IAddSource *>(this), QString());
}

void TRule::LogValue(const QString &text)
{
    if (IReport *report = FShuttle.Session->Report())
        report->RuleValue(text);
}

void TRule::LogBool(bool value)
{
    LogValue(value ? QStringLiteral("true") : QStringLiteral("false"));
}

void TRule::LogVariant(const QVariant &value)
{
    LogValue(VariantToLogText(value));
}

void TRule::LogValues(const QString &name, const QString &text)
{
    IReport *report = FShuttle.Session->Report();
    if (!report)
        return;
    if (name.isEmpty())
        report->RuleValue(text);
    else
        report->RuleValues(name, text);
}

void TRule::LogNamedVariant(const QString &name, const QVariant &value)
{
    LogValues(name, VariantToLogText(value));
}

// A null node is logged as an empty value, so the report still gets its entry.
void TRule::LogNode(xmlNode *node, bool withText)
{
    if (!node)
        LogValue(QString());
    else if (withText)
        LogValues(NodeName(node), NodeText(node));
    else
        LogValue(NodeName(node));
}

void TRule::LogNodePath(xmlNode *node)
{
    LogValue(GetNodePath(node));
}

// The number logged is one more than Nesting: at Nesting 1 the path is filed under "2". At Nesting
// 0 the path goes out without a number.
void TRule::LogNestedPath(xmlNode *node)
{
    IReport *report = FShuttle.Session->Report();
    if (report && FShuttle.Session->Nesting > 0)
        report->RuleIndexValue(QString::number(FShuttle.Session->Nesting + 1), GetNodePath(node));
    else
        LogNodePath(node);
}

TRuleNone::TRuleNone(xmlNode *node, TRuleType rule, int order, TShuttle &shuttle)
    : TRule(node, rule, order, shuttle)
{
    // Makes Prepare return at once, so the parameters are never read or moved to another element.
    Deactivate();
}

// Only takes the node out: no entry in the report and no update of the source, which the inherited
// method would bring.
bool TRuleNone::ExecRule(TContext &context)
{
    RemoveZelNode(context);
    return true;
}

// The error is reported through RunGuarded. As the rule does not cancel itself, its node is
// removed afterwards like that of a rule that worked.
void TRuleElse::Apply(TContext &)
{
    throw ERuleError(Tr("Eine Regel mit dem Namen \"%1\" existiert nicht").arg(GetRuleName()));
}
