#pragma once

#include "templateproc/markdown/Md.CharSet.h"

#include <QChar>

#include <cstddef>
#include <optional>
#include <vector>

namespace Markdown {

class TElement;

// The paired inline elements whose content loops run, innermost last. Before every child, each open
// element is asked for its closing markup, the innermost first and then outwards, up to MaxInlineDepth of
// them at every position of a long line of unclosed openers. The chain keeps for each element the
// characters at which an element around it may find its closing markup, so that a position where none of
// them can is answered at once.
class TInlineChain
{
public:
    // Element's content loop begins. Ends: the characters at which its closing markup may begin (none:
    // any). Chained: whether an element around it is asked too (its parent's generator is a paired one).
    void Enter(const TElement *Element, const std::optional<TCharSet> &Ends, bool Chained);
    // Element's content loop has ended.
    void Leave(const TElement *Element);
    // Element found its closing markup: the elements inside it end one after the other, each asked the
    // long way, until Element's own loop has ended.
    void Finalized(const TElement *Element);
    // Whether no open element around the innermost Element can find its closing markup at Ch.
    bool NoneAroundEndsAt(const TElement *Element, QChar Ch) const;

private:
    struct TEntry
    {
        const TElement *Element = nullptr;
        TCharSet Ends;
        bool AnyEnds = false;
        TCharSet Around;
        bool AnyAround = false;
    };
    static constexpr std::size_t NoIndex = std::size_t(-1);

    std::vector<TEntry> FEntries;
    // The outermost entry whose element found its closing markup while its loop still runs.
    std::size_t FFinalizedFrom = NoIndex;
};

} // namespace Markdown
