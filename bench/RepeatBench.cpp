// A template that repeats a table row per item of the data store, with a content and an attribute rule
// per row, run as a whole document, beside libxslt transforming the same store with the equivalent
// stylesheet. 1,000 and 10,000 items show how the cost grows.
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/document/Zep.Document.h"

#include "AnchorTiming.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdlib>

#include <libxml/tree.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>

namespace {

// Large enough to make glibc merge the small blocks freed before, small enough to come from the heap.
constexpr std::size_t MergingRequest = 64 * 1024;

QString StoreText(int items)
{
    QString text = QStringLiteral("<data>");
    for (int i = 0; i < items; ++i)
        text += QStringLiteral("<item><name>Teil %1</name><price>p%2</price></item>").arg(i).arg(i % 97);
    return text + QStringLiteral("</data>");
}

const char *const Template =
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><head><title>T</title></head>"
    "<body><table><tr zel:repeat=\"/source/data/item\"><td zel:content=\"name\">Name</td>"
    "<td zel:attribute=\"price\">Preis</td></tr></table></body></html>";

const char *const Stylesheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\""
    " xmlns=\"http://www.w3.org/1999/xhtml\"><xsl:template match=\"/\">"
    "<html><head><title>T</title></head><body><table><xsl:for-each select=\"/source/data/item\">"
    "<tr><td><xsl:value-of select=\"name\"/></td><td class=\"{price}\">Preis</td></tr>"
    "</xsl:for-each></table></body></html></xsl:template></xsl:stylesheet>";

void BM_RepeatRows(benchmark::State &state)
{
    QTemporaryDir dir;
    TSession session;
    session.TemplatePath().SetByCall(dir.path());
    TSource source(session);
    TInclude include(session);
    TDocument document(session, source, include);
    source.Init();
    document.Init();
    source.AddValue(StoreText(int(state.range(0))), QString());
    const QString templateText = QString::fromUtf8(Template);
    xmlDoc *sheetDoc = xmlReadMemory(Stylesheet, int(strlen(Stylesheet)), nullptr, nullptr, 0);
    xsltStylesheet *sheet = xsltParseStylesheetDoc(sheetDoc);
    xmlDoc *store = source.Document().Doc();
    auto ours = [&] {
        document.SetText(templateText);
        benchmark::DoNotOptimize(document.Execute());
    };
    // The template run keeps its result until the run that replaces it, which frees it first; the
    // anchor keeps its result the same way. Freed at once, while still in the cache, it made the anchor
    // about an eighth cheaper than the same work with its result kept.
    xmlDoc *previous = nullptr;
    auto anchor = [&] {
        xmlFreeDoc(previous);
        previous = xsltApplyStylesheet(sheet, store, nullptr);
        benchmark::DoNotOptimize(previous);
    };
    // Both sides free what they made before, and the allocator merges freed small blocks at the next
    // large request: untimed before each call, so that neither pays for merging the other's garbage.
    auto mergeFreed = [] {
        void *request = std::malloc(MergingRequest);
        benchmark::DoNotOptimize(request);
        std::free(request);
    };
    TimeAgainstAnchor(state, ours, anchor, mergeFreed);
    state.SetLabel(std::to_string(state.range(0)) + " rows");
    xmlFreeDoc(previous);
    xsltFreeStylesheet(sheet);
    document.Done();
    source.Done();
}
BENCHMARK(BM_RepeatRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
