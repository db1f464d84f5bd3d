// Saving and loading a measurement of five rows of 100,000 samples as ".qzdx", beside a plain libxml2
// parse of the same document. The counter "xLibxml2" is the time of one run divided by the time
// libxml2 needs to parse the file into its document tree; the target is below 3. Loading the number
// lists is bound by converting 900,000 numbers, which the plain parse never does; BM_SaxReaderAlone
// shows what the reading itself costs.
#include "foundation/xml/SaxReader.h"
#include "measurement/Files.Meas.XML.h"
#include "measurement/Rows.h"
#include "measurement/tests/MeasSample.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr int Rows = 5;
constexpr int Samples = 100000;

using TClock = std::chrono::steady_clock;

// A measurement document and the file written from it, made once per form of the rows.
struct TMeasurement
{
    explicit TMeasurement(bool compressed)
        : path(MeasSample::WorkPath(compressed ? "packed.qzdx" : "text.qzdx")), file(richtKfz1, &rows)
    {
        MeasSample::Fill(file, rows, Rows, Samples);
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

TMeasurement &Measurement(bool compressed)
{
    static TMeasurement text(false);
    static TMeasurement packed(true);
    return compressed ? packed : text;
}

// The seconds that work takes.
template <class TWork>
double Seconds(TWork &&work)
{
    const auto start = TClock::now();
    work();
    return std::chrono::duration<double>(TClock::now() - start).count();
}

double PlainParse(const QByteArray &bytes)
{
    xmlDocPtr doc = nullptr;
    const double seconds = Seconds([&] {
        doc = xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr,
                            XML_PARSE_NONET);
    });
    xmlFreeDoc(doc);
    return seconds;
}

// The best of a few plain parses, measured once per document.
double PlainParseSeconds(bool compressed)
{
    static double best[2] = {0, 0};
    double &b = best[compressed ? 1 : 0];
    if (b == 0) {
        b = PlainParse(Measurement(compressed).bytes);
        for (int i = 0; i < 4; ++i)
            b = std::min(b, PlainParse(Measurement(compressed).bytes));
    }
    return b;
}

// Runs a benchmark whose iterations time themselves (step answers its seconds), so that the set-up
// of an iteration stays out of the figures, and reports the ratio to the plain parse.
template <class TStep>
void Run(benchmark::State &state, TStep &&step)
{
    const bool compressed = state.range(0) != 0;
    TMeasurement &m = Measurement(compressed);
    double seconds = 0;
    for (auto _ : state) {
        const double s = step(m);
        state.SetIterationTime(s);
        seconds += s;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * m.bytes.size());
    state.counters["MB"] = static_cast<double>(m.bytes.size()) / 1e6;
    state.counters["xLibxml2"] =
        seconds / static_cast<double>(state.iterations()) / PlainParseSeconds(compressed);
}

void BM_PlainLibxml2Parse(benchmark::State &state)
{
    Run(state, [](TMeasurement &m) { return PlainParse(m.bytes); });
}

// The project's SAX reader over the same bytes with handlers that do nothing: what reading costs
// before a single sample is converted.
void BM_SaxReaderAlone(benchmark::State &state)
{
    TVBSAXContentHandler content;
    TVBSAXErrorHandler errors;
    TSAXReader reader(content, errors);
    Run(state,
        [&](TMeasurement &m) { return Seconds([&] { benchmark::DoNotOptimize(reader.parse(m.bytes)); }); });
}

void BM_LoadQzdx(benchmark::State &state)
{
    Run(state, [](TMeasurement &m) {
        TRows rows;
        TXmlFile file(richtNil, &rows);
        return Seconds([&] { file.LoadFile(m.path); });
    });
}

// A new document each time: the text of every channel is written.
void BM_SaveQzdx(benchmark::State &state)
{
    Run(state, [](TMeasurement &m) {
        const QString target = m.path + QStringLiteral(".saved.qzdx");
        QFile::remove(target);
        m.file.FileInfo().FileName.clear();
        return Seconds([&] { m.file.SaveFile(target); });
    });
}

} // namespace

BENCHMARK(BM_PlainLibxml2Parse)
    ->ArgName("compressed")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaxReaderAlone)
    ->ArgName("compressed")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadQzdx)->ArgName("compressed")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveQzdx)->ArgName("compressed")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
