#include "measurement/Row.Data.h"

#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void Channel(TRowDecode &row, TPhysUnit unit, const TData &values)
{
    row.SetPhysic(unit);
    row.SetDelta(0.004);
    row.SetLen(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        row.Put(static_cast<int>(i), values[i]);
}

} // namespace

TEST(RowDecode, ValueOfOneDigit)
{
    const struct
    {
        TPhysUnit unit;
        bool compressed;
        double scalar;
    } cases[] = {
        {puNewton, false, 0.0625},
        {puNewton, true, 1.0},
        {puPoundForce, false, 0.0625 * 0.22480894309971047},
        {puPoundForce, true, 0.22480894309971047},
        {puMeter, false, 1.0 / 256},
        {puMeter, true, 1.0 / 256},
        {puInch, false, 1.0 / 256000 / 0.0254},
        {puAmpere, true, 0.01},
    };
    for (const auto &c : cases) {
        TRowDecode row;
        Channel(row, c.unit, {});
        row.SetCompression(c.compressed);
        EXPECT_DOUBLE_EQ(row.Scalar(), c.scalar) << int(c.unit) << c.compressed;
    }
}

TEST(RowDecode, PackedBytesRoundTrip)
{
    TRowDecode row;
    Channel(row, puNewton, {0, 1, -2.5, 100});
    const QByteArray bytes = row.Values();
    EXPECT_EQ(bytes, QByteArray("\x00\x00\x10\x00\xd8\xff\x40\x06", 8));
    TRowDecode back;
    Channel(back, puNewton, {});
    back.SetValues(bytes);
    EXPECT_EQ(back.Profile(), (TData{0, 1, -2.5, 100}));
    EXPECT_TRUE(back.GetValid());
    back.SetValues(QByteArray("\x10\x00\x20", 3)); // an odd count gives a last sample with high byte 0
    EXPECT_EQ(back.Profile(), (TData{1, 2}));
    // Taken where they stand in a file held whole, at an odd address.
    const QByteArray shifted = QByteArray(1, '\x7f') + bytes;
    back.SetStoredSamples(QByteArrayView(shifted).sliced(1));
    EXPECT_EQ(back.Profile(), (TData{0, 1, -2.5, 100}));
}

// Every value is its digit times the scalar plus the offset, each step rounded on its own, whatever the
// row's length (the conversion works in blocks, the rest one by one) and whatever the processor offers:
// a fused multiply-add would round once and change the last bits of about a third of these.
TEST(RowDecode, StoredDigitsBecomeTheirValuesExactly)
{
    for (const auto unit : {puPoundForce, puInch}) {
        for (std::size_t count = 0; count <= 37; ++count) {
            TRowDecode row;
            Channel(row, unit, {});
            row.SetOffset(0.1);
            QByteArray stored;
            std::vector<std::int16_t> digits;
            for (std::size_t i = 0; i < count; ++i) {
                digits.push_back(static_cast<std::int16_t>(static_cast<int>(i * 7919 % 65536) - 32768));
                stored.append(static_cast<char>(digits.back() & 0xff));
                stored.append(static_cast<char>((digits.back() >> 8) & 0xff));
            }
            row.SetValues(stored);
            const TData values = row.Profile();
            ASSERT_EQ(values.size(), count);
            for (std::size_t i = 0; i < count; ++i) {
                const volatile double product = digits[i] * row.Scalar();
                EXPECT_EQ(values[i], product + 0.1) << int(unit) << " " << count << " " << i;
            }
        }
    }
}

