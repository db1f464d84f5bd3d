// Reading and writing a measurement-like document of about 20 MB through the XML binding, beside a
// plain libxml2 SAX parse of the same bytes, timed alternately: the counter "ratio" is the figure.
#include "AlternateTiming.h"
#include "Libxml2Device.h"
#include "foundation/xml/SaxReader.h"
#include "foundation/xml/tests/SaxSampleFormat.h"

#include <QBuffer>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <stdexcept>

namespace {

using namespace SaxSample;
using namespace BenchTiming;

constexpr int Rows = 600;
constexpr int ValuesPerRow = 1000;

const QByteArray &Document()
{
    static const QByteArray document = [] {
        TMessung messung = MakeSample(Rows, ValuesPerRow);
        TBound<TSampleSax::TContentWriter> writer(messung, QString());
        QByteArray bytes;
        QBuffer target(&bytes);
        target.open(QIODevice::WriteOnly);
        writer.WriteDocument(target);
        return bytes;
    }();
    return document;
}

void SetBytes(benchmark::State &state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Document().size());
    state.counters["MB"] = static_cast<double>(Document().size()) / 1e6;
}

// The anchor of every figure: libxml2's SAX parse of the document with handlers that do nothing, taking
// its input piece by piece as the binding's reader does.
double PlainLibxml2Sax()
{
    const QByteArray &document = Document();
    static xmlSAXHandler handler = [] {
        xmlSAXHandler h{};
        h.initialized = XML_SAX2_MAGIC;
        h.startElementNs = [](void *, const xmlChar *, const xmlChar *, const xmlChar *, int,
                              const xmlChar **, int, int, const xmlChar **) {};
        h.endElementNs = [](void *, const xmlChar *, const xmlChar *, const xmlChar *) {};
        h.characters = [](void *, const xmlChar *, int) {};
        return h;
    }();
    QBuffer source;
    source.setData(document);
    source.open(QIODevice::ReadOnly);
    bool whole = false;
    const double seconds = Seconds(TClock::Cpu, [&] { whole = BenchLibxml2::SaxParse(source, &handler); });
    if (!whole)
        throw std::runtime_error("the anchor's parse ended early");
    return seconds;
}

// The project's reader alone, with handlers that do nothing.
void BM_SaxReader(benchmark::State &state)
{
    const QByteArray &document = Document();
    TVBSAXContentHandler content;
    TVBSAXErrorHandler errors;
    TSAXReader reader(content, errors);
    Alternate(
        state,
        [&] { return Seconds(TClock::Cpu, [&] { benchmark::DoNotOptimize(reader.parse(document)); }); },
        PlainLibxml2Sax);
    SetBytes(state);
}
BENCHMARK(BM_SaxReader)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaxBindingRead(benchmark::State &state)
{
    const QByteArray &document = Document();
    Alternate(
        state,
        [&] {
            TMessung messung;
            TBound<TSampleSax::TContentReader> reader(messung, QString());
            QBuffer source;
            source.setData(document);
            source.open(QIODevice::ReadOnly);
            const double seconds = Seconds(TClock::Cpu, [&] { reader.ReadDocument(source); });
            benchmark::DoNotOptimize(messung.reihen.size());
            return seconds;
        },
        PlainLibxml2Sax);
    SetBytes(state);
}
BENCHMARK(BM_SaxBindingRead)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaxBindingWrite(benchmark::State &state)
{
    TMessung messung = MakeSample(Rows, ValuesPerRow);
    Alternate(
        state,
        [&] {
            TBound<TSampleSax::TContentWriter> writer(messung, QString());
            QByteArray bytes;
            bytes.reserve(Document().size()); // the target's growth is not the writer's work
            QBuffer target(&bytes);
            target.open(QIODevice::WriteOnly);
            const double seconds = Seconds(TClock::Cpu, [&] { writer.WriteDocument(target); });
            benchmark::DoNotOptimize(bytes.size());
            return seconds;
        },
        PlainLibxml2Sax);
    SetBytes(state);
}
BENCHMARK(BM_SaxBindingWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
