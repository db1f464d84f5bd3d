// The sort function of the template language over a node list, against a plain stable sort of the same
// keys.
#include "templateproc/core/expr/Zep.Functs.Nodes.h"
#include "templateproc/core/expr/Zep.Functs.Parser.h"
#include "templateproc/core/tests/ExprTestSource.h"

#include "AnchorTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

namespace {

// A document of count "item" elements, each with a "name" child holding a number of up to six digits
// (duplicates included), made once per count.
TExprTestSource &Items(int count)
{
    static std::map<int, std::unique_ptr<TExprTestSource>> made;
    auto &source = made[count];
    if (!source) {
        std::mt19937 random(7u);
        std::uniform_int_distribution<int> names(0, 999999);
        QByteArray xml = "<data>";
        for (int i = 0; i < count; ++i)
            xml += "<item><name>" + QByteArray::number(names(random)) + "</name></item>";
        xml += "</data>";
        source = std::make_unique<TExprTestSource>(xml);
    }
    return *source;
}

// The keys as the anchor sorts them: the number of each item's name with the item's place.
std::vector<std::pair<int, int>> Keys(TExprTestSource &source, int count)
{
    std::vector<std::pair<int, int>> keys;
    keys.reserve(size_t(count));
    const TNodeListRef names = source.Nodes(QStringLiteral("item/name"), source.Frame());
    for (int i = 0; i < names->length(); ++i)
        keys.emplace_back(NodeText(names->item(i)).toInt(), i);
    return keys;
}

} // namespace

// Argument: the number of items. The anchor is std::stable_sort of the same keys, read beforehand; the
// time per item at 1,000 and 100,000 items shows the growth.
static void BM_SortItemsByName(benchmark::State &state)
{
    const int count = int(state.range(0));
    TExprTestSource &source = Items(count);
    const std::vector<std::pair<int, int>> keys = Keys(source, count);
    const TExprFrame frame = source.Frame();
    TimeAgainstAnchor(
        state,
        [&] {
            const Functs::TItemPtr root = Functs::TParser::Execute(QStringLiteral("sort{item||name}"), frame);
            benchmark::DoNotOptimize(root->Evaluate(frame.Context)->GetCount());
        },
        [&] {
            std::vector<std::pair<int, int>> sorted = keys;
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            benchmark::DoNotOptimize(sorted.data());
        });
    state.counters["ours_ns_per_item"] = state.counters["ours_us"] * 1000.0 / count;
    state.counters["anchor_ns_per_item"] = state.counters["anchor_us"] * 1000.0 / count;
}
BENCHMARK(BM_SortItemsByName)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"items"})
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000);

// The ordering alone: the typed keys of the same items sorted by CompareKeys with the place as tie
// breaker, as the sort function orders its node items, against std::stable_sort of the plain numbers.
static void BM_SortTypedKeys(benchmark::State &state)
{
    const int count = int(state.range(0));
    const std::vector<std::pair<int, int>> keys = Keys(Items(count), count);
    std::vector<std::pair<Functs::TKeys, int>> typed;
    for (const auto &[key, place] : keys)
        typed.push_back({{QVariant(key)}, place});
    const Functs::TOrders orders{oAscending};
    TimeAgainstAnchor(
        state,
        [&] {
            auto sorted = typed;
            std::sort(sorted.begin(), sorted.end(), [&](const auto &a, const auto &b) {
                const int result = Functs::CompareKeys(a.first, b.first, orders);
                return result != 0 ? result < 0 : a.second < b.second;
            });
            benchmark::DoNotOptimize(sorted.data());
        },
        [&] {
            std::vector<std::pair<int, int>> sorted = keys;
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            benchmark::DoNotOptimize(sorted.data());
        });
    state.counters["ours_ns_per_item"] = state.counters["ours_us"] * 1000.0 / count;
    state.counters["anchor_ns_per_item"] = state.counters["anchor_us"] * 1000.0 / count;
}
BENCHMARK(BM_SortTypedKeys)->Unit(benchmark::kMillisecond)->ArgNames({"items"})->Arg(1000)->Arg(100000);
