#pragma once

#include "templateproc/markdown/Md.CharSet.h"

#include <QChar>

#include <cstddef>
#include <optional>
#include <vector>

namespace Markdown {

class TElement;

// Where the closing markup of a paired element may begin.
struct TEndChars
{
    // At any character.
    bool Any = false;
    // At these characters.
    TCharSet Chars;
    // At these characters when they follow one that is no blank or line end.
    TCharSet AfterText;
    // Followed by any character, or by one of Second.
    bool AnySecond = false;
    TCharSet Second;

    static TEndChars Anywhere();
    // Where Markup stands (its first two characters count).
    static TEndChars At(const QString &Markup);
    // Where Markup stands after a character that is no blank or line end.
    static TEndChars AfterTextAt(const QString &Markup);
    TEndChars &operator|=(const TEndChars &Other);
};

// The paired inline elements whose content loops run, innermost last. Before every child, each open
// element is asked for its closing markup, the innermost first and then outwards, and so is the block
// around them whether it ends: up to MaxInlineDepth elements at every position of a long line of unclosed
// openers. The chain keeps for each element where the elements around it may close and which block they
// lie in, so that both questions are answered at once where none of them can close.
class TInlineChain
{
public:
    // Element's content loop begins. Chained: whether the elements around it are asked too (its parent's
    // generator is a paired one); otherwise its parent is the block around the chain.
    void Enter(TElement *Element, const TEndChars &Ends, bool Chained);
    // Element's content loop has ended.
    void Leave(const TElement *Element);
    // Element found its closing markup: the elements inside it end one after the other, each asked the
    // long way, until Element's own loop has ended.
    void Finalized(const TElement *Element);
    // Whether no open element around the innermost Element can find its closing markup at Ch, which Next
    // follows; AfterText: Ch follows a character that is no blank or line end.
    bool NoneAroundEndsAt(const TElement *Element, QChar Ch, QChar Next, bool AfterText) const;
    // Whether Element's content loop is the innermost one of the chain.
    bool IsInnermost(const TElement *Element) const { return Innermost(Element) != nullptr; }
    // InlineDepth of Element when it is the innermost; none otherwise.
    std::optional<int> InnermostDepth(const TElement *Element) const;
    // The element that holds the chain of the innermost Element (null: none); none when not known.
    std::optional<TElement *> BlockAround(const TElement *Element) const;

private:
    struct TEntry
    {
        const TElement *Element = nullptr;
        TEndChars Ends;
        TEndChars Around;
        std::optional<TElement *> Block;
        // InlineDepth of the element, which does not change while its content loop runs.
        int Depth = 0;
    };
    static constexpr std::size_t NoIndex = std::size_t(-1);

    const TEntry *Innermost(const TElement *Element) const;

    std::vector<TEntry> FEntries;
    // The outermost entry whose element found its closing markup while its loop still runs.
    std::size_t FFinalizedFrom = NoIndex;
};

} // namespace Markdown
