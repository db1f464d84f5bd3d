/*
 * Checks how coders turn raw bytes into text, numbers and variants, and numbers back into bytes. A
 * coder comes from TCoder::Coder by data type or record, from CoderFor by enumeration, or is built
 * by size alone for raw bytes. The offset and the size belong to the coder, while the bytes and
 * their order come with the call, so one coder serves several reads. Where nothing can be read the
 * answer is the text "<kein Wert>" or an invalid variant, not an exception.
 */
#include "servicetools/Debugger.Coding.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {
// Takes int so that values such as 0xFF can stand in a brace list; the cast keeps the low eight
// bits, and 0xFF is stored as the char with that pattern.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

struct TNumberCase
{
    TDataType DataType;
    QByteArray Values;
    TEndian Endian;
    QString Text;
};

TEST(CodingTest, NumbersReadAsTheirDataTypeShowsThem)
{
    // Newtons are stored in sixteenths: 0xFFF0 is -16 and reads -1 N, 0x0190 is 400 and reads 25
    // N, 0x0018 is 24 and reads 1.5 N. A date is one 32-bit value of day, month and 16-bit year,
    // so little endian turns all four bytes around. A bool or bit is set by a nonzero byte, not
    // just by 1, and a rule number without a name reads "<unbekannt>".
    const TNumberCase cases[] = {
        {dtNewton, Bytes({0xFF, 0xF0}), TEndian::Big, QStringLiteral("-1 N")},
        {dtNewton, Bytes({0x90, 0x01}), TEndian::Little, QStringLiteral("25 N")},
        {dtNewton, Bytes({0x00, 0x18}), TEndian::Big, QStringLiteral("1.5 N")},
        {dtDate, Bytes({0x1F, 0x0C, 0x07, 0xE8}), TEndian::Big, QStringLiteral("31.12.2024")},
        {dtDate, Bytes({0xE8, 0x07, 0x0C, 0x1F}), TEndian::Little, QStringLiteral("31.12.2024")},
        {dtBool, Bytes({0x00}), TEndian::Big, QStringLiteral("False")},
        {dtBool, Bytes({0x02}), TEndian::Big, QStringLiteral("True")},
        {dtBit, Bytes({0x80}), TEndian::Big, QStringLiteral("1")},
        {dtByte, Bytes({0xFF}), TEndian::Big, QStringLiteral("255")},
        {dtWord, Bytes({0x12, 0x34}), TEndian::Big, QStringLiteral("4660")},
        {dtWord, Bytes({0x12, 0x34}), TEndian::Little, QStringLiteral("13330")},
        {dtDword, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), TEndian::Big, QStringLiteral("4294967295")},
        {dtShort, Bytes({0xFF}), TEndian::Big, QStringLiteral("-1")},
        {dtInt, Bytes({0x80, 0x00}), TEndian::Big, QStringLiteral("-32768")},
        {dtLong, Bytes({0xFE, 0xFF, 0xFF, 0xFF}), TEndian::Little, QStringLiteral("-2")},
        {dtHex, Bytes({0x0A}), TEndian::Big, QStringLiteral("0A")},
        {dtSingle, Bytes({0x3F, 0xC0, 0x00, 0x00}), TEndian::Big, QStringLiteral("1.5")},
        {dtPointer, Bytes({0x12, 0x34}), TEndian::Big, QStringLiteral("0x1234")},
        {dtAddr, Bytes({0x00, 0x01, 0x00, 0x00}), TEndian::Big, QStringLiteral("0x00010000")},
        {dtRule, Bytes({200}), TEndian::Big, QStringLiteral("<unbekannt>")},
    };
    for (const TNumberCase &c : cases) {
        const std::unique_ptr<TCoder> coder = TCoder::Coder(c.DataType);
        EXPECT_EQ(coder->AsString(c.Values, c.Endian), c.Text)
            << TDataTypeStrings::AsString(c.DataType).toStdString();
    }
}

