#pragma once

struct _xmlNode;
typedef struct _xmlNode xmlNode;

// Tests and repairs of the blanks (characters up to code 32) that indent elements, used where rules
// remove or unwrap elements. A line feed is code 10.

// A text node whose text is blanks only (or empty); false for nullptr and other nodes.
bool IsBlankTextNode(const xmlNode *node);
// An element whose children are all blank text nodes or comments, or that has none.
bool IsBlankElement(const xmlNode *node);
bool HasAttributes(const xmlNode *node);
// For a text node: 0 for no text node or an empty text; otherwise, scanning from the start over blanks
// other than the line feed, 3 when a line feed is reached, 1 when the first character is no blank, 2
// when blanks precede the first other character or the text is blanks without a line feed.
int LeadingBlankKind(const xmlNode *node);
// The same, scanning from the end.
int TrailingBlankKind(const xmlNode *node);
// The first child is a text node whose leading blanks end at a line feed.
bool StartsWithLineBreak(const xmlNode *node);
// Cuts the indentation at the end of the last child (a text node), or removes that child when nothing
// else remains in it.
void TrimLastChildIndent(xmlNode *node);
// When the sibling before node is a text node that ends in a line feed followed by blanks: the text
// before that line feed, without its trailing blanks, moves into a new text node before it, and the
// text node that keeps the line feed and blanks is answered; nullptr otherwise.
xmlNode *SplitIndentBefore(xmlNode *node);
// Removes the blanks that follow each line feed in the node's text.
void RemoveLineIndents(xmlNode *node);
// Links node in front of ref, as the DOM inserts: adjacent text nodes are not merged.
void InsertBefore(xmlNode *node, xmlNode *ref);
