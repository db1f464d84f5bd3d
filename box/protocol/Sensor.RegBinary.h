#pragma once

#include "box/protocol/Sensor.Types.h"
#include "foundation/registry/RegBinary.h"

#include <concepts>
#include <cstddef>
#include <cstdint>

// The registry's binary form of the box records that settings keep ("Index" of the options, the
// simulated box's version, identities and calibration): a wire record is stored as its wire bytes.

template <class T>
concept BoxWireRecord = requires(const T &value, std::uint8_t *out, const std::uint8_t *in)
{
    {
        T::Size
        } -> std::convertible_to<std::size_t>;
    value.Encode(out);
    {
        T::Decode(in)
        } -> std::same_as<T>;
};

template <BoxWireRecord T>
struct TRegBinary<T, void>
{
    static constexpr bool Defined = true;
    static constexpr int Size = int(T::Size);
    static void Encode(const T &value, char *bytes) { value.Encode(reinterpret_cast<std::uint8_t *>(bytes)); }
    static T Decode(const char *bytes) { return T::Decode(reinterpret_cast<const std::uint8_t *>(bytes)); }
};

// The measurement index as its two wire bytes, written inline: the options in the foundation keep it
// and do not link the box layer.
template <>
struct TRegBinary<TMessIndex, void>
{
    static constexpr bool Defined = true;
    static constexpr int Size = int(TMessIndex::Size);
    static void Encode(const TMessIndex &value, char *bytes)
    {
        TRegBinary<std::uint16_t>::Encode(value.AsWord(), bytes);
    }
    static TMessIndex Decode(const char *bytes)
    {
        return TMessIndex::FromWord(TRegBinary<std::uint16_t>::Decode(bytes));
    }
};

// The calibration as the program keeps it: point count (32 bits), five raw values, five forces, preload
// (16 bits each) and the tare flag (one byte).
template <>
struct TRegBinary<TCalib, void>
{
    static constexpr bool Defined = true;
    static constexpr int Size = 4 + 2 * 5 + 2 * 5 + 2 + 1;
    static void Encode(const TCalib &value, char *bytes)
    {
        TRegBinary<std::int32_t>::Encode(value.Count, bytes);
        TRegBinary<TPointVal>::Encode(value.Raw, bytes + 4);
        TRegBinary<TPointVal>::Encode(value.Force, bytes + 14);
        TRegBinary<std::int16_t>::Encode(value.Vorlast, bytes + 24);
        TRegBinary<bool>::Encode(value.NoTara, bytes + 26);
    }
    static TCalib Decode(const char *bytes)
    {
        TCalib value;
        value.Count = TRegBinary<std::int32_t>::Decode(bytes);
        value.Raw = TRegBinary<TPointVal>::Decode(bytes + 4);
        value.Force = TRegBinary<TPointVal>::Decode(bytes + 14);
        value.Vorlast = TRegBinary<std::int16_t>::Decode(bytes + 24);
        value.NoTara = TRegBinary<bool>::Decode(bytes + 26);
        return value;
    }
};
