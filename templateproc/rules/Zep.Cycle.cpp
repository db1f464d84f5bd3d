/*
 * Walks the template's node tree depth first, runs the rules found on each element and tidies what
 * they leave. For an element, the rules are collected, sorted, prepared, checked against each
 * other and executed; then its children are walked and the element is tidied, at once or later
 * through its parent's pending list. The walk shares one rule list, which is refilled for each
 * element, so an element's rules must be done before its children are handled. Rules reach back
 * into the walk through the callbacks set on the shuttle. An error is caught at the node where it
 * arose.
 */
#include "templateproc/rules/Zep.Cycle.h"

#include "templateproc/core/base/DebugOut.h"
#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/plugins/Zep.Plugins.h"
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/xml/XmlUtils.Blanks.h"
#include "templateproc/core/xml/XmlUtils.Copy.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"
#include "templateproc/rules/Zep.HtmlElements.h"
#include "templateproc/rules/Zep.Rules.Factory.h"

#include <QCoreApplication>

#include <libxml/tree.h>

#include <algorithm>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Rules", text);
}

constexpr int DebugNodes = 0x4000;
constexpr qint64 ProgressInterval = 250;

// Types that may occur several times in one element. CheckCombinations rejects a second active
// rule of a type not listed here, such as ruleContent.
const TRuleSet Repeatable = {
    ruleUnknown,  ruleReport,  ruleNamespace, ruleDocument, ruleExport,  ruleIf,
    ruleIfnot,    ruleIfdef,   ruleIfndef,    ruleCommand,  rulePlugin,  ruleSource,
    ruleVariable, ruleFormat,  ruleAttribute, ruleStyle,    ruleProvide, ruleTransform,
    ruleInline,   ruleBarcode, ruleImport,    ruleInclude,  ruleComment, ruleTest,
};

bool IsContentRule(TRuleType type)
{
    return type == ruleInline || type == ruleContent || type == ruleText || type == ruleExchange ||
           type == ruleReplace;
}

[[noreturn]] void RaiseCombination(TRule &first, TRule &second)
{
    throw ERuleError(Tr("Die %1-Regel kann nicht mit der %2-Regel kombiniert werden")
                         .arg(first.GetFriendlyName(), second.GetFriendlyName()));
}

// Compares the namespace address and not the prefix, so a template may bind another prefix to it.
// Attributes can be passed too, because libxml2 lays out xmlAttr like xmlNode up to the ns field.
bool IsZelNode(const xmlNode *node)
{
    return node->ns && xmlStrcmp(node->ns->href, reinterpret_cast<const xmlChar *>(ZelNamespace)) == 0;
}

void FreeNode(xmlNode *node)
{
    RemoveXmlNode(node, false);
}

} // namespace

// A negative result puts left first. Rules of equal rank keep their order in the element: orders 2
// and 5 give -3.
int TRuleCompare::Compare(const TRule &left, const TRule &right)
{
    const int rank = TRuleProperties::Ranking(left.Rule()) - TRuleProperties::Ranking(right.Rule());
    return rank != 0 ? rank : left.Order() - right.Order();
}

void TRuleList::Clear()
{
    std::vector<TRule *> items;
    // The list is emptied before the first rule is freed, so code that reaches it meanwhile finds
    // no dangling pointers.
    items.swap(FItems);
    for (TRule *rule : items)
        TRule::FreeRule(rule);
    // The list is refilled for every element: it gets its room back instead of growing anew.
    items.clear();
    // Rules added during the freeing must stay in the list; swapping then would move them into the
    // local vector and lose them.
    if (FItems.empty())
        FItems.swap(items);
}

void TRuleList::Delete(int index)
{
    TRule *rule = FItems[size_t(index)];
    // Taken out before it is freed, for the same reason as in Clear. The index must lie within the
    // list, as it is not checked.
    FItems.erase(FItems.begin() + index);
    TRule::FreeRule(rule);
}

void TRuleList::Sort()
{
    // A stable sort takes a buffer from the heap even for one rule, the usual count of an element.
    if (FItems.size() < 2)
        return;
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TRule *a, const TRule *b) { return TRuleCompare::Compare(*a, *b) < 0; });
}

