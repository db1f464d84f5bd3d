/*
 * Parses an expression text into an item tree and evaluates it to one item that is read as text or
 * value. The frame's source supplies the language version, which picks the legacy item or the
 * parser, and also the debug switches and the null item. ExprString and ExprValue run both steps
 * in one go, without callbacks.
 */
#include "templateproc/core/expr/Zep.Funct.Explore.h"

#include "templateproc/core/expr/Zep.Functs.Parser.h"
#include "templateproc/core/expr/Zep.Legacy.h"

using namespace Functs;

namespace {

constexpr int DebugParserSwitch = 0x8000;

} // namespace

TNull::TNull(const TExprFrame &frame) : TFunctItem(QString(), fuNull, frame)
{}

TFunctItem *TExplorer::Null(const TExprFrame &frame)
{
    return frame.Source->NullItem(frame);
}

TItemPtr TExplorer::Parse(const QString &expr, const TExprFrame &frame)
{
    TItemPtr root = frame.Source->Version() == vers10 ? std::make_unique<TLegFunct>(expr, fuLegacy, frame)
                                                      : TParser::Execute(expr, frame);
    if (root && frame.Source->HasReport() && (frame.Source->DebugSwitches() & DebugParserSwitch))
        root->ReportParser();
    return root;
}

TFunctItem *TExplorer::Evaluate(TFunctItem *root, const TDefaultItem &dflt, const TDemandItem &demand,
                                const TExprFrame &frame)
{
    TFunctItem *result = TFunctItem::Evaluation(root, frame.Context);
    if (!result && dflt)
        result = dflt(frame.Context);
    // Returning here keeps the callbacks off the null item that the session shares; a default item
    // that is itself null ends here too.
    if (!result || result->IsNull())
        return Null(frame);
    result->SetCallback(dflt, demand);
    return result;
}

namespace {

template <class F>
QString Stand(const QString &expr, IExprSource *source, TContext *context, F read)
{
    const TExprFrame frame{source, context, parNone};
    TItemPtr root = TExplorer::Parse(expr, frame);
    // The item is read into a QString while root still holds the tree, so no item pointer leaves
    // this function.
    return read(TExplorer::Evaluate(root.get(), nullptr, nullptr, frame));
}

} // namespace

QString TExplorer::ExprString(const QString &expr, IExprSource *source, TContext *context)
{
    return Stand(expr, source, context, [](TFunctItem *item) { return item->AsText(); });
}

QString TExplorer::ExprValue(const QString &expr, IExprSource *source, TContext *context)
{
    return Stand(expr, source, context, [](TFunctItem *item) { return item->AsValue(); });
}
