#pragma once

#include "foundation/base/Exceptions.h"
#include "foundation/base/Global.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

// Packed little-endian records. A record states its layout once, as a function that names every field
// with its offset:
//
//     struct TPoint
//     {
//         static constexpr std::size_t Size = 4;
//         std::int16_t X = 0;
//         std::int16_t Y = 0;
//
//         template <class Io, class Self>
//         static void Layout(Io &io, Self &point)
//         {
//             io.Num(0, point.X);
//             io.Num(2, point.Y);
//         }
//     };
//
// Run by a TRecordWriter (Self is then const TPoint) the layout encodes the record, run by a
// TRecordReader it decodes it; EncodeRecord, DecodeRecord and RecordBytes do that for a whole record.
// Both cursors know how many bytes they cover, so a field beyond them (a wrong offset in a layout, input
// cut short) raises ERecordBounds instead of touching memory outside the record.

// A field or a record that does not fit into the bytes it is read from or written to.
class ERecordBounds : public ERangeError
{
public:
    using ERangeError::ERangeError;
    // A field of width bytes at offset, in a record of size bytes.
    static ERecordBounds Field(std::size_t offset, std::size_t width, std::size_t size);
    // A record of size bytes read from only available bytes.
    static ERecordBounds Truncated(std::size_t available, std::size_t size);
    // A record of size bytes written into only available bytes.
    static ERecordBounds NoRoom(std::size_t available, std::size_t size);
};

class TRecordWriter;
class TRecordReader;

// A record with a fixed size and one layout for both directions.
template <class R>
concept LaidOutRecord = std::convertible_to<decltype(R::Size), std::size_t> &&
    requires(TRecordWriter &writer, TRecordReader &reader, const R &out, R &in)
{
    R::Layout(writer, out);
    R::Layout(reader, in);
};

// The numbers a field can hold: integers, Booleans (one byte, 0 or 1) and the IEEE floats. An
// enumeration is no number here; it is kept as its one-byte ordinal (Ordinal).
template <class V>
concept RecordNumber = std::is_arithmetic_v<V> &&
    (sizeof(V) == 1 || sizeof(V) == 2 || sizeof(V) == 4 || sizeof(V) == 8);

template <class E>
concept RecordEnum = std::is_enum_v<E>;

// What the writer and the reader share: the bytes they cover and the fields that are made of others.
template <class Byte, class Cursor>
class TRecordCursor
{
public:
    // A cursor on the size bytes at offset, for a part laid out by a function of its own.
    Cursor Sub(std::size_t offset, std::size_t size) const { return Cursor(Room(offset, size)); }

    // A std::array of numbers or records, one after the other from offset.
    template <class Items>
    void Arr(std::size_t offset, Items &items)
    {
        using Item = std::remove_cvref_t<decltype(items[0])>;
        constexpr std::size_t width = ItemWidth<Item>();
        auto &self = static_cast<Cursor &>(*this);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if constexpr (LaidOutRecord<Item>)
                self.Rec(offset + i * width, items[i]);
            else
                self.Num(offset + i * width, items[i]);
        }
    }

protected:
    explicit TRecordCursor(std::span<Byte> bytes) : FBytes(bytes) {}

    std::span<Byte> Room(std::size_t offset, std::size_t width) const
    {
        if (offset > FBytes.size() || width > FBytes.size() - offset)
            throw ERecordBounds::Field(offset, width, FBytes.size());
        return FBytes.subspan(offset, width);
    }

private:
    template <class Item>
    static constexpr std::size_t ItemWidth()
    {
        if constexpr (LaidOutRecord<Item>)
            return Item::Size;
        else
            return sizeof(Item);
    }

    std::span<Byte> FBytes;
};

class TRecordWriter : public TRecordCursor<std::uint8_t, TRecordWriter>
{
public:
    explicit TRecordWriter(std::span<std::uint8_t> bytes) : TRecordCursor(bytes) {}

