#pragma once

#include <cstddef>

namespace Markdown {

// Where elements live. A converted text makes many small elements (a hostile one one for nearly every
// character) and frees them all with its tree; taken from the general heap one by one they leave it
// sweeping and merging millions of small freed blocks, which cost more than the parse. The pool hands out
// blocks of a few sizes from large chunks and keeps freed blocks in a list per size. Once the last element
// is freed, the chunks serve the next tree from their start (those beyond a bound go back to the heap),
// until the converter ends and trims the pool. One pool
// for the process, guarded by a lock: the converter is used by one thread at a time, but its elements
// (macros) may be freed by another, for instance when the program ends.
class TElementPool
{
public:
    // A block of at least Size bytes, aligned as operator new aligns.
    static void *Allocate(std::size_t Size);
    // Block from Allocate with the same Size.
    static void Release(void *Block, std::size_t Size);
    // Gives every kept chunk back to the heap when no block is handed out; nothing otherwise.
    static void Trim();
    // Blocks handed out and not yet released.
    static std::size_t LiveBlocks();
    // Bytes held in chunks, also while no block is handed out.
    static std::size_t HeldBytes();
};

} // namespace Markdown
