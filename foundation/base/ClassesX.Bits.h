#pragma once

#include "foundation/base/Exceptions.h"

#include <QByteArray>

#include <cstdint>

// A bit index outside the array, or a negative size.
class EBitsError : public Exception
{
public:
    EBitsError();
};

// A growable bit array: bit n is bit (n mod 8) of byte n div 8, least significant bit first, so the bytes
// are the array's stored form. Small integers can be packed into and unpacked from any bit position.
class TBits
{
public:
    // Iterates the numbers of the set bits in ascending order: for (int bit : bits).
    class TEnumerator
    {
    public:
        TEnumerator(const TBits &bits, int index);
        int operator*() const { return FIndex; }
        TEnumerator &operator++();
        bool operator==(const TEnumerator &other) const { return FIndex == other.FIndex; }

    private:
        void SkipClear();

        int FIndex;
        const TBits *FBits;
    };

    explicit TBits(int size = 0);

    int Size() const { return FSize; }
    // Grows or shrinks to size bits; new bits are clear.
    void SetSize(int size);
    int ByteSize() const { return int(FBytes.size()); }
    // Resizes to bytes bytes; Size becomes 8 × bytes.
    void SetByteSize(int bytes);
    const QByteArray &Bytes() const { return FBytes; }
    // Takes over bytes; Size becomes 8 × its length.
    void SetBytes(const QByteArray &bytes);
    std::uint8_t *Buffer() { return reinterpret_cast<std::uint8_t *>(FBytes.data()); }

    // Sets or clears bit index, growing the array to index + 1 bits when needed.
    void SetBit(int index, bool value);
    // Raises EBitsError outside 0 .. Size - 1.
    bool GetBit(int index) const;
    bool operator[](int index) const { return GetBit(index); }
    void Clear();

    // Bit pos + i := bit i of value for i < size (0 from bit 32 on), growing like SetBit.
    void Pack(std::int32_t value, int pos, int size);
    // The integer whose bit i is bit pos + i, for i < size (bits from 32 on are dropped); 0 for size <= 0.
    std::int32_t UnPack(int pos, int size) const;

    TEnumerator begin() const { return TEnumerator(*this, 0); }
    TEnumerator end() const { return TEnumerator(*this, FSize); }

private:
    int FSize = 0;
    QByteArray FBytes;
};
