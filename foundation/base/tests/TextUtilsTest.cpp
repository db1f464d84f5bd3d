/*
 * Pins down a set of free text helpers: one-based searches, a tokenizer, hex and byte conversions,
 * line splitting, joining and yes/no texts. Most checks are single calls with literal input, or
 * tables whose loop prints the input when a case fails. Only the tokenizer carries state from one
 * call to the next, so the order of its calls is part of what is tested.
 */
#include "foundation/base/TextUtils.h"

#include <gtest/gtest.h>

// The text has ',' at 2 and 5, ';' at 4 and 'c' at 6. 0 means not found, and a start outside the
// text (0, -1, 99) also gives 0 instead of being moved to the nearest end.
TEST(TextUtils, PositionSearchesAreOneBased)
{
    const QString text = QStringLiteral("a,b;,c");
    EXPECT_EQ(PosChar(u',', text, 1), 2);
    EXPECT_EQ(PosChar(u',', text, 3), 5);
    EXPECT_EQ(PosChar(u',', text, 6), 0);
    EXPECT_EQ(PosChar(u',', text, 0), 0);
    EXPECT_EQ(PosChar(u',', text, 99), 0);
    EXPECT_EQ(PosCharFrom(u';', text, 1), 4);
    EXPECT_EQ(PosCharSet(QStringLiteral(";c"), text, 1), 4);
    EXPECT_EQ(PosCharSet(QStringLiteral(";c"), text, 5), 6);
    EXPECT_EQ(PosCharSet(QStringLiteral("xyz"), text, 1), 0);
    EXPECT_EQ(PosCharSet(QStringLiteral(","), text, -1), 0);
    EXPECT_EQ(SkipChar(u' ', QStringLiteral("   x"), 1), 4);
    // Nothing but skipped characters leaves no position to report, so the answer is 0 and not one
    // past the end.
    EXPECT_EQ(SkipChar(u' ', QStringLiteral("   "), 1), 0);
    EXPECT_EQ(SkipChar(u' ', QStringLiteral("x"), 0), 0);
}

// A plain minimum would let a missing hit win: for 0 and 5 the answer must be 5. Only two zeros
// give 0.
TEST(TextUtils, MinPosTreatsZeroAsNotFound)
{
    const struct
    {
        qsizetype a, b, min;
    } cases[] = {
        {0, 0, 0}, {0, 5, 5}, {5, 0, 5}, {3, 5, 3}, {5, 3, 3}, {4, 4, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MinPos(c.a, c.b), c.min) << c.a << "," << c.b;
}

// NextToken receives the text but no separator, so separator and position are remembered from
// FirstToken.
TEST(TextUtils, TokenizerWalksTheTextAndEndsExhausted)
{
    const QString text = QStringLiteral("a;bc;;d");
    EXPECT_EQ(FirstToken(text, u';'), QStringLiteral("a"));
    EXPECT_EQ(NextToken(text), QStringLiteral("bc"));
    // The empty field between the two semicolons compares equal to the result after the end, so an
    // empty token alone does not tell a caller that the text is used up.
    EXPECT_EQ(NextToken(text), QString());
    EXPECT_EQ(NextToken(text), QStringLiteral("d"));
    EXPECT_EQ(NextToken(text), QString());
    EXPECT_EQ(NextToken(text), QString());
    // A new start resets the state.
    EXPECT_EQ(FirstToken(QStringLiteral("x y"), u' '), QStringLiteral("x"));
    EXPECT_EQ(NextToken(QStringLiteral("x y")), QStringLiteral("y"));
}

// HexToInt keeps what it read before the foreign character ("12G4" gives 0x12), while TryHexToInt
// accepts only a text that is hex throughout. Eight digits fill all 32 bits, hence FFFFFFFF is -1.
TEST(TextUtils, HexReadingStopsAtTheFirstForeignCharacter)
{
    const struct
    {
        const char *text;
        std::int32_t value;
        bool whole;
    } cases[] = {
        {"1F", 0x1F, true},     {"ff", 0xFF, true},
        {"FFFFFFFF", -1, true}, {"7fffFFFF", 0x7FFFFFFF, true},
        {"12G4", 0x12, false},  {"", 0, false},
        {"$10", 0, false},      {"123456789", 0x12345678, false}, // a ninth digit would overflow
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HexToInt(QLatin1String(c.text)), c.value) << c.text;
        // 42 is a marker: a failed TryHexToInt must leave the caller's variable untouched.
        std::int32_t value = 42;
        EXPECT_EQ(TryHexToInt(QLatin1String(c.text), value), c.whole) << c.text;
        EXPECT_EQ(value, c.whole ? c.value : 42) << c.text;
    }
}

