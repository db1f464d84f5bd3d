/*
 * Checks the conversion between Windows-1252 bytes and Unicode text, and the fixed-width text
 * fields built on that code page. Text that the code page cannot hold is replaced, while bytes
 * survive the way to text and back.
 */
#include "foundation/base/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, EveryByteRoundTrips)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    const QString text = Win1252ToString(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(StringToWin1252(text), all);
}

// Byte 0x81 has no printable character and maps to the control character of the same number, which
// keeps the round trip complete.
TEST(CodePage, TheHighControlRangeHoldsTypographicCharacters)
{
    const struct
    {
        char byte;
        char16_t ch;
    } cases[] = {
        {'\x80', u'€'}, {'\x84', u'„'}, {'\x93', u'“'},    {'\x96', u'–'}, {'\x9F', u'Ÿ'},
        {'\xE4', u'ä'}, {'\xDF', u'ß'}, {'\x81', u'\x81'}, {'A', u'A'},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Win1252ToString(QByteArrayView(&c.byte, 1)), QString(QChar(c.ch)));
        EXPECT_EQ(StringToWin1252(QString(QChar(c.ch))), QByteArray(1, c.byte));
    }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(StringToWin1252(u"a\u0394b"), QByteArray("a?b"));     // Greek Delta
    // The emoji takes two UTF-16 units but must give a single mark.
    EXPECT_EQ(StringToWin1252(u"x\U0001F600y"), QByteArray("x?y")); // one mark per code point
    EXPECT_EQ(StringToWin1252(u"\xD800z"), QByteArray("?z"));       // a lone surrogate
}

TEST(CodePage, FixedWidthFields)
{
    // Short text is filled with zeros. The literal is split because "fe" would otherwise be read
    // as more hex digits of \xFC.
    EXPECT_EQ(EncodeFixedText(u"Prüfer", 8), QByteArray("Pr\xFC"
                                                        "fer\0\0",
                                                        8));
    // Text that fills or exceeds the width has no terminating zero.
    EXPECT_EQ(EncodeFixedText(u"Langer Name", 4), QByteArray("Lang"));
    EXPECT_EQ(EncodeFixedText(u"", 2), QByteArray(2, '\0'));
    // Decoding stops at the first zero and ignores what follows it.
    EXPECT_EQ(DecodeFixedText(QByteArrayView("Pr\xFC"
                                             "f\0xyz",
                                             8)),
              QStringLiteral("Prüf"));
    EXPECT_EQ(DecodeFixedText(QByteArrayView("voll", 4)), QStringLiteral("voll"));
}
