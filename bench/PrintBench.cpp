// Writing the protocol of a five-row measurement as a PDF file against drawing the same page into a
// picture.
#include "app/paint/Main.Charts.h"
#include "app/paint/Paint.Protokoll.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Result.h"
#include "measurement/tests/MeasSample.h"

#include "AnchorTiming.h"

#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A measurement of five rows with its charts, as the main window holds it when it prints.
struct TMeasurement
{
    PRule Rule;
    TRows Rows;
    QWidget Panel;
    std::unique_ptr<TChartManager> Charts;

    TMeasurement()
    {
        MeasSample::WorkFolder();
        Rule = TRule::CreateRule(richtKfz1);
        MeasSample::Fill(*Rule, Rows, 5, 3000);
        Panel.resize(1200, 700);
        Charts = std::make_unique<TChartManager>(&Panel, nullptr);
        Charts->EnterRows(Rule, Rows);
        Charts->AdjustAxis(*Rule);
        Charts->SwitchMulti();
    }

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
// anchor): both draw the same vector page, so the PDF should cost at most three times the picture.
static void BM_ProtocolPdf(benchmark::State &state)
{
    const TMeasurement measurement;
    const std::unique_ptr<TPaintProtokoll> pdf = measurement.Protocol();
    const std::unique_ptr<TPaintProtokoll> picture = measurement.Protocol();
    const QString file = MeasSample::WorkPath("Protokoll.pdf");
    TimeAgainstAnchor(
        state, [&] { pdf->ExportPdf(file); }, [&] { benchmark::DoNotOptimize(picture->RenderBitmap()); });
}
BENCHMARK(BM_ProtocolPdf)->Unit(benchmark::kMillisecond);
