/*
 * Checks how floating point numbers become text and text becomes numbers, in the form shown to the
 * user and in the machine form for files. The displayed form follows the process's default locale,
 * which the fixture sets to C and some tests switch to German; the machine form must not change
 * with it. Most tests walk a table of inputs and expected results. Fast reading of plain decimals
 * is compared bit by bit with std::from_chars, and the last two tests cover splitting off the
 * decimal exponent and rounding to steps of 1, 2 and 5.
 */
#include "foundation/base/NumberFormat.h"

#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Fixes the process's number format for one test and restores it afterwards.
class ProcessLocale : public testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(saved); }

    // A default-constructed QLocale copies the default in force at that moment, and the fixture is
    // constructed before SetUp changes it.
    QLocale saved;
};

} // namespace

using NumberFormat = ProcessLocale;

TEST_F(NumberFormat, FloatToStrPrecLimitsDigitsAndDecimals)
{
    // Both limits apply and the tighter one wins: 1234.567 with 4 digits and 2 decimals has no
    // digit left for decimals and gives 1235, while 3.14159 with 6 digits and 2 decimals stops at
    // 3.14. In the last row rounding to four digits carries 9999.9 up to 10000, which is written
    // as 1E4.
    const struct
    {
        int maxDigits, decimals;
        double value;
        const char *text;
    } cases[] = {
        {4, 2, 1234.567, "1235"},
        {3, 0, 12345.6, "12346"},  // all integer digits below 10^10
        {6, 3, 0.001234, "0.001"}, // one significant digit in fixed notation
        {6, 2, 0.001234, "0"},
        {6, 2, 3.14159, "3.14"},
        {6, 4, 2.5, "2.5"}, // trailing zeros dropped
        {6, 2, -3.14159, "-3.14"},
        {3, 2, 0.5, "0.5"},
        {6, 6, 0.0001234, "0.000123"},
        {6, 9, 0.00001234, "1.234E-5"},
        {3, 0, 123456789012.0, "1.23E11"}, // beyond 10^10 the precision wins
        {6, 2, 0.0, "0"},
        {0, 2, 1234.5678, "1234.57"}, // no digit limit: fixed notation
        {4, -1, 7.25, "7"},
        {4, 1, 9999.9, "1E4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStrPrec(c.maxDigits, c.decimals, c.value), QLatin1String(c.text))
            << c.maxDigits << " " << c.decimals << " " << c.value;
    // NaN has no text at all, so the result is empty and not a word such as "nan".
    EXPECT_EQ(FloatToStrPrec(4, 2, std::numeric_limits<double>::quiet_NaN()), QString());
    EXPECT_EQ(FloatToTextPrec(4, 2, 1234.567), QStringLiteral("1235"));
}

TEST_F(NumberFormat, DisplayedNumbersFollowTheProcessLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The comma comes from the German locale, but no thousands separator is added.
    EXPECT_EQ(FloatToStrPrec(6, 2, 1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(FloatToStrPrec(0, 1, 1234.5), QStringLiteral("1234,5"));
    EXPECT_DOUBLE_EQ(TextToFloatDef(QStringLiteral("2,5"), -1), 2.5);
    // The machine format stays with "." whatever the user's locale is.
    EXPECT_DOUBLE_EQ(TextToFloatDefFmt(QStringLiteral("2.5"), MachineFormatSettings(), -1), 2.5);
    EXPECT_EQ(MachineFormatSettings().toString(1234.5, 'f', 1), QStringLiteral("1234.5"));
}

// Files take numbers in the machine form whatever the user's locale: '.', '-' and ASCII digits.
TEST_F(NumberFormat, MachineTextIgnoresTheProcessLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Each row gives the same number in both forms, so they may differ in the decimal sign alone;
    // infinity and NaN read the same in both.
    const struct
    {
        int maxDigits, decimals;
        double value;
        const char *machine, *shown;
    } cases[] = {
        {5, 2, -1234.5, "-1234.5", "-1234,5"},
        {6, 9, -0.00001234, "-1.234E-5", "-1,234E-5"},
        {6, 2, -0.05, "-0.05", "-0,05"},
        {0, 2, 1234.5678, "1234.57", "1234,57"},
        {3, 0, 123456789012.0, "1.23E11", "1,23E11"},
        {4, 2, std::numeric_limits<double>::infinity(), "inf", "inf"},
        {4, 2, std::numeric_limits<double>::quiet_NaN(), "", ""},
    };
    for (const auto &c : cases) {
        char text[MachineTextSize];
        // The function writes into the caller's buffer and returns the end of the text. The string
        // is built from the two pointers, so no terminating zero is relied on; for NaN both are
        // equal and the text is empty.
        const char *end = FloatToMachineText(c.maxDigits, c.decimals, c.value, text);
        EXPECT_EQ(std::string(static_cast<const char *>(text), end), c.machine) << c.value;
        EXPECT_EQ(FloatToStrPrec(c.maxDigits, c.decimals, c.value), QString::fromUtf8(c.shown)) << c.value;
    }
}

TEST_F(NumberFormat, MachineTextToFloatTakesTheMachineFormOnly)
{
    // The whole text must be one number: blanks, a second sign, a comma, an exponent without
    // digits or trailing characters make it fail. "1e999" is well formed but refused because it is
    // too large for a double.
    const struct
    {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5}, {"-3e2", true, -300}, {"+2", true, 2},   {".5", true, 0.5}, {"1E-3", true, 0.001},
        {"+-1", false, 0},  {"+", false, 0},      {"1,5", false, 0}, {"inf", false, 0}, {"", false, 0},
        {" 1", false, 0},   {"1e999", false, 0},  {"1e", false, 0},  {"--1", false, 0}, {"1.5x", false, 0},
    };
    for (const auto &c : cases) {
        // No row holds -7, so finding it again after a failed read proves that the variable was
        // left alone.
        double value = -7;
        EXPECT_EQ(MachineTextToFloat(QString::fromLatin1(c.text), value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -7) << c.text;
    }
}

// Plain decimals are read without from_chars: every one must still give from_chars' double to the bit,
// the sign of zero included, and texts beyond the exact form (too many digits, a mantissa past 2^53,
// more than 22 decimals) must go on to from_chars.
TEST_F(NumberFormat, MachineTextToFloatReadsPlainDecimalsAsFromChars)
{
    // Chosen at the borders of the exact form: 9007199254740993 is 2^53 + 1, which a double cannot
    // hold, and the two negative zeros must keep their sign.
    std::vector<std::string> texts = {"0.1",
                                      "-0",
                                      "-0.0",
                                      "5.",
                                      "-.5",
                                      "0.30000000000000004",
                                      "9007199254740993",
                                      "9007199254740992.5",
                                      "123456789012345678901",
                                      "1.00000000000000000000001",
                                      "0.0000000000000000000001",
                                      "179769313486231570000000000000000000000000000000000000000"};
    // A fixed start value makes each run test the same texts. It must not be zero, because the
    // shifts and xors below would then yield zero for ever.
    std::uint64_t state = 88172645463325252ULL;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The remainder keeps at most 11 digits, which stays well below 2^53.
        const std::string digits = std::to_string(state % 100000000000ULL);
        // Runs from 0 up to the number of digits, so texts that start or end with the point occur
        // too.
        const std::size_t point = state % (digits.size() + 1);
        // Appended in place: GCC 12 at -O3 misreads the inlined operator+ of a chain of temporaries
        // as an overflow (-Wstringop-overflow).
        std::string text(i % 2 ? "-" : "");
        // The first point digits go before the dot and the rest after it: digits 4711 with point 2
        // give 47.11.
        text.append(digits, 0, point).append(1, '.').append(digits, point);
        texts.push_back(std::move(text));
    }
    for (const std::string &text : texts) {
        double expected = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(result.ec, std::errc()) << text;
        double value = 0;
        ASSERT_TRUE(MachineTextToFloat(QString::fromStdString(text), value)) << text;
        // Compared as bits because == takes -0 and 0 for equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << text;
    }
}

// Surrounding blanks are accepted here, unlike in MachineTextToFloat. Anything that is not a
// number as a whole gives the fallback -1, and so does a number with a thousands separator such as
// "1,000.5".
TEST_F(NumberFormat, TextToFloatFallsBackForNonNumbers)
{
    const struct
    {
        const char *text;
        double value;
    } cases[] = {
        {"1.5", 1.5}, {" 2.5 ", 2.5}, {"-3e2", -300},  {"", -1},
        {"abc", -1},  {"1,5", -1},    {"1,000.5", -1}, {"1.5x", -1},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(TextToFloatDefFmt(QLatin1String(c.text), MachineFormatSettings(), -1), c.value)
            << c.text;
}

TEST_F(NumberFormat, SplitDecimalExponent)
{
    // The mantissa keeps the sign and lies from 1 up to but not including 10 in size: -0.05 is -5
    // times 10^-2. Zero has no such form and gives 0 with exponent 0.
    const struct
    {
        double x, mantissa;
        int exponent;
    } cases[] = {
        {1234.5, 1.2345, 3}, {-0.05, -5, -2}, {1, 1, 0}, {1000, 1, 3},
        {0.001, 1, -3},      {9.99, 9.99, 0}, {0, 0, 0},
    };
    for (const auto &c : cases) {
        // No row expects 99, so an exponent that was never set shows up, even in the row for zero.
        int exponent = 99;
        // The mantissa may carry a rounding error from the scaling, but the exponent must be
        // exact.
        EXPECT_NEAR(SplitDecimalExponent(c.x, exponent), c.mantissa, 1e-12) << c.x;
        EXPECT_EQ(exponent, c.exponent) << c.x;
    }
    int exponent = 0;
    EXPECT_THROW(SplitDecimalExponent(std::nan(""), exponent), EInvalidOp);
    EXPECT_THROW(SplitDecimalExponent(std::numeric_limits<double>::infinity(), exponent), EInvalidOp);
}

TEST_F(NumberFormat, RoundToStep125)
{
    // The size goes up to the next 1, 2 or 5 times a power of ten and the sign is kept: 3.2 gives
    // 5, 11 gives 20 and -7 gives -10. A value that already is a step stays, as does zero.
    const struct
    {
        double x, step;
    } cases[] = {
        {3.2, 5}, {0.012, 0.02}, {-7, -10}, {1, 1}, {5, 5}, {0, 0}, {2, 2}, {2.01, 5}, {11, 20}, {450, 500},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RoundToStep125(c.x), c.step) << c.x;
}
