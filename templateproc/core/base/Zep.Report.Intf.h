#pragma once

#include "templateproc/core/base/Zep.Param.Types.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>

class IRule;
class TContext;
class TSession;
class TXMLDOMDocument;

// The run logs as the session, the expression language and the data store see them. Each log is an XML
// document of its own; the owner holds it through std::unique_ptr, everyone else through plain pointers.
// Used by the thread of the run only.

// The kind of a term in the transformation report; written without "term", first letter lowered.
MORV_ENUM(TTermType, termParam, termTrans, termEval, termConv, termExt, termParse, termError);
using TTermTypeStrings = TEnumStrings<TTermType, TEnumFilterPrefixLow>;

// What every log offers.
class ISiteLog
{
public:
    virtual ~ISiteLog() = default;
    // Merges the document of a log of the same kind, as a nested run leaves it.
    virtual void Include(const TXMLDOMDocument &other) = 0;
    // Saves the log into the session's report folder, when there is one and the session allows it.
    virtual void SaveToLogFile(const QString &fileName) = 0;
    // Saves "Debug NAME.xml" into the report folder when the session has that debug switch set.
    virtual void SaveToDebugFile(int debugSwitch, const QString &name) = 0;
    // The log's document, brought up to date.
    virtual TXMLDOMDocument &Report() = 0;
    // Renders the log into HTML through a nested run of the processor, with the template of the log's
    // store or the built-in one; andSave writes the page as the store's file into the report folder. The
    // page goes to the store's browser control when the store shows it (ShowReport).
    virtual void BuildHtml(bool andSave) = 0;
    // The rendered HTML page, rendered first (with the template, else the built-in one) when none is held;
    // nullptr when it cannot be rendered. Nothing is written.
    virtual TXMLDOMDocument *HtmlReport(const QString &templateName) = 0;
};

// What a nested run needs to render a log into an HTML page.
struct TLogPage
{
    TSession &Session;
    const TXMLDOMDocument &Log;
    // A file, resource name ("res://NAME") or URL.
    QString Template;
    // The file the page is written to; empty for none.
    QString Target;
    // The session level of the nested run.
    int Level = 0;
    // The browser control that shows the page; nullptr for none.
    QObject *Browser = nullptr;
};

// The transformation report: visited template nodes, the rules applied there, their values and targets
// and the terms of their expressions.
class IReport : public virtual ISiteLog
{
public:
    // A new item for the context's output node, unless it is the node entered last.
    virtual void EnterNode(const TContext &context) = 0;
    virtual void LeaveNode() = 0;
    // A new rule below the current item; nothing without one.
    virtual void EnterRule(IRule &rule) = 0;
    virtual void LeaveRule() = 0;
    // The next four do nothing without a current rule.
    virtual void RuleValue(const QString &value) = 0;
    // Nothing when both texts are empty.
    virtual void RuleValues(const QString &name, const QString &value) = 0;
    virtual void RuleIndexValue(const QString &index, const QString &value) = 0;
    virtual void RuleTarget(const QString &value) = 0;
    // A term of a parameter of the current rule; kept only for error terms and for values that are not
    // empty and differ from their result.
    virtual void AddTerm(TTermType type, TParamName param, const QString &value, const QString &result) = 0;
    // The error at the current rule, else at the current item; nothing without an item.
    virtual void Error(const std::exception &error) = 0;
};

// The errors of a run, with rule, node path and detail lines.
class IErrorLog : public virtual ISiteLog
{
public:
    virtual void Clear() = 0;
    virtual bool HasErrors() const = 0;
    // An error was entered without a context (outside the walk over the template).
    virtual bool FatalError() const = 0;
    // The errors entered, summaries of a run not counted.
    virtual int Count() const = 0;
    // context may be null. An abort as the first entry is ignored, so a run stopped by the user leaves no
    // error.
    virtual void Enter(const std::exception &error, const TContext *context) = 0;
    // An error of the media provider with all lines of details.
    virtual void AddProvError(const QString &error, const QStringList &details) = 0;
};

// The files a run and its nested runs wrote.
class ISessionLog : public virtual ISiteLog
{
public:
    virtual void Add(const QString &fileName) = 0;
    // Made for this session alone, not taken over from a calling one.
    virtual bool IsIndependent() const = 0;
};
