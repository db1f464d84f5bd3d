#include "templateproc/markdown/Md.Inline.Chain.h"

#include "templateproc/markdown/Md.Element.h"

#include <algorithm>

namespace Markdown {

void TInlineChain::Enter(const TElement *Element, const std::optional<TCharSet> &Ends, bool Chained)
{
    TEntry entry;
    entry.Element = Element;
    entry.Ends = Ends.value_or(TCharSet());
    entry.AnyEnds = !Ends;
    if (Chained) {
        const TElement *parent = Element->Parent();
        // An element around it that is not in the chain, or has ended already, is asked the long way.
        if (!FEntries.empty() && FEntries.back().Element == parent && !parent->Finalized()) {
            const TEntry &outer = FEntries.back();
            entry.Around = outer.Ends | outer.Around;
            entry.AnyAround = outer.AnyEnds || outer.AnyAround;
        } else {
            entry.AnyAround = true;
        }
    }
    FEntries.push_back(entry);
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

bool TInlineChain::NoneAroundEndsAt(const TElement *Element, QChar Ch) const
{
    if (FFinalizedFrom != NoIndex || FEntries.empty())
        return false;
    const TEntry &innermost = FEntries.back();
    return innermost.Element == Element && !innermost.AnyAround && !InSet(innermost.Around, Ch);
}

} // namespace Markdown
