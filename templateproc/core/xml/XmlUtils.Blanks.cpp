/*
 * Works on libxml2 text nodes as decoded strings: the tests read a node's content through TextOf,
 * and the repairs compute a new string and write it back through SetText. BlankKind does the scan
 * behind the leading and trailing classification, and StartsWithLineBreak builds on its answer 3.
 * SplitIndentBefore needs InsertBefore, which relinks the pointers by hand so that two text nodes
 * can stand side by side.
 */
#include "templateproc/core/xml/XmlUtils.Blanks.h"

#include "foundation/xml/XmlDom.h"

#include <QString>

#include <algorithm>

#include <libxml/tree.h>

namespace {

bool IsBlank(QChar ch)
{
    return ch.unicode() <= 32;
}

QString TextOf(const xmlNode *node)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(node->content));
}

void SetText(xmlNode *node, const QString &text)
{
    // xmlNodeAddContent appends, so the old content has to go first.
    xmlNodeSetContent(node, nullptr);
    xmlNodeAddContent(node, BAD_CAST text.toUtf8().constData());
}

bool IsText(const xmlNode *node)
{
    return node && node->type == XML_TEXT_NODE;
}

// Steps from index by step over blanks other than the line feed and classifies what it meets.
int BlankKind(const QString &text, qsizetype index, qsizetype step)
{
    const qsizetype first = index;
    while (index >= 0 && index < text.size() && IsBlank(text[index]) && text[index] != QLatin1Char('\n'))
        index += step;
    if (index >= 0 && index < text.size() && text[index] == QLatin1Char('\n'))
        return 3;
    // From the start, "a" stops at once and gives 1, while two blanks before "a" move index to 2
    // and give 2.
    return index == first ? 1 : 2;
}

} // namespace

bool IsBlankTextNode(const xmlNode *node)
{
    if (!IsText(node))
        return false;
    const QString text = TextOf(node);
    return std::all_of(text.begin(), text.end(), IsBlank);
}

bool IsBlankElement(const xmlNode *node)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return false;
    // A CDATA section or a processing instruction counts as content, because only comments and
    // blank text nodes are passed over.
    for (const xmlNode *child = node->children; child; child = child->next)
        if (child->type != XML_COMMENT_NODE && !IsBlankTextNode(child))
            return false;
    return true;
}

bool HasAttributes(const xmlNode *node)
{
    return node && node->type == XML_ELEMENT_NODE && node->properties;
}

int LeadingBlankKind(const xmlNode *node)
{
    if (!IsText(node))
        return 0;
    const QString text = TextOf(node);
    return text.isEmpty() ? 0 : BlankKind(text, 0, 1);
}

int TrailingBlankKind(const xmlNode *node)
{
    if (!IsText(node))
        return 0;
    const QString text = TextOf(node);
    return text.isEmpty() ? 0 : BlankKind(text, text.size() - 1, -1);
}

bool StartsWithLineBreak(const xmlNode *node)
{
    return node && LeadingBlankKind(node->children) == 3;
}

void TrimLastChildIndent(xmlNode *node)
{
    if (node)
        TrimWhitespaceNode(node->last, node);
}

xmlNode *SplitIndentBefore(xmlNode *node)
{
    xmlNode *indent = node ? node->prev : nullptr;
    if (!IsText(indent))
        return nullptr;
    const QString text = TextOf(indent);
    qsizetype lineFeed = text.size() - 1;
    while (lineFeed >= 0 && IsBlank(text[lineFeed]) && text[lineFeed] != QLatin1Char('\n'))
        --lineFeed;
    if (lineFeed < 0 || text[lineFeed] != QLatin1Char('\n'))
        return nullptr;
    // For "a", two blanks, a line feed and four blanks, lineFeed is 3 and end drops to 1: "a"
    // moves to the new node and the two blanks vanish. When end reaches 0 there is no text to keep
    // in front, so no node is made.
    qsizetype end = lineFeed;
    while (end > 0 && IsBlank(text[end - 1]) && text[end - 1] != QLatin1Char('\n'))
        --end;
    if (end > 0) {
        xmlNode *head = xmlNewDocText(indent->doc, BAD_CAST text.left(end).toUtf8().constData());
        if (!head)
            throw std::bad_alloc();
        InsertBefore(head, indent);
    }
    SetText(indent, text.mid(lineFeed));
    return indent;
}

void RemoveLineIndents(xmlNode *node)
{
    if (!IsText(node))
        return;
    const QString text = TextOf(node);
    QString result;
    result.reserve(text.size());
    bool afterLineFeed = false;
    for (const QChar ch : text) {
        // afterLineFeed stays set while blanks are skipped, so a whole run goes; a further line
        // feed is kept.
        if (afterLineFeed && IsBlank(ch) && ch != QLatin1Char('\n'))
            continue;
        afterLineFeed = ch == QLatin1Char('\n');
        result += ch;
    }
    SetText(node, result);
}

void InsertBefore(xmlNode *node, xmlNode *ref)
{
    // Unlinking first matters when node already is a sibling of ref, since it may change
    // ref->prev, which is read below.
    xmlUnlinkNode(node);
    node->parent = ref->parent;
    if (node->doc != ref->doc)
        xmlSetTreeDoc(node, ref->doc);
    node->next = ref;
    node->prev = ref->prev;
    if (ref->prev)
        ref->prev->next = node;
    else if (ref->parent)
        ref->parent->children = node;
    ref->prev = node;
}
