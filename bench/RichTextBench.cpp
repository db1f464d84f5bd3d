// Reading and writing a rich-text document of about 1 MB of RTF through the RTF codec, beside Qt's own
// HTML import and export of the same document, timed alternately: the counter "ratio" is the figure.
#include "AlternateTiming.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <benchmark/benchmark.h>

namespace {

using namespace BenchTiming;

// Paragraphs of a measurement remark: mostly plain text, some words bold, italic or coloured, a
// character beyond Windows-1252 now and then, every tenth paragraph a list item.
void FillSample(QTextDocument &document, qsizetype rtfBytes)
{
    document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setFontFamilies({QStringLiteral("Liberation Serif")});
    QTextCharFormat red;
    red.setForeground(QColor(200, 0, 0));
    red.setFontPointSize(12);
    const QTextCharFormat *formats[] = {&plain, &plain, &bold, &plain, &italic, &plain, &red};
    const QString words[] = {
        QStringLiteral("Schließkraft"), QStringLiteral("gemessen"), QStringLiteral("am"),
        QStringLiteral("Tor"),          QStringLiteral("Nord"),     QStringLiteral("148 N"),
        QStringLiteral("Grenzwert"),    QStringLiteral("≤ 150 N"),  QStringLiteral("Prüfer"),
        QStringLiteral("Überprüfung"),  QStringLiteral("und"),      QStringLiteral("Ergebnis")};
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    for (int paragraph = 0; WriteRtf(document).size() < rtfBytes; ++paragraph) {
        for (int chunk = 0; chunk < 100; ++chunk, ++paragraph) {
            cursor.insertBlock(QTextBlockFormat());
            if (paragraph % 10 == 0)
                cursor.createList(bullets);
            for (int word = 0; word < 40; ++word)
                cursor.insertText(words[(paragraph + word * 7) % std::size(words)] + QLatin1Char(' '),
                                  *formats[(paragraph + word) % std::size(formats)]);
        }
    }
}

struct TSample
{
    QByteArray rtf;
    QString html;
};

const TSample &Sample()
{
    static const TSample sample = [] {
        QTextDocument document;
        FillSample(document, 1'000'000);
        return TSample{WriteRtf(document), document.toHtml()};
    }();
    return sample;
}

void SetBytes(benchmark::State &state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Sample().rtf.size());
    state.counters["MB"] = static_cast<double>(Sample().rtf.size()) / 1e6;
}

void BM_RtfRead(benchmark::State &state)
{
    const TSample &sample = Sample();
    Alternate(
        state,
        [&] {
            QTextDocument document;
            return Seconds(TClock::Cpu, [&] { ReadRtf(sample.rtf, document); });
        },
        [&] {
            QTextDocument document;
            return Seconds(TClock::Cpu, [&] { document.setHtml(sample.html); });
        });
    SetBytes(state);
}
BENCHMARK(BM_RtfRead)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RtfWrite(benchmark::State &state)
{
    QTextDocument document;
    ReadRtf(Sample().rtf, document);
    Alternate(
        state, [&] { return Seconds(TClock::Cpu, [&] { benchmark::DoNotOptimize(WriteRtf(document)); }); },
        [&] { return Seconds(TClock::Cpu, [&] { benchmark::DoNotOptimize(document.toHtml()); }); });
    SetBytes(state);
}
BENCHMARK(BM_RtfWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// Text documents need the fonts of a GUI application; the offscreen platform serves without a display.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
