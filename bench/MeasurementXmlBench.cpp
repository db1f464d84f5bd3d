// Saving and loading a measurement of five rows (fewer where the document limit demands) as ".qzdx", as
// number lists (compressed 0) or as codec bytes (compressed 1), beside libxml2 parsing the same document into
// its tree, timed alternately: the counter "ratio" is the figure. A load is also timed against two bounds:
// that parse and a plain loop writing every sample as a value (counter "x_bound"), and that parse and the
// work the format itself demands of every sample (counter "x_fair"): a number list's texts turned into
// doubles by std::from_chars, or the codec rows' Base64 decoded and expanded by the project's codec as
// measured alone. BM_SaxReaderAlone shows what the reading itself costs.
#include "AlternateTiming.h"
#include "Libxml2Device.h"
#include "SampleBound.h"
#include "box/protocol/Compression.h"
#include "foundation/xml/SaxReader.h"
#include "measurement/Files.Meas.XML.h"
#include "measurement/Row.Base64.h"
#include "measurement/Rows.h"
#include "measurement/tests/MeasSample.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using namespace BenchTiming;

// Five rows, or as many as a document of that size may hold (force and travel each).
int RowCount(int samples)
{
    return std::min(5, TRows::MaxDocumentSamples() / (2 * samples));
}

// One channel's text as the document holds it, with the codec of its bytes and its number of samples.
struct TChannelText
{
    QByteArray text;
    TCodec codec = cdNone;
    int count = 0;
};

std::vector<TChannelText> ChannelTexts(TRows &rows)
{
    std::vector<TChannelText> texts;
    for (int r = 0; r < rows.Count(); ++r)
        for (TFileRow *channel : {&rows[r].F(), rows[r].S()})
            if (channel)
                texts.push_back({channel->GetStoredText("\n"), channel->Codec(), channel->Len()});
    return texts;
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
        texts = ChannelTexts(rows);
    }

    QString path; // first: it settles the registry folder before the rule reads its defaults
    TRows rows;
    TXmlFile file;
    QByteArray bytes;
    std::vector<TChannelText> texts;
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

// A number list turned into doubles with std::from_chars, the line ends between the numbers passed over;
// answers where the next value goes.
double *ConvertNumbers(const QByteArray &text, double *out, const double *last)
{
    const char *next = text.constData();
    const char *const end = next + text.size();
    while (next < end && out < last) {
        const std::from_chars_result result = std::from_chars(next, end, *out);
        if (result.ec != std::errc()) {
            ++next;
            continue;
        }
        ++out;
        next = result.ptr;
    }
    return out;
}

// Base64 decoded and the codec bytes expanded by the project's own functions, the samples written as
// doubles; answers where the next value goes.
double *DecodeCodecText(const TChannelText &channel, double *out, const double *last)
{
    const TSamples pack =
        TDecompress(channel.codec, DecodeBase64(channel.text)).Decode(channel.count, channel.count);
    const auto run = std::min<std::size_t>(pack.size(), static_cast<std::size_t>(last - out));
    for (std::size_t i = 0; i < run; ++i)
        out[i] = pack[i];
    return out + run;
}

// Seconds of the work the format demands of every sample beyond the parse, into a new block of doubles:
// the conversion of a number list, or the decoding of a channel's codec text.
double SampleWork(const std::vector<TChannelText> &texts, std::size_t count)
{
    return Seconds(TClock::Cpu, [&] {
        const std::unique_ptr<double[]> values = NewValues(count);
        double *out = values.get();
        const double *const last = out + count;
        for (const TChannelText &channel : texts)
            out = channel.codec == cdNone ? ConvertNumbers(channel.text, out, last)
                                          : DecodeCodecText(channel, out, last);
        if (out != last)
            throw std::runtime_error("the fair bound did not find every sample");
        benchmark::DoNotOptimize(values.get());
        benchmark::ClobberMemory();
    });
}

void BM_LoadQzdx(benchmark::State &state)
{
    TMeasurement &m = Measurement(state);
    const std::size_t values = SampleCount(m.rows);
    AlternateWithBounds(
        state,
        [&] {
            TRows rows;
            TXmlFile file(richtNil, &rows);
            return Seconds(TClock::Cpu, [&] { file.LoadFile(m.path); });
        },
        [&] { return PlainParse(m.path); },
        {{"bound", [&] { return PlainParse(m.path) + WriteSamples(m.bytes, values); }},
         {"fair", [&] { return PlainParse(m.path) + SampleWork(m.texts, values); }}});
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
