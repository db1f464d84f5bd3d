/*
 * Checks the conversion of a whole stream to text, where the encoding argument works both ways:
 * teUnknown asks for detection and receives the encoding found, while another value is used as
 * given. The function takes over the stream and frees it.
 */
#include "foundation/base/StreamToText.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// A buffer that tells when it is freed.
class WatchedBuffer : public QBuffer
{
public:
    // Sets the data without opening the buffer, so the reading function has to open it.
    WatchedBuffer(const QByteArray &bytes, bool &freed) : m_freed(freed) { setData(bytes); }
    ~WatchedBuffer() override { m_freed = true; }

private:
    // A reference to the caller's flag, since the buffer itself is gone when the flag is read; the
    // flag must outlive the buffer.
    bool &m_freed;
};

// Reads through StreamToTextEnc and checks that the stream was freed.
QString Read(const QByteArray &bytes, TTextEncoding &encoding)
{
    bool freed = false;
    const QString text = StreamToTextEnc(std::make_unique<WatchedBuffer>(bytes, freed), encoding);
    EXPECT_TRUE(freed);
    return text;
}

} // namespace

TEST(StreamToText, ByteOrderMarkDecidesTheEncoding)
{
    // Without a mark the text counts as ANSI, even when it is empty. There 0x80 is the euro sign,
    // as in Windows-1252. The UTF-16 cases pass their length because they contain zero bytes.
    const struct
    {
        QByteArray bytes;
        TTextEncoding found;
        QString text;
    } cases[] = {
        {QByteArray("\xEF\xBB\xBF"
                    "Kr\xC3\xA4"
                    "fte"),
         teUtf8, QStringLiteral("Kräfte")},
        {QByteArray("\xFF\xFE"
                    "A\0\xE4\0",
                    6),
         teUtf16LE, QStringLiteral("Aä")},
        {QByteArray("\xFE\xFF\0A\0\xE4", 6), teUtf16BE, QStringLiteral("Aä")},
        {QByteArray("Kr\xE4"
                    "fte \x80"),
         teAnsi, QStringLiteral("Kräfte €")},
        {QByteArray(), teAnsi, QString()},
    };
    for (const auto &c : cases) {
        TTextEncoding encoding = teUnknown;
        EXPECT_EQ(Read(c.bytes, encoding), c.text);
        EXPECT_EQ(encoding, c.found);
    }
}

TEST(StreamToText, AGivenEncodingSkipsOnlyItsOwnMark)
{
    TTextEncoding encoding = teUtf8;
    EXPECT_EQ(Read(QByteArray("\xEF\xBB\xBF"
                              "abc"),
                   encoding),
              QStringLiteral("abc"));
    // The mark is optional when the encoding is given.
    EXPECT_EQ(Read(QByteArray("abc"), encoding), QStringLiteral("abc"));
    // The three bytes of the UTF-8 mark mean nothing in ANSI and stay in the text as three
    // characters.
    encoding = teAnsi;
    EXPECT_EQ(Read(QByteArray("\xEF\xBB\xBF"
                              "a"),
                   encoding),
              QStringLiteral("ï»¿a"));
}

TEST(StreamToText, ReadsFromTheStartOfAnOpenStream)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData("Anfang und Ende");
    ASSERT_TRUE(buffer->open(QIODevice::ReadOnly));
    // Position 7 is just behind "Anfang ", so the full text shows that reading starts over from
    // the beginning.
    buffer->seek(7);
    EXPECT_EQ(StreamToText(std::move(buffer)), QStringLiteral("Anfang und Ende"));
    // A null stream gives an empty text and no error.
    EXPECT_EQ(StreamToText(nullptr), QString());
}
