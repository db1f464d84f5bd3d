#pragma once

#include "templateproc/markdown/Md.CharSet.h"

#include <QChar>

#include <cstddef>
#include <optional>
#include <vector>

namespace Markdown {

class TElement;

// A position at which the open elements are asked for their closing markup: its character, the one after
// it, and whether it follows a character that is no blank or line end.
struct TEndProbe
{
    QChar Ch;
    QChar Next;
    bool AfterText = false;
};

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
    // Whether a closing markup may begin with Ch, whatever stands around it.
    bool MayBeginWith(QChar Ch) const { return Any || InSet(Chars, Ch) || InSet(AfterText, Ch); }
    // Whether a closing markup may begin at Probe.
    bool Admits(const TEndProbe &Probe) const
    {
        if (Any)
            return true;
        const bool first = InSet(Chars, Probe.Ch) || (Probe.AfterText && InSet(AfterText, Probe.Ch));
        return first && (AnySecond || InSet(Second, Probe.Next));
    }
};

// The paired inline elements whose content loops run, innermost last. Before every child, each open
// element is asked for its closing markup, the innermost first and then outwards, and so is the block
// around them whether it ends: up to MaxInlineDepth elements at every position of a long line of unclosed
// openers. The chain keeps for each element where it and the elements around it may close and which block
// they lie in, so that an element is asked only where its closing markup may begin, and the walk outwards
// stops where none of the elements around can close.
class TInlineChain
{
public:
    // Element's content loop begins. Chained: whether the elements around it are asked too (its parent's
    // generator is a paired one); otherwise its parent is the block around the chain.
    void Enter(TElement *Element, const TEndChars &Ends, bool Chained);
    // Element's content loop has ended.
    void Leave(const TElement *Element);
    // Element found its closing markup: the elements inside it end one after the other, each asked the
    // long way, until Element's own loop has ended. Element may be opened again (an element given up inside
    // it restarts it); the elements around it are still answered at once.
    void Finalized(const TElement *Element);
    // Where the closing markup of an element may begin (Own), and that of an open element around it (Around);
    // null where the chain does not know. The pointers hold until an element enters or leaves the chain.
    struct TEnds
    {
        const TEndChars *Own = nullptr;
        const TEndChars *Around = nullptr;
    };
    // The ends of Element, whose content loop runs.
    TEnds EndsOf(const TElement *Element) const
    {
        const TEntry *entry = EntryOf(Element);
        if (!entry)
            return TEnds();
        // Inside the outermost element that closed, the walk outwards has to meet that one.
        const bool aroundKnown = std::size_t(entry - FEntries.data()) <= FFinalizedFrom;
        return TEnds{&entry->Ends, aroundKnown ? &entry->Around : nullptr};
    }
    // Whether Element's content loop is the innermost one of the chain.
    bool IsInnermost(const TElement *Element) const { return Innermost(Element) != nullptr; }
    // InlineDepth of Element when it is the innermost; none otherwise.
    std::optional<int> InnermostDepth(const TElement *Element) const
    {
        const TEntry *innermost = Innermost(Element);
        return innermost ? std::optional<int>(innermost->Depth) : std::nullopt;
    }
    // The element that holds the chain of the innermost Element (null: none); none when not known.
    std::optional<TElement *> BlockAround(const TElement *Element) const
    {
        const TEntry *innermost = Innermost(Element);
        return innermost ? innermost->Block : std::nullopt;
    }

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

    // In the header with the questions above: they are asked before every child.
    const TEntry *Innermost(const TElement *Element) const
    {
        return !FEntries.empty() && FEntries.back().Element == Element ? &FEntries.back() : nullptr;
    }
    // The entry of Element, looked for from the innermost outwards (the walk outwards asks the elements in
    // that order); null when Element's loop does not run.
    const TEntry *EntryOf(const TElement *Element) const
    {
        for (auto entry = FEntries.rbegin(); entry != FEntries.rend(); ++entry)
            if (entry->Element == Element)
                return &*entry;
        return nullptr;
    }

    std::vector<TEntry> FEntries;
    // The outermost entry whose element found its closing markup while its loop still runs (none of the
    // entries before it did).
    std::size_t FFinalizedFrom = NoIndex;
};

// Whether Parent lies MaxInlineDepth or more inline elements deep. Asked at every opener, nearly always
// of the innermost open paired element, whose depth the chain keeps: a line of openers at the limit would
// otherwise walk all the elements around for each of them.
bool InlineDepthExhausted(const TInlineChain &Chain, const TElement *Parent);

} // namespace Markdown
