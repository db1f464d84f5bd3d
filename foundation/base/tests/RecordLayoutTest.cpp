/*
 * Checks that a single Layout function per record serves for writing it to bytes and for reading
 * it back. Layout names each field with its byte offset, and the cursor passed as io either stores
 * or loads the field there, in little-endian order. The records above the tests cover each kind of
 * field, and three more reach past their own Size on purpose. Size counts the bytes of the stored
 * form, which need not match sizeof, and both directions check it against the buffer before any
 * field is touched.
 */
#include "foundation/base/Record.Layout.h"

#include "testsupport/Caught.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The fixed underlying type lets a variable hold any int, so a stored 200 can be kept although no
// enumerator has that value.
enum TColour : int
{
    colRed,
    colGreen
};

struct TPair
{
    // Two bytes for A and one for B. The compiler would usually pad the struct itself to 4, so
    // sizeof is no substitute.
    static constexpr std::size_t Size = 3;
    std::int16_t A = 0;
    std::uint8_t B = 0;

    // Self is deduced as const when encoding and as non-const when decoding, which is why one
    // template can serve both directions.
    template <class Io, class Self>
    static void Layout(Io &io, Self &pair)
    {
        io.Num(0, pair.A);
        io.Num(2, pair.B);
    }
    bool operator==(const TPair &) const = default;
};

// Every kind of field, and one byte of alignment at 13.
struct TSample
{
    // The fields take 4 + 3 + 4 + 1 + 1 bytes up to offset 12, byte 13 is the gap, and Scale fills
    // 14 and 15.
    static constexpr std::size_t Size = 16;
    std::uint32_t Number = 0;
    TPair Pair;
    std::array<std::int16_t, 2> Values{};
    bool Flag = false;
    TColour Colour = colRed;
    std::int16_t Scale = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &sample)
    {
        io.Num(0, sample.Number);
        io.Rec(4, sample.Pair);
        io.Arr(7, sample.Values);
        io.Num(11, sample.Flag);
        // The ordinal takes a single byte in the record although the enumeration is an int in
        // memory.
        io.Ordinal(12, sample.Colour);
        io.Num(14, sample.Scale);
    }
    bool operator==(const TSample &) const = default;
};

struct TNamed
{
    // Two bytes for Id and 64 for the string, whose length byte is counted in the 64.
    static constexpr std::size_t Size = 66;
    std::uint16_t Id = 0;
    string64 Name;

    template <class Io, class Self>
    static void Layout(Io &io, Self &named)
    {
        io.Num(0, named.Id);
        io.Str(2, named.Name);
    }
    bool operator==(const TNamed &) const = default;
};

struct TDay
{
    // Exactly as wide as a 32-bit integer, which the conversion to and from a number relies on.
    static constexpr std::size_t Size = 4;
    std::uint16_t Year = 0;
    std::uint8_t Month = 0;
    std::uint8_t Day = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &day)
    {
        io.Num(0, day.Year);
        io.Num(2, day.Month);
        io.Num(3, day.Day);
    }
    bool operator==(const TDay &) const = default;
};

// Layouts with a field that reaches beyond their size: a number, a nested record, an array element.
struct TLongNumber
{
    // B starts at byte 2 and needs two bytes, so it would end at 4, one past the record.
    static constexpr std::size_t Size = 3;
    std::uint16_t A = 0;
    std::uint16_t B = 0;

    template <class Io, class Self>
    static void Layout(Io &io, Self &r)
    {
        io.Num(0, r.A);
        io.Num(2, r.B);
    }
};

struct TLongRecord
{
    // The nested record has 3 bytes and starts at 2, so it would end at 5 in a record of 4.
    static constexpr std::size_t Size = 4;
    std::uint8_t A = 0;
    TPair Pair;

    template <class Io, class Self>
    static void Layout(Io &io, Self &r)
    {
        io.Num(0, r.A);
        io.Rec(2, r.Pair);
    }
};

struct TLongArray
{
    // The elements lie at 0, 2 and 4. The first two fit; the third would end at 6, so the error
    // names byte 4 and not the start of the array.
    static constexpr std::size_t Size = 5;
    std::array<std::int16_t, 3> Values{};

    template <class Io, class Self>
    static void Layout(Io &io, Self &r)
    {
        io.Arr(0, r.Values);
    }
};

// The numbers are chosen so that their bytes differ and mostly count upwards in storage order; a
// swapped byte or a shifted offset shows at once.
TSample MakeSample()
{
    TSample s;
    s.Number = 0x04030201;
    s.Pair = {-2, 0x77};
    s.Values = {0x0605, -1};
    s.Flag = true;
    s.Colour = colGreen;
    s.Scale = 0x0A09;
    return s;
}

// The stored form of MakeSample: -2 becomes FE FF, 0x0605 becomes 05 06, and the zero after the
// two 01 bytes is the gap at 13.
const std::vector<std::uint8_t> SampleBytes = {0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0x77, 0x05,
                                               0x06, 0xFF, 0xFF, 0x01, 0x01, 0x00, 0x09, 0x0A};

} // namespace

TEST(RecordLayout, OneLayoutEncodesAndDecodesEveryKindOfField)
{
    // The length is passed explicitly because the zero in the gap would otherwise end the byte
    // array early.
    EXPECT_EQ(RecordBytes(MakeSample()), QByteArray(reinterpret_cast<const char *>(SampleBytes.data()), 16));
    EXPECT_EQ(DecodeRecord<TSample>(SampleBytes), MakeSample());

    TNamed named;
    named.Id = 513;
    named.Name = string64(QStringLiteral("Tür 3"));
    const QByteArray bytes = RecordBytes(named);
    ASSERT_EQ(bytes.size(), 66);
    // 513 is 0x0201 and is stored as 01 02. The 5 is the length of "Tür 3" in characters, so the
    // umlaut takes one byte in the record.
    EXPECT_EQ(bytes.mid(0, 4), QByteArray("\x01\x02\x05T", 4));
    EXPECT_EQ(DecodeRecord<TNamed>(bytes), named);
}