TCycle::TCycle(std::unique_ptr<TShuttle> shuttle) : FShuttle(std::move(shuttle))
{
    // The callbacks capture this, so they hold only while the cycle lives at its present address.
    FShuttle->HandleNode = [this](TContext &context, xmlNode *restart) { HandleNode(context, restart); };
    FShuttle->RemoveZelNodes = [this](TContext &context) { RemoveZelNodes(context); };
    FShuttle->ResetTimer = [this] { FTimer.restart(); };
    FShuttle->RunRule = [this](TContext &context, xmlNode *ruleNode) { RunRule(context, ruleNode); };
    FTimer.start();
}

TCycle::~TCycle()
{
    // Frees the rules in the destructor's body, while the shuttle they were made with still
    // exists.
    FRuleList.Clear();
}

void TCycle::Transform(TContext &context)
{
    std::vector<xmlNode *> copies;
    if (FShuttle->Include) {
        // The content of the include document goes below the template's node before the walk, so
        // its rules are run like the template's own.
        xmlNode *root = FShuttle->Include->Document().DocumentElement();
        if (root && root->children)
            copies = CopyChildNodes(root, context.HtmlNode);
    }
    HandleNode(context, nullptr);
    if (TPlugins *plugins = FShuttle->Source->Plugins())
        plugins->Close();
    // The copies brought the declarations of their include document along; the template declares the
    // same namespaces already.
    for (xmlNode *copy : copies)
        if (copy->parent)
            DropRedundantDeclarations(copy);
}

void TCycle::HandleNode(TContext &context, xmlNode *restartNode)
{
    if (!context.HtmlNode || FShuttle->Stop >= TStop::sHalt)
        return;
    try {
        switch (context.HtmlNode->type) {
        case XML_ELEMENT_NODE:
            HandleElement(context, restartNode);
            break;
        case XML_TEXT_NODE:
            HandleText(context);
            break;
        case XML_COMMENT_NODE:
            HandleComment(context);
            break;
        default:
            break;
        }
    } catch (...) {
        // Called inside the handler, where the exception is still the current one, as it is not
        // passed along.
        FShuttle->HandleException(context);
        if (IReport *report = FShuttle->Session->Report())
            report->LeaveNode();
        // Drops the failed element's rules, so that no later step works on them.
        FRuleList.Clear();
    }
}

void TCycle::HandleElement(TContext &context, xmlNode *restartNode)
{
    if (FShuttle->Session->HasDebug(DebugNodes))
        DebugOutFmt("  Node = %s", qUtf8Printable(GetNodePath(context.HtmlNode)));
    // The walk recurses once per level: a deeper document would exhaust the stack.
    if (FDepth >= MaxDepth)
        throw ERuleError(Tr("Die Vorlage ist tiefer als %1 Ebenen verschachtelt").arg(MaxDepth));
    // Lives on the heap because it may have to outlast this call in the parent's pending list.
    auto element = std::make_unique<TContext>(&context);
    if (restartNode)
        element->RestartNode = restartNode;
    FRuleList.Clear();
    ++FDepth;
    bool finished = true;
    try {
        // An element without rules skips the variables, the report and the sorting, and goes
        // straight on to its children.
        if (CollectRules(context.HtmlNode) && CheckProgress())
            RunRules(*element, finished);
        else {
            HandleChildren(*element);
            PostTidyPending(*element);
            TidyElement(*element);
        }
    } catch (...) {
        --FDepth;
        throw;
    }
    --FDepth;
    // PostTidyPending normally empties the element's own list. Entries remain when a rule ended
    // RunRules early, and they then travel up with the element.
    if ((finished && element->PostTidy != poTidyNone) || element->Pending())
        context.AddPending(element);
}

