/*
 * Runs the byte layout of the protocol records through one table instead of one test per type. Row
 * turns a record type into plain functions, Records lists the types with their expected sizes, and
 * Pattern makes input bytes in which a misplaced field shows up. The tests then check full-size
 * conversion, refusal of buffers that are too small, and the form in which two of the records are
 * kept in the settings. A new record is covered as soon as it has its row.
 */
#include "box/protocol/Sensor.Intern.h"
#include "box/protocol/Sensor.Types.h"
#include "foundation/registry/RegBinary.h"

#include "testsupport/Caught.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <vector>

namespace {

// One row per record: its size on the wire, the offsets of its Boolean fields (only 0 and 1 come back
// unchanged) and of its alignment bytes (always written as 0), and the record's layout run both ways.
struct TRecordRow
{
    const char *Name;
    std::size_t WireSize;
    std::vector<std::size_t> Flags;
    std::vector<std::size_t> Padding;
    // The size the record type itself states. WireSize is written by hand in the table, so a
    // changed layout shows as a difference between the two.
    std::size_t Size;
    // bytes -> record -> bytes
    std::function<std::vector<uint8_t>(const std::vector<uint8_t> &)> Recode;
    // bytes -> record -> bytes -> record: the same record
    std::function<bool(const std::vector<uint8_t> &)> RoundTrips;
    std::function<void(QByteArrayView)> Decode;
    std::function<void(std::span<uint8_t>)> Encode;
};

// The type R is used up inside the lambdas, so rows of different records have the same type and
// fit into one vector.
template <class R>
TRecordRow Row(const char *name, std::size_t wireSize, std::vector<std::size_t> flags = {},
               std::vector<std::size_t> padding = {})
{
    return {name,
            wireSize,
            std::move(flags),
            std::move(padding),
            R::Size,
            [](const std::vector<uint8_t> &bytes) {
                // Starts out filled with zeros, so a byte that EncodeRecord leaves out stays 0 and
                // differs from the pattern.
                std::vector<uint8_t> out(R::Size);
                EncodeRecord(DecodeRecord<R>(bytes), out);
                return out;
            },
            [](const std::vector<uint8_t> &bytes) {
                const R record = DecodeRecord<R>(bytes);
                return DecodeRecord<R>(RecordBytes(record)) == record;
            },
            [](QByteArrayView bytes) { DecodeRecord<R>(bytes); },
            [](std::span<uint8_t> bytes) { EncodeRecord(R{}, bytes); }};
}

const std::vector<TRecordRow> &Records()
{
    // Offsets count from 0. In TCalib, the count takes 4 bytes, raw values and forces 10 each and
    // the preload 2, which puts the flag at 26 and the size at 27.
    static const std::vector<TRecordRow> rows = {
        Row<TId>("TId", 6),
        Row<TBoxVersion>("TBoxVersion", 13),
        Row<TMessIndex>("TMessIndex", 2),
        Row<TBelegItem>("TBelegItem", 4),
        Row<TBelegung>("TBelegung", 1024),
        Row<TZeit>("TZeit", 8),
        Row<TDatum>("TDatum", 4),
        Row<TMesstyp>("TMesstyp", 2),
        Row<TErgebnis>("TErgebnis", 34),
        Row<TResultat>("TResultat", 32),
        Row<TKompAnf>("TKompAnf", 3, {2}),
        Row<TKomprim>("TKomprim", 1),
        Row<TLoeschen>("TLoeschen", 2),
        Row<TAuftrag>("TAuftrag", 3),
        Row<TMessung>("TMessung", 7),
        Row<TFehler>("TFehler", 2),
        Row<TInitBlk>("TInitBlk", 3),
        Row<TKalPunkt>("TKalPunkt", 4),
        Row<TKalib>("TKalib", 23, {14}),
        Row<TBoxError>("TBoxError", 4),
        Row<TMessKonfig>("TMessKonfig", 4),
        Row<TStatus>("TStatus", 6, {}, {5}),
        Row<TSaveMode>("TSaveMode", 2, {0, 1}),
        Row<TEditFlags>("TEditFlags", 2, {0, 1}),
        Row<TCalib>("TCalib", 27, {26}),
        Row<TStatusInfo>("TStatusInfo", 5),
        Row<TStatusOTR2>("TStatusOTR2", 7),
        Row<TStatusOT3>("TStatusOT3", 6),
        Row<TKonfig>("TKonfig", 6),
        Row<TAdresse>("TAdresse", 7),
        Row<TDirekt>("TDirekt", 1031),
        Row<TBoxEvent>("TBoxEvent", 4),
        Row<TEventTime>("TEventTime", 8),
        Row<TEventTiming>("TEventTiming", 9),
        Row<TPorts>("TPorts", 3),
        Row<TMessdaten>("TMessdaten", 24),
        Row<TStreamHead>("TStreamHead", 4),
        Row<TMeasStream>("TMeasStream", 516),
        Row<TMissHead>("TMissHead", 3),
        Row<TMissBlock>("TMissBlock", 515),
        Row<TMessBlock>("TMessBlock", 3),
    };
    return rows;
}

// No byte 0 and neighbours that differ, so that a byte the layout leaves out or places elsewhere
// comes back different.
std::vector<uint8_t> Pattern(const TRecordRow &row)
{
    std::vector<uint8_t> bytes(row.Size);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>((i * 37 + 11) % 251 + 1);
    for (const std::size_t at : row.Flags)
        bytes[at] = 1;
    for (const std::size_t at : row.Padding)
        bytes[at] = 0;
    return bytes;
}

} // namespace

