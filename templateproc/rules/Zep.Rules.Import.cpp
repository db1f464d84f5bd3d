/*
 * Copies foreign XML into the element and has the shuttle walk it again, so that rules inside the
 * copies run. The rules differ in where the node comes from and what becomes of the element; they
 * fill FIncluded and then call Recurse, which counts the nesting, walks, and cleans up the copies
 * still in the output. FIncluded must be filled before Recurse, which works on that list before
 * and after the walk. The nesting depth lives in the session and is mirrored in a variable.
 */
#include "templateproc/rules/Zep.Rules.Import.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/store/Zep.Variables.h"
#include "templateproc/core/xml/XmlUtils.Blanks.h"
#include "templateproc/core/xml/XmlUtils.Copy.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"
#include "templateproc/core/xml/Zep.Base.h"
#include "templateproc/rules/Zep.Shuttle.h"

#include <QCoreApplication>

#include <libxml/tree.h>

#include <algorithm>
#include <unordered_set>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Rules", text);
}

// The variable that Recurse sets to the present depth before the walk and sets back after it.
const QString NestingName = QStringLiteral("nesting");

// Builds the name as written, prefix included, so RemoveSourceNodes compares prefixes and not
// namespace addresses.
QString QualifiedName(const xmlNode *node)
{
    const QString local = QString::fromUtf8(reinterpret_cast<const char *>(node->name));
    if (!node->ns || !node->ns->prefix)
        return local;
    return QString::fromUtf8(reinterpret_cast<const char *>(node->ns->prefix)) + QLatin1Char(':') + local;
}

} // namespace

// Text is copied without a second walk, as it can hold no rules. The rule is not cancelled then,
// because Recurse is not reached.
void TRecursion::ImportNode(TContext &context, xmlNode *node)
{
    if (node && node->type == XML_TEXT_NODE) {
        LogNode(node, true);
        xmlAddChild(context.HtmlNode, xmlDocCopyNode(node, context.HtmlNode->doc, 0));
        return;
    }
    LogNestedPath(node);
    if (!node)
        return;
    // The rule's own node must be gone before Recurse, or the walk would meet the same import
    // again and nest until the limit.
    RemoveZelNode(context);
    FIncluded = CopyChildNodes(node, context.HtmlNode);
    Recurse(context, node);
    // This works on the original node, not on the copies in the output, and waits until the walk
    // that was given this node is over.
    RemoveSourceNodes(node);
}

// Cancel comes first, so the rule is cancelled even when the depth limit throws. After the walk
// the element may no longer exist, so everything from there on starts from the container and not
// from context.HtmlNode.
void TRecursion::Recurse(TContext &context, xmlNode *restartNode)
{
    Cancel();
    TSession &session = *Shuttle().Session;
    // The smaller limit counts. With MaxNesting 50 the walk is refused once Nesting is 50; with
    // 1000 it is refused at 400, and the message then adds that the setting is too high.
    if (session.Nesting >= std::min(session.MaxNesting, MaxNestingCap)) {
        QString message = Tr("Maximale Aufruftiefe für Rekursion erreicht");
        if (session.MaxNesting > MaxNestingCap)
            message += Tr(" (höchstens %1 Ebenen, die Einstellung von %2 ist zu hoch)")
                           .arg(MaxNestingCap)
                           .arg(session.MaxNesting);
        throw ERuleError(message);
    }
    DropCopiedDeclarations();
    TVariables &variables = Shuttle().Source->Variables();
    // Read before the walk, which may replace or unwrap the element.
    xmlNode *container = context.HtmlNode->parent;
    variables.SetTo(NestingName, ++session.Nesting, context.Level());
    // The walk handles its errors itself; the level is given back also when it lets one out.
    struct TLevel
    {
        TSession &Session;
        TVariables &Variables;
        int Level;
        ~TLevel() { Variables.SetTo(NestingName, --Session.Nesting, Level); }
    };
    {
        // The inner block ends the level as soon as the walk is over, so the clean-up below runs
        // with the old depth restored.
        TLevel level{session, variables, context.Level()};
        Shuttle().HandleNode(context, restartNode);
    }
    const std::vector<xmlNode *> live = LiveIncluded(container);
    for (xmlNode *node : live) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        RemoveAttrsByValue(node, QLatin1String(ZelNamespace));
        RemoveAttrsByValue(node, QLatin1String(TZelBase::XhtmlNamespace));
    }
    // Blank text is indented only for tidy settings below tidyFlat. The brought-in nodes now stand
    // one level deeper than in their source.
    if (context.Tidy() < tidyFlat)
        for (xmlNode *node : live)
            IndentNode(node);
}

void TRecursion::DropCopiedDeclarations()
{
    for (xmlNode *node : FIncluded)
        DropRedundantDeclarations(node);
}

