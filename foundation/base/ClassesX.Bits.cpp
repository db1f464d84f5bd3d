/*
 * Keeps a bit array in a byte array whose length follows the bit count. Writing past the end grows
 * the array through SetSize, while reading past it raises EBitsError. Pack and UnPack go bit by
 * bit through SetBit and GetBit and so inherit these rules, as does the enumerator, which reads
 * through GetBit.
 */
#include "foundation/base/ClassesX.Bits.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>

EBitsError::EBitsError()
    : Exception(QCoreApplication::translate("ClassesX", "Bits-Index außerhalb des zulässigen Bereichs"))
{}

TBits::TEnumerator::TEnumerator(const TBits &bits, int index) : FIndex(index), FBits(&bits)
{
    // Moves begin() on to the first set bit; end() starts at Size, where the skip stops at once,
    // so an array without set bits gives begin() == end().
    SkipClear();
}

TBits::TEnumerator &TBits::TEnumerator::operator++()
{
    ++FIndex;
    SkipClear();
    return *this;
}

void TBits::TEnumerator::SkipClear()
{
    while (FIndex < FBits->Size() && !FBits->GetBit(FIndex))
        ++FIndex;
}

TBits::TBits(int size)
{
    SetSize(size);
}

void TBits::SetSize(int size)
{
    if (size < 0)
        throw EBitsError();
    // Widened before adding 7, so a size near INT32_MAX does not overflow; 12 bits give 19 / 8 = 2
    // bytes.
    const qsizetype bytes = (qsizetype(size) + 7) / 8;
    const qsizetype old = FBytes.size();
    FBytes.resize(bytes);
    if (bytes > old)
        std::fill(FBytes.begin() + old, FBytes.end(), '\0');
    // Bits cut off in the last byte must not reappear when the array grows again.
    if (size % 8 != 0)
        FBytes[bytes - 1] = char(std::uint8_t(FBytes[bytes - 1]) & ((1u << (size % 8)) - 1));
    FSize = size;
}

void TBits::SetByteSize(int bytes)
{
    if (bytes < 0 || bytes > INT32_MAX / 8)
        throw EBitsError();
    SetSize(bytes * 8);
}

void TBits::SetBytes(const QByteArray &bytes)
{
    if (bytes.size() > INT32_MAX / 8)
        throw EBitsError();
    FBytes = bytes;
    FSize = int(bytes.size()) * 8;
}

void TBits::SetBit(int index, bool value)
{
    // INT32_MAX is refused because index + 1, the size needed, would overflow. Clearing a bit
    // beyond the end grows the array too.
    if (index < 0 || index == INT32_MAX)
        throw EBitsError();
    if (index >= FSize)
        SetSize(index + 1);
    const std::uint8_t mask = std::uint8_t(1u << (index % 8));
    std::uint8_t &byte = reinterpret_cast<std::uint8_t &>(FBytes[index / 8]);
    byte = value ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask);
}

bool TBits::GetBit(int index) const
{
    if (index < 0 || index >= FSize)
        throw EBitsError();
    return (std::uint8_t(FBytes[index / 8]) >> (index % 8)) & 1;
}

void TBits::Clear()
{
    FBytes.fill('\0');
}

void TBits::Pack(std::int32_t value, int pos, int size)
{
    // Checked before the loop, so a range that runs too far raises the error with no bit written.
    if (size > 0 && pos > INT32_MAX - size)
        throw EBitsError();
    for (int i = 0; i < size; ++i)
        SetBit(pos + i, i < 32 && ((std::uint32_t(value) >> i) & 1));
}

std::int32_t TBits::UnPack(int pos, int size) const
{
    if (size > 0 && pos > INT32_MAX - size)
        throw EBitsError();
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        if (GetBit(pos + i) && i < 32)
            value |= 1u << i;
    return std::int32_t(value);
}
