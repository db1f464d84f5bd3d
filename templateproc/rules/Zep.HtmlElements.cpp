/*
 * Answers how a node counts as content, whether tidying may drop it or put its children in its
 * place, and which attribute refers to a medium. A node's lower-case name leads by binary search
 * to its row, and the row points to a behaviour object shared by the elements of that kind; a name
 * without a row gets the behaviour for unknown elements. The behaviour objects hold no state, so
 * an answer depends on the node and its surroundings alone. Some answers look up further nodes
 * through the same table: a hybrid asks for its children's categories, a div for those of its
 * siblings and children.
 */
#include "templateproc/rules/Zep.HtmlElements.h"

#include "templateproc/core/xml/XmlUtils.Blanks.h"
#include "templateproc/core/xml/Zep.Base.h"

#include <libxml/tree.h>

#include <algorithm>
#include <array>

namespace {

// The category of any node by its own row.
TCategory CategoryOf(const xmlNode *node);

// Blank text counts as space so that the boundary checks can look past it to the next real
// content.
class TTextNode : public THtmlElement
{
public:
    TCategory Category(const xmlNode *node) const override
    {
        return IsBlankTextNode(node) ? catSpace : catText;
    }
};

// As no content at all, a comment between two blocks does not hide the one from the other.
class TCommentNode : public THtmlElement
{
public:
    TCategory Category(const xmlNode *) const override { return catNone; }
};

// An empty <b class="x"> may go, since it shows no text; with an id or a name it stays, as
// something may refer to it.
class TInlineElement : public THtmlElement
{
public:
    TCategory Category(const xmlNode *) const override { return catText; }
    TTidyResult CanRemove(const xmlNode *node) const override
    {
        return Answer(IsBlank(node) && IsAnonymous(node));
    }
};

// Stricter than its base: here attributes carry the meaning even without content, so an empty <img
// src="..."> or <a href="..."> stays and only a bare one may go.
class TInlExtElement : public TInlineElement
{
public:
    TTidyResult CanRemove(const xmlNode *node) const override
    {
        return Answer(IsBlank(node) && IsBare(node));
    }
};

// Without attributes the element adds nothing to its content, so its children can take its place.
// With a class, for instance, it stays.
class TSpanElement : public TInlineElement
{
public:
    TTidyResult CanReplace(const xmlNode *node) const override { return Answer(IsBare(node)); }
};

// Stays even when empty: an empty br still breaks the line and an empty td still holds its column.
class TStructElement : public TInlineElement
{
public:
    TCategory Category(const xmlNode *) const override { return catBlock; }
    TTidyResult CanRemove(const xmlNode *) const override { return trFalse; }
};

// Takes its category from its children: a button around a div is a block, one around text is
// inline. The lookup goes through nested hybrids, so ins > del > p is a block, but it stops at
// other kinds: ins > b > p counts as text, because b answers without looking inside.
class THybridElement : public TInlineElement
{
public:
    TCategory Category(const xmlNode *node) const override
    {
        for (const xmlNode *child = node->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE && CategoryOf(child) == catBlock)
                return catBlock;
        return catText;
    }
};

// Invisible to the boundary checks. It may go only when blank and bare, so a script with a src
// attribute stays although it has no content.
class TPseudoElement : public THtmlElement
{
public:
    TCategory Category(const xmlNode *) const override { return catNone; }
    TTidyResult CanRemove(const xmlNode *node) const override
    {
        return Answer(IsBlank(node) && IsBare(node));
    }
};

// Keeps the default answers, so an empty p is neither removed nor replaced.
class TBlockElement : public THtmlElement
{
public:
    TCategory Category(const xmlNode *) const override { return catBlock; }
};

// Walking from start (included) towards the previous or next siblings, skipping nodes that are no content
// or blank: is the first other node a block? No start at all is a boundary; siblings that run out are none.
bool IsBlockBoundary(const xmlNode *start, bool backward)
{
    if (!start)
        return true;
    for (const xmlNode *n = start; n; n = backward ? n->prev : n->next) {
        const TCategory category = CategoryOf(n);
        if (category != catNone && category != catSpace)
            return category == catBlock;
    }
    return false;
}

// Every sibling before (backward) or after node is no content or blank.
bool IsOnlyBlankBeside(const xmlNode *node, bool backward)
{
    for (const xmlNode *n = backward ? node->prev : node->next; n; n = backward ? n->prev : n->next) {
        const TCategory category = CategoryOf(n);
        if (category != catNone && category != catSpace)
            return false;
    }
    return true;
}

// A div breaks the line before and after itself, so it may go only where that changes nothing.
// What precedes it is settled when the first question is asked; where the answer hangs on the
// siblings that follow, it is trPost and the matching Post method looks at them later.
class TDivElement : public TBlockElement
{
public:
    TTidyResult CanRemove(const xmlNode *node) const override
    {
        if (!IsBlank(node) || !IsAnonymous(node))
            return trFalse;
        // In "text<div/>text" the answer is trPost, and CanRemovePost then finds text and keeps
        // the div, which alone separates the two. In "text<div/><p>" it finds a block, whose own
        // break suffices, and lets the div go.
        return IsBlockBoundary(node->prev, true) || IsOnlyBlankBeside(node, false) ? trTrue : trPost;
    }
    TTidyResult CanReplace(const xmlNode *node) const override
    {
        if (!IsBare(node) || IsBlank(node))
            return trFalse;
        // With blocks as first and last content the children bring the line breaks along. IsBlank
        // was ruled out above, so there is at least one child here.
        if (IsBlockBoundary(node->children, false) && IsBlockBoundary(node->last, true))
            return trTrue;
        // Inline content would run into whatever stands before the div. With nothing there, only
        // the content after it can still prevent the replacement.
        if (!IsOnlyBlankBeside(node, true))
            return trFalse;
        return IsOnlyBlankBeside(node, false) ? trTrue : trPost;
    }
    bool CanRemovePost(const xmlNode *node) const override { return IsBlockBoundary(node->next, false); }
    bool CanReplacePost(const xmlNode *node) const override { return IsOnlyBlankBeside(node, false); }
};

// Counting as text, an unknown element keeps a neighbouring div from being dropped as needless,
// and it is never removed itself.
class TUnknownElement : public THtmlElement
{
public:
    TCategory Category(const xmlNode *) const override { return catText; }
};

// Item points to one of the objects below and must not be null, as GetItem dereferences it
// unchecked.
struct TRow
{
    const char *Name;
    const THtmlElement *Item;
    TRefType Type = rtNone;
    TRefAttrib Ref = raNone;
};

const TTextNode TextNode;
const TCommentNode CommentNode;
const TInlineElement Inline;
const TInlExtElement InlExt;
const TSpanElement Span;
const TStructElement Struct;
const THybridElement Hybrid;
const TPseudoElement Pseudo;
const TBlockElement Block;
const TDivElement Div;
const TUnknownElement Unknown;

// Sorted by name (ASCII order of the lower-case names) for the binary search.
const std::array<TRow, 101> Rows = {{
    {"#comment", &CommentNode},
    {"#text", &TextNode},
    {"a", &InlExt, rtHtml, raHref},
    {"abbr", &Inline},
    {"acronym", &Inline},
    {"address", &Block},
    {"applet", &Hybrid},
    {"area", &Pseudo, rtHtml, raHref},
    {"b", &Inline},
    {"base", &Pseudo, rtHtml, raHref},
    {"basefont", &Pseudo},
    {"bdo", &Inline},
    {"bgsound", &Pseudo, rtSnd, raSrc},
    {"big", &Inline},
    {"blockquote", &Block},
    {"body", &Block, rtImg, raBack},
    {"br", &Struct},
    {"button", &Hybrid},
    {"canvas", &InlExt},
    {"caption", &Pseudo},
    {"center", &Block},
    {"cite", &Inline},
    {"code", &Inline},
    {"col", &Pseudo},
    {"colgroup", &Pseudo},
    {"data", &Span},
    {"dd", &Struct},
    {"del", &Hybrid},
    {"dfn", &Inline},
    {"dir", &Block},
    {"div", &Div},
    {"dl", &Block},
    {"dt", &Struct},
    {"em", &Inline},
    {"embed", &Hybrid, rtMult, raSrc},
    {"fieldset", &Block},
    {"font", &Inline},
    {"form", &Block, rtHtml, raAct},
    {"frame", &Pseudo, rtHtml, raSrc},
    {"frameset", &Block},
    {"h1", &Block},
    {"h2", &Block},
    {"h3", &Block},
    {"h4", &Block},
    {"h5", &Block},
    {"h6", &Block},
    {"head", &Block},
    {"hr", &Block},
    {"html", &Block},
    {"i", &Inline},
    {"iframe", &Hybrid, rtHtml, raSrc},
    {"img", &InlExt, rtImg, raSrc},
    {"input", &Inline, rtImg, raSrc},
    {"ins", &Hybrid},
    {"isindex", &Block},
    {"kbd", &Inline},
    {"label", &Inline},
    {"legend", &Pseudo},
    {"li", &Struct},
    {"link", &Pseudo, rtMult, raHref},
    {"map", &Hybrid},
    {"marquee", &Block},
    {"menu", &Block},
    {"meta", &Pseudo},
    {"nobr", &Block},
    {"noframes", &Block},
    {"noscript", &Block},
    {"object", &Hybrid},
    {"ol", &Block},
    {"optgroup", &Pseudo},
    {"option", &Pseudo, rtText, raData},
    {"p", &Block},
    {"param", &Pseudo},
    {"pre", &Block},
    {"q", &Inline},
    {"s", &Inline},
    {"samp", &Inline},
    {"script", &Pseudo, rtText, raSrc},
    {"select", &Inline},
    {"small", &Inline},
    {"span", &Span},
    {"strike", &Inline},
    {"strong", &Inline},
    {"style", &Pseudo},
    {"sub", &Inline},
    {"sup", &Inline},
    {"svg", &Inline, rtImg, raSrc},
    {"table", &Block, rtImg, raBack},
    {"tbody", &Struct},
    {"td", &Struct, rtImg, raBack},
    {"textarea", &Inline},
    {"tfoot", &Struct},
    {"th", &Struct, rtImg, raBack},
    {"thead", &Struct},
    {"title", &Pseudo},
    {"tr", &Struct, rtImg, raBack},
    {"tt", &Inline},
    {"u", &Inline},
    {"ul", &Block},
    {"var", &Inline},
    {"wbr", &Inline},
}};

// The DOM name of a node: "#text", "#comment", or the qualified name of an element.
QByteArray NodeNameOf(const xmlNode *node)
{
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
        return "#text";
    if (node->type == XML_COMMENT_NODE)
        return "#comment";
    // A prefix becomes part of the name, so "x:div" finds no row and counts as unknown.
    QByteArray name(reinterpret_cast<const char *>(node->name));
    if (node->ns && node->ns->prefix)
        name = QByteArray(reinterpret_cast<const char *>(node->ns->prefix)) + ':' + name;
    return name.toLower();
}

// The search gives the first row not less than the name: "dj" lands on "dl", hence the comparison
// afterwards. A row put in out of order can make itself or others unfindable.
const TRow *RowOf(const xmlNode *node)
{
    const QByteArray name = NodeNameOf(node);
    const auto *row = std::lower_bound(Rows.begin(), Rows.end(), name,
                                       [](const TRow &r, const QByteArray &key) { return key > r.Name; });
    return row != Rows.end() && name == row->Name ? row : nullptr;
}

TCategory CategoryOf(const xmlNode *node)
{
    return THtmlElements::GetItem(node).Category(node);
}

bool IsNamed(const xmlAttr *attr, const char *name)
{
    return xmlStrcmp(attr->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

} // namespace

TTidyResult THtmlElement::CanRemove(const xmlNode *) const
{
    return trFalse;
}

TTidyResult THtmlElement::CanReplace(const xmlNode *) const
{
    return trFalse;
}

bool THtmlElement::CanRemovePost(const xmlNode *) const
{
    return false;
}

bool THtmlElement::CanReplacePost(const xmlNode *) const
{
    return false;
}

bool THtmlElement::IsBlank(const xmlNode *node)
{
    return IsBlankElement(node);
}

bool THtmlElement::IsAnonymous(const xmlNode *node)
{
    // Attributes without namespace and those in the XHTML namespace count alike.
    for (const xmlAttr *attr = node->properties; attr; attr = attr->next)
        if ((!attr->ns ||
             xmlStrcmp(attr->ns->href, reinterpret_cast<const xmlChar *>(TZelBase::XhtmlNamespace)) == 0) &&
            (IsNamed(attr, "id") || IsNamed(attr, "name")))
            return false;
    return true;
}

// Namespace declarations do not count, since libxml2 keeps them apart from the attributes.
bool THtmlElement::IsBare(const xmlNode *node)
{
    const xmlAttr *attr = node->properties;
    return !attr || (!attr->next && IsNamed(attr, "zel"));
}

const THtmlElement &THtmlElements::GetItem(const xmlNode *node)
{
    const TRow *row = RowOf(node);
    return row ? *row->Item : Unknown;
}

QString THtmlElements::EncodeRefName(const xmlNode *node)
{
    // Indexed by TRefAttrib, so the texts must keep the order of that enumeration. A td has raBack
    // and gives "background"; a node without a row gives the empty text.
    static const std::array<const char *, 6> names = {"", "src", "href", "action", "data", "background"};
    const TRow *row = RowOf(node);
    return QString::fromLatin1(names[size_t(row ? row->Ref : raNone)]);
}

TRefType THtmlElements::DecodeRefType(const xmlNode *node)
{
    const TRow *row = RowOf(node);
    return row ? row->Type : rtNone;
}
