// Writing the protocol of a five-row measurement as a PDF file against drawing the same page into a
// picture.
#include "app/paint/Paint.Protokoll.h"
#include "measurement/Rule.Result.h"

#include "AnchorTiming.h"
#include "MainWindowSample.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// A measurement of five rows with its charts, as the main window holds it when it prints.
struct TMeasurement : TMainWindowSample
{
    TMeasurement() : TMainWindowSample(5, 3000, MeasSample::TTravel::Beside, QSize(1200, 700)) {}

    // The protocol with the properties, the error text and a remark in rich text.
    std::unique_ptr<TPaintProtokoll> Protocol() const
    {
        auto protocol = std::make_unique<TPaintProtokoll>(
            Rule->Valid, Charts.get(), Charts->Avail(StandardChartStyle(Rule->Richtlinie()), 5),
            TResults::CreateFromRule(*Rule));
        TPropList &list = protocol->PropList();
        list.Add(QStringLiteral("Rule"), QStringLiteral("§ 35 e Abs.5 StVZO"));
        list.Add(QStringLiteral("Error"),
                 QStringLiteral("Die maximal zulässige Effektivkraft wurde überschritten."));
        for (const char *name :
             {"Prüfer", "Kunde", "Fahrzeug", "Tür", "Prüfung", "Messart", "Messpunkt", "Datum"})
            list.Add(QString::fromUtf8(name), QString::fromUtf8(name) + QLatin1Char(':'),
                     QStringLiteral("Wert von ") + QString::fromUtf8(name));
        list.Add(QStringLiteral("File"), QStringLiteral("Datei:"), MeasSample::WorkPath("Tür.qzdx"));
        list.Add(QStringLiteral("Note"),
                 QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Schlie\\'dfkante "
                                "{\\b nachstellen} und erneut messen\\par}"));
        return protocol;
    }
};

} // namespace

// The protocol as a PDF file at 600 dpi against the same page drawn into a picture at 150 dpi (the
// anchor): both draw the same vector page, so the PDF should cost at most three times the picture. The
// picture is drawn into one image again and again, so that the anchor's figure is the drawing, not the
// first touch of a new image's pixels.
static void BM_ProtocolPdf(benchmark::State &state)
{
    const TMeasurement measurement;
    const std::unique_ptr<TPaintProtokoll> pdf = measurement.Protocol();
    const std::unique_ptr<TPaintProtokoll> picture = measurement.Protocol();
    const QString file = MeasSample::WorkPath("Protokoll.pdf");
    QImage image;
    TimeAgainstAnchor(
        state, [&] { pdf->ExportPdf(file); },
        [&] {
            picture->RenderBitmap(image);
            benchmark::DoNotOptimize(image.constBits());
        });
    // The wait a user feels: a page of the PDF file (thread time; the file is not forced to the disk).
    const double pages = std::max(pdf->Pages(), 1);
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] = state.counters["ours_us"] / 1e3 / pages;
}
BENCHMARK(BM_ProtocolPdf)->Unit(benchmark::kMillisecond);
