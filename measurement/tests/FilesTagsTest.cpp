/*
 * Checks the mapping between tags and their four bytes on disk, and the chunks that hold text in
 * the single-byte ANSI code page.
 */
#include "measurement/Files.Tags.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FilesTags, NamesOfTheMeasurementFileTags)
{
    using TNames = TagFiles::TTagNames<TTag, TTagFilter>;
    const struct
    {
        TTag tag;
        const char *bytes;
    } cases[] = {
        {tagQZDF, "QZDF"},           {tagEnd, "End "},  {tagLaw, "Law "},
        {tagRes3, "Res3"},           {tagDat5, "Dat5"}, {tagOpt, "Opt "},
        {tagCS, "\x08\x00\x08\x00"}, {tagNone, "None"},
    };
    for (const auto &c : cases) {
        // The bytes are copied one by one because the checksum tag contains zeros.
        const TTagBytes expected = {c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]};
        EXPECT_EQ(TNames::Bytes(c.tag), expected) << c.bytes;
        if (c.tag != tagNone) {
            EXPECT_EQ(TNames::Decode(expected), c.tag) << c.bytes;
        }
    }
    // Decoding needs all four bytes to match: neither another case nor a zero in place of the
    // blank is accepted.
    EXPECT_EQ(TNames::Decode({'e', 'n', 'd', ' '}), tagNone);
    EXPECT_EQ(TNames::Decode({'E', 'n', 'd', '\0'}), tagNone);
}

TEST(FilesTags, AnsiTextChunks)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("t.qzd"));
    {
        TTagFileWriter w(path, std::make_unique<TCheckSum>());
        w.SaveAnsiStr(tagRem, QString());
        // An empty text writes no chunk, so the sum stays 0 and the file below holds one chunk.
        EXPECT_EQ(w.Checksum()->Value(), 0);
        w.SaveAnsiStr(tagRem, QStringLiteral("5 €"));
        w.Commit();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The euro sign is the single byte 0x80. The literal is split so that the 5 is not read as
    // part of \x00.
    EXPECT_EQ(f.readAll(), QByteArray("Rem \x03\x00\x00\x00"
                                      "5 \x80",
                                      11));
    TTagFileReader r(path, nullptr);
    EXPECT_EQ(r.LoadTag(), tagRem);
    EXPECT_EQ(r.LoadAnsiStr(), QStringLiteral("5 €"));
}
