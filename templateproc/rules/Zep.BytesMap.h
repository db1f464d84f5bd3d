#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// A map keyed by UTF-8 texts that is searched with the bytes of a node's name or text as they are, without
// making a key of them first: the rules of every copy of a repeated element look the same few texts up.
struct TBytesHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>()(bytes); }
};

template <class T>
using TBytesMap = std::unordered_map<std::string, T, TBytesHash, std::equal_to<>>;