void TCycle::RunRules(TContext &element, bool &finished)
{
    IReport *report = FShuttle->Session->Report();
    if (report)
        report->EnterNode(*element.Parent());
    // The element's variables and its report item end with it, also after an error.
    struct TLeave
    {
        TCycle &Cycle;
        TContext &Element;
        IReport *Report;
        ~TLeave()
        {
            Cycle.FShuttle->Source->Variables().Leave(Element.Level());
            if (Report)
                Report->LeaveNode();
        }
    } leave{*this, element, report};
    // Sorted first, so that preparing follows the rank too. All rules are prepared and checked
    // before one is executed, so a forbidden combination fails before the element is changed by
    // ExecRule.
    FRuleList.Sort();
    for (int i = 0; i < FRuleList.Count(); ++i)
        FRuleList.Item(i)->Prepare(element);
    CheckCombinations();
    // A rule may remove rules while it runs. If the one at index 1 of 4 is deleted, the enumerator
    // sees 3, stays at 1 and so takes the former third rule next.
    for (auto rules = FRuleList.GetEnumerator(); rules.MoveNext();)
        if (!rules.Current()->ExecRule(element)) {
            // A rule that returns false ends the work on this element: later rules, children and
            // tidying are skipped, and a postponed tidying is not queued for it.
            finished = false;
            return;
        }
    HandleChildren(element);
    PostTidyPending(element);
    TidyElement(element);
}

bool TCycle::CollectRules(xmlNode *element)
{
    // Counts attributes first and then child nodes, also those that are no rules, which gives the
    // position in the element. With two attributes and one text before it, a rule element gets
    // order 3.
    FOrder = 0;
    for (xmlAttr *attr = element->properties; attr; attr = attr->next, ++FOrder)
        if (IsZelNode(reinterpret_cast<xmlNode *>(attr)))
            FRuleList.Add(TRuleFactory::Rule(reinterpret_cast<xmlNode *>(attr), FOrder, *FShuttle));
    for (xmlNode *child = element->children; child; child = child->next, ++FOrder)
        if (child->type == XML_ELEMENT_NODE && IsZelNode(child))
            FRuleList.Add(TRuleFactory::Rule(child, FOrder, *FShuttle));
    if (FRuleList.Count() == 0)
        return false;
    FShuttle->Session->Empty = false;
    return true;
}

bool TCycle::CheckProgress()
{
    TSession &session = *FShuttle->Session;
    if (!session.OnProgress)
        return true;
    if (FTimer.restart() <= ProgressInterval)
        return true;
    bool abort = false;
    session.OnProgress(progIdle, QVariant(), abort);
    // Restarted once more so that the time spent in the callback does not count towards the next
    // interval.
    FTimer.restart();
    if (abort)
        FShuttle->Stop = TStop::sAbort;
    return !abort;
}

void TCycle::CheckCombinations()
{
    // Duplicates are found by comparing neighbours, which relies on Sort having put rules of equal
    // rank side by side. Inactive rules are passed over and do not separate two active ones.
    TRule *previous = nullptr;
    TRule *content = nullptr;
    TRule *replace = nullptr;
    TRule *changer = nullptr;
    for (int i = 0; i < FRuleList.Count(); ++i) {
        TRule *rule = FRuleList.Item(i);
        if (!rule->Active())
            continue;
        const TRuleType type = rule->Rule();
        FUsedRules.include(type);
        if (previous && previous->Rule() == type && !Repeatable.contains(type))
            throw ERuleError(
                Tr("Die %1-Regel erscheint mehrmals in einem Element").arg(rule->GetFriendlyName()));
        if (IsContentRule(type)) {
            // Two inline rules may stand together, since that type is repeatable; inline beside
            // content, or content beside text, is refused.
            if (content && (content->Rule() != type || !Repeatable.contains(type)))
                RaiseCombination(*content, *rule);
            content = rule;
        }
        if (type == ruleReplace)
            replace = rule;
        if (type == ruleAttribute || type == ruleStyle || type == ruleProvide)
            changer = rule;
        previous = rule;
    }
    // Checked after the loop, so the order of the two rules does not matter.
    if (replace && changer)
        RaiseCombination(*replace, *changer);
}

void TCycle::HandleChildren(TContext &element)
{
    ++element.TreeLevel;
    xmlNode *node = element.HtmlNode;
    // The children are walked with the element's own context, whose node is pointed at each child
    // in turn. The node and level are put back even after an exception, since tidying needs the
    // element again.
    struct TRestore
    {
        TContext &Element;
        xmlNode *Node;
        ~TRestore()
        {
            Element.HtmlNode = Node;
            --Element.TreeLevel;
        }
    } restore{element, node};
    xmlNode *child = node->children;
    while (child && FShuttle->Stop < TStop::sHalt) {
        // Read before the child is handled, which may remove it from the tree. Nodes inserted
        // directly behind the child are therefore not visited by this loop.
        xmlNode *next = child->next;
        element.HtmlNode = child;
        HandleNode(element, nullptr);
        child = next;
    }
}

