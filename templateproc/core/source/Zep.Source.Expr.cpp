/*
 * Answers the expression language by forwarding each request to the store, its variables, its
 * plugins or its session. Requests that carry a TExprFrame are first turned into the store's own
 * TFrame, so the evaluation runs with the caller's context and parameter. The object itself keeps
 * just a reference to the store and one lazily made null item.
 */
#include "templateproc/core/source/Zep.Source.Expr.h"

#include "templateproc/core/expr/Zep.Funct.Explore.h"
#include "templateproc/core/expr/Zep.Functs.Factory.h"
#include "templateproc/core/plugins/Zep.Plugins.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"

namespace {

// Holds plain pointers to the store and the context, so the frame must not outlive either. The
// parameter travels as text, which TSource::ReportTerm decodes again for the report.
TFrame StoreFrame(TSource &source, const TExprFrame &frame)
{
    return {&source, frame.Context, TParamStrings::AsString(frame.Param)};
}

} // namespace

TSourceExpr::TSourceExpr(TSource &source) : FSource(source)
{}

// Defined here because the header only forward-declares TNull, and the unique_ptr needs the full
// type to delete it.
TSourceExpr::~TSourceExpr() = default;

QString TSourceExpr::Value(const QString &text, const TExprFrame &frame, const QString &filter)
{
    return FSource.Value(text, StoreFrame(FSource, frame), filter);
}

xmlNode *TSourceExpr::Node(const QString &text, const TExprFrame &frame)
{
    return FSource.Node(text, StoreFrame(FSource, frame));
}

TNodeListRef TSourceExpr::Nodes(const QString &text, const TExprFrame &frame)
{
    // A selection without hits gives an empty list, not a null reference.
    auto list = std::make_shared<TXMLDOMNodeList>();
    list->AddNodes(FSource.Nodes(text, StoreFrame(FSource, frame)));
    return list;
}

QString TSourceExpr::NodeLabel(xmlNode *node, const TExprFrame &frame)
{
    return FSource.NodeLabel(node, StoreFrame(FSource, frame));
}

QString TSourceExpr::FormatValue(const QString &value, TContext *context)
{
    // The context must not be null here, unlike in a frame, where a missing context falls back to
    // the store document.
    return FSource.FormatValue(value, *context);
}

xmlNode *TSourceExpr::ParseXml(const QString &text)
{
    return FSource.ParseXml(text);
}

xmlNode *TSourceExpr::ParseMd(const QString &text)
{
    return FSource.ParseMd(text);
}

bool TSourceExpr::IsVariable(const QString &text)
{
    return TVariables::IsVariable(text);
}

bool TSourceExpr::IsDefined(const QString &text)
{
    // Text that does not have the form of a variable is answered without a look-up.
    return IsVariable(text) && FSource.Variables().IsDefined(text);
}

bool TSourceExpr::HasValue(const QString &text)
{
    return FSource.Variables().HasValue(text);
}

bool TSourceExpr::ExternRead(const QString &value, QString &text)
{
    TPlugins *plugins = FSource.Plugins();
    // Without plugins the result is false and the text stays untouched.
    return plugins && plugins->Read(value, text);
}

QString TSourceExpr::ExecuteScript(const QString &script, const QString &call, const QString &body,
                                   bool withBody, TParamName param)
{
    TSession &session = FSource.ZelSession();
    IScriptBrowser *browser = session.ScriptBrowser();
    if (!browser)
        return IExprSource::ExecuteScript(script, call, body, withBody, param);
    const QString file = session.SourcePath().Expand(script);
    // The body is dropped unless withBody is set; the parameter matters only to the fallback
    // above.
    return withBody ? browser->ExecuteBodyScript(file, call, body) : browser->ExecuteDirectScript(file, call);
}

TZelVers TSourceExpr::Version()
{
    return FSource.ZelSession().ZelVersion;
}

int TSourceExpr::DebugSwitches()
{
    return FSource.ZelSession().Debug();
}

bool TSourceExpr::HasReport()
{
    return FSource.ZelSession().HasReport();
}

void TSourceExpr::AddTerm(TTermType type, TParamName param, const QString &value, const QString &result)
{
    if (IReport *report = FSource.ZelSession().Report())
        report->AddTerm(type, param, value, result);
}

const Functs::TFunctTable &TSourceExpr::Functions()
{
    return Functs::TFunctFactory::Builtins();
}

Functs::TFunctItem *TSourceExpr::NullItem(const TExprFrame &frame)
{
    // The first call's frame builds the item; later calls get the same item whatever frame they
    // pass. It stays owned here.
    if (!FNull)
        FNull = std::make_unique<TNull>(frame);
    return FNull.get();
}
