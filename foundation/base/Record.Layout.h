#pragma once

#include "foundation/base/Global.h"

#include <QByteArrayView>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The stored records are packed and little-endian. Each record states its layout once, as a function
// that names every field with its offset; called with a TRecordWriter it encodes the record, with a
// TRecordReader it decodes it.

class TRecordWriter
{
public:
    explicit TRecordWriter(std::uint8_t *p) : FP(p) {}

    template <class V>
    void Num(std::size_t offset, const V &value)
    {
        if constexpr (std::is_same_v<V, bool>)
            FP[offset] = value ? 1 : 0;
        else
            qToLittleEndian<V>(value, FP + offset);
    }
    void Str(std::size_t offset, const string64 &text);
    // A nested record with its own Encode.
    template <class R>
    void Rec(std::size_t offset, const R &record)
    {
        record.Encode(FP + offset);
    }

private:
    std::uint8_t *FP;
};

class TRecordReader
{
public:
    explicit TRecordReader(const std::uint8_t *p) : FP(p) {}

    template <class V>
    void Num(std::size_t offset, V &value)
    {
        if constexpr (std::is_same_v<V, bool>)
            value = FP[offset] != 0;
        else
            value = qFromLittleEndian<V>(FP + offset);
    }
    // A length byte beyond the field raises EConvertError.
    void Str(std::size_t offset, string64 &text);
    template <class R>
    void Rec(std::size_t offset, R &record)
    {
        record = R::Decode(FP + offset);
    }

private:
    const std::uint8_t *FP;
};