TEST(CodingTest, SinglesShowFourSignificantDigitsWithAPoint)
{
    // Four significant digits are kept, and the choice of notation follows the rounded value:
    // 9999.4 rounds to 9999 and stays plain, 9999.6 rounds to 10000 and becomes 1E4. Small values
    // stay plain at 0.001234 but take an exponent at 1E-6.
    const std::pair<float, const char *> cases[] = {
        {0.0f, "0"},           {25.0f, "25"},
        {-1.25f, "-1.25"},     {3.14159f, "3.142"},
        {9999.4f, "9999"},     {9999.6f, "1E4"},
        {12345.0f, "1.235E4"}, {0.001234f, "0.001234"},
        {0.000001f, "1E-6"},   {-123456.0f, "-1.235E5"},
        {0.5f, "0.5"},
    };
    const std::unique_ptr<TCoder> coder = TCoder::Coder(dtSingle);
    // The coder gets the float's bit pattern as a 32-bit number here, so no byte order is
    // involved.
    for (const auto &[value, text] : cases)
        EXPECT_EQ(coder->AsString(std::bit_cast<std::uint32_t>(value)), QString::fromLatin1(text)) << value;
}

TEST(CodingTest, RawBytesShowAsNumberOrDump)
{
    struct TRawCase
    {
        unsigned Size;
        QByteArray Values;
        bool Simple;
        QString Text;
    };
    // Sizes of one and two bytes read as a number with its hex form and characters; three bytes
    // have no number form and are dumped, with a dot for 0x00 and 0x7F. Simple drops the brackets
    // and the text of a dump. Size 0 takes all the data given. The signed reading appears in
    // parentheses when the top bit is set, as 255 (-1).
    const TRawCase cases[] = {
        {3, Bytes({0x41, 0x00, 0x7F}), false, QStringLiteral("[41 00 7F] \"A..\"")},
        {3, Bytes({0x41, 0x00, 0x7F}), true, QStringLiteral("41 00 7F")},
        {0, Bytes({0x41, 0x42, 0x43}), false, QStringLiteral("[41 42 43] \"ABC\"")},
        {2, Bytes({0x41, 0x42}), false, QStringLiteral("16706 0x4142 AB")},
        {1, Bytes({0xFF}), false, QStringLiteral("255 (-1) 0xff ") + QChar(0xFF)},
        // Fewer bytes than the size: the bytes seen decide how the value reads.
        {4, Bytes({0x41, 0x42}), false, QStringLiteral("16706 0x4142 AB")},
        {2, QByteArray(), false, QStringLiteral("<kein Wert>")},
    };
    for (const TRawCase &c : cases) {
        TCoder coder(c.Size);
        EXPECT_EQ(coder.AsString(c.Values, TEndian::Big, c.Simple), c.Text) << c.Values.toHex().toStdString();
    }
}

TEST(CodingTest, OffsetAtOrBeyondTheDataHasNoValue)
{
    // Offset 3 in three bytes leaves nothing to read. The word at offset 2 has one byte left, and
    // unlike a raw coder it does not make do with fewer bytes than its size.
    TCoder raw(2);
    raw.SetOffset(3);
    EXPECT_EQ(raw.AsString(Bytes({1, 2, 3}), TEndian::Big), QStringLiteral("<kein Wert>"));
    const std::unique_ptr<TCoder> word = TCoder::Coder(dtWord);
    word->SetOffset(2);
    EXPECT_EQ(word->AsString(Bytes({1, 2, 3}), TEndian::Big), QStringLiteral("<kein Wert>"));
    EXPECT_FALSE(word->AsVariant(Bytes({1, 2}), TEndian::Big).isValid());
}

