// Walking an XHTML template of about 10 MB with a content rule on every hundredth element, beside
// libxml2's parse of the same document.
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/rules/Zep.Cycle.h"
#include "templateproc/rules/Zep.Output.Intf.h"

#include "AnchorTiming.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

// Rows of a table and paragraphs with inline markup; every hundredth element carries a content rule.
QByteArray TemplateText()
{
    QByteArray text =
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><head><title>T</title>"
        "</head><body>";
    // The count runs on across rows, and the html, head, title and body tags are not in it. A row
    // opens ten elements (div, p, b, span, table, tr and four td), so element 100 is the last td
    // of row 9, and the rule then falls on the last td of every tenth row.
    int elements = 0;
    const auto open = [&](const char *name) {
        text += '<';
        text += name;
        if (++elements % 100 == 0)
            text += " zel:content=\"name\"";
        text += '>';
    };
    // The size is tested only between rows, so the text ends slightly above the limit but with
    // every row closed, which keeps it well-formed.
    for (int row = 0; text.size() < 10'000'000; ++row) {
        open("div");
        open("p");
        text += "Zeile " + QByteArray::number(row) + " mit ";
        open("b");
        text += "fettem</b> und ";
        open("span");
        text += "weiterem Text</span></p>";
        open("table");
        open("tr");
        for (int cell = 0; cell < 4; ++cell) {
            open("td");
            text += QByteArray::number(row * 4 + cell) + "</td>";
        }
        text += "</tr></table></div>\n";
    }
    return text + "</body></html>";
}

class TNoOutput : public IOutput
{
public:
    TShowError ShowError() const override { return seAll; }
};

void BM_RuleWalk(benchmark::State &state)
{
    static const QByteArray text = TemplateText();
    QTemporaryDir dir;
    TSession session;
    session.TemplatePath().SetByCall(dir.path());
    session.ZelPrefix = QStringLiteral("zel");
    session.MimeType = mimeHtml;
    TSource source(session);
    source.Init();
    source.AddValue(QStringLiteral("<data><name>Anna</name></data>"), QString());
    TNoOutput output;
    // Parsing belongs to the timed work here as it does in the anchor, so what this adds over the
    // anchor is the cost of setting up and walking.
    auto ours = [&] {
        TXMLDOMDocument doc;
        doc.SetPreserveWhiteSpace(true);
        doc.LoadXml(text);
        TContext root;
        root.Init();
        // The element added above is reached below the source element; relative names in the
        // rules, such as "name", start from it.
        root.SourceNode = source.Document().SelectSingleNode(QStringLiteral("/source/data"));
        root.HtmlNode = doc.DocumentElement();
        auto shuttle = std::make_unique<TShuttle>();
        // The shuttle takes plain addresses of locals. The cycle that owns it is declared after
        // them and is therefore destroyed first.
        shuttle->Doc = &doc;
        shuttle->Source = &source;
        shuttle->Session = &session;
        shuttle->Output = &output;
        TCycle cycle(std::move(shuttle));
        cycle.Transform(root);
    };
    auto anchor = [&] {
        TXMLDOMDocument doc;
        doc.SetPreserveWhiteSpace(true);
        doc.LoadXml(text);
        benchmark::DoNotOptimize(doc.DocumentElement());
    };
    TimeAgainstAnchor(state, ours, anchor);
    state.SetLabel(std::to_string(text.size() / 1000) + " kB");
    source.Done();
}
BENCHMARK(BM_RuleWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