TEST(RowDecode, ForcesBeyondTheDigitsAreRefusedNotWrapped)
{
    TRowDecode row;
    Channel(row, puNewton, {2047.9, 2048.0});
    EXPECT_THROW(row.Values(), ERangeError);
    EXPECT_THROW(row.Values(), ERangeError) << "a refused pack must not stay behind as the stored form";
    TRowDecode offset;
    Channel(offset, puNewton, {2048.0});
    offset.SetOffset(100);
    EXPECT_NO_THROW(offset.Values());
    // Steps of 2048 and more do not fit the force codec's literals: the row goes to the codec with the
    // widest literal field at the same scale, and the receiver decodes with the codec that was stored.
    TRowDecode compressed;
    Channel(compressed, puNewton, {2048.0, 30000.0});
    compressed.SetCompression(true);
    const QByteArray stored = compressed.Values();
    EXPECT_EQ(compressed.Codec(), cd1To8Bit);
    TRowDecode back;
    Channel(back, puNewton, {});
    back.SetCodec(compressed.Codec());
    back.SetPackCount(2);
    back.SetValues(stored);
    EXPECT_EQ(back.Profile(), (TData{2048, 30000}));
    // Steps that no codec holds leave only the uncompressed digits, where these forces do not fit.
    TRowDecode beyond;
    Channel(beyond, puNewton, {-20000.0, 20000.0});
    beyond.SetCompression(true);
    EXPECT_THROW(beyond.Values(), ERangeError);
    EXPECT_EQ(beyond.Codec(), cdNone);
    EXPECT_EQ(beyond.Profile(), (TData{-20000, 20000}));
    // Travel digits have the same scale with and without a codec: such a row is stored uncompressed.
    TRowDecode travel;
    Channel(travel, puInkremente, {-20000.0, 20000.0});
    travel.SetCompression(true);
    const QByteArray travelBytes = travel.Values();
    EXPECT_EQ(travel.Codec(), cdNone);
    TRowDecode travelBack;
    Channel(travelBack, puInkremente, {});
    travelBack.SetValues(travelBytes);
    EXPECT_EQ(travelBack.Profile(), (TData{-20000, 20000}));
}

TEST(RowDecode, SwitchingCompressionKeepsTheValuesAndReencodes)
{
    TRowDecode row;
    Channel(row, puNewton, {1, 2, 3});
    const QByteArray packed = row.Values();
    row.SetFormat(pfCompressed);
    EXPECT_EQ(row.Codec(), cd2To8Bit);
    EXPECT_TRUE(row.GetValid());
    const QByteArray compressed = row.Values();
    EXPECT_NE(compressed, packed);
    EXPECT_EQ(row.Profile(), (TData{1, 2, 3}));
    row.SetFormat(pfText);
    EXPECT_EQ(row.Codec(), cdNone);
    EXPECT_EQ(row.Values(), packed);
    int pack = 0, raw = 0;
    row.SizeInfo(pack, raw);
    EXPECT_EQ(pack, 6);
    EXPECT_EQ(raw, 0);

    TRowDecode travel;
    Channel(travel, puMeter, {1});
    travel.SetCompression(true);
    EXPECT_EQ(travel.Codec(), cd1To8Bit);
    TRowDecode time;
    Channel(time, puSekunde, {1});
    time.SetCompression(true);
    EXPECT_EQ(time.Codec(), cdNone);
}

