#include "measurement/tests/HostileFiles.h"

#include "foundation/base/Global.h"
#include "measurement/Files.Meas.Tag.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rows.h"
#include "measurement/tests/MeasSample.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>

#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace HostileFiles;

namespace {

// A closing of ten minutes at the box's highest rate (2000 Hz) is the longest channel a file may hold;
// the rows of one file together hold at most five times that.
constexpr int ChannelCap = 1200000;
constexpr int DocumentCap = 6000000;
// 18 runs: a channel just below the cap; one more is above it.
constexpr int LongRuns = 18;
static_assert(LongRuns * RunLength < ChannelCap && (LongRuns + 1) * RunLength > ChannelCap);

class HostileFile : public testing::Test
{
protected:
    HostileFile() : doc(richtKfz1)
    {
        MeasSample::Fill(doc.MeasFile(), doc.Rows(), 2);
        doc.SaveFile(Path("good.qzd"));
    }

    QString Path(const char *name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }

    // Loads a file that asks for too much: the load error, and the document keeps what it held.
    void ExpectRefused(const QString &path)
    {
        const TRow *first = &doc.Rows()[0];
        try {
            doc.LoadFile(path);
            ADD_FAILURE() << "loaded " << doc.Rows().Count() << " rows";
        } catch (const EMorvellant &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden").arg(path));
            // The cause, under the reader's own error where there is one.
            QStringList causes;
            for (const std::exception *inner = e.Inner(); inner; inner = InnerOf(*inner))
                causes << ExceptionMessage(*inner);
            EXPECT_TRUE(
                causes.join(QLatin1Char('|')).contains(QStringLiteral("Eine Messreihe umfasst mehr als ")))
                << causes.join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(doc.MeasFile().LoadError(), leExcept);
        ASSERT_EQ(doc.Rows().Count(), 2);
        EXPECT_EQ(&doc.Rows()[0], first);
        EXPECT_EQ(doc.MeasFile().WorkFileName(), Path("good.qzd"));
    }

    // The number of values of each force channel after a load that must succeed.
    std::vector<int> LoadedForce(const QString &path)
    {
        doc.LoadFile(path);
        EXPECT_EQ(doc.MeasFile().LoadError(), leOk);
        std::vector<int> lengths;
        for (int n = 0; n < doc.Rows().Count(); ++n)
            lengths.push_back(doc.Rows()[n].F().Len());
        return lengths;
    }

    QTemporaryDir dir;
    TMeasFile doc;
};

// One chunk as it stands in a ".qzd": four tag bytes, the size as written (which a damaged file may
// give as any number), the data.
QByteArray Chunk(const char *tag, std::int32_t size, const QByteArray &data = {})
{
    char bytes[4];
    qToLittleEndian(size, bytes);
    return QByteArray(tag, 4) + QByteArray(bytes, 4) + data;
}

TRowSpec ForceRuns(int runs, std::int32_t count = 0)
{
    TRowSpec row;
    row.Force = {cd2To8Bit, Runs(runs), count};
    return row;
}

} // namespace

TEST(HostileFileCaps, FollowTheBoxsHighestRate)
{
    EXPECT_EQ(TRowDecode::MaxSamples(), ChannelCap);
    EXPECT_EQ(TRows::MaxDocumentSamples(), DocumentCap);
}

// Counts, interleaves and run codes of a ".qzd" that ask for more values than a channel or a document
// may hold end in the load error before the values are made.
TEST_F(HostileFile, TaggedFilesThatAskForTooMuchAreRefused)
{
    TRowSpec belowInterleave = LongTravelRow();
    belowInterleave.Travel.Count = 1; // less than the interleave: no count at all
    TRowSpec longTravel = ForceRuns(LongRuns, LongRuns * RunLength);
    longTravel.Travel = {cd1To8Bit, Runs(LongRuns), LongRuns * RunLength};
    longTravel.Interleave = 1;
    const struct
    {
        const char *name;
        std::vector<TRowSpec> rows;
    } cases[] = {
        // 8.4 million travel samples repeated 255 times: 17 GB.
        {"travel.qzd", {LongTravelRow()}},
        {"unknown_count.qzd", {belowInterleave}},
        // An older writer's row without a count: the runs decode into 16.7 million samples.
        {"no_count.qzd", {ForceRuns(256)}},
        {"count.qzd", {ForceRuns(1, 0x7FFFFFFF)}},
        {"uncompressed_travel.qzd",
         {{{cdNone, QByteArray(2, '\0'), 1}, {cdNone, QByteArray(10000, '\0'), 5000}, 255}}},
        // Every channel below the cap, together above the document's.
        {"document.qzd", std::vector<TRowSpec>(5, longTravel)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteTaggedFile(Path(c.name), c.rows);
        ExpectRefused(Path(c.name));
    }
}

// The stored count ends the decoding; rows up to the caps load.
TEST_F(HostileFile, TaggedRowsWithinTheCapsLoad)
{
    WriteTaggedFile(Path("counted.qzd"), {ForceRuns(LongRuns, 1000000), ForceRuns(256, 7)});
    EXPECT_EQ(LoadedForce(Path("counted.qzd")), (std::vector<int>{1000000, 7}));
    WriteTaggedFile(Path("five.qzd"), std::vector<TRowSpec>(5, ForceRuns(LongRuns)));
    EXPECT_EQ(LoadedForce(Path("five.qzd")), std::vector<int>(5, LongRuns * RunLength));
}

// An XML file has no sample counts: five rows of runs decode into 84 million samples unless the
// channel and the document are capped.
TEST_F(HostileFile, XmlFilesThatAskForTooMuchAreRefused)
{
    const std::vector<QByteArray> five(5, Runs(LongRuns));
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"rows.qzdx", XmlFile(std::vector<QByteArray>(5, Runs(256)))},
        {"travel.qzdx", XmlFile({Runs(1)}, {Runs(LongRuns + 1)})},
        {"document.qzdx", XmlFile(five, five)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MeasSample::PutFile(Path(c.name), c.text);
        ExpectRefused(Path(c.name));
    }

    MeasSample::PutFile(Path("five.qzdx"), XmlFile(five));
    EXPECT_EQ(LoadedForce(Path("five.qzdx")), std::vector<int>(5, LongRuns * RunLength));
}

// A chunk whose size is negative holds nothing to read; the channel it stands for gets no values. It
// must not become a count of samples (a negative size of a row made one of 2^64 - 2, and its
// reservation ended the program).
TEST_F(HostileFile, TaggedChunksWithNegativeSizesLoadAsEmpty)
{
    char rule[4];
    qToLittleEndian<std::int32_t>(richtKfz1, rule);
    const QByteArray head =
        Chunk("QZDF", 32, "Morvellant Data File V1.07.04   ") + Chunk("Rule", 4, {rule, 4});
    const QByteArray end = Chunk("End ", 4, QByteArray(4, '\0'));
    const struct
    {
        const char *tag;
        std::int32_t size;
    } cases[] = {
        {"Row1", -2},
        {"Row1", -1},
        {"Row2", std::numeric_limits<std::int32_t>::min()},
        {"Sub1", -2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.size);
        MeasSample::PutFile(Path("negative.qzd"), head + Chunk(c.tag, c.size) + end);
        doc.LoadFile(Path("negative.qzd"));
        EXPECT_EQ(doc.MeasFile().LoadError(), leOk);
        for (int n = 0; n < doc.Rows().Count(); ++n) {
            EXPECT_EQ(doc.Rows()[n].F().Len(), 0);
            EXPECT_FALSE(TRowType::Exists(doc.Rows()[n].S()));
        }
    }
}

// Whatever a load raises, the standard library's errors too, ends as the load error that names the
// file; the cause stays attached.
TEST_F(HostileFile, AnyErrorOfALoadBecomesTheLoadErrorWithTheFilesName)
{
    TRows rows;
    TTagFile file(richtNil, &rows);
    file.SetBeforLoad([] { throw std::length_error("vector::reserve"); });
    try {
        file.LoadFile(Path("good.qzd"));
        ADD_FAILURE() << "loaded";
    } catch (const EMorvellant &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden").arg(Path("good.qzd")));
        ASSERT_NE(e.Inner(), nullptr);
        EXPECT_STREQ(e.Inner()->what(), "vector::reserve");
    }
}
