#pragma once

#include "templateproc/core/Zep.Context.h"
#include "templateproc/core/Zep.Source.Expr.h"
#include "templateproc/core/Zep.Store.h"
#include "templateproc/core/Zep.XsltEval.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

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

// A value text of a rule parameter that could not be evaluated; Reason is the message of the cause.
class EValError : public EZelError
{
public:
    static constexpr HRESULT Code = HRESULT(0x80040207u);
    EValError(const QString &value, const QString &param, std::exception_ptr inner);
    int ErrorCode() const override { return Code; }
    const QString &Value() const { return FValue; }
    const QString &Reason() const { return FReason; }
    const QString &Param() const { return FParam; }

private:
    QString FValue;
    QString FReason;
    QString FParam;
};

// The place of an evaluation as the client's source handler sees it; valid during the handler call.
class TEventInfo : public IZelInfo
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
        : TStore(session), FEvaluator([this](const QString &path) { return InSourceFolder(path); })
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
    // Whether the file exists inside the session's source folder, links and ".." resolved.
    bool InSourceFolder(const QString &path);
    // A term of the frame's parameter into the session's transformation report; only call with one.
    void ReportTerm(TTermType type, const TFrame &frame, const QString &value, const QString &result);

    TXsltEvaluator FEvaluator;
    std::unique_ptr<TEventInfo> FEventInfo;
    std::vector<std::unique_ptr<TXMLDOMDocument>> FFragments;
    TSourceExpr FExpressions{*this};
};

// The type of a source text: empty gives null; a text starting with '+', '-' or a digit an ISO date and
// time, a 32-bit integer or a number (a single ',' or '.' as decimal point, ',' between groups of three
// digits before a '.' or the end as thousands separator); "false"/"False"/"FALSE" and the three forms of
// "true" a Boolean; anything else stays text.
QVariant TextToVariant(const QString &text);
// "yyyy-mm-dd", optionally with 'T' or a blank and "hh:nn", ":ss", ".zzz"; or a time of day "hh:nn",
// ":ss", ".zzz" (on 1899-12-30, the day count 0 of dates). Only valid dates and times.
bool TryIsoToDateTime(const QString &text, QDateTime &value);
