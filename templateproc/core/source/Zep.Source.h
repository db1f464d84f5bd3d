#pragma once

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/base/Zep.TextValue.h"
#include "templateproc/core/importers/Zep.Importers.h"
#include "templateproc/core/source/Zep.Source.Expr.h"
#include "templateproc/core/store/Zep.Store.h"
#include "templateproc/core/xml/Zep.XsltEval.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <vector>

class TSource;

// What every evaluation carries: the store, the element context and the rule parameter being evaluated
// (for messages).
struct TFrame
{
    TSource *Source = nullptr;
    TContext *Context = nullptr;
    QString Param;
};

// The place of an evaluation as the client's source handler sees it; valid during the handler call.
class TEventInfo final : public IZelInfo
{
public:
    void Point(const TFrame &frame) { FFrame = frame; }
    QString GetRule() override;
    xmlNode *GetSource() override;
    QString GetPath() override;
    QVariant Parameter(const QString &name, const QVariant &dflt) override;
    QVariant Variable(const QString &name, const QVariant &dflt) override;
    QVariant Value(const QString &expression, const QVariant &dflt) override;
    void Error(const QString &message) override;

private:
    TFrame FFrame;
};

// The data store as expressions see it: value texts (quoted literals, "true"/"false", variables, XPath
// evaluated through an XSLT value-of on the context's source node), node selections, output formatting
// of values and parsing of XML fragments. Compiled stylesheets are cached per stylesheet text.
class TSource : public TStore
{
public:
    // Stylesheets of value texts read only files inside the session's source folder.
    explicit TSource(TSession &session)
        : TStore(session, BuiltinImporters()),
          FEvaluator([this](const QString &path) { return InSourceFolder(path); })
    {}

    // The store as the expression language's source.
    IExprSource &Expressions() { return FExpressions; }

    // The text of a value text; the client's source handler may answer it first. Every failure is
    // raised as EValError.
    QString Value(const QString &value, const TFrame &frame, const QString &filter = QString());
    // A value text without the client: literals, "true"/"false", variables, else XPath.
    QString EvaluateText(const QString &text, const TFrame &frame, const QString &match);
    // The string value of the XPath expression on the node, with the store's variables and namespaces.
    QString SelectText(const QString &expression, xmlNode *context, const QString &match);
    // The first node, or all nodes, the expression (after variable substitution) selects from the
    // context's source node.
    xmlNode *Node(const QString &value, const TFrame &frame);
    std::vector<xmlNode *> Nodes(const QString &value, const TFrame &frame);
    // The first of "id", "label", "name", "zel:name" of an element.
    QString NodeLabel(xmlNode *node, const TFrame &frame);
    // The output text of a value by the context's formats.
    QString FormatValue(const QString &value, const TContext &context) const;
    // The fragment below a wrapper element "temp-XML" of a document the source keeps until Done.
    xmlNode *ParseXml(const QString &value);
    // The element "markdown" the Markdown importer makes of the text, in a document the source keeps until
    // Done; not added to the store.
    xmlNode *ParseMd(const QString &value);
    // The stylesheet that SelectText evaluates.
    QString StylesheetText(const QString &expression, const QString &match);

    void Done() override;

protected:
    void DocumentChanged() override { FEvaluator.Clear(); }

private:
    // The context's source node; the store document when there is none.
    xmlNode *ContextNode(const TFrame &frame);
    // The key of the stylesheet of an expression without a variable, which that expression, the match and
    // the namespaces determine.
    QString StylesheetKey(const QString &expression, const QString &match);
    // Whether the file exists inside the session's source folder, links and ".." resolved.
    bool InSourceFolder(const QString &path);
    // A term of the frame's parameter into the session's transformation report; only call with one.
    void ReportTerm(TTermType type, const TFrame &frame, const QString &value, const QString &result);

    // The keys most recently made, with what they were made of.
    struct TStylesheetKey
    {
        QString Expression;
        QString Match;
        QString Namespaces;
        QString Key;
    };

    TXsltEvaluator FEvaluator;
    std::array<TStylesheetKey, 4> FRecentKeys;
    std::size_t FNextKey = 0;
    std::unique_ptr<TEventInfo> FEventInfo;
    std::vector<std::unique_ptr<TXMLDOMDocument>> FFragments;
    TSourceExpr FExpressions{*this};
};
