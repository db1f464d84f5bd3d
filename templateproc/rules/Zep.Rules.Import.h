#pragma once

#include "templateproc/rules/Zep.Rule.h"

#include <vector>

// The rules that bring XML from elsewhere into the output and walk the element again, so that the rules
// inside that XML run as if the template held them. The re-walks nest at most the session's MaxNesting
// deep, and never deeper than MaxNestingCap, which the walk's own depth limit leaves room for.
class TRecursion : public TRule
{
public:
    using TRule::TRule;
    static constexpr int MaxNestingCap = 400;

protected:
    // A text node's text is appended as it is; the children of any other node are appended as copies
    // and the element is walked again. Nothing for nullptr.
    void ImportNode(TContext &context, xmlNode *node);
    // Walks the element of the context again with the restart node recorded, one nesting level deeper;
    // the rule cancels in every case, because the re-walk has processed the element.
    void Recurse(TContext &context, xmlNode *restartNode);
    // Removes the source rule elements below the node, so that a fragment imported again does not add
    // its sources twice.
    void RemoveSourceNodes(xmlNode *node);

    // The nodes this rule brought into the output.
    std::vector<xmlNode *> FIncluded;

private:
    // The copies carry the declarations of their source document; those the template makes already go
    // before the walk, which would take a declaration on a rule element for a parameter.
    void DropCopiedDeclarations();
    // The brought-in nodes that the re-walk left in the output, below container or one level deeper.
    std::vector<xmlNode *> LiveIncluded(xmlNode *container) const;
    static void IndentNode(xmlNode *node);
};

// "import": copies of the children of the main value's node are appended to the element.
class TRuleImport : public TRecursion
{
public:
    using TRecursion::TRecursion;

protected:
    void Apply(TContext &context) override;
};

// "exchange": the element is emptied, then as import; without a node it stays empty and loses its rules.
class TRuleExchange : public TRecursion
{
public:
    using TRecursion::TRecursion;

protected:
    void Apply(TContext &context) override;
};

// "include": copies of the root content of an include file ("input" and "explicitInput" set the include
// folder) are appended to the element.
class TRuleInclude : public TRecursion
{
public:
    using TRecursion::TRecursion;

protected:
    void Apply(TContext &context) override;
};

// "replace": the element gives way to a copy of the main value's node, which is walked; without a node
// the element is removed.
class TRuleReplace : public TRecursion
{
public:
    using TRecursion::TRecursion;

protected:
    void Apply(TContext &context) override;
};
