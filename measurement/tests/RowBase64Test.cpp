#include "measurement/Row.Base64.h"

#include <gtest/gtest.h>

#include <random>

// Every text decodes to the very bytes QByteArray::fromBase64 gives: whole groups, groups broken by
// line ends or other characters at every position, padding in the middle, bits left over.
TEST(RowBase64, DecodesAsQtDoes)
{
    const char *const texts[] = {
        "",
        "QQ",
        "QUI",
        "QUJD",
        "QUJDRA==",
        "QUJDRA=",
        "QUJDREU=",
        "QUJD\nREVG\r\nR0g=",
        "Q\nUJD",
        "QU\nJD",
        "QUJ\nD",
        "QUJD\n",
        "QQ==QQ==",
        "QQ==QUJD",
        "QU JD*RE\tVG",
        "-_QUJD",
        "\xc3\xa4QUJDREVG",
        "=",
        "====",
        "\n\n\n",
        "A",
        "AB\nCD\nEF\nGH",
        "////++++",
    };
    for (const char *text : texts) {
        const QByteArray bytes(text);
        EXPECT_EQ(DecodeBase64(bytes), QByteArray::fromBase64(bytes)) << text;
    }
}

// Encoded rows in lines of 76 characters, as the files hold them, and random texts of the alphabet
// mixed with line ends, padding and stray bytes.
TEST(RowBase64, DecodesLongTextsAsQtDoes)
{
    std::mt19937 random(20261214);
    QByteArray data(100000, Qt::Uninitialized);
    for (char &byte : data)
        byte = static_cast<char>(random());
    QByteArray lines;
    const QByteArray encoded = data.toBase64();
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        lines += encoded.mid(i, 76) + '\n';
    EXPECT_EQ(DecodeBase64(lines), data);

    const QByteArray characters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
                                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
                                "\n\r =-_*\xff\x80");
    for (int round = 0; round < 200; ++round) {
        QByteArray text(static_cast<qsizetype>(random() % 300), Qt::Uninitialized);
        for (char &c : text)
            c = characters[static_cast<qsizetype>(random() % static_cast<unsigned>(characters.size()))];
        ASSERT_EQ(DecodeBase64(text), QByteArray::fromBase64(text)) << text.toStdString();
    }
}
