#pragma once

#include <cstddef>
#include <vector>

namespace Markdown {

// A set of cursor positions of one source, one bit per position up to the highest member. The generators
// that give elements up ask it at every detection and add to it at every element given up: an index
// instead of a hash, and no node allocated per member. Negative positions are never members. The calls are
// named as those of the standard set it stands in for.
class TPositionSet
{
public:
    bool count(int Position) const
    {
        return Position >= 0 && std::size_t(Position) < FBits.size() && FBits[std::size_t(Position)];
    }
    void insert(int Position)
    {
        if (Position < 0)
            return;
        if (std::size_t(Position) >= FBits.size())
            FBits.resize(std::size_t(Position) + 1);
        FBits[std::size_t(Position)] = true;
    }
    // Keeps the memory for the next source.
    void clear() { FBits.clear(); }

private:
    std::vector<bool> FBits;
};

} // namespace Markdown
