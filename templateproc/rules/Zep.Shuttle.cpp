/*
 * Turns a caught exception into log and report entries and, where the output allows, into text in
 * the document, and keeps nodes taken out of the template alive. The error text goes to the
 * nearest element still linked into the tree. Children that have to make way for it are discarded
 * rather than freed, so pointers held by rules still running stay valid.
 */
#include "templateproc/rules/Zep.Shuttle.h"

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"
#include "templateproc/core/xml/Zep.Base.h"
#include "templateproc/rules/Zep.Output.Intf.h"

#include <QCoreApplication>

#include <libxml/tree.h>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Rules", text);
}

// The first output node of the context chain that is still linked into the document.
xmlNode *OutputNode(const TContext &context)
{
    // A rule may already have unlinked its own element, so the search climbs to an outer context
    // whose node still has a parent.
    for (const TContext *c = &context; c; c = c->Parent())
        if (c->HtmlNode && c->HtmlNode->parent)
            return c->HtmlNode;
    return nullptr;
}

bool IsNamed(const xmlNode *node, const char *name)
{
    // Ignores case, so "BODY" matches as well as "body".
    return xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

xmlNode *AppendXhtml(xmlNode *parent, const char *name)
{
    xmlNode *element = xmlNewDocNode(parent->doc, nullptr, reinterpret_cast<const xmlChar *>(name), nullptr);
    // The element takes over a declaration already in scope. If there is none, the search gives
    // null and the element stays without a namespace.
    xmlNs *ns =
        xmlSearchNsByHref(parent->doc, parent, reinterpret_cast<const xmlChar *>(TZelBase::XhtmlNamespace));
    xmlSetNs(element, ns);
    return xmlAddChild(parent, element);
}

void AppendText(xmlNode *parent, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length is in UTF-8 bytes, not characters. As a text node the message is escaped on
    // output, so a "<" in it does not become markup.
    xmlAddChild(parent, xmlNewDocTextLen(parent->doc, reinterpret_cast<const xmlChar *>(utf8.constData()),
                                         int(utf8.size())));
}

QString PlaceText(const xmlNode *node, IRule *rule)
{
    // Inside the head the message names just the rule, without an element path.
    if (IsNamed(node, "head"))
        return rule ? Tr("Fehler bei der %1-Regel").arg(rule->GetFriendlyName()) : Tr("Fehler");
    const QString path = GetNodePath(node);
    if (rule)
        return Tr("Fehler in %1-Regel bei Element \"%2\"").arg(rule->GetFriendlyName(), path);
    return Tr("Fehler bei Element \"%1\"").arg(path);
}

} // namespace

void TShuttle::HandleException(TContext &context)
{
    // Set before the type of the exception is known, so a repetition that breaks on errors also
    // notices one that yields no std::exception.
    context.Error = true;
    const std::exception *error = ExceptionOf(std::current_exception());
    if (!error)
        return;
    Session->ErrorLog().Enter(*error, &context);
    if (IReport *report = Session->Report())
        report->Error(*error);
    // An ETotalErr has been logged and reported by now but is not written into the document.
    if (dynamic_cast<const ETotalErr *>(error) || !Output || Output->ShowError() == seNone)
        return;
    xmlNode *node = OutputNode(context);
    if (!node)
        return;
    xmlNode *target = node;
    // These three hold the page's structure, so they keep their content and get an extra
    // paragraph; any other element has its content replaced by the message.
    if (IsNamed(node, "body") || IsNamed(node, "head") || IsNamed(node, "html"))
        target = AppendXhtml(node, "p");
    else
        DiscardChildren(node);
    AppendText(target, PlaceText(node, context.Rule) + QStringLiteral(": ") + ExceptionMessage(*error));
    if (const auto *zel = dynamic_cast<const EZelError *>(error))
        for (const QString &line : zel->Details()) {
            AppendXhtml(target, "br");
            AppendText(target, line);
        }
}

void TShuttle::Discard(xmlNode *node, bool withWhitespace)
{
    FDiscarded.push_back(RemoveXmlNode(node, withWhitespace));
}

void TShuttle::DiscardChildren(xmlNode *node)
{
    // Ends because Discard unlinks the first child, which makes the next sibling the first.
    while (node->children)
        Discard(node->children);
}
