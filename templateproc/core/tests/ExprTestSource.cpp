/*
 * Answers the expression interface from one parsed document and a few maps that a test fills
 * itself. Eval parses a text, keeps the tree and evaluates it in a frame that points back to this
 * source and its root context; the evaluation then calls Value, Node or Nodes for the texts it
 * meets. Trees, parsed fragments and the null item are kept as members, because callers receive
 * bare pointers into them that are valid only as long as the source lives.
 */
#include "ExprTestSource.h"

#include "templateproc/core/expr/Zep.Funct.Types.h"
#include "templateproc/core/expr/Zep.Functs.Factory.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"

#include <QDateTime>

#include <libxml/tree.h>
#include <libxml/xpath.h>

TExprTestSource::TExprTestSource(const QByteArray &xml, TZelVers version)
    : FDoc(NewDomDocument()), FVersion(version)
{
    // The document must be loaded before its root element is taken. The context only points into
    // it and does not own the node.
    FDoc->LoadXml(xml);
    FRoot.Init();
    FRoot.SourceNode = FDoc->DocumentElement();
}

TExprTestSource::~TExprTestSource() = default;

TExprFrame TExprTestSource::Frame(TParamName param)
{
    // The frame holds the addresses of this source and its root context, so it must not outlive
    // them.
    return {this, &FRoot, param};
}

xmlNode *TExprTestSource::Select(const QString &path)
{
    // Paths start at the document element, even if a test has moved the root context to another
    // node.
    const std::vector<xmlNode *> nodes = SelectNodes(path, FDoc->DocumentElement());
    return nodes.empty() ? nullptr : nodes.front();
}

Functs::TFunctItem *TExprTestSource::Eval(const QString &expr, TParamName param)
{
    FTrees.push_back(TExplorer::Parse(expr, Frame(param)));
    return TExplorer::Evaluate(FTrees.back().get(), nullptr, nullptr, Frame(param));
}

std::vector<xmlNode *> TExprTestSource::SelectNodes(const QString &path, xmlNode *at)
{
    std::vector<xmlNode *> nodes;
    // Returning before the context is created leaves nothing to free.
    if (path.isEmpty())
        return nodes;
    xmlXPathContextPtr context = xmlXPathNewContext(FDoc->Doc());
    context->node = at;
    xmlXPathObjectPtr result =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(path.toUtf8().constData()), context);
    // An expression that cannot be evaluated gives a null result, and one such as count(item)
    // gives a number; both end as an empty list.
    if (result && result->type == XPATH_NODESET && result->nodesetval)
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            nodes.push_back(result->nodesetval->nodeTab[i]);
    // This frees the set of pointers but not the nodes, which belong to the document, so the
    // returned vector stays valid.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return nodes;
}

QString TExprTestSource::Value(const QString &text, const TExprFrame &frame, const QString &)
{
    if (text.isEmpty())
        return {};
    // The two words are taken before XPath sees them; as a path, true would look for an element of
    // that name and give an empty text.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return text;
    const QChar quote = text.front();
    // The next quote of the same kind must be the last character. 'a' yields a, while 'a' = 'b'
    // has an earlier one and goes on to XPath.
    if (text.size() >= 2 && (quote == QLatin1Char('\'') || quote == QLatin1Char('"')) &&
        text.indexOf(quote, 1) == text.size() - 1)
        return text.mid(1, text.size() - 2);
    // An unknown variable gives an empty text here and raises no error.
    if (IsVariable(text))
        return Variables.value(text.mid(1));
    // Counts only the texts that get this far. Words, literals and variables return earlier, and
    // SelectNodes does not count.
    ++XPathCount;
    xmlXPathContextPtr context = xmlXPathNewContext(FDoc->Doc());
    context->node = frame.Context->SourceNode;
    xmlXPathObjectPtr result =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar *>(text.toUtf8().constData()), context);
    QString value;
    if (result) {
        // The cast allocates a new string, to be freed apart from the result. For a node set it is
        // the text of the first node.
        xmlChar *string = xmlXPathCastToString(result);
        value = QString::fromUtf8(reinterpret_cast<const char *>(string));
        xmlFree(string);
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return value;
}

