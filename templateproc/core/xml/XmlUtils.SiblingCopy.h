#pragma once

struct _xmlNode;
typedef struct _xmlNode xmlNode;

// Deep copies of one node made again and again for places beside it, as a repeated row is copied once
// per item. A copy beside its original stands in the same namespace scope, so a tree that declares no
// namespace itself can refer to the very declarations its original refers to: it is copied node by node
// without libxml2's namespace reconciliation, which gathers every declaration in scope and maps each
// reference again for every copy. A tree that declares namespaces, or holds nodes other than elements,
// texts, CDATA, comments and processing instructions, is copied by CopyInScope. Which way applies is
// decided once, so the original must not change while copies are made.
class TSiblingCopier
{
public:
    explicit TSiblingCopier(xmlNode *original);
    // A deep copy, unlinked, for a place below the original's parent.
    xmlNode *Copy() const;
    // Whether copies are made node by node (see above).
    bool Direct() const { return FDirect; }

private:
    xmlNode *FOriginal;
    bool FDirect;
};
