/*
 * Folds bytes in twelve-byte blocks into three 32-bit words and reduces an instance's name to one
 * signed number the same way. HashLittle seeds the words, adds each block, runs Mix between blocks
 * and Final after the last. The number travels between instances, so all of them must agree on the
 * constants and the order of steps.
 */
#include "foundation/base/Lookup3.h"

#include <QtEndian>

#include <array>

namespace {

// k must lie between 1 and 31; a 0 would shift by 32, which is undefined.
constexpr std::uint32_t Rot(std::uint32_t x, int k)
{
    return (x << k) | (x >> (32 - k));
}

void Mix(std::uint32_t &a, std::uint32_t &b, std::uint32_t &c)
{
    a -= c;
    a ^= Rot(c, 4);
    c += b;
    b -= a;
    b ^= Rot(a, 6);
    a += c;
    c -= b;
    c ^= Rot(b, 8);
    b += a;
    a -= c;
    a ^= Rot(c, 16);
    c += b;
    b -= a;
    b ^= Rot(a, 19);
    a += c;
    c -= b;
    c ^= Rot(b, 4);
    b += a;
}

void Final(std::uint32_t &a, std::uint32_t &b, std::uint32_t &c)
{
    c ^= b;
    c -= Rot(b, 14);
    a ^= c;
    a -= Rot(c, 11);
    b ^= a;
    b -= Rot(a, 25);
    c ^= b;
    c -= Rot(b, 16);
    a ^= c;
    a -= Rot(c, 4);
    b ^= a;
    b -= Rot(a, 14);
    c ^= b;
    c -= Rot(b, 24);
}

} // namespace

std::uint32_t HashLittle(QByteArrayView bytes, std::uint32_t initval)
{
    std::uint32_t a, b, c;
    // The length is part of the seed, so "a" and "a" plus a zero byte start differently although
    // their filled blocks are equal.
    a = b = c = 0xDEADBEEF + std::uint32_t(bytes.size()) + initval;
    if (bytes.isEmpty())
        return c;
    // Every block of twelve bytes but the last is mixed; the last (1 to 12 bytes, zero-filled) is
    // added and finalised.
    qsizetype offset = 0;
    for (;;) {
        std::array<char, 12> block{};
        const qsizetype length = std::min<qsizetype>(12, bytes.size() - offset);
        std::copy_n(bytes.data() + offset, length, block.begin());
        a += qFromLittleEndian<std::uint32_t>(block.data());
        b += qFromLittleEndian<std::uint32_t>(block.data() + 4);
        c += qFromLittleEndian<std::uint32_t>(block.data() + 8);
        offset += length;
        // Left before Mix: 12 bytes reach only Final, 24 are mixed once.
        if (offset == bytes.size())
            break;
        Mix(a, b, c);
    }
    Final(a, b, c);
    return c;
}

std::int32_t InstanceNameHash(const QString &name)
{
    QByteArray bytes(name.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        qToLittleEndian<std::uint16_t>(name[i].unicode(), bytes.data() + 2 * i);
    return std::int32_t(HashLittle(bytes, 0));
}
