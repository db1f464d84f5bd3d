#pragma once

namespace Markdown {

class TElement;

// The number of inline elements a paired element may be opened inside. Every open element is a level
// of recursion of the content loops and is asked for its closing markup before each child, so a line of
// thousands of unclosed openers would otherwise exhaust the stack and take time cubic in their number;
// openers beyond this depth are read as text.
inline constexpr int MaxInlineDepth = 64;

// Whether Parent lies MaxInlineDepth or more inline elements deep.
bool InlineDepthExhausted(const TElement *Parent);

} // namespace Markdown
