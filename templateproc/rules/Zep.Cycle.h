#pragma once

#include "templateproc/rules/Generics.Enum.h"
#include "templateproc/rules/Zep.Rule.h"
#include "templateproc/rules/Zep.Shuttle.h"

#include "foundation/base/ClassesX.Enums.h"

#include <QElapsedTimer>

#include <memory>
#include <vector>

using TRuleSet = TEnumSetOf<TRuleType>;

// Orders the rules of one element: by rank, then by document order.
class TRuleCompare
{
public:
    static int Compare(const TRule &left, const TRule &right);
};

// The rules of the element being processed. The list owns them and releases each through
// TRule::FreeRule, so that a rule whose ExecRule is running survives until it returns.
class TRuleList
{
public:
    TRuleList() = default;
    ~TRuleList() { Clear(); }
    TRuleList(const TRuleList &) = delete;
    TRuleList &operator=(const TRuleList &) = delete;

    void Add(std::unique_ptr<TRule> rule) { FItems.push_back(rule.release()); }
    void Clear();
    void Delete(int index);
    // Stable: rules of the same rank keep their document order.
    void Sort();
    int Count() const { return int(FItems.size()); }
    TRule *Item(int index) const { return FItems[size_t(index)]; }
    TListEnumerator<TRuleList> GetEnumerator() { return TListEnumerator<TRuleList>(*this); }

private:
    std::vector<TRule *> FItems;
};

// The walk over a template that transforms it in place: for each element its rules are collected,
// ordered, checked for combination, prepared and run; then its children are walked and the element is
// tidied. Text and comment nodes are tidied on the way. The cycle owns the run's shuttle and sets its
// callbacks, so that rules can walk an element again through the same code. A document nested deeper
// than MaxDepth elements is not walked below that depth: the element there gets a rule error. Used by
// the thread of the run only.
class TCycle
{
public:
    static constexpr int MaxDepth = 1000;

    explicit TCycle(std::unique_ptr<TShuttle> shuttle);
    ~TCycle();
    TCycle(const TCycle &) = delete;
    TCycle &operator=(const TCycle &) = delete;

    // Walks the template from the element of the root context; the include document's root content is
    // appended to that element first.
    void Transform(TContext &context);

    TShuttle &Shuttle() const { return *FShuttle; }
    // Every rule type that was active on some element of the run.
    const TRuleSet &UsedRules() const { return FUsedRules; }

private:
    void HandleNode(TContext &context, xmlNode *restartNode);
    void HandleElement(TContext &context, xmlNode *restartNode);
    void RunRules(TContext &element, bool &finished);
    bool CollectRules(xmlNode *element);
    bool CheckProgress();
    void CheckCombinations();
    void HandleChildren(TContext &element);
    void HandleText(TContext &context);
    void HandleComment(TContext &context);
    void TidyElement(TContext &element);
    void PostTidyPending(TContext &element);
    void PostTidy(TContext &context);
    void RemoveZelNodes(TContext &context);
    void RunRule(TContext &context, xmlNode *ruleNode);

    TRuleList FRuleList;
    TRuleSet FUsedRules;
    std::unique_ptr<TShuttle> FShuttle;
    int FOrder = 0;
    int FDepth = 0;
    QElapsedTimer FTimer;
};
