#pragma once

#include "templateproc/core/expr/Zep.Functs.Item.h"

// The null item and the entry points that parse and evaluate expression texts.

// The empty result: no data, no elements, empty text and value, null variants, no node and no attributes.
class TNull : public Functs::TFunctItem
{
public:
    explicit TNull(const TExprFrame &frame);
    int GetCount() override { return 0; }
    QString GetText() override { return {}; }
    QString GetValue() override { return {}; }
    QVariant GetVariant() override { return {}; }
    QVariant AsCompare() override { return {}; }
    xmlNode *GetNode() override { return nullptr; }
    TNodeListRef AsNodes() override { return nullptr; }
    TFunctItem *GetNodeSet() override { return nullptr; }
    TAttrs GetAttrs() override { return {}; }
    bool IsNull() const override { return true; }
};

class TExplorer
{
public:
    // The session's null item.
    static Functs::TFunctItem *Null(const TExprFrame &frame);
    // The tree of the text for the language of the session; with a report and debug switch 0x8000 the
    // tree is written to the report.
    static Functs::TItemPtr Parse(const QString &expr, const TExprFrame &frame);
    // The root evaluated in the frame's context; else the default callback's item; else the null item.
    static Functs::TFunctItem *Evaluate(Functs::TFunctItem *root, const Functs::TDefaultItem &dflt,
                                        const Functs::TDemandItem &demand, const TExprFrame &frame);
    // A stand-alone expression read as text or as value.
    static QString ExprString(const QString &expr, IExprSource *source, TContext *context);
    static QString ExprValue(const QString &expr, IExprSource *source, TContext *context);
};
