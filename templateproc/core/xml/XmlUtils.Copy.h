#pragma once

#include <QString>

#include <functional>
#include <vector>

struct _xmlDoc;
struct _xmlNode;
typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;
class TNamespaces;

// Copying nodes between documents and restructuring elements in place.

// Drops the namespace declarations of node and its descendants that an ancestor already makes, as a copy
// made outside the tree carries them; references move to the ancestor's declaration.
void DropRedundantDeclarations(xmlNode *node);
// A deep copy of node for a place below parent in the same document, unlinked: the copy refers to the
// declarations in scope at parent instead of declaring the namespaces it uses again. The declarations
// that node and its descendants make are copied as they are (see DeclaresNamespaces).
xmlNode *CopyInScope(xmlNode *node, xmlNode *parent);
// Whether node or an element below it declares a namespace.
bool DeclaresNamespaces(const xmlNode *node);
// Copies source into document as a child of parent (appended), or unlinked when parent is nullptr, and
// answers the copy. A node (and each attribute of an element) in defaultUri or in one of the namespaces
// keeps its namespace and qualified name; any other gets defaultUri and its local name. A non-empty
// newName renames the copy. deep copies the children the same way.
xmlNode *CopyNodeNs(const xmlNode *source, xmlNode *parent, xmlDoc *document, const TNamespaces &namespaces,
                    const QString &defaultUri, const QString &newName, bool deep);
// CopyNodeNs of first and every sibling after it, appended to parent.
void CopySiblingsNs(const xmlNode *first, xmlNode *parent, xmlDoc *document, const TNamespaces &namespaces,
                    const QString &defaultUri, bool deep);
// Deep clones of every child of source appended to target, answered in order.
std::vector<xmlNode *> CopyChildNodes(const xmlNode *source, xmlNode *target);
// An element of the new name in the old one's namespace that takes over its children and attributes and
// its place in the tree; the old element is freed.
xmlNode *RenameElement(xmlNode *element, const QString &newName);
// Moves node below parent (appended), into parent's document when it lives in another one; a text node
// may merge with a text node before it.
void MoveNodeTo(xmlNode *node, xmlNode *parent);
// Removes every attribute whose text is value (case-sensitive).
void RemoveAttrsByValue(xmlNode *node, const QString &value);
// Puts the children of node in its place and frees node. With fixWhitespace the indentation that the
// node leaves behind is trimmed. A node without parent element (the root element included) raises
// EXmlDom.
void RemoveNodeKeepChildren(xmlNode *node, bool fixWhitespace);
// The visitor for every child of node, then recursively for each child's children: a level before the
// next one below it.
void VisitChildNodes(xmlNode *node, const std::function<void(xmlNode *)> &visitor);
