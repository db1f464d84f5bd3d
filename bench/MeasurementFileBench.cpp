// Saving and opening a measurement file of five rows (fewer where the document limit demands), timed
// alternately with anchors on the same bytes; the argument is the number of samples per row. Opening is
// timed in processor time against a plain read (counter "ratio") and against the bound of a load, that
// read and a plain loop writing every sample as a value (counter "x_bound"). Saving is timed as the
// user waits for it, in wall time with the durable commit, against a plain write with the same commit.
#include "AlternateTiming.h"
#include "SampleBound.h"
#include "foundation/registry/HiveFolders.h"
#include "measurement/Files.Meas.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/tests/MeasSample.h"

#include <QFile>
#include <QSaveFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace BenchTiming;

// Five rows, or as many as a document of that size may hold (force and travel each).
int RowCount(int samples)
{
    return std::min(5, TRows::MaxDocumentSamples() / (2 * samples));
}

QString FilePath(int samples)
{
    return MeasSample::WorkPath(QByteArray("bench-" + QByteArray::number(samples) + ".qzd").constData());
}

// The document of a size, saved once to its file.
TMeasFile &Document(int samples)
{
    static std::map<int, std::unique_ptr<TMeasFile>> documents;
    std::unique_ptr<TMeasFile> &doc = documents[samples];
    if (!doc) {
        MeasSample::WorkFolder(); // the rules read their defaults from the registry hives there
        doc = std::make_unique<TMeasFile>(richtKfz1);
        MeasSample::Fill(doc->MeasFile(), doc->Rows(), RowCount(samples), samples);
        doc->SaveFile(FilePath(samples));
    }
    return *doc;
}

// A plain read of the whole file: its processor seconds, and the bytes into out.
double PlainRead(int samples, QByteArray &out)
{
    return Seconds(TClock::Cpu, [&] {
        QFile file(FilePath(samples));
        file.open(QIODevice::ReadOnly);
        out = file.readAll();
    });
}

double PlainRead(int samples)
{
    QByteArray bytes;
    return PlainRead(samples, bytes);
}

// A plain write of the same bytes, committed as a save commits (data on the disk, then renamed into place).
double PlainDurableWrite(const QByteArray &bytes, int samples)
{
    return Seconds(TClock::Wall, [&] {
        QSaveFile file(FilePath(samples) + QStringLiteral(".plain"));
        file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        file.write(bytes);
        file.commit();
    });
}

void SetCounters(benchmark::State &state)
{
    state.counters["bytes"] = static_cast<double>(QFile(FilePath(static_cast<int>(state.range(0)))).size());
}

void BM_LoadQzd(benchmark::State &state)
{
    const int samples = static_cast<int>(state.range(0));
    TMeasFile &doc = Document(samples);
    const std::size_t values = SampleCount(doc.Rows());
    AlternateWithBound(
        state, [&] { return Seconds(TClock::Cpu, [&] { doc.LoadFile(FilePath(samples)); }); },
        [&] { return PlainRead(samples); },
        [&] {
            QByteArray bytes;
            const double read = PlainRead(samples, bytes);
            return read + WriteSamples(bytes, values);
        });
    SetCounters(state);
    state.counters["values"] = static_cast<double>(values);
}

// The same where the user's hive exists, as it does in the program once it has kept any setting: the
// rule's defaults, which the user has kept here, are read from it at every load.
void BM_LoadQzdWithHive(benchmark::State &state)
{
    TRule &rule = Document(static_cast<int>(state.range(0))).Rule();
    TProp prop;
    QString remark;
    rule.GetDefProp(prop, remark);
    rule.SetDefProp(prop, QStringLiteral("Vorgabe des Prüfers"));
    BM_LoadQzd(state);
    const QString hive = HiveLocation(HKEY_CURRENT_USER).FileName;
    for (const QString &end : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(hive + end);
}

void BM_SaveQzd(benchmark::State &state)
{
    const int samples = static_cast<int>(state.range(0));
    TMeasFile &doc = Document(samples);
    const QByteArray bytes = MeasSample::FileBytes(FilePath(samples));
    Alternate(
        state, [&] { return Seconds(TClock::Wall, [&] { doc.SaveFile(FilePath(samples)); }); },
        [&] { return PlainDurableWrite(bytes, samples); });
    SetCounters(state);
}

// The rows' part of opening: the stored samples of every row decoded into new rows.
void BM_DecodeRows(benchmark::State &state)
{
    const int samples = static_cast<int>(state.range(0));
    TMeasFile &doc = Document(samples);
    std::vector<QByteArray> stored;
    for (int r = 0; r < RowCount(samples); ++r)
        stored.push_back(doc.Rows()[r].F().Values());
    Alternate(
        state,
        [&] {
            TRows rows;
            return Seconds(TClock::Cpu, [&] {
                for (const QByteArray &bytes : stored) {
                    TRow &row = rows.Add();
                    row.F().SetDelta(0.004);
                    row.F().SetValues(bytes);
                }
                benchmark::DoNotOptimize(rows.Count());
            });
        },
        [&] { return PlainRead(samples); });
    SetCounters(state);
}

void Sizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgName("samples")->Arg(10000)->Arg(100000)->Arg(1000000);
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_LoadQzd)->Apply(Sizes);
BENCHMARK(BM_LoadQzdWithHive)->ArgName("samples")->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveQzd)->Apply(Sizes);
BENCHMARK(BM_DecodeRows)->Apply(Sizes);