TEST(SensorRecords, EveryRecordHasItsWireSizeAndCoversEachOfItsBytes)
{
    for (const TRecordRow &row : Records()) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Size, row.WireSize);
        const std::vector<uint8_t> bytes = Pattern(row);
        EXPECT_EQ(row.Recode(bytes), bytes);
        EXPECT_TRUE(row.RoundTrips(bytes));
    }
}

// One missing byte is enough to raise, and the message names both sizes, such as 12 of 13 bytes
// for TBoxVersion.
TEST(SensorRecords, ARecordCutShortRaisesInsteadOfReadingBeyond)
{
    for (const TRecordRow &row : Records()) {
        SCOPED_TRACE(row.Name);
        const std::vector<uint8_t> bytes = Pattern(row);
        const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
        EXPECT_EQ(Caught<ERecordBounds>([&] { row.Decode(cut); }).message(),
                  QStringLiteral("Datensatz unvollständig: %1 von %2 Bytes").arg(row.Size - 1).arg(row.Size));
        EXPECT_THROW(row.Decode(QByteArrayView()), ERecordBounds);
        std::vector<uint8_t> room(row.Size - 1, 0xEE);
        EXPECT_THROW(row.Encode(room), ERecordBounds);
        // The fill value 0xEE has to survive, which means the size is checked before the first
        // byte is written.
        EXPECT_EQ(room, std::vector<uint8_t>(row.Size - 1, 0xEE));
    }
}

// The settings keep these records as their record bytes: the index as its two wire bytes, the
// calibration as point count, raw values, forces, preload and tare flag.
TEST(SensorRecords, SettingsKeepRecordsAsTheirRecordBytes)
{
    EXPECT_EQ(EncodeRegBinary(TMessIndex{5, 2}), QByteArray("\x05\x02", 2));

    TCalib calib;
    // Three points are in use, yet all five slots are expected in the stored bytes, so the block
    // has the same size for any count.
    calib.Count = 3;
    calib.Raw = {1, 2, 3, 4, -1};
    calib.Force = {16, 32, 48, 64, 80};
    calib.Vorlast = 0x0102;
    calib.NoTara = true;
    const QByteArray stored = EncodeRegBinary(calib);
    // The length 27 has to be given, because the text contains zero bytes and would otherwise end
    // at the first of them. Values stand low byte first: the preload 0x0102 is stored as 02 01,
    // and the raw value -1 as FF FF.
    const QByteArray expected("\x03\x00\x00\x00"
                              "\x01\x00\x02\x00\x03\x00\x04\x00\xFF\xFF"
                              "\x10\x00\x20\x00\x30\x00\x40\x00\x50\x00"
                              "\x02\x01\x01",
                              27);
    EXPECT_EQ(stored, expected);
    // Decode is given a pointer without a length, so the memory behind it has to hold the full 27
    // bytes.
    EXPECT_EQ(TRegBinary<TCalib>::Decode(stored.constData()), calib);
}