TEST(CodingTest, RawAndStringCodersKeepTheirSizeAfterAShortRead)
{
    TCoder raw(4);
    // One byte under a size of four is read as a one-byte number, and the simple form does not
    // change a number.
    EXPECT_EQ(raw.AsString(Bytes({0x41}), TEndian::Big, true), QStringLiteral("65 0x41 A"));
    // The short read must not shrink the coder, or the next call would take one byte instead of
    // the first four of five.
    EXPECT_EQ(raw.Size(), 4u);
    EXPECT_EQ(raw.AsString(Bytes({0x41, 0x42, 0x43, 0x44, 0x45}), TEndian::Big),
              QStringLiteral("1094861636 0x41424344 ABCD"));

    const std::unique_ptr<TCoder> text = TCoder::Coder(QStringLiteral("Key"), dtString, nullptr, 5);
    EXPECT_EQ(text->AsString(Bytes({0x41, 0x42}), TEndian::Big), QStringLiteral("\"AB\""));
    // The sixth byte lies beyond the length of five and is cut off.
    EXPECT_EQ(text->AsString(Bytes({0x41, 0x42, 0x43, 0x44, 0x45, 0x46}), TEndian::Big),
              QStringLiteral("\"ABCDE\""));
    EXPECT_EQ(text->Size(), 5u);
}

