#pragma once

namespace Markdown {

class TElement;

// The number of inline elements a paired element may be opened inside. Every open element is a level
// of recursion of the content loops and is asked for its closing markup before each child, so a line of
// thousands of unclosed openers would otherwise exhaust the stack and take time cubic in their number;
// openers beyond this depth are read as text.
inline constexpr int MaxInlineDepth = 64;

// The number of inline elements from Element outwards up to the first that is none, at most MaxInlineDepth.
int InlineDepth(const TElement *Element);

// The number of elements a block that holds blocks (quote, list, table, definition) may be opened inside.
// Each is a level of recursion of the content loops, and every line asks each enclosing block for its
// continuation marker: a line of thousands of '>' or "- " would exhaust the stack and take time
// quadratic in its length. Such openers beyond this depth are read as the text of a paragraph.
inline constexpr int MaxBlockDepth = 64;

// Whether Parent lies MaxBlockDepth or more elements deep.
bool BlockDepthExhausted(const TElement *Parent);

} // namespace Markdown
