// A result of 20 pages made into a PDF by the template output (the run, the off-screen browser made for
// the result, the engine's PDF and its document information), beside a bare printToPdf of the same
// HTML in a browser that stays loaded. Wall time: the engine renders in processes of its own.
#include "templateproc/browser/BrowserUtils.Engine.h"
#include "templateproc/browser/BrowserUtils.h"
#include "templateproc/core/media/PageSetup.h"
#include "templateproc/core/media/Zep.Media.h"
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/document/Zep.Document.h"
#include "templateproc/output/Zep.Output.h"

#include "AlternateTiming.h"

#include <benchmark/benchmark.h>

#include <QIODevice>
#include <QPdfDocument>
#include <QTemporaryDir>

namespace {

// The engine reads its switches when the application object is made, in the common main.
const bool HeadlessEngine = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareHeadlessEngine();
    return true;
}();

constexpr int Pages = 20;

QString TwentyPages()
{
    QString pages;
    for (int page = 1; page <= Pages; ++page) {
        pages += QStringLiteral("<div style=\"page-break-after:always\"><h1>Seite %1</h1>").arg(page);
        for (int line = 1; line <= 30; ++line)
            pages += QStringLiteral("<p>Messung %1.%2: Schließkraft 123,4 N, Weg 5,67 mm, in Ordnung</p>")
                         .arg(page)
                         .arg(line);
        pages += QStringLiteral("</div>");
    }
    return QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><head>"
                          "<title zel:content=\"'Bericht'\">x</title></head><body>") +
           pages + QStringLiteral("</body></html>");
}

void BM_OutputPdf(benchmark::State &state)
{
    benchmark::DoNotOptimize(HeadlessEngine);
    QTemporaryDir dir;
    TSession session;
    TSource source(session);
    TInclude include(session);
    TDocument document(session, source, include);
    TOutput output(session, source, document, include);
    source.Init();
    document.Init();
    document.SetOutput(&output);
    output.CreateFiles = cfNever;
    session.TargetName().SetByCall(dir.filePath(QStringLiteral("bericht.pdf")));
    const QString text = TwentyPages();

    document.SetText(text);
    document.Execute();
    const QString html = QString::fromUtf8(document.Output().Result());
    TBrowser bare;
    qint64 pdfBytes = 0;
    BenchTiming::Alternate(
        state,
        [&] {
            document.SetText(text);
            const double seconds =
                BenchTiming::Seconds(BenchTiming::TClock::Wall, [&] { document.Execute(); });
            pdfBytes = output.Target()->Size();
            return seconds;
        },
        [&] {
            return BenchTiming::Seconds(BenchTiming::TClock::Wall, [&] {
                bare.LoadFromText(html);
                benchmark::DoNotOptimize(bare.PdfData(session.PageSetup()));
            });
        });
    state.counters["pdf_kb"] = double(pdfBytes) / 1024.0;
    QPdfDocument pdf;
    pdf.load(output.Target()->AsStream().get());
    state.counters["pages"] = pdf.pageCount();
    document.SetOutput(nullptr);
}
BENCHMARK(BM_OutputPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
