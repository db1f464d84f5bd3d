// Throughput of the box protocol's frame writer and reader and of the sample-array codecs, with zlib
// (levels 1 and 6) on the same sample arrays for comparison. Counters: bytes_per_second is the
// throughput, "ratio" the size of the raw samples divided by the compressed size. The serial link runs
// at 115200 baud, about 11.5 kB/s.
#include "ZlibCodec.h"
#include "box/protocol/Compression.h"
#include "box/protocol/Sensor.Packer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// A closing-force curve: rise, plateau with noise, decay; 5000 samples as a box stores them.
const TSamples &Curve()
{
    static const TSamples curve = [] {
        TSamples samples;
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0, 3);
        for (int i = 0; i < 5000; ++i) {
            const double t = i / 500.0;
            const double force = t < 1   ? 4000 * t
                                 : t < 6 ? 4000 - 300 * (t - 1)
                                         : 2500 * std::exp(-(t - 6) * 2);
            samples.push_back(static_cast<int16_t>(std::lround(force + noise(random))));
        }
        return samples;
    }();
    return curve;
}

QByteArray RawBytes(const TSamples &samples)
{
    TCompress raw(cdNone, samples);
    return raw.Encode();
}

void BM_Compress(benchmark::State &state)
{
    const auto codec = static_cast<TCodec>(state.range(0));
    QByteArray bytes;
    for (auto _ : state) {
        TCompress compress(codec, Curve());
        bytes = compress.Encode();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Curve().size() * 2));
    state.counters["ratio"] = 2.0 * Curve().size() / bytes.size();
}

void BM_Expand(benchmark::State &state)
{
    const auto codec = static_cast<TCodec>(state.range(0));
    TCompress compress(codec, Curve());
    const QByteArray bytes = compress.Encode();
    for (auto _ : state) {
        TSamples samples = TDecompress(codec, bytes).Decode(static_cast<int>(Curve().size()));
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Curve().size() * 2));
    state.counters["ratio"] = 2.0 * Curve().size() / bytes.size();
}

void BM_ZlibCompress(benchmark::State &state)
{
    const QByteArray raw = RawBytes(Curve());
    QByteArray packed;
    for (auto _ : state) {
        packed = ZlibCompress(raw, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetBytesProcessed(state.iterations() * raw.size());
    state.counters["ratio"] = static_cast<double>(raw.size()) / packed.size();
}

void BM_ZlibExpand(benchmark::State &state)
{
    const QByteArray raw = RawBytes(Curve());
    const QByteArray packed = ZlibCompress(raw, static_cast<int>(state.range(0)));
    QByteArray out(raw.size(), 0);
    for (auto _ : state) {
        ZlibExpand(packed, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * raw.size());
    state.counters["ratio"] = static_cast<double>(raw.size()) / packed.size();
}

// Frames of 512 sample bytes (a stream block), written through 100-byte pages.
QByteArray StreamFrame()
{
    const QByteArray raw = RawBytes(TSamples(Curve().begin(), Curve().begin() + 258));
    return PackFrame(1, ReplyLetter(jobStream), static_cast<uint16_t>(raw.size()),
                     reinterpret_cast<const uint8_t *>(raw.data()), raw.size());
}

void BM_PackFrame(benchmark::State &state)
{
    TSegment segment;
    segment.Job = ReplyLetter(jobStream);
    segment.Len = 516;
    const QByteArray raw = RawBytes(TSamples(Curve().begin(), Curve().begin() + 258));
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

BENCHMARK(BM_Compress)->DenseRange(1, 4)->ArgName("codec");
BENCHMARK(BM_Expand)->DenseRange(1, 4)->ArgName("codec");
BENCHMARK(BM_ZlibCompress)->Arg(1)->Arg(6)->ArgName("level");
BENCHMARK(BM_ZlibExpand)->Arg(1)->Arg(6)->ArgName("level");
BENCHMARK(BM_PackFrame);
BENCHMARK(BM_UnpackFrame);
