// Saving and loading a measurement of five rows (fewer where the document limit demands) as ".qzdx", beside
// libxml2 parsing the same document into its tree, timed alternately: the counter "ratio" is the figure. The
// rows come in three forms: a box's run in sixteenths of a newton with the compression switch off (form 0)
// and on (form 2), which both store as number lists, since whole-newton codec digits would round them, and
// rows on the codec's digits with the switch on (form 1), stored as codec bytes. A load is also timed
// against two bounds: that parse and a plain loop writing every sample as a value (counter "x_bound"), and
// that parse and the work the format itself demands of every sample (counter "x_fair"): a number list's
// texts turned into doubles by std::from_chars, or the codec rows' Base64 decoded and expanded by the
// project's codec as measured alone. BM_SaxReaderAlone shows what the reading itself costs. A save again
// onto the document's own file, as a user saves once more, is timed against libxml2 reading that file into
// its tree and writing the tree out again.
#include "AlternateTiming.h"
#include "Libxml2Device.h"
#include "SampleBound.h"
#include "box/protocol/Compression.h"
#include "foundation/xml/SaxReader.h"
#include "measurement/Files.Meas.XML.h"
#include "measurement/Files.Meas.h"
#include "measurement/Measure.Options.h"
#include "measurement/Row.Base64.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/tests/MeasSample.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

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

// How the rows of a measurement are made and stored.
enum TForm
{
    RunAsList,    // a box's run, the switch off
    CodecDigits,  // whole newtons, the switch on: codec bytes
    RunKeptExact, // a box's run, the switch on: number lists all the same
};

// The rows' forces rounded to whole newtons, the digits of the force codec, and evaluated again.
void WholeNewtons(TRule &rule, TRows &rows)
{
    for (int r = 0; r < rows.Count(); ++r) {
        TRowData data;
        data.Form = {0.004, StandardForceUnit(rule.Richtlinie()), cdNone, Discrete, 1, 1.0, 0.0};
        data.Pack = MeasSample::ForceDigits(r, rows[r].F().Len());
        for (std::int16_t &digit : data.Pack)
            digit = static_cast<std::int16_t>(16 * ((digit + 8) / 16));
        rows[r].SetData_F(data);
    }
    MeasSample::Evaluate(rule, rows);
}

// A measurement of the form and size in its rows.
void FillForm(IMeasFile &file, TRows &rows, TForm form, int samples)
{
    MeasSample::Fill(file, rows, RowCount(samples), samples);
    if (form == CodecDigits)
        WholeNewtons(*file.GetRule(), rows);
}

QString FormPath(TForm form, int samples, const char *kind)
{
    static const char *const names[] = {"text-", "codec-", "run-"};
    return MeasSample::WorkPath(
        QByteArray(names[form]).append(kind).append(QByteArray::number(samples)).append(".qzdx").constData());
}

TForm FormOf(const benchmark::State &state)
{
    return static_cast<TForm>(state.range(0));
}

// A measurement document and the file written from it, made once per form of the rows and size.
struct TMeasurement
{
    TMeasurement(TForm form, int samples)
        : path(FormPath(form, samples,
                        "")), // first: it settles the registry folder before the rule reads its defaults
          file(richtKfz1, &rows)
    {
        FillForm(file, rows, form, samples);
        file.FileInfo().Compress = form != RunAsList;
        file.SaveFile(path);
        QFile saved(path);
        saved.open(QIODevice::ReadOnly);
        bytes = saved.readAll();
        texts = ChannelTexts(rows);
    }

    QString path;
    TRows rows;
    TXmlFile file;
    QByteArray bytes;
    std::vector<TChannelText> texts;
};

TMeasurement &Measurement(const benchmark::State &state)
{
    static std::map<std::pair<TForm, int>, std::unique_ptr<TMeasurement>> made;
    const TForm form = FormOf(state);
    const int samples = static_cast<int>(state.range(1));
    std::unique_ptr<TMeasurement> &m = made[{form, samples}];
    if (!m)
        m = std::make_unique<TMeasurement>(form, samples);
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

// The anchor of a save again: libxml2 reads the file into its tree and writes the tree to another file.
double PlainRewrite(const QString &path)
{
    const QByteArray target = QFile::encodeName(path + QStringLiteral(".rewritten.qzdx"));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return Seconds(TClock::Cpu, [&] {
        xmlDocPtr doc = BenchLibxml2::TreeParse(file);
        if (!doc || xmlSaveFile(target.constData(), doc) < 0)
            throw std::runtime_error("the anchor's rewrite failed");
        xmlFreeDoc(doc);
    });
}

// The measurement document saved again onto its own file, as the program saves it once more with the
// options' compression switch: the document is updated in place, a channel's text rewritten only when
// its values changed. Processor time.
void BM_SaveQzdxAgain(benchmark::State &state)
{
    const TForm form = FormOf(state);
    const int samples = static_cast<int>(state.range(1));
    const QString path = FormPath(form, samples, "again-");
    TMeasOptions options;
    if (form != RunAsList)
        options.SensFlags = {sfCompress};
    TMeasFile doc(richtKfz1);
    doc.SetOptions(&options);
    FillForm(doc.MeasFile(), doc.Rows(), form, samples);
    doc.SaveFile(path);
    Alternate(
        state, [&] { return Seconds(TClock::Cpu, [&] { doc.SaveFile(path); }); },
        [&] { return PlainRewrite(path); });
    state.counters["MB"] = static_cast<double>(QFile(path).size()) / 1e6;
}

void Forms(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"form", "samples"});
    for (const int form : {RunAsList, CodecDigits, RunKeptExact})
        for (const int samples : {10000, 100000, 1000000})
            benchmark->Args({form, samples});
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_SaxReaderAlone)->Apply(Forms);
BENCHMARK(BM_LoadQzdx)->Apply(Forms);
BENCHMARK(BM_SaveQzdx)->Apply(Forms);
BENCHMARK(BM_SaveQzdxAgain)->Apply(Forms);
