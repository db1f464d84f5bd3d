#include "box/protocol/Compression.h"
#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const TCodec kCodecs[] = {cd1To8Bit, cd2To8BitOld, cd3To12Bit, cd2To8Bit};

QByteArray Compressed(TCodec codec, const TSamples &samples, TCodec *used = nullptr)
{
    TCompress compress(codec, samples);
    QByteArray bytes = compress.Encode();
    if (used)
        *used = compress.Codec();
    return bytes;
}

TSamples Expanded(int codec, const QByteArray &bytes)
{
    return TDecompress(codec, bytes).Decode(0);
}

// Fill bits decode as repeats of the last sample: the encoded samples are a prefix of the result
// and everything after it repeats the last one.
void ExpectRoundTrip(TCodec codec, const TSamples &samples)
{
    TCodec used = codec;
    const QByteArray bytes = Compressed(codec, samples, &used);
    const TSamples back = Expanded(used, bytes);
    ASSERT_GE(back.size(), samples.size()) << "codec " << codec << ", " << samples.size() << " samples";
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), back.begin())) << "codec " << codec;
    for (std::size_t i = samples.size(); i < back.size(); ++i)
        ASSERT_EQ(back[i], samples.back()) << "codec " << codec << " fill sample " << i;
}

TSamples RandomCurve(std::mt19937 &random, int count)
{
    TSamples samples;
    int value = 0;
    std::uniform_int_distribution<int> kind(0, 9), small(-12, 12), large(-600, 600), run(1, 80);
    while (static_cast<int>(samples.size()) < count) {
        switch (kind(random)) {
        case 0:
            value += large(random);
            break;
        case 1:
            samples.insert(samples.end(), run(random), static_cast<int16_t>(value));
            continue;
        default:
            value += small(random);
        }
        value = std::clamp(value, -1000, 1000);
        samples.push_back(static_cast<int16_t>(value));
    }
    return samples;
}

} // namespace

TEST(Compression, DocumentedExampleOfTheFourthCodec)
{
    const QByteArray bytes = Compressed(cd2To8Bit, {100, 101, 101, 99});
    EXPECT_EQ(bytes, QByteArray::fromHex("fe0c90e0"));
    EXPECT_EQ(Expanded(cd2To8Bit, bytes), (TSamples{100, 101, 101, 99, 99}));
}

TEST(Compression, RepeatsAsCodesOrAsOneRun)
{
    const TSamples thirtyFives(30, 5);
    // Codec 2 has no run escape: delta 5 (111100), then 29 repeat codes (00).
    EXPECT_EQ(Compressed(cd2To8BitOld, thirtyFives), QByteArray::fromHex("f000000000000000"));
    // Codec 4: delta 5, then one run of 29.
    EXPECT_EQ(Compressed(cd2To8Bit, thirtyFives), QByteArray::fromHex("f3fc0074"));
    for (const TCodec codec : kCodecs)
        ExpectRoundTrip(codec, thirtyFives);
}

TEST(Compression, NegativeStartAndSignChanges)
{
    EXPECT_EQ(Compressed(cd2To8Bit, {-3}), QByteArray::fromHex("7400"));
    for (const TCodec codec : kCodecs)
        ExpectRoundTrip(codec, {-3, 4, -5, -5, 6, 0, 0, -30, 30});
}

TEST(Compression, RowsOfOneToThreeSamplesSurvive)
{
    const TSamples rows[] = {{1},       {0},       {-1},    {7, 8},        {100, -100},
                             {5, 5, 5}, {0, 0, 0}, {32767}, {-32768, 0, 3}};
    for (const TCodec codec : kCodecs)
        for (const TSamples &row : rows)
            ExpectRoundTrip(codec, row);
}

TEST(Compression, StepsBeyondTheLiteralFieldAreStoredUncompressed)
{
    // Codecs 2 and 4 carry literals in 11 bits: a step of 2048 does not fit.
    TCodec used = cd2To8Bit;
    const TSamples samples = {0, 2048, 2047};
    const QByteArray bytes = Compressed(cd2To8Bit, samples, &used);
    EXPECT_EQ(used, cdNone);
    EXPECT_EQ(bytes, QByteArray::fromHex("00000008ff07"));
    EXPECT_EQ(Expanded(cdNone, bytes), samples);

    // A step that fits stays coded.
    Compressed(cd2To8Bit, {0, 2047}, &used);
    EXPECT_EQ(used, cd2To8Bit);
    // The full range in codec 1 (15 bits) falls back as well.
    Compressed(cd1To8Bit, {-32768, 32767}, &used);
    EXPECT_EQ(used, cdNone);
}

