#pragma once

#include "templateproc/core/expr/Zep.Funct.Source.h"
#include "templateproc/core/expr/Zep.Functs.Names.h"

#include <vector>

// The expression language 1.0: calls written as name{arg;arg}, scanned and evaluated in one pass. A call
// named after a blank (or at the start) is val; the name runs back to a blank, "*" or "-", and a "-" or
// "*" before it is cut from the text as well ("*" also looks the result up at once).

// The kind of a scanned value, in the order of how far it is evaluated.
MORV_ENUM(TExprType, etEmpty, etText, etFunc, etNode, etValue);

struct TExprItem
{
    QString Name;
    QString Value;
    QString Phrase;
    QString Origin;
    int Outer = 0;
    TExprType VType = etEmpty;
    TFunction Funct = fuConst;
};
using TExprList = std::vector<TExprItem>;

struct TResult
{
    TExprItem Item;
    int Offset = 0;
    TExprList List;
};

// The names of 1.0: "val" (also the empty name), "reent" ("°"), "if" ("?"), "ifnot", "ifdef", "ifndef",
// "case", "outer" ("^"), "owner", "filter", "format", "extern", "sep", "node", "rank", "list", "set".
class TLegacyFilter : public TEnumFilterPrefixLow
{
public:
    TEnumFindOptions Options() const override;
};

class TFunctionStringsLeg : public TEnumStrings<TFunction, TLegacyFilter, TFunctionStringsLeg>
{
protected:
    void AddString(const QString &text, TFunction value) override;
    void FillNames() override;
};

class TLegScanner
{
public:
    static constexpr int MaxDepth = 200;

    explicit TLegScanner(const TExprFrame &frame) : FFrame(frame) {}

    // The whole text scanned with ";" literal; EFunctError gets the text as detail line.
    TResult Evaluate(const QString &text);
    // Looks a value up through the source at its outer level unless it is a value already.
    void LookUp(TExprItem &item, const QString &filter = QString());

private:
    struct TState;

    TResult ScanSequence(TState &state, bool topLevel);
    TResult Call(TState &state, TFunction funct, int repetition, qsizetype brace);
    TExprItem ScanArg(TState &state);
    TExprItem ScanLookedUp(TState &state);
    bool NextArg(TState &state);
    void SkipArg(TState &state);
    void CloseCall(TState &state, TFunction funct);
    // Scans the rest of the call as one text with ";" literal.
    TExprItem ScanWhole(TState &state);
    xmlNode *NodeAt(const QString &path, int outer);
    [[noreturn]] void RaiseNesting() const;
    [[noreturn]] void RaiseSurplus(TFunction funct) const;

    TExprFrame FFrame;
    int FDepth = 0;
};
