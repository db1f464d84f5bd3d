#pragma once

#include "foundation/base/ClassesX.EnumSetOf.h"
#include "foundation/base/Currency.h"
#include "foundation/base/Record.Layout.h"

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

// The binary form of a value in the registry: a fixed number of bytes, little-endian, field by field.
// TRegBinary<T> defines it for numbers (extended floats and currency included), enumerations, their
// sets, fixed arrays of such values, records with a layout (Record.Layout.h: their record bytes) and
// records that declare their own form with
//     static constexpr int RegSize;
//     void EncodeReg(char *bytes) const;        // writes RegSize bytes
//     static T DecodeReg(const char *bytes);    // reads RegSize bytes
template <class T, class = void>
struct TRegBinary
{
    static constexpr bool Defined = false;
};

template <class T>
concept RegRecord = requires(const T &value, char *out, const char *in)
{
    {
        T::RegSize
        } -> std::convertible_to<int>;
    value.EncodeReg(out);
    {
        T::DecodeReg(in)
        } -> std::same_as<T>;
};

template <class T>
concept RegBinaryType = TRegBinary<T>::Defined;

namespace RegBinaryDetail {

template <class T>
using Bits =
    std::conditional_t<sizeof(T) == 1, std::uint8_t,
                       std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                          std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;

template <class T>
Bits<T> ToBits(T value)
{
    if constexpr (std::is_enum_v<T>)
        return Bits<T>(static_cast<std::underlying_type_t<T>>(value));
    else if constexpr (std::is_same_v<T, bool>)
        return value ? 1 : 0;
    else
        return std::bit_cast<Bits<T>>(value);
}

template <class T>
T FromBits(Bits<T> bits)
{
    if constexpr (std::is_enum_v<T>)
        return static_cast<T>(static_cast<std::underlying_type_t<T>>(bits));
    else if constexpr (std::is_same_v<T, bool>)
        return bits != 0;
    else
        return std::bit_cast<T>(bits);
}

} // namespace RegBinaryDetail

// Integers, characters, enumerations, Booleans and the IEEE floats of 4 and 8 bytes.
template <class T>
struct TRegBinary<T, std::enable_if_t<(std::is_arithmetic_v<T> || std::is_enum_v<T>)&&(
                         sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8)>>
{
    static constexpr bool Defined = true;
    static constexpr int Size = int(sizeof(T));
    static void Encode(const T &value, char *bytes)
    {
        qToLittleEndian(RegBinaryDetail::ToBits(value), bytes);
    }
    static T Decode(const char *bytes)
    {
        return RegBinaryDetail::FromBits<T>(qFromLittleEndian<RegBinaryDetail::Bits<T>>(bytes));
    }
};

// Extended floats in the ten bytes of their 80-bit form (64-bit mantissa, then sign and exponent),
// where long double is that form.
template <class T>
struct TRegBinary<T,
                  std::enable_if_t<std::is_same_v<T, long double> && std::numeric_limits<T>::digits == 64 &&
                                   std::endian::native == std::endian::little>>
{
    static constexpr bool Defined = true;
    static constexpr int Size = 10;
    static void Encode(const T &value, char *bytes)
    {
        const auto raw = std::bit_cast<std::array<char, sizeof(T)>>(value);
        std::copy_n(raw.begin(), Size, bytes);
    }
    static T Decode(const char *bytes)
    {
        std::array<char, sizeof(T)> raw{};
        std::copy_n(bytes, Size, raw.begin());
        return std::bit_cast<T>(raw);
    }
};

// Currency values: their count of ten-thousandths.
template <>
struct TRegBinary<TCurrency, void>
{
    static constexpr bool Defined = true;
    static constexpr int Size = 8;
    static void Encode(const TCurrency &value, char *bytes) { qToLittleEndian(qint64(value.Count()), bytes); }
    static TCurrency Decode(const char *bytes)
    {
        return TCurrency::FromCount(qFromLittleEndian<qint64>(bytes));
    }
};

template <class E, std::size_t N>
struct TRegBinary<std::array<E, N>, std::enable_if_t<TRegBinary<E>::Defined>>
{
    static constexpr bool Defined = true;
    static constexpr int Size = int(N) * TRegBinary<E>::Size;
    static void Encode(const std::array<E, N> &value, char *bytes)
    {
        for (std::size_t i = 0; i < N; ++i)
            TRegBinary<E>::Encode(value[i], bytes + i * TRegBinary<E>::Size);
    }
    static std::array<E, N> Decode(const char *bytes)
    {
        std::array<E, N> value{};
        for (std::size_t i = 0; i < N; ++i)
            value[i] = TRegBinary<E>::Decode(bytes + i * TRegBinary<E>::Size);
        return value;
    }
};

template <RegRecord T>
struct TRegBinary<T, void>
{
    static constexpr bool Defined = true;
    static constexpr int Size = T::RegSize;
    static void Encode(const T &value, char *bytes) { value.EncodeReg(bytes); }
    static T Decode(const char *bytes) { return T::DecodeReg(bytes); }
};

template <LaidOutRecord T>
struct TRegBinary<T, void>
{
    static constexpr bool Defined = true;
    static constexpr int Size = int(T::Size);
    static void Encode(const T &value, char *bytes)
    {
        EncodeRecord(value, std::span(reinterpret_cast<std::uint8_t *>(bytes), T::Size));
    }
    static T Decode(const char *bytes) { return DecodeRecord<T>(QByteArrayView(bytes, Size)); }
};

// Sets of an enumeration: their bytes, one bit per value.
template <class E>
struct TRegBinary<TEnumSetOf<E>, void>
{
    static constexpr bool Defined = true;
    static constexpr int Size = int(TEnumSetOf<E>::ByteCount);
    static void Encode(const TEnumSetOf<E> &value, char *bytes)
    {
        for (int i = 0; i < Size; ++i)
            bytes[i] = char(value.bytes()[std::size_t(i)]);
    }
    static TEnumSetOf<E> Decode(const char *bytes)
    {
        TEnumSetOf<E> value;
        for (int i = 0; i < Size; ++i)
            value.bytes()[std::size_t(i)] = std::uint8_t(bytes[i]);
        return value;
    }
};

template <RegBinaryType T>
QByteArray EncodeRegBinary(const T &value)
{
    QByteArray bytes(TRegBinary<T>::Size, '\0');
    TRegBinary<T>::Encode(value, bytes.data());
    return bytes;
}