TEST(Compression, RunsLongerThanTheCountFieldAreSplit)
{
    // Flat stretches of one more than the count field, of twice the field, and with a short rest
    // that goes as single repeats.
    for (const int length : {65537, 131071, 65540}) {
        TSamples samples(static_cast<std::size_t>(length), 7);
        samples.push_back(9);
        // The old codec has no run code; it writes every repeat.
        for (const TCodec codec : {cd1To8Bit, cd2To8BitOld, cd3To12Bit, cd2To8Bit}) {
            SCOPED_TRACE(testing::Message() << length << " codec " << codec);
            ExpectRoundTrip(codec, samples);
            if (codec != cd2To8BitOld) {
                EXPECT_LT(Compressed(codec, samples).size(), 64);
            }
        }
    }
}

TEST(Compression, RandomCurvesRoundTripInEveryCodec)
{
    std::mt19937 random(4711);
    for (int round = 0; round < 20; ++round) {
        const TSamples curve = RandomCurve(random, 1 + round * 150);
        for (const TCodec codec : kCodecs)
            ExpectRoundTrip(codec, curve);
    }
}

TEST(Compression, OneBitFillDecodesToExactlyTheEncodedSamples)
{
    TCompress example(cd2To8Bit, {100, 101, 101, 99});
    const QByteArray bytes = example.Encode(TCompress::TFill::Ones);
    EXPECT_EQ(bytes, QByteArray::fromHex("fe0c90e7"));
    EXPECT_EQ(Expanded(cd2To8Bit, bytes), (TSamples{100, 101, 101, 99}));
    // Curves of 1 to 40 samples end at many different bit positions, so the fill lengths vary.
    std::mt19937 random(99);
    for (int count = 1; count <= 40; ++count) {
        const TSamples curve = RandomCurve(random, count);
        for (const TCodec codec : kCodecs) {
            TCompress compress(codec, curve);
            const QByteArray filled = compress.Encode(TCompress::TFill::Ones);
            EXPECT_EQ(Expanded(codec, filled), curve) << "codec " << codec << ", " << count << " samples";
        }
    }
}

TEST(Compression, StepByStepDecodingMatchesDecodingAtOnce)
{
    std::mt19937 random(1);
    const TSamples curve = RandomCurve(random, 3000);
    for (const TCodec codec : kCodecs) {
        const QByteArray bytes = Compressed(codec, curve);
        const TSamples atOnce = Expanded(codec, bytes);
        TDecompress stepwise(codec);
        int last = 0;
        for (int end = 0; end < bytes.size(); end += 37) {
            const int count = stepwise.Decode(bytes.left(end + 1), end);
            EXPECT_GE(count, last);
            last = count;
        }
        stepwise.Decode(bytes, bytes.size() - 1);
        EXPECT_EQ(stepwise.Samples(), atOnce) << "codec " << codec;
    }
}

TEST(Compression, RawAndUnknownCodecsInTheDecoder)
{
    TDecompress raw(cdNone);
    const QByteArray bytes = QByteArray::fromHex("0100ffff03");
    EXPECT_EQ(raw.Decode(bytes, 2), 1);
    EXPECT_EQ(raw.Decode(bytes, 4), 2);
    EXPECT_EQ(raw.Samples(), (TSamples{1, -1}));

    // Empty rows, raw both ways.
    TCompress none(cdNone, {});
    EXPECT_TRUE(none.Encode().isEmpty());
    EXPECT_TRUE(TDecompress(cdNone, QByteArray()).Decode(0).empty());

    TDecompress unknown(7, QByteArray::fromHex("fe0c90e0"));
    EXPECT_EQ(unknown.Codec(), static_cast<TCodec>(7));
    EXPECT_EQ(unknown.Decode(0), (TSamples{100, 101, 101, 99, 99}));
}

TEST(Compression, BrokenDataEndsDecodingQuietly)
{
    // Two literals of 32767 in codec 1 would leave the sample range: decoding stops after the first.
    // 1111 1110 + 111111111111111, twice, then fill.
    const QByteArray overflow = QByteArray::fromHex("fefffffdfffc");
    EXPECT_EQ(Expanded(cd1To8Bit, overflow), (TSamples{32767}));
    EXPECT_TRUE(Expanded(cd2To8Bit, QByteArray()).empty());
    EXPECT_TRUE(Expanded(cd2To8Bit, QByteArray::fromHex("fe")).empty());
    // Runs of 65535 from a few bytes stop at the sample limit instead of exhausting memory.
    QByteArray runs;
    for (int i = 0; i < 400; ++i)
        runs += QByteArray::fromHex("ffffff");
    const auto size = static_cast<int>(Expanded(cd2To8Bit, runs).size());
    EXPECT_LE(size, TDecompress::kMaxSamples);
    EXPECT_GT(size, TDecompress::kMaxSamples - 65536);
}
