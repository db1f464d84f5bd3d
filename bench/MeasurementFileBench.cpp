// Saving and opening a measurement file of five rows of 100,000 samples, beside a plain read of the
// same bytes and beside decoding the stored samples of the rows alone (the least an opening costs).
// Counter "x_plain": the time as a multiple of the plain read.
#include "measurement/Files.Meas.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int RowCount = 5;
constexpr int SampleCount = 100000;

// The scratch folder, with the registry hives of the rules' stored defaults in it.
const QTemporaryDir &Scratch()
{
    static const QTemporaryDir dir = [] {
        QTemporaryDir made;
        const QByteArray folder = QFile::encodeName(made.path());
        setenv("MORV_HKCU_DIR", folder.constData(), 1);
        setenv("MORV_HKLM_DIR", folder.constData(), 1);
        return made;
    }();
    return dir;
}

QString FilePath()
{
    return QDir(Scratch().path()).filePath(QStringLiteral("bench.qzd"));
}

// A closing every 10 s in force digits (1/16 N), with some noise.
TMeasFile &Document()
{
    static TMeasFile *doc = [] {
        auto *made = new TMeasFile(richtKfz1);
        for (int r = 0; r < RowCount; ++r) {
            TRowData force;
            force.Form = {0.001, puNewton, cdNone, Discrete, 1, 1.0, 0.0};
            for (int i = 0; i < SampleCount; ++i) {
                const double t = std::fmod(i * 0.001, 10.0);
                const double shape = t < 1 ? 0 : t < 1.1 ? (t - 1) * 10 : t < 4.2 ? 0.3 : 0;
                force.Pack.push_back(static_cast<std::int16_t>(6400 * shape + (i * 7 + r) % 23));
            }
            made->Rows().Add().SetData_F(force);
            made->Rule().Sen[r].Info.Present = true;
        }
        made->Calc();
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
            row.F().SetDelta(0.001);
            row.F().SetValues(bytes);
        }
        benchmark::DoNotOptimize(rows.Count());
    });
}
BENCHMARK(BM_DecodeRows)->Unit(benchmark::kMillisecond);