TEST(CodingTest, BytesAreWrittenInTheGivenOrderOnlyForWholeNumbers)
{
    TCoder four(4);
    EXPECT_EQ(four.AsBytes(0x12345678, TEndian::Big), Bytes({0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(four.AsBytes(0x12345678, TEndian::Little), Bytes({0x78, 0x56, 0x34, 0x12}));
    TCoder three(3);
    // Three bytes are no whole-number size, so the result has the right length but holds zeros.
    EXPECT_EQ(three.AsBytes(0x12345678, TEndian::Big), QByteArray(3, '\0'));

    const std::unique_ptr<TCoder> word = TCoder::Coder(dtWord);
    word->SetOffset(1);
    QByteArray values = Bytes({9, 9, 9, 9});
    // This overload writes into existing data: the two bytes at offset 1 change and the nines on
    // both sides stay.
    word->AsBytes(0xABCD, values, TEndian::Little);
    EXPECT_EQ(values, Bytes({9, 0xCD, 0xAB, 9}));
    EXPECT_EQ(word->AsNumber(values, TEndian::Little), 0xABCDu);
    // The overload that returns new bytes fills the space before the offset with zero, giving
    // offset plus size, three bytes.
    EXPECT_EQ(word->AsBytes(0x1234, TEndian::Big), Bytes({0, 0x12, 0x34}));
}

TEST(CodingTest, VariantsCarryTheSignAndOnlyNumbersAreWritten)
{
    const std::unique_ptr<TCoder> signedCoder = TCoder::Coder(dtInt);
    // The same bytes give -2 for a signed type and 65534 for an unsigned one, so the sign must be
    // extended from 16 bits before the variant is made.
    EXPECT_EQ(signedCoder->AsVariant(Bytes({0xFF, 0xFE}), TEndian::Big),
              QVariant::fromValue<std::int32_t>(-2));
    const std::unique_ptr<TCoder> unsignedCoder = TCoder::Coder(dtWord);
    EXPECT_EQ(unsignedCoder->AsVariant(Bytes({0xFF, 0xFE}), TEndian::Big),
              QVariant::fromValue<std::uint32_t>(65534));

    QByteArray values(2, '\0');
    unsignedCoder->FromVariant(QVariant(4660), values, TEndian::Big);
    EXPECT_EQ(values, Bytes({0x12, 0x34}));
    // A string is not converted even when it spells a number; the bytes of the previous write
    // stay.
    unsignedCoder->FromVariant(QVariant(QStringLiteral("17")), values, TEndian::Big);
    EXPECT_EQ(values, Bytes({0x12, 0x34}));
    signedCoder->FromVariant(QVariant(-1), values, TEndian::Little);
    EXPECT_EQ(values, Bytes({0xFF, 0xFF}));
}

TEST(CodingTest, EnumerationsNameTheirItems)
{
    // An item's place in the list is its value: 2 is "Good". A value past the end, such as 5, is
    // shown as the number in angle brackets.
    const TEnum valid(QStringLiteral("Valid"),
                      {QStringLiteral("Undef"), QStringLiteral("Bad"), QStringLiteral("Good")});
    const std::unique_ptr<TCoder> coder = TCoder::CoderFor(valid);
    EXPECT_EQ(coder->AsString(Bytes({2}), TEndian::Big), QStringLiteral("Good"));
    EXPECT_EQ(coder->AsString(Bytes({5}), TEndian::Big), QStringLiteral("<5>"));
}

// Point { F newton; M int }; Cal { Cal Point x 3; Offset newton; Limits word x 2 }.
class RecordCodingTest : public ::testing::Test
{
protected:
    // A component takes its name, the size of one element, the element count, the data type and,
    // for a nested record, its structure. The sizes must add up to the structure's: 3 x 4 + 2 + 2
    // x 2 = 18 for Cal.
    RecordCodingTest()
    {
        FPoint.Add(std::make_unique<TComp>(QStringLiteral("F"), 2, 1, dtNewton, nullptr));
        FPoint.Add(std::make_unique<TComp>(QStringLiteral("M"), 2, 1, dtInt, nullptr));
        FCal.Add(std::make_unique<TComp>(QStringLiteral("Cal"), 4, 3, dtNone, &FPoint));
        FCal.Add(std::make_unique<TComp>(QStringLiteral("Offset"), 2, 1, dtNewton, nullptr));
        FCal.Add(std::make_unique<TComp>(QStringLiteral("Limits"), 2, 2, dtWord, nullptr));
        FArray.Add(std::make_unique<TComp>(QString(), 4, 3, dtSingle, nullptr));
    }

    // Stands before FCal, which refers to it by pointer, and so is destroyed after it.
    TStruct FPoint{QStringLiteral("Point"), 4};
    TStruct FCal{QStringLiteral("Cal"), 18};
    TStruct FArray{QStringLiteral("D2"), 12};
};

TEST_F(RecordCodingTest, RecordsBraceTheirRecordsAndBracketTheirArrays)
{
    const std::unique_ptr<TCoder> coder = TCoder::Coder(QStringLiteral("Cal"), dtNone, &FCal, 18);
    // Three points of four bytes, then the offset 0xFFF0 = -1 N at byte 12 and the limits 7 and 8
    // from byte 14.
    const QByteArray values = Bytes({0x00, 0x10, 0x00, 0x01, 0x00, 0x20, 0xFF, 0xFF, 0x00, 0x30, 0x00, 0x03,
                                     0xFF, 0xF0, 0x00, 0x07, 0x00, 0x08});
    EXPECT_EQ(coder->Size(), 18u);
    EXPECT_EQ(coder->AsString(values, TEndian::Big),
              QStringLiteral("({1 N; 1}, {2 N; -1}, {3 N; 3}); -1 N; (7, 8)"));
}

TEST_F(RecordCodingTest, ASymbolArrayShowsItsElementsWithoutBrackets)
{
    // The single component has no name, so the elements belong to the symbol itself and get no
    // parentheses.
    const std::unique_ptr<TCoder> coder = TCoder::Coder(QStringLiteral("D2"), dtNone, &FArray, 12);
    const QByteArray values = Bytes({0x3F, 0xC0, 0, 0, 0x40, 0, 0, 0, 0xC0, 0x40, 0, 0});
    EXPECT_EQ(coder->AsString(values, TEndian::Big), QStringLiteral("1.5, 2, -3"));
    EXPECT_EQ(coder->Name(), QStringLiteral("D2"));
}

TEST_F(RecordCodingTest, PartsBeyondShortDataHaveNoValue)
{
    const std::unique_ptr<TCoder> coder = TCoder::Coder(QStringLiteral("Cal"), dtNone, &FCal, 18);
    // Five bytes: the first point whole, the second cut inside its force.
    EXPECT_EQ(coder->AsString(Bytes({0x00, 0x10, 0x00, 0x01, 0x00}), TEndian::Big),
              QStringLiteral("({1 N; 1}, {<kein Wert>; <kein Wert>}, <kein Wert>); <kein Wert>"));
    EXPECT_EQ(coder->AsString(QByteArray(), TEndian::Big), QStringLiteral("<kein Wert>"));
    // Offset plus size wraps in 32 bits: 0xFFFFFFF0 + 18 is 2, which would seem to lie inside the
    // 18 bytes.
    coder->SetOffset(0xFFFFFFF0u);
    EXPECT_EQ(coder->AsString(QByteArray(18, '\0'), TEndian::Big), QStringLiteral("<kein Wert>"));
}
} // namespace
