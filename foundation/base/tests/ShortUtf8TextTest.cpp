/*
 * Checks texts stored as one length byte followed by UTF-8, along with single bytes and UTF-8
 * without a length. The length counts bytes and not characters, which limits such a text to 255
 * bytes.
 */
#include "foundation/base/ClassesX.StreamText.h"
#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

#include <QBuffer>

TEST(ShortUtf8Text, ShortTextsRoundTrip)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    WriteShortUtf8Text(QString::fromUtf8("Prüfung"), buffer);
    WriteShortUtf8Text(QString(), buffer);
    WriteByteValue(buffer, 0xFE);
    WriteUtf8Text(QStringLiteral("ab"), buffer);
    // "Prüfung" has 7 characters but 8 bytes. The literals are split because f and a would be read
    // as further hex digits, and the 13 is needed because of the zero byte.
    EXPECT_EQ(buffer.data(), QByteArray("\x08Pr\xC3\xBC"
                                        "fung\x00\xFE"
                                        "ab",
                                        13));
    buffer.seek(0);
    EXPECT_EQ(ReadShortUtf8Text(buffer), QString::fromUtf8("Prüfung"));
    EXPECT_EQ(ReadShortUtf8Text(buffer), QString());
    EXPECT_EQ(ReadByteValue(buffer), 0xFE);
}

TEST(ShortUtf8Text, LimitsAndShortStreams)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    WriteShortUtf8Text(QString(255, u'x'), buffer);
    EXPECT_EQ(buffer.size(), 256);
    // 128 characters of two bytes each make 256, one more than the length byte can hold.
    EXPECT_THROW(WriteShortUtf8Text(QString(128, QChar(0xFC)), buffer), ERangeError);
    EXPECT_EQ(buffer.size(), 256); // nothing written

    QByteArray truncated("\x05"
                         "abc");
    QBuffer reader(&truncated);
    reader.open(QIODevice::ReadOnly);
    // The length promises 5 bytes but 3 follow. The attempt uses up the stream, so the next read
    // fails as well.
    EXPECT_THROW(ReadShortUtf8Text(reader), EReadError);
    EXPECT_THROW(ReadByteValue(reader), EReadError);

    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_THROW(WriteByteValue(readOnly, 1), EWriteError);
}