TEST(TextUtils, WordsAndBytes)
{
    EXPECT_EQ(HiWord(0x12345678u), 0x1234);
    EXPECT_EQ(LoWord(0x12345678u), 0x5678);
    // 255 + 255 + 1 = 511: the bytes count as unsigned and the sum is wider than a byte.
    EXPECT_EQ(SumBytes(QByteArrayView("\xFF\xFF\x01", 3)), 511u);
    EXPECT_EQ(SumBytes(QByteArrayView()), 0u);
    // Only zeros at the end are cut; the one between 'b' and 'c' stays and counts, which makes 4.
    // The explicit length 6 is needed because a zero would otherwise end the literal.
    EXPECT_EQ(TrimmedZeroLength(QByteArrayView("ab\0c\0\0", 6)), 4);
    EXPECT_EQ(TrimmedZeroLength(QByteArrayView("\0\0", 2)), 0);
    const QString wide = BytesToWideText(QByteArrayView("A\xE4\x80\0", 4));
    // Stops the test here on a wrong length, since the lines below index up to 3.
    ASSERT_EQ(wide.size(), 4);
    EXPECT_EQ(wide[1].unicode(), 0xE4);
    EXPECT_EQ(wide[2].unicode(), 0x80); // one to one, no code page
    EXPECT_EQ(wide[3].unicode(), 0);
}

TEST(TextUtils, RemoveCharsDropsEveryOccurrence)
{
    EXPECT_EQ(RemoveChars(QStringLiteral("a-b_c-d"), QStringLiteral("-_")), QStringLiteral("abcd"));
    EXPECT_EQ(RemoveChars(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
}

// An empty text has no lines, yet a line end always opens another one: "\n" gives two empty lines
// and "a\r\nb\r\n" ends with an empty third.
TEST(TextUtils, SplitLines)
{
    const struct
    {
        const char *text;
        QStringList lines;
    } cases[] = {
        {"", {}},         {"a", {"a"}},           {"a\nb", {"a", "b"}}, {"a\r\nb\r\n", {"a", "b", ""}},
        {"\n", {"", ""}}, {"a\rb\r", {"a\rb\r"}}, // a carriage return alone does not end a line
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitLines(QLatin1String(c.text)), c.lines) << c.text;
}

TEST(TextUtils, JoinStringsSkipsEmptyParts)
{
    const QStringList parts = {QStringLiteral("A"), QString(), QStringLiteral("B")};
    const QString separator = QStringLiteral(", ");
    EXPECT_EQ(JoinStrings(parts, separator), QStringLiteral("A, B"));
    EXPECT_EQ(JoinStrings(parts, QStringLiteral("("), separator, QStringLiteral(")")),
              QStringLiteral("(A, B)"));
    // With no part left, prefix and suffix are dropped too, so the result is empty and not "()".
    EXPECT_EQ(JoinStrings({QString(), QString()}, QStringLiteral("("), separator, QStringLiteral(")")),
              QString());
    EXPECT_EQ(JoinStrings({}, separator), QString());
}

// German and English words both count, and leading blanks are skipped. A '1' further back does not
// help: "x1" and "-1" are false.
TEST(TextUtils, TextToBool)
{
    const struct
    {
        const char *text;
        bool value;
    } cases[] = {
        {"1", true},  {"ja", true},    {"True", true}, {"wahr", true}, {"Yes", true}, {" \t j", true},
        {"0", false}, {"nein", false}, {"", false},    {"  ", false},  {"x1", false}, {"-1", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextToBool(QLatin1String(c.text)), c.value) << c.text;
}

TEST(TextUtils, UserNameIsKnown)
{
    // The name depends on the account that runs the test, so only its presence can be checked.
    EXPECT_FALSE(GetWindowsUserName().isEmpty());
}
