#pragma once

#include "templateproc/core/expr/Zep.Funct.Explore.h"

#include <QVarLengthArray>

#include <memory>

// The parameters of one rule element: each value is an expression, parsed once and evaluated once; rules
// get the evaluated item, with the "default" parameter as fallback and the other parameters on demand.

class TParameter
{
public:
    // The name decoded (a leading "_" disables); an empty expression disables too.
    TParameter(const QString &name, const QString &expr);
    TParameter(TParamName name, const QString &expr);
    // With an evaluated item as result at once; the item's frames get this parameter's name.
    TParameter(const QString &name, Functs::TFunctItem *result, const QString &expr);
    virtual ~TParameter();
    TParameter(const TParameter &) = delete;
    TParameter &operator=(const TParameter &) = delete;

    static QString FriendlyName(TParamName name);

    // For its own name: marks itself as asked for and, unless disabled, gives itself.
    virtual bool Find(TParamName name, TParameter *&found);
    virtual QString AsExpr();
    // The found parameter's expression, else dflt.
    virtual QString AsExpr(TParamName name, const QString &dflt);
    // The same with a name text; a text that names no parameter gives dflt.
    QString AsExpr(const QString &name, const QString &dflt);
    // Evaluated with a frame of that source and context, without callbacks.
    Functs::TFunctItem *Value(IExprSource *source, TContext *context);

    TParamName Name() const { return FName; }
    bool Legal() const { return FLegal; }
    bool Disabled() const { return FDisabled; }
    void SetDisabled(bool disabled) { FDisabled = disabled; }
    const QString &Expression() const { return FValue; }
    Functs::TFunctItem *Result() const { return FResult; }

    // Parsed and evaluated once; later calls give the held result.
    Functs::TFunctItem *Evaluate(TExprFrame frame, const Functs::TDefaultItem &dflt,
                                 const Functs::TDemandItem &demand);
    // The parsed expression, parsed now when it was not yet.
    Functs::TFunctItem *Parsed(TExprFrame frame);
    // Marks the parameter as asked for.
    void Touch() { FLegal = true; }

private:
    TParamName FName = parNone;
    bool FLegal = false;
    bool FDisabled = false;
    QString FValue;
    Functs::TItemPtr FRoot;
    Functs::TFunctItem *FResult = nullptr;
};

class TParamList : public TParameter
{
public:
    TParamList();
    ~TParamList() override;

    // One parameter per attribute of the rule element (local name, namespace declarations included),
    // then the element's text as main value when it is not empty.
    void Append(xmlNode *element);
    // Writes every enabled parameter onto the element as attribute in the template namespace.
    void GetParams(xmlNode *element);
    // Keeps source and context; a main value that is a set becomes one parameter per element.
    void Prepare(IExprSource *source, TContext *context);
    // The main value: the value, else the default, else dflt as new default; never nullptr.
    Functs::TFunctItem *Value(TContext *context, const QString &dflt);
    // A named parameter, else dflt as new parameter of that name; never nullptr.
    Functs::TFunctItem *Value(TContext *context, TParamName name, const QString &dflt);
    void Touch(std::initializer_list<TParamName> names);
    // ERuleError "Parameter "%s" hier nicht definiert" for the first parameter no rule asked for.
    void Validate();
    bool Find(TParamName name, TParameter *&found) override;
    QString AsExpr() override;
    using TParameter::AsExpr;

    // ERuleError "Parameter "%s" erscheint mehrmals" for an enabled name that is there already.
    TParameter *Add(std::unique_ptr<TParameter> parameter);
    int Count() const { return int(FItems.size()); }
    TParameter *Item(int index) const { return FItems[index].get(); }

private:
    Functs::TFunctItem *DefaultItem(TContext *context);
    Functs::TFunctItem *DemandItem(TParamName name);
    Functs::TFunctItem *Null();
    TParameter *Enabled(TParamName name) const;

    // Room for two parameters in place: most rules have a main value and at most one more, and every copy
    // of a repeated element makes its rules anew.
    QVarLengthArray<std::unique_ptr<TParameter>, 2> FItems;
    TExprFrame FFrame;
};
