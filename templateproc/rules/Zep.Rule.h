#pragma once

#include "templateproc/core/base/Zep.Rule.Types.h"
#include "templateproc/core/base/Zep.Types.h"
#include "templateproc/core/expr/Zep.Params.h"

#include <QString>
#include <QVarLengthArray>
#include <QVariant>

#include <memory>

class INestedZep;
class TContext;
class TDirectory;
class TShuttle;

// The namespace of the template language: rules are recognised by it, never by their prefix.
inline constexpr const char *ZelNamespace = "urn:xslt-zel";

// The delayed-free state of a rule: fmIdle not executing; fmDelay executing and not to be freed now;
// fmDone released while executing, so it frees itself when the execution ends.
enum class TFreeMode
{
    fmIdle,
    fmDelay,
    fmDone,
};

// The base of every rule. A rule is an attribute of an output element (the attribute value is its main
// value, the element is the element it works on) or an element (its attributes are named parameters, its
// text the main value, its parent the element it works on). Neither Prepare nor ExecRule lets an
// exception out: every error goes to TShuttle::HandleException. A rule is released through FreeRule,
// which waits for a running ExecRule to return. Used by the thread of the run only.
class TRule : public IRule, public IAddSource
{
public:
    TRule(xmlNode *node, TRuleType rule, int order, TShuttle &shuttle);
    virtual ~TRule();
    TRule(const TRule &) = delete;
    TRule &operator=(const TRule &) = delete;

    // Reads the parameters from the rule node; "ident" and "match" relocate the rule to other elements.
    void Prepare(TContext &context);
    // Runs the rule and removes its node unless the rule dealt with its element itself; false when the
    // rule consumed its element, so that no further rule runs on it and its children are not walked.
    virtual bool ExecRule(TContext &context);
    // Frees the rule now, or when its running ExecRule returns; nothing for nullptr.
    static void FreeRule(TRule *rule);
    // Removes the rule node from the output.
    void RemoveZelNode(TContext &context);

    TRuleType Rule() const { return FRule; }
    bool Active() const { return FActive; }
    xmlNode *Node() const { return FNode; }
    int Order() const { return FOrder; }

    // IRule
    QString GetRuleName() override;
    QString GetFriendlyName() override;
    TRuleType GetRuleType() override { return FRule; }
    QVariant GetParameter(const QString &name, const QVariant &dflt) override;
    // IAddSource
    TAddSource GetSource() override { return FSource; }

protected:
    // The rule's own work.
    virtual void Apply(TContext &context) = 0;

    void Cancel() { FCancel = true; }
    void Deactivate() { FActive = false; }
    // Removes the element of the context from the output, then Cancel.
    void RemoveElement(TContext &context);
    // Every rule node of the element goes, then Cancel.
    void RemoveRules(TContext &context);
    // Walks the element of the context again as a new element, then Cancel.
    void ProcessElement(TContext &context);
    void ClearChildren(xmlNode *node);
    // A text as UTF-8 and NUL-terminated for libxml2, without the characters XML cannot carry. The rules of
    // every copy of a repeated element write their values and look their attributes up by name; most of these
    // texts are ASCII and short, so they are converted on the stack instead of into a new byte array each
    // time.
    using TUtf8Bytes = QVarLengthArray<char, 256>;
    static TUtf8Bytes Utf8Bytes(const QString &text);
    // The attribute of the name in the namespace, else the one with the plain name; the name as text or as
    // UTF-8.
    static xmlNode *FindAttribute(xmlNode *element, const QString &name, const char *uri);
    static xmlNode *FindAttributeBytes(xmlNode *element, const char *name, const char *uri);
    static void RemoveAttribute(xmlNode *element, const QString &name, const char *uri);
    // The attribute of the name; a missing one is created in the XHTML namespace unless the name is empty.
    static xmlNode *ForceAttribute(const QString &name, xmlNode *element);
    // A new attribute of the name in the XHTML namespace, its value one text of the UTF-8 as it is (without
    // entity references); for a name the element has no attribute of.
    static xmlNode *NewAttribute(const QString &name, xmlNode *element, const char *value = "");
    // True when the parameter's text equals value, false when it is empty; any other text raises
    // ERuleError.
    bool IsParamValue(TContext &context, TParamName param, const QString &value);
    // The parameter's text when the rule has the parameter, else text unchanged.
    QString AssignParam(TContext &context, TParamName param, const QString &text);
    bool HasParam(TParamName param);
    // Sets the folder from the parameter's path value when the rule has it, then fixes it from the
    // explicit one ("explicitInput" for "input", "explicitOutput" for "output") when the rule has that.
    void SetDirectory(TContext &context, TParamName param, TDirectory &directory);
    // The main value and a named parameter, evaluated once; never nullptr.
    Functs::TFunctItem *MainValue(TContext &context, const QString &dflt = QString());
    Functs::TFunctItem *Param(TContext &context, TParamName param, const QString &dflt = QString());
    // Fires the idle progress event when there is a handler; an abort answer raises EZelAbort.
    void ProgressTick();
    // Every source the parameter "source" describes (a set of source parameters, or a list of sets and
    // values) to the nested processor, or without one to the run's own store. An error ends the list and
    // is handled here; the sources passed before it stay.
    void AddSources(TContext &context, INestedZep *processor);

    void LogValue(const QString &text);
    void LogBool(bool value);
    void LogVariant(const QVariant &value);
    void LogValues(const QString &name, const QString &text);
    void LogNamedVariant(const QString &name, const QVariant &value);
    void LogNode(xmlNode *node, bool withText);
    void LogNodePath(xmlNode *node);
    void LogNestedPath(xmlNode *node);

    TShuttle &Shuttle() const { return FShuttle; }
    TParamList &Params() { return FParams; }
    bool IsElementRule() const;

    TAddSource FSource;

private:
    void ReadParams();
    void Relocate(TContext &context);
    // Copies the rule to the target as a rule element; a target the walk has passed runs it at once.
    void CopyTo(TContext &context, xmlNode *target);
    void RunGuarded(TContext &context);
    void PassSource(INestedZep *processor, const TAddSource &source);
    static TAddSource ReadSourceSet(Functs::TFunctItem *set);

    TRuleType FRule;
    xmlNode *FNode;
    // The node's local name, kept because an attribute node is freed when the attribute is removed; as
    // UTF-8 for looking the attribute up.
    QString FName;
    QByteArray FNameUtf8;
    int FOrder;
    bool FCancel = false;
    TFreeMode FFreeMode = TFreeMode::fmIdle;
    bool FActive = true;
    TParamList FParams;
    TShuttle &FShuttle;
};

// A disabled rule (its name with a leading "_"): it does nothing but remove its node.
class TRuleNone : public TRule
{
public:
    TRuleNone(xmlNode *node, TRuleType rule, int order, TShuttle &shuttle);
    bool ExecRule(TContext &context) override;

protected:
    void Apply(TContext &) override {}
};

// A rule node whose name is no rule: running it raises "Eine Regel mit dem Namen ... existiert nicht".
class TRuleElse : public TRule
{
public:
    using TRule::TRule;

protected:
    void Apply(TContext &context) override;
};