TEST(RecordLayout, EncodingWritesExactlyTheRecordAndZeroesItsGaps)
{
    // The filler 0xEE tells untouched bytes from written ones: byte 13 must turn to zero, while
    // the four bytes behind the record must keep 0xEE.
    std::vector<std::uint8_t> buffer(TSample::Size + 4, 0xEE);
    EncodeRecord(MakeSample(), buffer);
    std::vector<std::uint8_t> expected = SampleBytes;
    expected.insert(expected.end(), 4, 0xEE);
    EXPECT_EQ(buffer, expected);
}

TEST(RecordLayout, DecodingReadsOnlyTheRecordAndKeepsUnknownOrdinals)
{
    std::vector<std::uint8_t> bytes = SampleBytes;
    bytes[11] = 7;   // any non-zero byte is true
    bytes[12] = 200; // no colour, but representable
    // A byte behind the record is ignored, so a longer buffer is no error.
    bytes.push_back(0x55);
    const TSample sample = DecodeRecord<TSample>(bytes);
    EXPECT_TRUE(sample.Flag);
    EXPECT_EQ(int(sample.Colour), 200);
    EXPECT_EQ(sample.Scale, 0x0A09);
}

TEST(RecordLayout, TooFewBytesRaiseInsteadOfReadingOrWritingBeyond)
{
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, TSample::Size - 1}) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> cut(SampleBytes.begin(),
                                            SampleBytes.begin() + std::ptrdiff_t(length));
        EXPECT_EQ(Caught<ERecordBounds>([&] { DecodeRecord<TSample>(cut); }).message(),
                  QStringLiteral("Datensatz unvollständig: %1 von 16 Bytes").arg(length));
        std::vector<std::uint8_t> room(length, 0xEE);
        EXPECT_EQ(Caught<ERecordBounds>([&] { EncodeRecord(MakeSample(), room); }).message(),
                  QStringLiteral("Kein Platz für den Datensatz: %1 von 16 Bytes").arg(length));
        // The size is checked before the first write, so even the fields that would have fitted
        // are not stored.
        EXPECT_EQ(room, std::vector<std::uint8_t>(length, 0xEE));
    }
    // The loop catches ERecordBounds for an empty buffer; here the same case is caught as
    // ERangeError, so handlers for the general type see it too.
    EXPECT_THROW(DecodeRecord<TSample>(QByteArrayView()), ERangeError);
}

// A layout that names a field beyond its record fails on the field, even where the buffer behind the
// record would have room: the cursor covers the record, not the buffer.
TEST(RecordLayout, AFieldBeyondTheRecordRaises)
{
    const struct
    {
        const char *name;
        std::function<void(std::span<std::uint8_t>)> encode;
        std::function<void(QByteArrayView)> decode;
        QString message;
    } cases[] = {
        {"number", [](auto bytes) { EncodeRecord(TLongNumber{}, bytes); },
         [](auto bytes) { DecodeRecord<TLongNumber>(bytes); },
         QStringLiteral("Das Feld an Byte 2 mit 2 Bytes liegt außerhalb des Datensatzes von 3 Bytes")},
        {"record", [](auto bytes) { EncodeRecord(TLongRecord{}, bytes); },
         [](auto bytes) { DecodeRecord<TLongRecord>(bytes); },
         QStringLiteral("Das Feld an Byte 2 mit 3 Bytes liegt außerhalb des Datensatzes von 4 Bytes")},
        {"array", [](auto bytes) { EncodeRecord(TLongArray{}, bytes); },
         [](auto bytes) { DecodeRecord<TLongArray>(bytes); },
         QStringLiteral("Das Feld an Byte 4 mit 2 Bytes liegt außerhalb des Datensatzes von 5 Bytes")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Sixteen bytes are more than any of the three records needs, so only the check against
        // the record's own size can raise.
        std::vector<std::uint8_t> buffer(16, 0xEE);
        EXPECT_EQ(Caught<ERecordBounds>([&] { c.encode(buffer); }).message(), c.message);
        // The largest of the three records has 5 bytes. Earlier bytes may have been changed before
        // the bad field was reached, but nothing from 5 on may be.
        EXPECT_TRUE(std::all_of(buffer.begin() + 5, buffer.end(), [](std::uint8_t b) { return b == 0xEE; }));
        EXPECT_EQ(Caught<ERecordBounds>([&] { c.decode(buffer); }).message(), c.message);
    }
}

TEST(RecordLayout, ARecordAsWideAsANumberTravelsAsThatNumber)
{
    const TDay day{2024, 12, 31};
    // 2024 is 0x07E8, 12 is 0x0C and 31 is 0x1F; stored as E8 07 0C 1F and read as a little-endian
    // number they give 0x1F0C07E8.
    EXPECT_EQ(RecordAsNumber<std::int32_t>(day), 0x1F0C07E8);
    EXPECT_EQ(RecordFromNumber<TDay>(std::int32_t{0x1F0C07E8}), day);
    // All bits of -1 are set, so each field gets its largest value; no check for a valid date
    // takes place.
    EXPECT_EQ(RecordFromNumber<TDay>(std::int32_t{-1}), (TDay{0xFFFF, 0xFF, 0xFF}));
}