TEST(RowDecode, InterleavedPackKeepsTheForceSamples)
{
    TRowDecode row;
    Channel(row, puNewton, {});
    TRowData data;
    data.Form = {0.002, puNewton, cdNone, Interleaved, 3, 1.0, 0.0};
    data.Pack = {16, 32, 48, 99, 64, 80, 96, 99};
    row.SetData(data);
    EXPECT_EQ(row.Profile(), (TData{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(row.Layout(), Discrete);
    EXPECT_EQ(row.Skew(), 3);
    row.ResetSkew();
    EXPECT_EQ(row.Skew(), 1);
    EXPECT_THROW(row.RestoreSkew(256), ERangeError);
    row.RestoreSkew(0);
    EXPECT_EQ(row.Skew(), 1);
}

TEST(RowDecode, ChangingTheUnitKeepsTheStoredDigits)
{
    TRowDecode row;
    Channel(row, puNewton, {10, 20});
    const QByteArray bytes = row.Values();
    row.ChangePhysic(puPoundForce);
    EXPECT_DOUBLE_EQ(row.Get(1), 20 * 0.22480894309971047);
    EXPECT_EQ(row.Values(), bytes);
    row.ChangePhysic(puPoundForce);
    EXPECT_DOUBLE_EQ(row.Get(1), 20 * 0.22480894309971047);
}

TEST(RowDecode, DigitValueSetsTheIncrementsPerMetre)
{
    TRowDecode travel;
    Channel(travel, puMeter, {});
    travel.SetDigitValue(1.0 / 256);
    EXPECT_EQ(travel.IncrPerMeter(), 256000);
    EXPECT_DOUBLE_EQ(travel.Scalar(), 1.0 / 256);
    travel.SetDigitValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(travel.IncrPerMeter(), 1000);
    TRowDecode inch;
    Channel(inch, puInch, {});
    inch.SetDigitValue(1.0 / 128000 / 0.0254);
    EXPECT_EQ(inch.IncrPerMeter(), 128000);
}

TEST(RowDecode, NumberListText)
{
    const struct
    {
        const char *text;
        TData values;
    } cases[] = {
        {"1.5;2.5;-3", {1.5, 2.5, -3}},
        {"4", {4}},
        {"1\n2\n3", {1, 2, 3}},
        {" 7\r\n8\r\n", {7, 8}},
        {"1;x;2", {1, 0, 2}},
        {"", {}},
        {"0.1;-0.0625;12345678901234567890;1e5;-;.", {0.1, -0.0625, 12345678901234567890.0, 1e5, 0, 0}},
        // blanks as the separator: two in a row leave an empty piece between them
        {"1 2  3", {1, 2, 0, 3}},
        {"1.5;\t2\t; 3 ", {1.5, 2, 3}},
        {"2.5;2.5x;1.2.3;--1;4", {2.5, 0, 0, 0, 4}},
        {"1234567890123456789.5;0.000000000000000000000001", {1234567890123456789.5, 1e-24}},
        {"1.;.5;-.25;000000000000000000000000001.5", {1, 0.5, -0.25, 1.5}},
    };
    for (const auto &c : cases) {
        TRowDecode row;
        Channel(row, puNewton, {9});
        row.SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(row.Profile(), c.values) << c.text;
        EXPECT_FALSE(row.GetValid());
    }
}

// The number list keeps every value exactly, so that no stored digit is lost by a save and reload:
// 1/16 N steps, pound-force digits and travel increments alike.
TEST(RowDecode, NumberListKeepsTheValuesExactly)
{
    const struct
    {
        TPhysUnit unit;
        TData values;
    } cases[] = {
        {puNewton, {1234.5625, -0.0625, 0, 12.3125}},
        {puPoundForce, {1234 * 0.0625 * NewtonToPoundForce, -3 * 0.0625 * NewtonToPoundForce}},
        {puMeter, {1.0 / 256, 317.0 / 256, -2.5}},
    };
    for (const auto &c : cases) {
        TRowDecode row;
        Channel(row, c.unit, c.values);
        const QString text = row.GetText();
        EXPECT_FALSE(text.contains(QLatin1Char('e'))) << text.toStdString();
        TRowDecode back;
        Channel(back, c.unit, {});
        back.SetText(text);
        EXPECT_EQ(back.Profile(), c.values) << text.toStdString();
    }
    TRowDecode newton;
    Channel(newton, puNewton, {1234.5625, -0.5});
    EXPECT_EQ(newton.GetText(), QStringLiteral("1234.5625\r\n-0.5\r\n"));
}

// Samples in binary steps take a quicker way to their text than other numbers: both must give the
// very text of the shortest fixed form, around every limit of the quick way.
TEST(RowDecode, NumberListWritesTheShortestFixedForm)
{
    TData values = {0.0,
                    -0.0,
                    0.5,
                    -0.5,
                    1.0 / 256,
                    -1.0 / 256,
                    255.0 / 256,
                    8388607.99609375,
                    -8388607.99609375,
                    8388608.0,
                    8388608.5,
                    1.0 / 512,
                    0.1,
                    -1234.5625,
                    1e15,
                    3.0e-300,
                    12345678.125};
    for (int k = -70000; k <= 70000; k += 7)
        values.push_back(k / 256.0);
    for (int k = -5000; k <= 5000; ++k)
        values.push_back(k / 16.0 * 1.0e3);
    TRowDecode row;
    Channel(row, puNewton, values);
    const QStringList lines = row.GetText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        char expected[400];
        const char *end =
            std::to_chars(expected, expected + sizeof expected, values[i], std::chars_format::fixed).ptr;
        ASSERT_EQ(lines[static_cast<qsizetype>(i)].toStdString(),
                  std::string(expected, static_cast<std::size_t>(end - expected)))
            << i;
    }
}

// Every decimal text reads as the double nearest to it, as from_chars reads it: binary fractions with
// up to 22 decimals (which the reader divides without a division) and decimals that are none.
TEST(RowDecode, NumberListReadsTheNearestDouble)
{
    std::vector<std::string> texts = {"0.1",
                                      "0.3",
                                      "123.456789",
                                      "-0.0625",
                                      "1.7976931348",
                                      "0.00390625",
                                      "9007199254740.992",
                                      "-0.5",
                                      "4503599627370495.5",
                                      "0.000000000000000000000001",
                                      "0.9999999999999999",
                                      "1.00000000000000022"};
    for (int bits = 1; bits <= 22; ++bits)
        for (const long long k : {1LL, 3LL, 5LL, 77LL, 255LL, 1000003LL}) {
            char text[64];
            const char *end = std::to_chars(text, text + sizeof text, std::ldexp(double(k), -bits),
                                            std::chars_format::fixed)
                                  .ptr;
            texts.emplace_back(text, static_cast<std::size_t>(end - text));
            // Decimals that are no multiple of a binary step.
            texts.push_back("0.0" + std::to_string(k) + "1");
        }
    QByteArray list;
    TData expected;
    for (const std::string &text : texts) {
        list += QByteArray::fromStdString(text) + '\n';
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        expected.push_back(value);
    }
    TRowDecode row;
    Channel(row, puNewton, {});
    row.SetStoredText(list);
    ASSERT_EQ(row.Profile().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(row.Profile()[i], expected[i]) << texts[i];
}

// The list's numbers are counted before any is read: exactly the limit passes and one more is refused,
// however long the text, whichever the separator.
TEST(RowDecode, NumberListCountsItsNumbersAgainstTheLimit)
{
    for (const int count : {1, 15, 16, 17, 1021, 1022, 4096, 20000})
        for (const char separator : {'\n', ';'}) {
            QByteArray list;
            for (int i = 0; i < count; ++i)
                list += QByteArray::number(i % 10) + separator;
            list.chop(1);
            TRowDecode exact;
            Channel(exact, puNewton, {});
            exact.SetSampleLimit(count);
            exact.SetStoredText(list);
            EXPECT_EQ(exact.Len(), count);
            TRowDecode tight;
            Channel(tight, puNewton, {});
            tight.SetSampleLimit(count - 1);
            EXPECT_THROW(tight.SetStoredText(list), ERangeError) << count << separator;
        }
}

// Numbers far longer than usual (the text grows while it is written) come back exactly.
TEST(RowDecode, NumberListTakesNumbersOfAnyLength)
{
    TRowDecode huge;
    const TData values(50, -1.5e300);
    Channel(huge, puNewton, values);
    const QString text = huge.GetText();
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 50);
    TRowDecode back;
    Channel(back, puNewton, {});
    back.SetText(text);
    EXPECT_EQ(back.Profile(), values);
}

TEST(RowDecode, TextRoundTripsPackedAndCompressed)
{
    for (bool compressed : {false, true}) {
        TRowDecode row;
        Channel(row, puNewton, {0, 12, -3, 250});
        row.SetCompression(compressed);
        const QString text = row.GetText();
        TRowDecode back;
        Channel(back, puNewton, {});
        back.SetCompression(compressed);
        back.SetPackCount(4); // codec bytes carry no count of their own
        back.SetText(text);
        EXPECT_EQ(back.Profile(), row.Profile()) << compressed;
    }
    // A count given for earlier bytes, or the length the channel had, does not cut what comes next.
    TRowDecode reused;
    Channel(reused, puNewton, {1, 2});
    reused.SetCompression(true);
    reused.SetPackCount(2);
    reused.SetText(reused.GetText());
    TRowDecode longer;
    Channel(longer, puNewton, {5, 6, 7, 8, 9});
    longer.SetCompression(true);
    reused.SetText(longer.GetText());
    EXPECT_EQ(reused.Profile(), longer.Profile());
    TData curve(100);
    for (std::size_t i = 0; i < curve.size(); ++i)
        curve[i] = static_cast<double>(i * 37 % 211); // steps the codec cannot shorten
    TRowDecode longRow;
    Channel(longRow, puNewton, curve);
    longRow.SetCompression(true);
    const QStringList lines = longRow.GetText().split(QStringLiteral("\r\n"));
    EXPECT_GT(lines.size(), 1);
    EXPECT_EQ(lines.first().size(), 76);
}
