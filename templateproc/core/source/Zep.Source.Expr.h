#pragma once

#include "templateproc/core/expr/Zep.Funct.Source.h"

#include <memory>

class TNull;
class TSource;

// The data store as the expression language's source: look-ups, formatting and fragments go through the
// store's source evaluation with the frame's context, variables through the store's variables, version and
// debug switches come from the session, report terms go into the session's transformation report.
// Owned by its TSource; used on the thread that runs the session.
class TSourceExpr : public IExprSource
{
public:
    explicit TSourceExpr(TSource &source);
    ~TSourceExpr();
    TSourceExpr(const TSourceExpr &) = delete;
    TSourceExpr &operator=(const TSourceExpr &) = delete;

    QString Value(const QString &text, const TExprFrame &frame, const QString &filter) override;
    xmlNode *Node(const QString &text, const TExprFrame &frame) override;
    TNodeListRef Nodes(const QString &text, const TExprFrame &frame) override;
    QString NodeLabel(xmlNode *node, const TExprFrame &frame) override;
    QString FormatValue(const QString &value, TContext *context) override;
    xmlNode *ParseXml(const QString &text) override;
    xmlNode *ParseMd(const QString &text) override;
    bool IsVariable(const QString &text) override;
    bool IsDefined(const QString &text) override;
    bool HasValue(const QString &text) override;
    bool ExternRead(const QString &value, QString &text) override;
    // Through the session's script browser, the script file named in the source folder; without one as
    // any source.
    QString ExecuteScript(const QString &script, const QString &call, const QString &body, bool withBody,
                          TParamName param) override;
    TZelVers Version() override;
    int DebugSwitches() override;
    bool HasReport() override;
    void AddTerm(TTermType type, TParamName param, const QString &value, const QString &result) override;
    Functs::TFunctItem *NullItem(const TExprFrame &frame) override;
    const Functs::TFunctTable &Functions() override;

private:
    TSource &FSource;
    std::unique_ptr<TNull> FNull;
};