void TCycle::HandleText(TContext &context)
{
    TTidy tidy = tidyNone;
    if (!context.CanTidyNode(tidy))
        return;
    if (tidy == tidyFlat)
        RemoveLineIndents(context.HtmlNode);
    else if (tidy == tidyAll && IsBlankTextNode(context.HtmlNode))
        FreeNode(context.HtmlNode);
}

void TCycle::HandleComment(TContext &context)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(context.HtmlNode->content));
    TTidy tidy = tidyNone;
    // Template comments go whatever the tidy mode. With the prefix zel, a comment starting "zel:"
    // is removed, but one with a blank before it counts as an ordinary comment.
    if (text.startsWith(FShuttle->Session->ZelPrefix + QLatin1Char(':')) ||
        (context.CanTidyNode(tidy) && tidy == tidyAll))
        FreeNode(context.HtmlNode);
}

void TCycle::TidyElement(TContext &element)
{
    TTidy tidy = tidyNone;
    xmlNode *node = element.HtmlNode;
    if (!node || !node->parent || !element.CanTidyElement(tidy))
        return;
    if (FShuttle->Session->MimeType == mimeXml) {
        // XML has no element table to ask, so only blank elements without attributes are dropped.
        if (IsBlankElement(node) && !HasAttributes(node))
            FShuttle->Discard(node, true);
        return;
    }
    const THtmlElement &item = THtmlElements::GetItem(node);
    switch (item.CanRemove(node)) {
    case trTrue:
        FShuttle->Discard(node, true);
        return;
    case trPost:
        // The decision is put off: HandleElement queues the context with the parent, and PostTidy
        // asks again once the parent's children have been walked.
        element.PostTidy = poTidyRemove;
        return;
    default:
        break;
    }
    if (tidy < tidyIdle)
        return;
    // Replacing removes the tag and leaves its children in place. It is considered only if the
    // element was neither removed nor marked for later removal.
    switch (item.CanReplace(node)) {
    case trTrue:
        RemoveNodeKeepChildren(node, true);
        break;
    case trPost:
        element.PostTidy = poTidyReplace;
        break;
    default:
        break;
    }
}

void TCycle::PostTidyPending(TContext &element)
{
    // An entry is tidied before the entries queued below it; the whole list is released at the
    // end.
    for (TContext *pending = element.Pending(); pending; pending = pending->Next()) {
        PostTidy(*pending);
        PostTidyPending(*pending);
    }
    element.FreePending();
}

void TCycle::PostTidy(TContext &context)
{
    xmlNode *node = context.HtmlNode;
    // Earlier tidying may have taken the node out of the tree, and then nothing is left to do.
    if (!node || !node->parent)
        return;
    const THtmlElement &item = THtmlElements::GetItem(node);
    if (context.PostTidy == poTidyRemove && item.CanRemovePost(node))
        FShuttle->Discard(node, true);
    else if (context.PostTidy == poTidyReplace && item.CanReplacePost(node))
        RemoveNodeKeepChildren(node, true);
}

void TCycle::RemoveZelNodes(TContext &context)
{
    // Applies to the rules now in the shared list, those of the element collected last.
    for (int i = 0; i < FRuleList.Count(); ++i)
        FRuleList.Item(i)->RemoveZelNode(context);
}

void TCycle::RunRule(TContext &context, xmlNode *ruleNode)
{
    TContext target(&context);
    target.HtmlNode = ruleNode->parent;
    // The rule is kept outside the shared list, so the rules of the element being handled stay
    // untouched. It acts on the parent of its node, and sorting and combination checks do not
    // apply to it.
    const std::unique_ptr<TRule> rule = TRuleFactory::Rule(ruleNode, 0, *FShuttle);
    rule->Prepare(target);
    rule->ExecRule(target);
    FShuttle->Source->Variables().Leave(target.Level());
}
