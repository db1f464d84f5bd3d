#pragma once

#include <cstddef>

// Makes the pages of a large block that is about to be written resident in one system call. A first
// write of a fresh page otherwise traps once per page, and on a virtual machine that trap costs many
// times the clearing of the page; a channel of a measurement fills several megabytes of fresh memory.
// Blocks below a few hundred kilobytes are left alone, and so is every block where the system does not
// offer it: the writes then fault the pages in as before. The parts of a block that fill whole pages of
// two megabytes are asked for as such pages, where the system offers them.
void PrefaultForWrite(void *block, std::size_t bytes);
