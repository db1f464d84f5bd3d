#pragma once

#include "templateproc/core/expr/Zep.Functs.Item.h"

// The functions that return one of their arguments: names, choices and redirections of the source node.
namespace Functs {

// label (also name:=value): argument 2, named by the trimmed text of argument 1.
class TLabel : public TTransparent
{
public:
    using TTransparent::TTransparent;
    QString GetName() override;
    TFunctItem *Bind(TContext *context) override;
    bool HasLabel() override { return true; }
};

// eval ("!"): the first argument that has a value; else the last argument's evaluation.
class TEval : public TTransparent
{
public:
    using TTransparent::TTransparent;
    TFunctItem *Bind(TContext *context) override;
};

// if ("?") and ifnot: argument 2 when argument 1 reads as true (false for ifnot), else argument 3.
class TIf : public TTransparent
{
public:
    using TTransparent::TTransparent;
    TFunctItem *Bind(TContext *context) override;
};

// ifdef and ifndef: argument 2 when argument 1 is defined (not defined for ifndef), else argument 3.
class TIfdef : public TTransparent
{
public:
    using TTransparent::TTransparent;
    TFunctItem *Bind(TContext *context) override;
};

// switch: the case whose label equals the selector's value, or the unlabelled case at that position,
// else the last unlabelled case.
class TSwitch : public TTransparent
{
public:
    using TTransparent::TTransparent;
    TFunctItem *Bind(TContext *context) override;
};

// Evaluates a target argument at another source node. The source node stays redirected until the result
// looks a path up (AdjustContext restores it) or at once when the target yields nothing.
class TRedirect : public TTransparent
{
public:
    using TTransparent::TTransparent;
    TFunctItem *Bind(TContext *context) override;
    void AdjustContext() override;

protected:
    // The new source node; nullptr leaves it unchanged.
    virtual xmlNode *Redirect(TContext *context) = 0;
    virtual int TargetIndex() const { return 0; }

private:
    xmlNode *FSaved = nullptr;
    TContext *FRedirected = nullptr;
};

// outer ("^", repeated): argument 1 at the source node of an outer context; levels from argument 2, else
// the number of "^".
class TOuter : public TRedirect
{
public:
    using TRedirect::TRedirect;

protected:
    xmlNode *Redirect(TContext *context) override;
};

// owner: argument 1 at the context's current HTML node.
class TOwner : public TRedirect
{
public:
    using TRedirect::TRedirect;

protected:
    xmlNode *Redirect(TContext *context) override;
};

// with: argument 2 at the node argument 1 selects, or at the unchanged source node.
class TWith : public TRedirect
{
public:
    using TRedirect::TRedirect;

protected:
    xmlNode *Redirect(TContext *context) override;
    int TargetIndex() const override { return 1; }
};

} // namespace Functs
