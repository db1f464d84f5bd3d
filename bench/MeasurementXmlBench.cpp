// Saving and loading a measurement of five rows (fewer where the document limit demands) as ".qzdx", as
// number lists (compressed 0) or as codec bytes (compressed 1), beside libxml2 parsing the same document into
// its tree, timed alternately: the counter "ratio" is the figure. A load is also timed against its bound,
// that parse and a plain loop writing every sample as a value (counter "x_bound"). BM_SaxReaderAlone shows
// what the reading itself costs.
#include "AlternateTiming.h"
#include "Libxml2Device.h"
#include "SampleBound.h"
#include "foundation/xml/SaxReader.h"
#include "measurement/Files.Meas.XML.h"
#include "measurement/Rows.h"
#include "measurement/tests/MeasSample.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

using namespace BenchTiming;

// Five rows, or as many as a document of that size may hold (force and travel each).
int RowCount(int samples)
{
    return std::min(5, TRows::MaxDocumentSamples() / (2 * samples));
}

// A measurement document and the file written from it, made once per form of the rows and size.
struct TMeasurement
{
    TMeasurement(bool compressed, int samples)
        : path(MeasSample::WorkPath(QByteArray(compressed ? "packed-" : "text-")
                                        .append(QByteArray::number(samples))
                                        .append(".qzdx")
                                        .constData())),
          file(richtKfz1, &rows)
    {
        MeasSample::Fill(file, rows, RowCount(samples), samples);
        file.FileInfo().Compress = compressed;
        file.SaveFile(path);
        QFile saved(path);
        saved.open(QIODevice::ReadOnly);
        bytes = saved.readAll();
    }

    QString path; // first: it settles the registry folder before the rule reads its defaults
    TRows rows;
    TXmlFile file;
    QByteArray bytes;
};

TMeasurement &Measurement(const benchmark::State &state)
{
    static std::map<std::pair<bool, int>, std::unique_ptr<TMeasurement>> made;
    const bool compressed = state.range(0) != 0;
    const int samples = static_cast<int>(state.range(1));
    std::unique_ptr<TMeasurement> &m = made[{compressed, samples}];
    if (!m)
        m = std::make_unique<TMeasurement>(compressed, samples);
    return *m;
}

// The anchor: libxml2 parses the file into its document tree, reading it as the load does.
double PlainParse(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    xmlDocPtr doc = nullptr;
    const double seconds = Seconds(TClock::Cpu, [&] { doc = BenchLibxml2::TreeParse(file); });
    if (!doc || !file.atEnd())
        throw std::runtime_error("the anchor's parse ended early");
    xmlFreeDoc(doc);
    return seconds;
}

void SetSizeCounters(benchmark::State &state, const TMeasurement &m)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * m.bytes.size());
    state.counters["MB"] = static_cast<double>(m.bytes.size()) / 1e6;
}

template <class TStep>
void Run(benchmark::State &state, TStep &&step)
{
    TMeasurement &m = Measurement(state);
    Alternate(
        state, [&] { return step(m); }, [&] { return PlainParse(m.path); });
    SetSizeCounters(state, m);
}

// The project's SAX reader over the same bytes with handlers that do nothing: what reading costs
// before a single sample is converted.
void BM_SaxReaderAlone(benchmark::State &state)
{
    TVBSAXContentHandler content;
    TVBSAXErrorHandler errors;
    TSAXReader reader(content, errors);
    Run(state, [&](TMeasurement &m) {
        return Seconds(TClock::Cpu, [&] { benchmark::DoNotOptimize(reader.parse(m.bytes)); });
    });
}

void BM_LoadQzdx(benchmark::State &state)
{
    TMeasurement &m = Measurement(state);
    const std::size_t values = SampleCount(m.rows);
    AlternateWithBound(
        state,
        [&] {
            TRows rows;
            TXmlFile file(richtNil, &rows);
            return Seconds(TClock::Cpu, [&] { file.LoadFile(m.path); });
        },
        [&] { return PlainParse(m.path); },
        [&] { return PlainParse(m.path) + WriteSamples(m.bytes, values); });
    SetSizeCounters(state, m);
    state.counters["values"] = static_cast<double>(values);
}

// A new document each time: the text of every channel is written. Processor time: the commit waits
// for the disk.
void BM_SaveQzdx(benchmark::State &state)
{
    Run(state, [](TMeasurement &m) {
        const QString target = m.path + QStringLiteral(".saved.qzdx");
        QFile::remove(target);
        m.file.FileInfo().FileName.clear();
        return Seconds(TClock::Cpu, [&] { m.file.SaveFile(target); });
    });
}

void Forms(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"compressed", "samples"});
    for (const int compressed : {0, 1})
        for (const int samples : {10000, 100000, 1000000})
            benchmark->Args({compressed, samples});
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_SaxReaderAlone)->Apply(Forms);
BENCHMARK(BM_LoadQzdx)->Apply(Forms);
BENCHMARK(BM_SaveQzdx)->Apply(Forms);