// Compares pointers from FIncluded with nodes met in the tree and reads only the latter, because a
// listed node may have left the output during the walk. If the element is still there, the copies
// are found among its children; if it was unwrapped, directly in the container. The result is in
// document order.
std::vector<xmlNode *> TRecursion::LiveIncluded(xmlNode *container) const
{
    std::vector<xmlNode *> live;
    if (!container)
        return live;
    const std::unordered_set<xmlNode *> included(FIncluded.begin(), FIncluded.end());
    // The re-walk may have unwrapped the element, so its children stand in the container then.
    for (xmlNode *child = container->children; child; child = child->next) {
        if (included.contains(child)) {
            live.push_back(child);
            continue;
        }
        if (child->type == XML_ELEMENT_NODE)
            for (xmlNode *inner = child->children; inner; inner = inner->next)
                if (included.contains(inner))
                    live.push_back(inner);
    }
    return live;
}

// Goes down through elements and lengthens blank texts that hold a line break: a break with two
// spaces gets four, a break with one tab gets two tabs. The step is added at the end of the text,
// so of several lines only the last is indented.
void TRecursion::IndentNode(xmlNode *node)
{
    if (node->type == XML_ELEMENT_NODE) {
        for (xmlNode *child = node->children; child; child = child->next)
            IndentNode(child);
        return;
    }
    if (node->type != XML_TEXT_NODE || !IsBlankTextNode(node))
        return;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(node->content));
    // Blanks without a line break separate words or elements on one line and stay as they are.
    if (!text.contains(QLatin1Char('\n')))
        return;
    const QString step = text.endsWith(QLatin1Char('\t')) ? QStringLiteral("\t") : QStringLiteral("  ");
    xmlNodeSetContent(node, reinterpret_cast<const xmlChar *>((text + step).toUtf8().constData()));
}

void TRecursion::RemoveSourceNodes(xmlNode *node)
{
    const QString name = Shuttle().Session->RuleNodeName(ruleSource);
    // Collected first and discarded afterwards, so that the tree does not change while it is being
    // visited.
    std::vector<xmlNode *> found;
    VisitChildNodes(node, [&](xmlNode *child) {
        if (child->type == XML_ELEMENT_NODE && QualifiedName(child) == name)
            found.push_back(child);
    });
    // A node inside one already removed went with it.
    for (xmlNode *child : found) {
        bool inside = false;
        for (xmlNode *up = child->parent; up && up != node; up = up->parent)
            inside = inside || std::find(found.begin(), found.end(), up) != found.end();
        if (!inside)
            Shuttle().Discard(child);
    }
}

void TRuleImport::Apply(TContext &context)
{
    ImportNode(context, MainValue(context)->AsNode());
}

void TRuleExchange::Apply(TContext &context)
{
    // The element is emptied before the main value is asked for, so both outcomes below start
    // without the old children.
    ClearChildren(context.HtmlNode);
    xmlNode *node = MainValue(context)->AsNode();
    if (!node) {
        LogNestedPath(node);
        RemoveRules(context);
        return;
    }
    ImportNode(context, node);
}

void TRuleInclude::Apply(TContext &context)
{
    SetDirectory(context, parInput, Shuttle().Session->IncludePath());
    // The document lives until the end of Apply, so its nodes stay valid while they are copied.
    const std::unique_ptr<TXMLDOMDocument> document = Shuttle().Include->DoLoad(MainValue(context)->AsFile());
    if (!document)
        return;
    xmlNode *root = document->DocumentElement();
    LogValue(root && root->doc->URL ? QString::fromUtf8(reinterpret_cast<const char *>(root->doc->URL))
                                    : QString());
    // A document without a root still gets this far: the rule's node goes and the element is
    // walked again with nothing added.
    RemoveZelNode(context);
    if (root)
        FIncluded = CopyChildNodes(root, context.HtmlNode);
    // There is no restart node, and no source elements are removed afterwards, because the file's
    // document is dropped with this call.
    Recurse(context, nullptr);
}

void TRuleReplace::Apply(TContext &context)
{
    xmlNode *node = MainValue(context)->AsNode();
    LogNodePath(node);
    if (!node) {
        RemoveElement(context);
        return;
    }
    // Copies the node itself with everything below it, whereas import takes only the children.
    xmlNode *copy = xmlDocCopyNode(node, context.HtmlNode->doc, 1);
    if (!copy)
        throw std::bad_alloc();
    FIncluded = {copy};
    // The old element must still be in the tree to mark the place, so it is discarded after the
    // insertion. The context has to point to the copy before Recurse, which reads the parent from
    // it and walks it. The rule leaves with the old element.
    InsertBefore(copy, context.HtmlNode);
    Shuttle().Discard(context.HtmlNode);
    context.HtmlNode = copy;
    Recurse(context, node);
    RemoveSourceNodes(node);
}
