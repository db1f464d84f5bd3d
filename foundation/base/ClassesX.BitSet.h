#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Storage of a set of small ordinals: Bytes bytes, bit n is bit (n mod 8) of byte n div 8. The width is
// part of stored data (a set's integer and binary forms), so it is that of the set type, not a word.
// Bit numbers outside the storage are ignored by the setters and read as clear.

struct TBitSetTypes
{
    enum TOp
    {
        Intersection,
        Union,
        Difference
    };
    enum TRel
    {
        Equal,
        SubSet,
        StrictSubSet
    };
};

// The single-bit access of every set width. One set of functions that takes the width as an argument, not
// one per width: GCC folds the identical bodies of two widths' members into one (identical code folding) and
// then inlines the wider one's bound check into the narrower set, which it reports as an out-of-bounds
// access.
namespace TBitSetBits {
constexpr bool InRange(std::size_t byteCount, int bit)
{
    return bit >= 0 && std::size_t(bit) < byteCount * 8;
}

constexpr bool Get(const std::uint8_t *bytes, std::size_t byteCount, int bit)
{
    return InRange(byteCount, bit) && (bytes[std::size_t(bit) / 8] >> (bit % 8)) & 1;
}
constexpr void Set(std::uint8_t *bytes, std::size_t byteCount, int bit)
{
    if (InRange(byteCount, bit))
        bytes[std::size_t(bit) / 8] |= std::uint8_t(1u << (bit % 8));
}
constexpr void Res(std::uint8_t *bytes, std::size_t byteCount, int bit)
{
    if (InRange(byteCount, bit))
        bytes[std::size_t(bit) / 8] &= std::uint8_t(~(1u << (bit % 8)));
}
} // namespace TBitSetBits

template <std::size_t Bytes>
class TBitSetN : public TBitSetTypes
{
    static_assert(Bytes >= 1 && Bytes <= 32, "a set holds at most 256 members");

public:
    static constexpr int BitCount = int(Bytes * 8);
    static constexpr std::size_t ByteCount = Bytes;

    constexpr bool GetItem(int bit) const { return TBitSetBits::Get(FBytes.data(), Bytes, bit); }
    constexpr void SetItem(int bit) { TBitSetBits::Set(FBytes.data(), Bytes, bit); }
    constexpr void ResItem(int bit) { TBitSetBits::Res(FBytes.data(), Bytes, bit); }

    constexpr bool IsEmpty() const
    {
        for (std::uint8_t byte : FBytes)
            if (byte)
                return false;
        return true;
    }

    // Combines this set (left operand) with other (right operand) and keeps the result.
    constexpr void Operation(const TBitSetN &other, TOp op)
    {
        for (std::size_t i = 0; i < Bytes; ++i) {
            switch (op) {
            case Intersection:
                FBytes[i] &= other.FBytes[i];
                break;
            case Union:
                FBytes[i] |= other.FBytes[i];
                break;
            case Difference:
                FBytes[i] &= std::uint8_t(~other.FBytes[i]);
                break;
            }
        }
    }

    // Compares this set (left) with other (right).
    constexpr bool Relation(const TBitSetN &other, TRel rel) const
    {
        bool subset = true;
        for (std::size_t i = 0; i < Bytes; ++i)
            subset = subset && (FBytes[i] & ~other.FBytes[i]) == 0;
        switch (rel) {
        case Equal:
            return FBytes == other.FBytes;
        case SubSet:
            return subset;
        case StrictSubSet:
            return subset && FBytes != other.FBytes;
        }
        return false;
    }

    // Calls proc with every set bit number from bit 0 upwards.
    template <class Proc>
    constexpr void ForEach(Proc &&proc) const
    {
        for (int bit = 0; bit < BitCount; ++bit)
            if (GetItem(bit))
                proc(bit);
    }

    constexpr void Clear() { FBytes.fill(0); }
    constexpr void Fill() { FBytes.fill(0xFF); }

    // The stored form: the bytes, least significant first.
    constexpr const std::array<std::uint8_t, Bytes> &bytes() const { return FBytes; }
    constexpr std::array<std::uint8_t, Bytes> &bytes() { return FBytes; }

    friend constexpr bool operator==(const TBitSetN &a, const TBitSetN &b) { return a.FBytes == b.FBytes; }

private:
    std::array<std::uint8_t, Bytes> FBytes{};
};
