// Reading and writing a measurement-like document of about 20 MB through the XML binding, beside a
// plain libxml2 SAX parse of the same bytes: the ratio of the two is the figure that matters.
#include "foundation/xml/SaxReader.h"
#include "foundation/xml/tests/SaxSampleFormat.h"

#include <QBuffer>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

namespace {

using namespace SaxSample;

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

void BM_PlainLibxml2Sax(benchmark::State &state)
{
    const QByteArray &document = Document();
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = [](void *, const xmlChar *, const xmlChar *, const xmlChar *, int,
                                const xmlChar **, int, int, const xmlChar **) {};
    handler.endElementNs = [](void *, const xmlChar *, const xmlChar *, const xmlChar *) {};
    handler.characters = [](void *, const xmlChar *, int) {};
    for (auto _ : state) {
        const int result =
            xmlSAXUserParseMemory(&handler, nullptr, document.constData(), static_cast<int>(document.size()));
        benchmark::DoNotOptimize(result);
    }
    SetBytes(state);
}
BENCHMARK(BM_PlainLibxml2Sax)->Unit(benchmark::kMillisecond);

// The project's reader alone, with handlers that do nothing.
void BM_SaxReader(benchmark::State &state)
{
    const QByteArray &document = Document();
    TVBSAXContentHandler content;
    TVBSAXErrorHandler errors;
    TSAXReader reader(content, errors);
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.parse(document));
    SetBytes(state);
}
BENCHMARK(BM_SaxReader)->Unit(benchmark::kMillisecond);

void BM_SaxBindingRead(benchmark::State &state)
{
    const QByteArray &document = Document();
    for (auto _ : state) {
        TMessung messung;
        TBound<TSampleSax::TContentReader> reader(messung, QString());
        QBuffer source;
        source.setData(document);
        source.open(QIODevice::ReadOnly);
        reader.ReadDocument(source);
        benchmark::DoNotOptimize(messung.reihen.size());
    }
    SetBytes(state);
}
BENCHMARK(BM_SaxBindingRead)->Unit(benchmark::kMillisecond);

void BM_SaxBindingWrite(benchmark::State &state)
{
    TMessung messung = MakeSample(Rows, ValuesPerRow);
    for (auto _ : state) {
        TBound<TSampleSax::TContentWriter> writer(messung, QString());
        QByteArray bytes;
        bytes.reserve(Document().size()); // the target's growth is not the writer's work
        QBuffer target(&bytes);
        target.open(QIODevice::WriteOnly);
        writer.WriteDocument(target);
        benchmark::DoNotOptimize(bytes.size());
    }
    SetBytes(state);
}
BENCHMARK(BM_SaxBindingWrite)->Unit(benchmark::kMillisecond);

} // namespace