xmlNode *TExprTestSource::Node(const QString &text, const TExprFrame &frame)
{
    const std::vector<xmlNode *> nodes = SelectNodes(text, frame.Context->SourceNode);
    return nodes.empty() ? nullptr : nodes.front();
}

TNodeListRef TExprTestSource::Nodes(const QString &text, const TExprFrame &frame)
{
    auto list = std::make_shared<TXMLDOMNodeList>();
    list->AddNodes(SelectNodes(text, frame.Context->SourceNode));
    return list;
}

QString TExprTestSource::NodeLabel(xmlNode *node, const TExprFrame &)
{
    // The leading colons reach the free function; without them the name would resolve to this
    // member.
    return node && node->type == XML_ELEMENT_NODE ? ::NodeLabel(node) : QString();
}

QString TExprTestSource::FormatValue(const QString &value, TContext *context)
{
    const QVariant typed = TextToVariant(value);
    if ((typed.typeId() == QMetaType::Int || typed.typeId() == QMetaType::Double) &&
        !context->FormatN.isEmpty()) {
        // Only the number of characters after the point matters: 0.00 has size 4 and its point at
        // 1, so 4 - 1 - 1 = 2 decimals and 12.5 becomes 12.50. Without a point there are none.
        const qsizetype point = context->FormatN.indexOf(QLatin1Char('.'));
        const int decimals = point < 0 ? 0 : int(context->FormatN.size() - point - 1);
        return QString::number(typed.toDouble(), 'f', decimals);
    }
    // Index 1 holds the text for true, index 0 the one for false. Values of other types are
    // returned as they came.
    if (typed.typeId() == QMetaType::Bool)
        return context->FormatB[typed.toBool() ? 1 : 0];
    return value;
}

xmlNode *TExprTestSource::ParseXml(const QString &text)
{
    FFragments.push_back(NewDomDocument());
    // A document needs a single root, so the wrapper lets bare text or several elements load. The
    // caller gets the wrapper, not its children.
    FFragments.back()->LoadXml(QStringLiteral("<temp-XML>%1</temp-XML>").arg(text).toUtf8());
    return FFragments.back()->DocumentElement();
}

xmlNode *TExprTestSource::ParseMd(const QString &text)
{
    FFragments.push_back(NewDomDocument());
    // Markdown is not interpreted: the text goes into one paragraph, so *x* keeps its asterisks.
    // Escaping keeps a < in the text from being read as markup.
    FFragments.back()->LoadXml(
        QStringLiteral("<markdown><p>%1</p></markdown>").arg(text.toHtmlEscaped()).toUtf8());
    return FFragments.back()->DocumentElement();
}

bool TExprTestSource::IsVariable(const QString &text)
{
    // A lone dollar sign is not a variable, which also guarantees that a name remains after the
    // first character is cut off.
    return text.size() > 1 && text.front() == QLatin1Char('$');
}

bool TExprTestSource::IsDefined(const QString &text)
{
    return IsVariable(text) && Variables.contains(text.mid(1));
}

bool TExprTestSource::HasValue(const QString &text)
{
    return IsDefined(text) && !IsNullName(Variables.value(text.mid(1)));
}

bool TExprTestSource::ExternRead(const QString &value, QString &text)
{
    // On a miss the caller's text is left untouched.
    if (!Plugin.contains(value))
        return false;
    text = Plugin.value(value);
    return true;
}

void TExprTestSource::AddTerm(TTermType type, TParamName param, const QString &value, const QString &result)
{
    Terms.push_back({type, param, value, result});
}

const Functs::TFunctTable &TExprTestSource::Functions()
{
    return Functs::TFunctFactory::Builtins();
}

Functs::TFunctItem *TExprTestSource::NullItem(const TExprFrame &frame)
{
    // The item is built from the frame of the first request; later frames are ignored, so null
    // results of one source can be compared by pointer.
    if (!FNull)
        FNull = std::make_unique<TNull>(frame);
    return FNull.get();
}
