// Converting 1 MB of Markdown that a hostile writer repeats (openers that never close, blocks nested
// one in the other) beside 1 MB of ordinary text, timed alternately: "x_anchor" is the figure. A
// converter whose cost grows faster than its input shows here as a ratio far above the ordinary.
#include "AnchorTiming.h"
#include "templateproc/markdown/Md.Markdown.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

constexpr qsizetype Size = 1'000'000;

QString Repeated(const QString &unit, qsizetype size)
{
    QString text;
    text.reserve(size + unit.size());
    while (text.size() < size)
        text += unit;
    return text;
}

// Paragraphs of a test report with some emphasis, strong text, links, code and lists.
QString Ordinary()
{
    return Repeated(QStringLiteral("Die Schließkraft wurde am *Tor Nord* gemessen: **148 N** bei einem "
                                   "[Grenzwert](http://example.org/grenzwerte \"Grenzwerte\") von 150 N, "
                                   "gemessen mit `KMG-2` nach der Norm.\nDer Prüfer hat das Ergebnis "
                                   "bestätigt und die Anlage freigegeben.\n\n"
                                   "- erste Messung in Ordnung\n- zweite Messung *knapp* darunter\n\n"
                                   "> Hinweis: die Kraft steigt im Winter.\n\n"),
                    Size);
}

struct TPattern
{
    const char *name;
    QString unit;
    // Lines of the unit: the unit is repeated on one line of this many bytes (0: all on one line).
    qsizetype lineBytes;
};

const std::array<TPattern, 11> &Patterns()
{
    static const std::array<TPattern, 11> patterns{{
        {"emphasis", QStringLiteral("*a "), 0},
        {"strong", QStringLiteral("**z "), 0},
        {"brackets", QStringLiteral("[z "), 0},
        {"images", QStringLiteral("![z *b "), 0},
        {"code", QStringLiteral("``a "), 0},
        {"strong links and emphasis", QStringLiteral("**[z *"), 0},
        {"html", QStringLiteral("<b>a "), 0},
        {"quotes", QStringLiteral(">"), 0},
        {"quote lines", QStringLiteral(">"), 1000},
        {"bullets", QStringLiteral("- "), 0},
        {"quoted bullets", QStringLiteral("> - "), 0},
    }};
    return patterns;
}

QString Hostile(const TPattern &pattern)
{
    if (pattern.lineBytes == 0)
        return Repeated(pattern.unit, Size);
    return Repeated(Repeated(pattern.unit, pattern.lineBytes) + QLatin1Char('\n'), Size);
}

void BM_MarkdownHostile(benchmark::State &state)
{
    const TPattern &pattern = Patterns().at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(pattern.name);
    const QString hostile = Hostile(pattern);
    const QString ordinary = Ordinary();
    // One converter may exist at a time; it keeps the last document until the next one, whose freeing is
    // taken out of the timing so that neither text pays for the other's tree.
    Markdown::TMarkdown converter;
    TimeAgainstAnchor(
        state, [&] { benchmark::DoNotOptimize(converter.Transform(hostile)); },
        [&] { benchmark::DoNotOptimize(converter.Transform(ordinary)); }, [&] { converter.Clear(); });
}
BENCHMARK(BM_MarkdownHostile)
    ->DenseRange(0, Patterns().size() - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
