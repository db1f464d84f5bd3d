// Saving and loading a measurement of five rows of 100,000 samples as ".qzdx", beside a plain libxml2
// parse of the same document. The counter "xLibxml2" is the time of one run divided by the time
// libxml2 needs to parse the file into its document tree; the target is below 3. Loading the number
// lists is bound by converting 900,000 numbers, which the plain parse never does; BM_SaxReaderAlone
// shows what the reading itself costs.
#include "foundation/xml/SaxReader.h"
#include "measurement/Files.Meas.XML.h"
#include "measurement/Rows.h"
#include "measurement/tests/MeasSample.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr int Rows = 5;
constexpr int Samples = 100000;

using TClock = std::chrono::steady_clock;

// The folder of the files and of the user's registry hive, which the rules read their defaults from.
const QTemporaryDir &Folder()
{
    static const QTemporaryDir dir = [] {
        QTemporaryDir d;
        qputenv("MORV_HKCU_DIR", QFile::encodeName(d.path()));
        qputenv("MORV_HKLM_DIR", QFile::encodeName(d.path()));
        return d;
    }();
    return dir;
}

QString Path(const char *name)
{
    return QDir(Folder().path()).filePath(QString::fromLatin1(name));
}

// A measurement document and the file written from it, made once per form of the rows.
struct TMeasurement
{
    explicit TMeasurement(bool compressed) : file(richtKfz1, &rows)
    {
        MeasSample::Fill(file, rows, Rows, Samples);
        file.FileInfo().Compress = compressed;
        path = Path(compressed ? "packed.qzdx" : "text.qzdx");
        file.SaveFile(path);
        QFile saved(path);
        saved.open(QIODevice::ReadOnly);
        bytes = saved.readAll();
    }

    TRows rows;
    TXmlFile file;
    QString path;
    QByteArray bytes;
};

TMeasurement &Measurement(bool compressed)
{
    static TMeasurement text(false);
    static TMeasurement packed(true);
    return compressed ? packed : text;
}

double PlainParse(const QByteArray &bytes)
{
    const auto start = TClock::now();
    xmlDocPtr doc =
        xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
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

void Report(benchmark::State &state, bool compressed, double seconds)
{
    const TMeasurement &m = Measurement(compressed);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * m.bytes.size());
    state.counters["MB"] = static_cast<double>(m.bytes.size()) / 1e6;
    state.counters["xLibxml2"] =
        seconds / static_cast<double>(state.iterations()) / PlainParseSeconds(compressed);
}

void BM_PlainLibxml2Parse(benchmark::State &state)
{
    const bool compressed = state.range(0) != 0;
    const QByteArray &bytes = Measurement(compressed).bytes;
    double seconds = 0;
    for (auto _ : state) {
        const double s = PlainParse(bytes);
        state.SetIterationTime(s);
        seconds += s;
    }
    Report(state, compressed, seconds);
}
BENCHMARK(BM_PlainLibxml2Parse)
    ->ArgName("compressed")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The project's SAX reader over the same bytes with handlers that do nothing: what reading costs
// before a single sample is converted.
void BM_SaxReaderAlone(benchmark::State &state)
{
    const bool compressed = state.range(0) != 0;
    const QByteArray &bytes = Measurement(compressed).bytes;
    TVBSAXContentHandler content;
    TVBSAXErrorHandler errors;
    TSAXReader reader(content, errors);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = TClock::now();
        benchmark::DoNotOptimize(reader.parse(bytes));
        const double s = std::chrono::duration<double>(TClock::now() - start).count();
        state.SetIterationTime(s);
        seconds += s;
    }
    Report(state, compressed, seconds);
}
BENCHMARK(BM_SaxReaderAlone)
    ->ArgName("compressed")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LoadQzdx(benchmark::State &state)
{
    const bool compressed = state.range(0) != 0;
    const QString &path = Measurement(compressed).path;
    double seconds = 0;
    for (auto _ : state) {
        TRows rows;
        TXmlFile file(richtNil, &rows);
        const auto start = TClock::now();
        file.LoadFile(path);
        const double s = std::chrono::duration<double>(TClock::now() - start).count();
        state.SetIterationTime(s);
        seconds += s;
        benchmark::DoNotOptimize(rows.Count());
    }
    Report(state, compressed, seconds);
}
BENCHMARK(BM_LoadQzdx)->ArgName("compressed")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A new document each time: the text of every channel is written.
void BM_SaveQzdx(benchmark::State &state)
{
    const bool compressed = state.range(0) != 0;
    TMeasurement &m = Measurement(compressed);
    const QString target = Path(compressed ? "saved-packed.qzdx" : "saved-text.qzdx");
    double seconds = 0;
    for (auto _ : state) {
        QFile::remove(target);
        m.file.FileInfo().FileName.clear();
        const auto start = TClock::now();
        m.file.SaveFile(target);
        const double s = std::chrono::duration<double>(TClock::now() - start).count();
        state.SetIterationTime(s);
        seconds += s;
    }
    Report(state, compressed, seconds);
}
BENCHMARK(BM_SaveQzdx)->ArgName("compressed")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
