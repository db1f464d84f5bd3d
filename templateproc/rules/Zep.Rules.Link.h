#pragma once

#include "templateproc/rules/Zep.Rule.h"

// The rules whose element ends up referring to something they made: a medium of the session's provider,
// or the result of another template run in a nested processor.

// The base of the rules that link their element to a medium.
class TLinkRule : public TRule
{
public:
    using TRule::TRule;

protected:
    // The element's reference attribute ("link", else the attribute the HTML element table names for the
    // element) gets the text; "link" none leaves the element unchanged.
    void SetLink(TContext &context, const QString &text);
};

// "provide": a medium (a text, HTML, bytes from hex or Base64, a file of the media folder, a link) in the
// session's provider, saved beside the result under "target" and linked from the element.
class TRuleProvide : public TLinkRule
{
public:
    using TLinkRule::TLinkRule;

protected:
    void Apply(TContext &context) override;
};

// "transform": another template run in a nested processor made by the registered factory, at most the
// session's MaxLevel deep, over the sources of "source"; the element links to its result and gets the
// variables "title", "success" and "result". A nested run that fails is logged and does not fail this
// run; an abort ends both.
class TRuleTransform : public TLinkRule
{
public:
    using TLinkRule::TLinkRule;

protected:
    void Apply(TContext &context) override;
};
