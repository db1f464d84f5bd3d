// Evaluating XPath value texts of templates against a data store of about 10 MB, beside the same
// expressions evaluated through libxml2's XPath directly.
#include "templateproc/core/source/Zep.Source.h"

#include "AnchorTiming.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// With ten expressions taken in turn, each one is evaluated 10,000 times per pass.
constexpr int Evaluations = 100000;

// Expressions as templates write them against one order.
const char *const Expressions[] = {
    "@id",
    "customer/name",
    "sum(item/@price)",
    "count(item) > 2",
    "concat(@id, ' / ', customer/city)",
    "item[last()]/@sku",
    "string-length(customer/name)",
    "item[@qty > 3][1]/@sku",
    "number(@total) * 1.19",
    "normalize-space(note)",
};

// Orders with a customer, a note and five items each, about 10 MB as text.
QByteArray StoreText()
{
    // The fixed seed gives the same sequence on every run, so figures of different runs rest on
    // the same store.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> price(100, 99999);
    std::uniform_int_distribution<int> quantity(1, 9);
    QByteArray text = "<orders>";
    for (int order = 0; text.size() < 10'000'000; ++order) {
        // Names repeat after 977 orders and cities after 61, so order 977 is "Kunde 0" again. The
        // runs of blanks in the note give normalize-space something to collapse.
        text += "<order id=\"" + QByteArray::number(order) + "\" total=\"" +
                QByteArray::number(price(random)) + "\"><customer><name>Kunde " +
                QByteArray::number(order % 977) + "</name><city>Stadt " + QByteArray::number(order % 61) +
                "</city></customer><note>  Lieferung   bis Freitag  </note>";
        // Item numbers continue across orders: order 3 gets A-15 to A-19. Prices are divided by
        // 100.0 and lie between 1 and 999.99, while the order's total stays a whole number.
        for (int item = 0; item < 5; ++item)
            text += "<item sku=\"A-" + QByteArray::number(order * 5 + item) + "\" price=\"" +
                    QByteArray::number(price(random) / 100.0) + "\" qty=\"" +
                    QByteArray::number(quantity(random)) + "\"/>";
        text += "</order>";
    }
    return text + "</orders>";
}

// The member order matters: Source is built from Session, and members are destroyed in reverse, so
// Session and the directory outlive it. Orders holds plain pointers into the document of Source
// and is valid only as long as that document keeps those nodes.
struct TBenchStore
{
    QTemporaryDir Dir;
    TSession Session;
    TSource Source{Session};
    std::vector<xmlNode *> Orders;

    TBenchStore()
    {
        Session.TemplatePath().SetByCall(Dir.path());
        Source.Init();
        Source.AddValue(QString::fromUtf8(StoreText()), QString());
        Orders = Source.Document().SelectNodes(QStringLiteral("/source/orders/order"));
    }
    ~TBenchStore() { Source.Done(); }
};

TBenchStore &Store()
{
    // Built on the first call and kept until the program exits, so the store is filled once,
    // before any timing starts.
    static TBenchStore store;
    return store;
}

// The order that evaluation i runs on: spread over the whole store.
xmlNode *OrderFor(const TBenchStore &store, int i)
{
    // Stepping by the prime 7919 reaches every order before one repeats, unless the number of
    // orders is a multiple of it. Neighbouring evaluations thus land far apart instead of on
    // adjacent nodes.
    return store.Orders[(std::size_t(i) * 7919u) % store.Orders.size()];
}

void BM_SourceValue(benchmark::State &state)
{
    TBenchStore &store = Store();
    constexpr int expressionCount = int(std::size(Expressions));
    std::vector<QString> expressions;
    for (const char *expression : Expressions)
        expressions.push_back(QString::fromLatin1(expression));
    TContext context;
    context.Init();
    // The frame keeps the address of the context, so setting SourceNode in the loop is enough to
    // move the next evaluation to another order.
    TFrame frame{&store.Source, &context, QStringLiteral("select")};
    auto ours = [&] {
        for (int i = 0; i < Evaluations; ++i) {
            context.SourceNode = OrderFor(store, i);
            benchmark::DoNotOptimize(store.Source.Value(expressions[i % expressionCount], frame));
        }
    };
    // The store compiles an expression once and keeps it; so does the anchor, outside its timing.
    xmlDoc *doc = store.Source.Document().Doc();
    // Each compiled expression is paired with its libxml2 free function, so the vector releases
    // them all when the benchmark returns.
    std::vector<std::unique_ptr<xmlXPathCompExpr, decltype(&xmlXPathFreeCompExpr)>> compiled;
    for (const char *expression : Expressions)
        compiled.emplace_back(xmlXPathCompile(BAD_CAST expression), xmlXPathFreeCompExpr);
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> query(xmlXPathNewContext(doc),
                                                                           xmlXPathFreeContext);
    auto anchor = [&] {
        for (int i = 0; i < Evaluations; ++i) {
            // One XPath context serves all evaluations; only its node changes, and that node comes
            // from the same document the context was created for.
            query->node = OrderFor(store, i);
            xmlXPathObject *result = xmlXPathCompiledEval(
                compiled[static_cast<std::size_t>(i % expressionCount)].get(), query.get());
            // The cast turns numbers, booleans and node sets alike into text, a node set giving
            // its first node's string. It is a separate allocation from the result, so both are
            // freed in each round.
            xmlChar *text = xmlXPathCastToString(result);
            benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char *>(text)));
            xmlFree(text);
            xmlXPathFreeObject(result);
        }
    };
    TimeAgainstAnchor(state, ours, anchor);
    state.SetLabel(std::to_string(store.Orders.size()) + " orders");
}
BENCHMARK(BM_SourceValue)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
