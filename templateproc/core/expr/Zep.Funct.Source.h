#pragma once

#include "templateproc/core/base/Zep.Param.Types.h"
#include "templateproc/core/base/Zep.Report.Intf.h"
#include "templateproc/core/base/Zep.Types.h"
#include "templateproc/core/xml/XmlUtils.Enum.h"

#include <QString>

class TContext;
class IExprSource;
namespace Functs {
class TFunctItem;
class TFunctTable;
} // namespace Functs

// What the expression language needs of the data store it evaluates against: path look-ups at the
// context's source node, variables, formatting, fragments, plug-ins, the report and the session's null
// item. The store implements it; tests use a small one over a libxml2 document.

// What every parse and evaluation carries: where paths are looked up, the context and the parameter
// that the expression belongs to (written into every error).
struct TExprFrame
{
    IExprSource *Source = nullptr;
    TContext *Context = nullptr;
    TParamName Param = parNone;
};

class IExprSource
{
public:
    // The text value of a value text at the context's source node: a quoted literal without its quotes,
    // "true" and "false", a variable's text, else the XPath value; with filter as XSLT match pattern.
    virtual QString Value(const QString &text, const TExprFrame &frame, const QString &filter) = 0;
    // The first node the path selects at the context's source node; nullptr for an empty path.
    virtual xmlNode *Node(const QString &text, const TExprFrame &frame) = 0;
    // The nodes the path selects at the context's source node.
    virtual TNodeListRef Nodes(const QString &text, const TExprFrame &frame) = 0;
    // The first of the attributes "id", "label", "name", "zel:name" of an element; empty otherwise.
    virtual QString NodeLabel(xmlNode *node, const TExprFrame &frame) = 0;
    // The output text of a value under the formats of the context.
    virtual QString FormatValue(const QString &value, TContext *context) = 0;
    // The text wrapped in an element "temp-XML" and parsed; the element. Raises EDomError.
    virtual xmlNode *ParseXml(const QString &text) = 0;
    // The element "markdown" made of the Markdown text.
    virtual xmlNode *ParseMd(const QString &text) = 0;
    // "$" followed by a variable name.
    virtual bool IsVariable(const QString &text) = 0;
    // The variable of a "$name" reference exists.
    virtual bool IsDefined(const QString &text) = 0;
    // The variable exists and its text does not begin with "null:".
    virtual bool HasValue(const QString &text) = 0;
    // What the open data plug-in reads for the value; false when there is no plug-in or it reads nothing.
    virtual bool ExternRead(const QString &value, QString &text) = 0;
    // The text the script gives: the body's content after the call with a body, else the call's value.
    // A source without a script browser raises EFunctError "Für JavaScript steht keine Skript-Umgebung
    // zur Verfügung".
    virtual QString ExecuteScript(const QString &script, const QString &call, const QString &body,
                                  bool withBody, TParamName param);
    virtual TZelVers Version() = 0;
    // The session's debug switches.
    virtual int DebugSwitches() = 0;
    // True when the session writes a transformation report.
    virtual bool HasReport() = 0;
    virtual void AddTerm(TTermType type, TParamName param, const QString &value, const QString &result) = 0;
    // The session's null item, created with the first frame that asks and owned by the session.
    virtual Functs::TFunctItem *NullItem(const TExprFrame &frame) = 0;
    // The functions that expressions call, by name.
    virtual const Functs::TFunctTable &Functions() = 0;

protected:
    ~IExprSource() = default;
};
