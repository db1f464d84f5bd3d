#pragma once

#include "templateproc/rules/Zep.Rule.h"

// The rules that change the element they work on: its text, inserted text and comments, attributes and
// style entries, a barcode, its removal, blank children and its tidy mode.

// "content" (formatted) and "text" (plain): the element's whole content becomes one text node; an empty
// value gives the context's default text.
class TRuleContent : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// The formatted value as a text node where the rule element stands, or before the first child.
class TRuleInline : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
    // Links node where the rule stands: before the rule element, else before the element's first child.
    void Place(TContext &context, xmlNode *node);
};

// A comment node, placed as inline places its text; nothing for an empty value.
class TRuleComment : public TRuleInline
{
public:
    using TRuleInline::TRuleInline;

protected:
    void Apply(TContext &context) override;
};

// Sets, changes or removes an attribute ("name", default "class"), or with "property" one entry of it.
class TRuleAttribute : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
    // The entry key of the attribute's list set to value, or removed for an empty value.
    static void SetEntry(xmlNode *attribute, const QString &key, const QString &value);
};

// Sets or removes one entry ("name", default "color") of the style attribute.
class TRuleStyle : public TRuleAttribute
{
public:
    using TRuleAttribute::TRuleAttribute;

protected:
    void Apply(TContext &context) override;
};

// Writes a barcode as SVG into the element: "type" (default "EXCODE39"), "height" (20), "scale" (1),
// "square".
class TRuleBarcode : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// Removes the element with its content and its other rules.
class TRuleRemove : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// With the value "space": blank text and comments among the children go.
class TRuleTrim : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// Sets the tidy mode and its range ("range") of the element's context.
class TRuleTidy : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};
