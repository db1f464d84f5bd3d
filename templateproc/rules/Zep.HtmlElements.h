#pragma once

#include "foundation/base/ClassesX.Enums.h"

#include <QString>

#include <memory>
#include <vector>

struct _xmlNode;
typedef struct _xmlNode xmlNode;

// The HTML element table: per element name (found without regard to case; "#text" and "#comment" for
// those nodes) how the element counts as content, whether tidying may remove it or replace it by its
// children, now or after its children were walked, and which of its attributes refers to a medium of
// which kind. Names with a namespace prefix are not in the table. The table is built once, on first use.

// How a node counts as content: not at all, as blank text, as inline content, as block content.
MORV_ENUM(TCategory, catNone, catSpace, catText, catBlock);
// No; yes, now; ask again after the children.
MORV_ENUM(TTidyResult, trFalse, trTrue, trPost);
// The attribute that refers to a medium: none, "src", "href", "action", "data", "background".
MORV_ENUM(TRefAttrib, raNone, raSrc, raHref, raAct, raData, raBack);
// The kind of medium referred to.
MORV_ENUM(TRefType, rtNone, rtMult, rtText, rtHtml, rtImg, rtSnd);

// The behaviour of the elements of one kind; the answers default to "no".
class THtmlElement
{
public:
    virtual ~THtmlElement() = default;
    virtual TCategory Category(const xmlNode *node) const = 0;
    virtual TTidyResult CanRemove(const xmlNode *node) const;
    virtual TTidyResult CanReplace(const xmlNode *node) const;
    virtual bool CanRemovePost(const xmlNode *node) const;
    virtual bool CanReplacePost(const xmlNode *node) const;

protected:
    // Only blank text and comments inside, or nothing.
    static bool IsBlank(const xmlNode *node);
    // Neither an "id" nor a "name" attribute.
    static bool IsAnonymous(const xmlNode *node);
    // No attributes, or only one named "zel".
    static bool IsBare(const xmlNode *node);
    static TTidyResult Answer(bool value) { return value ? trTrue : trFalse; }
};

class THtmlElements
{
public:
    // The behaviour of the node's row, or of unknown elements.
    static const THtmlElement &GetItem(const xmlNode *node);
    // The name of the node's medium attribute; empty when it has none.
    static QString EncodeRefName(const xmlNode *node);
    static TRefType DecodeRefType(const xmlNode *node);
};
