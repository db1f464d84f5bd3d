#pragma once

#include "templateproc/rules/Zep.Rule.h"

// The rules that decide whether an element stays and set the state its subtree is evaluated under: the
// source node, the default text, the formats, variables and namespace prefixes of the store.

// A node found by the value becomes the context's source node; nothing found changes nothing.
class TRuleSelect : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// A node found becomes the source node; nothing found removes the element. An evaluation error leaves
// the element as it is, without its further rules and children.
class TRuleWith : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// "if" keeps the element when the value reads as true, "ifnot" when it reads as false.
class TRuleIf : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// "ifdef" keeps the element when the variable or node exists, "ifndef" when it does not.
class TRuleIfdef : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// The context's default text for empty values.
class TRuleDefault : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// The context's Boolean words, number format or text format.
class TRuleFormat : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// A variable ("name", default "variable"; "type") on the level of the element, dropped when the element
// is done.
class TRuleVariable : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// Declares the prefix "name" for the namespace of the value in the store's selections.
class TRuleNamespace : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};