    template <RecordNumber V>
    void Num(std::size_t offset, const V &value)
    {
        std::uint8_t *at = Room(offset, sizeof(V)).data();
        if constexpr (std::is_same_v<V, bool>)
            *at = value ? 1 : 0;
        else
            qToLittleEndian<V>(value, at);
    }
    template <RecordEnum E>
    void Ordinal(std::size_t offset, const E &value)
    {
        Room(offset, 1)[0] = static_cast<std::uint8_t>(value);
    }
    // The 64 bytes of a short text.
    void Str(std::size_t offset, const string64 &text);
    template <LaidOutRecord R>
    void Rec(std::size_t offset, const R &record)
    {
        TRecordWriter part = Sub(offset, R::Size);
        R::Layout(part, record);
    }
};

class TRecordReader : public TRecordCursor<const std::uint8_t, TRecordReader>
{
public:
    explicit TRecordReader(std::span<const std::uint8_t> bytes) : TRecordCursor(bytes) {}

    template <RecordNumber V>
    void Num(std::size_t offset, V &value)
    {
        const std::uint8_t *at = Room(offset, sizeof(V)).data();
        if constexpr (std::is_same_v<V, bool>)
            value = *at != 0;
        else
            value = qFromLittleEndian<V>(at);
    }
    // Any byte is taken: a value the enumeration does not name stays representable and is rejected
    // where it is used.
    template <RecordEnum E>
    void Ordinal(std::size_t offset, E &value)
    {
        value = static_cast<E>(Room(offset, 1)[0]);
    }
    // A length byte beyond the field raises EConvertError.
    void Str(std::size_t offset, string64 &text);
    // The record is decoded afresh, so that nothing of its former value outlives a field its layout
    // leaves out.
    template <LaidOutRecord R>
    void Rec(std::size_t offset, R &record)
    {
        TRecordReader part = Sub(offset, R::Size);
        R fresh{};
        R::Layout(part, fresh);
        record = fresh;
    }
};

// Writes the record into the first R::Size bytes; bytes between its fields become 0.
template <LaidOutRecord R>
void EncodeRecord(const R &record, std::span<std::uint8_t> bytes)
{
    if (bytes.size() < R::Size)
        throw ERecordBounds::NoRoom(bytes.size(), R::Size);
    const std::span<std::uint8_t> own = bytes.first(R::Size);
    std::ranges::fill(own, std::uint8_t{0});
    TRecordWriter io(own);
    R::Layout(io, record);
}

// Reads the record from the first R::Size bytes; fewer bytes raise ERecordBounds.
template <LaidOutRecord R>
R DecodeRecord(QByteArrayView bytes)
{
    if (static_cast<std::size_t>(bytes.size()) < R::Size)
        throw ERecordBounds::Truncated(static_cast<std::size_t>(bytes.size()), R::Size);
    TRecordReader io(std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()), R::Size));
    R record{};
    R::Layout(io, record);
    return record;
}

template <LaidOutRecord R>
QByteArray RecordBytes(const R &record)
{
    QByteArray bytes(static_cast<qsizetype>(R::Size), '\0');
    EncodeRecord(record, std::span(reinterpret_cast<std::uint8_t *>(bytes.data()), R::Size));
    return bytes;
}

// A record exactly as wide as the integer N, read as that number, and back: the form of a record that
// travels in a numeric parameter.
template <std::integral N, LaidOutRecord R>
N RecordAsNumber(const R &record)
{
    static_assert(R::Size == sizeof(N), "the record is as wide as the number");
    std::array<std::uint8_t, sizeof(N)> bytes{};
    EncodeRecord(record, bytes);
    return qFromLittleEndian<N>(bytes.data());
}

template <LaidOutRecord R, std::integral N>
R RecordFromNumber(N value)
{
    static_assert(R::Size == sizeof(N), "the record is as wide as the number");
    std::array<std::uint8_t, sizeof(N)> bytes{};
    qToLittleEndian<N>(value, bytes.data());
    return DecodeRecord<R>(bytes);
}
