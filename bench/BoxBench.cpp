// Throughput of the box protocol's frame writer and reader, and the sample-array codecs timed against
// zlib level 1 on the same samples (see AnchorTiming.h for the counters). Besides: "speed_x" our speed
// as a multiple of zlib's (higher is better), "ratio" the size of the raw samples divided by ours
// compressed, "zlib_ratio" the same for zlib. The serial link runs at 115200 baud, about 11.5 kB/s.
#include "AnchorTiming.h"
#include "ZlibCodec.h"
#include "box/protocol/Compression.h"
#include "box/protocol/Sensor.Packer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>

namespace {

constexpr int kZlibLevel = 1;

// Closing-force curves of count samples: every 5000 samples (what a box stores of one closing) a rise,
// a plateau and a decay, with noise throughout.
const TSamples &Curve(int count)
{
    static std::map<int, TSamples> curves;
    TSamples &samples = curves[count];
    if (samples.empty()) {
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0, 3);
        for (int i = 0; i < count; ++i) {
            const double t = (i % 5000) / 500.0;
            const double force = t < 1   ? 4000 * t
                                 : t < 6 ? 4000 - 300 * (t - 1)
                                         : 2500 * std::exp(-(t - 6) * 2);
            samples.push_back(static_cast<int16_t>(std::lround(force + noise(random))));
        }
    }
    return samples;
}

QByteArray RawBytes(const TSamples &samples)
{
    TCompress raw(cdNone, samples);
    return raw.Encode();
}

void SetCodecCounters(benchmark::State &state, const TSamples &curve, const QByteArray &ours,
                      const QByteArray &zlib)
{
    state.counters["speed_x"] = 1.0 / state.counters["x_anchor"];
    state.counters["ratio"] = 2.0 * static_cast<double>(curve.size()) / static_cast<double>(ours.size());
    state.counters["zlib_ratio"] = 2.0 * static_cast<double>(curve.size()) / static_cast<double>(zlib.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(2 * curve.size()));
}

void BM_Compress(benchmark::State &state)
{
    const auto codec = static_cast<TCodec>(state.range(0));
    const TSamples &curve = Curve(static_cast<int>(state.range(1)));
    const QByteArray raw = RawBytes(curve);
    QByteArray bytes;
    QByteArray packed;
    TimeAgainstAnchor(
        state,
        [&] {
            TCompress compress(codec, curve);
            bytes = compress.Encode();
            benchmark::DoNotOptimize(bytes.data());
        },
        [&] {
            packed = ZlibCompress(raw, kZlibLevel);
            benchmark::DoNotOptimize(packed.data());
        });
    SetCodecCounters(state, curve, bytes, packed);
}

void BM_Expand(benchmark::State &state)
{
    const auto codec = static_cast<TCodec>(state.range(0));
    const TSamples &curve = Curve(static_cast<int>(state.range(1)));
    TCompress compress(codec, curve);
    const QByteArray bytes = compress.Encode();
    const QByteArray raw = RawBytes(curve);
    const QByteArray packed = ZlibCompress(raw, kZlibLevel);
    // Both make their output anew, as the codec's callers get it: neither writes into pages the other
    // has already touched.
    TimeAgainstAnchor(
        state,
        [&] {
            TSamples samples = TDecompress(codec, bytes).Decode(static_cast<int>(curve.size()));
            benchmark::DoNotOptimize(samples.data());
        },
        [&] {
            QByteArray out(raw.size(), Qt::Uninitialized);
            ZlibExpand(packed, out);
            benchmark::DoNotOptimize(out.data());
        });
    SetCodecCounters(state, curve, bytes, packed);
}

// Frames of 512 sample bytes (a stream block), written through 100-byte pages.
QByteArray StreamFrame()
{
    const QByteArray raw = RawBytes(TSamples(Curve(5000).begin(), Curve(5000).begin() + 258));
    return PackFrame(1, ReplyLetter(jobStream), static_cast<uint16_t>(raw.size()),
                     reinterpret_cast<const uint8_t *>(raw.data()), raw.size());
}

void BM_PackFrame(benchmark::State &state)
{
    TSegment segment;
    segment.Job = ReplyLetter(jobStream);
    segment.Len = 516;
    const QByteArray raw = RawBytes(TSamples(Curve(5000).begin(), Curve(5000).begin() + 258));
    std::copy(raw.begin(), raw.end(), segment.Dat.begin());
    int64_t written = 0;
    TPacker packer([&written](const TPage &, int size) { written += size; });
    for (auto _ : state)
        packer.WriteSegm(segment);
    state.SetBytesProcessed(written);
}

void BM_UnpackFrame(benchmark::State &state)
{
    const QByteArray frame = StreamFrame();
    int pos = 0;
    TUnpacker unpacker(
        [&](TPage &page) {
            const int n = std::min<int>(kPageSize, frame.size() - pos);
            std::copy_n(frame.constData() + pos, n, page.begin());
            pos = (pos + n) % frame.size();
            return n;
        },
        [] { return 0; });
    TSegment segment;
    for (auto _ : state)
        unpacker.ReadSegm(100, segment);
    state.SetBytesProcessed(state.iterations() * frame.size());
}

} // namespace

BENCHMARK(BM_Compress)->ArgsProduct({{1, 2, 3, 4}, {10000, 100000, 1000000}})->ArgNames({"codec", "samples"});
BENCHMARK(BM_Expand)->ArgsProduct({{1, 2, 3, 4}, {10000, 100000, 1000000}})->ArgNames({"codec", "samples"});
BENCHMARK(BM_PackFrame);
BENCHMARK(BM_UnpackFrame);
