// Saving and opening a measurement file of five rows of 100,000 samples, beside a plain read of the
// same bytes and beside decoding the stored samples of the rows alone (the least an opening costs).
// Counter "x_plain": the time as a multiple of the plain read.
#include "measurement/Files.Meas.h"
#include "measurement/Rows.h"
#include "measurement/tests/MeasSample.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr int RowCount = 5;
constexpr int SampleCount = 100000;

QString FilePath()
{
    return MeasSample::WorkPath("bench.qzd");
}

TMeasFile &Document()
{
    static TMeasFile *doc = [] {
        MeasSample::WorkFolder(); // the rules read their defaults from the registry hives there
        auto *made = new TMeasFile(richtKfz1);
        MeasSample::Fill(made->MeasFile(), made->Rows(), RowCount, SampleCount);
        made->SaveFile(FilePath());
        return made;
    }();
    return *doc;
}

double PlainReadSeconds()
{
    static const double seconds = [] {
        Document();
        constexpr int Repeats = 200;
        QFile warm(FilePath());
        warm.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(warm.readAll());
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Repeats; ++i) {
            QFile file(FilePath());
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(file.readAll());
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / Repeats;
    }();
    return seconds;
}

template <class Step>
void Measure(benchmark::State &state, Step step)
{
    const double plain = PlainReadSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        step();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["x_plain"] = seconds / static_cast<double>(state.iterations()) / plain;
    state.counters["bytes"] = static_cast<double>(QFile(FilePath()).size());
}

} // namespace

static void BM_PlainRead(benchmark::State &state)
{
    Measure(state, [] {
        QFile file(FilePath());
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    });
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

static void BM_SaveQzd(benchmark::State &state)
{
    TMeasFile &doc = Document();
    Measure(state, [&doc] { doc.SaveFile(FilePath()); });
}
BENCHMARK(BM_SaveQzd)->Unit(benchmark::kMillisecond);

static void BM_LoadQzd(benchmark::State &state)
{
    TMeasFile &doc = Document();
    Measure(state, [&doc] { doc.LoadFile(FilePath()); });
}
BENCHMARK(BM_LoadQzd)->Unit(benchmark::kMillisecond);

// The rows' part of opening: the stored samples of every row decoded into new rows.
static void BM_DecodeRows(benchmark::State &state)
{
    TMeasFile &doc = Document();
    std::vector<QByteArray> stored;
    for (int r = 0; r < RowCount; ++r)
        stored.push_back(doc.Rows()[r].F().Values());
    Measure(state, [&stored] {
        TRows rows;
        for (const QByteArray &bytes : stored) {
            TRow &row = rows.Add();
            row.F().SetDelta(0.004);
            row.F().SetValues(bytes);
        }
        benchmark::DoNotOptimize(rows.Count());
    });
}
BENCHMARK(BM_DecodeRows)->Unit(benchmark::kMillisecond);
