// Expressions of language 1.0 are scanned and evaluated in one pass. Evaluating any text against a small
// document must end in a value or in the language's own error (or a value error of a look-up), never in a
// crash or a hang.
#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/expr/Zep.Funct.Types.h"
#include "templateproc/core/expr/Zep.Functs.Factory.h"
#include "templateproc/core/expr/Zep.Legacy.Scan.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"

#include "foundation/xml/XmlDom.h"

#include <libxml/tree.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Paths are element names below the source node; "$name" variables exist for "$a" only.
class TFuzzSource : public IExprSource
{
public:
    // The lookup goes through Node, and the result is built from the element's name, not its
    // content: from b, "c" gives "vc" although the element holds 1. A miss gives a null string
    // instead of an error, and so does "$a", since no element has that name.
    QString Value(const QString &text, const TExprFrame &frame, const QString &) override
    {
        xmlNode *node = Node(text, frame);
        return node ? QStringLiteral("v") + NodeName(node) : QString();
    }
    xmlNode *Node(const QString &text, const TExprFrame &frame) override
    {
        // Must come before the loop, which reads the source node's children.
        if (!frame.Context->SourceNode)
            return nullptr;
        // The whole text is compared with the names of direct children, and the first match wins:
        // from b, "price" finds the element holding 2, while "b/c" finds nothing.
        for (xmlNode *child = frame.Context->SourceNode->children; child; child = child->next)
            if (NodeName(child) == text)
                return child;
        return nullptr;
    }
    TNodeListRef Nodes(const QString &text, const TExprFrame &frame) override
    {
        // A miss returns an empty list, not a null reference; a hit returns exactly one node.
        auto list = std::make_shared<TXMLDOMNodeList>();
        if (xmlNode *node = Node(text, frame))
            list->AddNode(node);
        return list;
    }
    // The leading colons are needed: inside the class the plain name finds this two-argument
    // member and hides the free function.
    QString NodeLabel(xmlNode *node, const TExprFrame &) override { return ::NodeLabel(node); }
    QString FormatValue(const QString &value, TContext *) override { return value; }
    xmlNode *ParseXml(const QString &) override { return nullptr; }
    xmlNode *ParseMd(const QString &) override { return nullptr; }
    bool IsVariable(const QString &text) override { return text.startsWith(QLatin1Char('$')); }
    bool IsDefined(const QString &text) override { return text == QLatin1String("$a"); }
    bool HasValue(const QString &text) override { return IsDefined(text); }
    bool ExternRead(const QString &, QString &) override { return false; }
    TZelVers Version() override { return vers10; }
    int DebugSwitches() override { return 0; }
    bool HasReport() override { return true; }
    void AddTerm(TTermType, TParamName, const QString &, const QString &) override {}
    Functs::TFunctItem *NullItem(const TExprFrame &) override { return nullptr; }
    const Functs::TFunctTable &Functions() override { return Functs::TFunctFactory::Builtins(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Parsed at the first input and shared by all later ones.
    static const auto document = [] {
        auto doc = NewDomDocument();
        doc->LoadXml("<a><b><c>1</c><price>2</price></b><price>3</price><true/></a>");
        return doc;
    }();
    static TFuzzSource source;
    TContext outer;
    outer.Init();
    outer.SourceNode = document->DocumentElement();
    TContext inner(&outer);
    // The XML text has no white space between its tags, so the first child is the element b and
    // not a text node.
    inner.SourceNode = document->DocumentElement()->children;
    inner.HtmlNode = document->DocumentElement();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        TLegScanner scanner(TExprFrame{&source, &inner, parValue});
        TExprItem item = scanner.Evaluate(text).Item;
        // Inside the try as well, because looking up the resulting item may raise the same errors
        // as evaluating.
        scanner.LookUp(item);
    } catch (const EFunctError &) {
    } catch (const EZelError &) {
        // No context that many levels out.
    }
    // Checked after the try, so the context must stand on b again even when the evaluation ended
    // in an error.
    if (inner.SourceNode != document->DocumentElement()->children)
        std::abort();
    return 0;
}
