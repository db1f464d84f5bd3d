// Opening 500 measurement files into the express series (the list loads them, the measurement list takes
// them, validates them against the points and sizes both lists alike) against loading the same files with
// the measurement loader alone. The goal: at most 1.5 times the loader's time.

#include "AlternateTiming.h"

#include "measurement/Files.Meas.h"
#include "measurement/Rows.h"
#include "resultdb/Data.SchemaXml.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.XmlBuild.h"
#include "series/Series.Common.h"
#include "series/Series.Expr.Sync.h"
#include "series/tests/SeriesSample.h"

#include <QStringList>

namespace {

constexpr int FileCount = 500;
constexpr auto Clock = BenchTiming::TClock::Wall;

void BM_OpenExpressSeries(benchmark::State &state)
{
    TSampleFolder folder;
    QStringList files;
    for (int k = 1; k <= FileCount; ++k)
        files << SaveSample(folder.Path(QStringLiteral("m%1.qzdx").arg(k)), {.Block = k, .MessNum = 1});
    TXmlToSchema toSchema;
    toSchema.Reader().LoadXml(MorvelDataSchemaXml());
    const std::unique_ptr<TSchema> schema = toSchema.BuildSchema();
    TSeriesExpr series(std::make_unique<TSerialCommon>(tmExpress, false, *schema));
    series.CreateRule(richtKfz1);
    series.LoadTemplate(QString());

    BenchTiming::Alternate(
        state,
        [&] {
            return BenchTiming::Seconds(Clock, [&] {
                TSyncList list;
                list.LoadFiles(files);
                series.LoadMeasures(list);
                benchmark::DoNotOptimize(series.DataList().Count());
            });
        },
        [&] {
            return BenchTiming::Seconds(Clock, [&] {
                for (const QString &file : files) {
                    TMeasFile loaded(file);
                    benchmark::DoNotOptimize(loaded.Rows().Count());
                }
            });
        });
    series.CloseSeries();
}

} // namespace

BENCHMARK(BM_OpenExpressSeries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
