#include "templateproc/markdown/Md.Inline.Chain.h"

#include "templateproc/markdown/Md.Depth.h"
#include "templateproc/markdown/Md.Element.h"

#include <algorithm>

namespace Markdown {

TEndChars TEndChars::Anywhere()
{
    TEndChars ends;
    ends.Any = true;
    return ends;
}

namespace {

// The character at Index of Markup as a set; empty beyond its end and for a character above 255.
TCharSet CharSetAt(const QString &Markup, qsizetype Index)
{
    TCharSet set;
    if (Index < Markup.size() && Markup.at(Index).unicode() < 256)
        set.set(Markup.at(Index).unicode());
    return set;
}

} // namespace

TEndChars TEndChars::At(const QString &Markup)
{
    // Asked each time a paired element opens: no piece of Markup is copied.
    TEndChars ends;
    ends.Chars = CharSetAt(Markup, 0);
    ends.AnySecond = Markup.size() < 2;
    ends.Second = CharSetAt(Markup, 1);
    return ends;
}

TEndChars TEndChars::AfterTextAt(const QString &Markup)
{
    TEndChars ends = At(Markup);
    ends.AfterText = ends.Chars;
    ends.Chars = TCharSet();
    return ends;
}

TEndChars &TEndChars::operator|=(const TEndChars &Other)
{
    Any = Any || Other.Any;
    Chars |= Other.Chars;
    AfterText |= Other.AfterText;
    AnySecond = AnySecond || Other.AnySecond;
    Second |= Other.Second;
    return *this;
}

void TInlineChain::Enter(TElement *Element, const TEndChars &Ends, bool Chained)
{
    TElement *parent = Element->Parent();
    const bool innerOfLast = !FEntries.empty() && FEntries.back().Element == parent;
    // Made in place, the element around it looked at by its index: an entry is a few hundred bytes.
    FEntries.emplace_back();
    TEntry &entry = FEntries.back();
    const TEntry *outer = innerOfLast ? &FEntries[FEntries.size() - 2] : nullptr;
    entry.Element = Element;
    entry.Ends = Ends;
    if (!Element->IsInline())
        entry.Depth = 0;
    else
        entry.Depth = outer ? std::min(outer->Depth + 1, MaxInlineDepth) : InlineDepth(Element);
    if (!Chained) {
        entry.Block = parent;
    } else if (outer && !parent->Finalized()) {
        entry.Around = outer->Around;
        entry.Around |= outer->Ends;
        entry.Block = outer->Block;
    } else {
        // An element around it that is not in the chain, or has ended already, is asked the long way.
        entry.Around = TEndChars::Anywhere();
    }
}

void TInlineChain::Leave(const TElement *Element)
{
    const auto found = std::find_if(FEntries.rbegin(), FEntries.rend(),
                                    [Element](const TEntry &entry) { return entry.Element == Element; });
    if (found == FEntries.rend())
        return;
    FEntries.erase(std::prev(found.base()), FEntries.end());
    if (FEntries.size() <= FFinalizedFrom)
        FFinalizedFrom = NoIndex;
}

void TInlineChain::Finalized(const TElement *Element)
{
    const auto found = std::find_if(FEntries.rbegin(), FEntries.rend(),
                                    [Element](const TEntry &entry) { return entry.Element == Element; });
    const std::size_t index = found == FEntries.rend() ? 0 : std::size_t(FEntries.rend() - found) - 1;
    FFinalizedFrom = std::min(FFinalizedFrom, index);
}

bool InlineDepthExhausted(const TInlineChain &Chain, const TElement *Parent)
{
    const std::optional<int> known = Chain.InnermostDepth(Parent);
    return (known ? *known : InlineDepth(Parent)) >= MaxInlineDepth;
}

} // namespace Markdown
