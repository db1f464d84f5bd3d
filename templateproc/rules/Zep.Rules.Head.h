#pragma once

#include "templateproc/rules/Zep.Rule.h"

// The rules that describe the template and its result instead of changing output nodes: the language
// version and folders, the document's properties and output file, the page setup, exports and the run
// logs. They write into the session or the output and usually stand in the template's head.

// "template": the template folder, the language version (its text, not evaluated: the version decides
// how expressions are read) and "exit", which ends the run without output.
class TRuleTemplate : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// The base of the rules that name files of the result.
class TFileRule : public TRule
{
public:
    using TRule::TRule;
};

// "document": the document's properties, the target folder, the output file type and the target name.
class TRuleDocument : public TFileRule
{
public:
    using TFileRule::TFileRule;

protected:
    void Apply(TContext &context) override;
};

// "page": the page setup of printing and PDF; lengths are read with "." as decimal separator whatever
// the system's locale.
class TRulePage : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};

// "export": a further file name the result is saved as.
class TRuleExport : public TFileRule
{
public:
    using TFileRule::TFileRule;

protected:
    void Apply(TContext &context) override;
};

// "report": the report folder and the files of the report, the catalog, the session log and the error
// log; the caller's CreateReports switch 1 turns it off.
class TRuleReport : public TRule
{
public:
    using TRule::TRule;
    static constexpr int ReportsOff = 1;

protected:
    void Apply(TContext &context) override;
};

// "error": the error log's file (unless CreateReports has switch 2) and an error of the template's own.
class TRuleError : public TRule
{
public:
    using TRule::TRule;
    static constexpr int ErrorFileOff = 2;

protected:
    void Apply(TContext &context) override;
};

// "name": labels an element for the logs (their display names read the attribute form); the rule itself
// does nothing but remove its node.
class TRuleName : public TRuleNone
{
public:
    using TRuleNone::TRuleNone;
};
