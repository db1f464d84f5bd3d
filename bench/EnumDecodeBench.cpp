#include "foundation/base/ClassesX.Enums.h"

#include <benchmark/benchmark.h>

namespace {

MORV_ENUM(TBenchZustand, bzNone, bzBusy, bzError, bzLowBat, bzCharging, bzCalibrated, bzLocked, bzOverload,
          bzRemote, bzSleep);
using TBenchZustandStrings = TEnumStrings<TBenchZustand, TEnumFilterPrefix>;

class TCaseless : public TEnumFilterPrefix
{
public:
    TEnumFindOptions Options() const override { return {efoDefaultEmpty}; }
};
using TCaselessStrings = TEnumStrings<TBenchZustand, TCaseless>;

} // namespace

// Log viewers, files and the registry decode enumeration texts in bulk; a case-insensitive table pays for
// lower-casing every text.
template <class Table>
static void BM_DecodeText(benchmark::State &state)
{
    const QString texts[] = {QStringLiteral(" Overload"), QStringLiteral("Busy"), QStringLiteral("Sleep")};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Table::Decode(texts[i]));
        i = (i + 1) % std::size(texts);
    }
}
BENCHMARK_TEMPLATE(BM_DecodeText, TBenchZustandStrings);
BENCHMARK_TEMPLATE(BM_DecodeText, TCaselessStrings);
