/*
 * Chooses one argument of a function and returns it from Bind in place of the function. The Bind
 * methods run the base class first, then look at the arguments that decide. Redirections also
 * change SourceNode in the shared context, which lasts until AdjustContext puts the old node back.
 * TSwitch depends on the enumerator, whose Current writes the positions it compares.
 */
#include "templateproc/core/expr/Zep.Functs.Choice.h"

#include "templateproc/core/base/Zep.Context.h"

namespace Functs {

QString TLabel::GetName()
{
    TFunctItem *name = Present(0);
    return name ? name->GetText().trimmed() : QString();
}

TFunctItem *TLabel::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *value = Present(1);
    // The value stands in for the label as the result, so it is given a link back to the label.
    if (value)
        value->SetNameFunct(this);
    return value;
}

TFunctItem *TEval::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *last = nullptr;
    for (TArgumentEnumerator args = Args(); args.MoveNext();) {
        last = args.Current();
        TFunctItem *item = Present(last);
        if (!item)
            continue;
        const QString clean = item->AsCleanText();
        // A variable is judged by HasValue alone; without a value it is passed over and its text
        // is not tried.
        if (FFrame.Source->IsVariable(clean)) {
            if (FFrame.Source->HasValue(clean))
                return item;
        } else if (!LookUp(item->GetText().trimmed()).isEmpty())
            return item;
    }
    return Present(last);
}

TFunctItem *TIf::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *condition = Present(0);
    const bool wanted = FFunct == fuIf;
    // For ifnot wanted is false, so a false condition makes chosen true and selects index 1. An
    // absent condition leads to index 2 in both functions.
    const bool chosen = condition && condition->AsBool() == wanted;
    return Present(chosen ? 1 : 2);
}

TFunctItem *TIfdef::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *condition = Present(0);
    const bool wanted = FFunct == fuIfdef;
    const bool chosen = condition && condition->AsDefined() == wanted;
    return Present(chosen ? 1 : 2);
}

TFunctItem *TSwitch::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    TFunctItem *selector = Present(0);
    if (!selector)
        return nullptr;
    const QString value = selector->AsValue();
    TFunctItem *fallback = nullptr;
    // Positions start at 1, so selector "2" picks the second case if it has no label. The scan
    // continues past a fallback because a later case may still match.
    for (TArgumentEnumerator cases = Args(1); cases.MoveNext();) {
        TFunctItem *item = cases.Current();
        if (!item)
            continue;
        if (item->HasLabel()) {
            if (item->GetName() == value)
                return Present(item);
        } else if (QString::number(item->Index()) == value)
            return Present(item);
        else
            fallback = item;
    }
    return Present(fallback);
}

TFunctItem *TRedirect::Bind(TContext *context)
{
    TFunctItem::Bind(context);
    // Undoes a redirection left by an earlier Bind; otherwise saved would hold the redirected node
    // and the original would be lost.
    AdjustContext();
    xmlNode *saved = context->SourceNode;
    xmlNode *target = Redirect(context);
    if (target) {
        FSaved = saved;
        FRedirected = context;
        context->SourceNode = target;
    }
    TFunctItem *result = Present(TargetIndex());
    if (!result)
        AdjustContext();
    return result;
}

void TRedirect::AdjustContext()
{
    if (!FRedirected)
        return;
    FRedirected->SourceNode = FSaved;
    FRedirected = nullptr;
}

xmlNode *TOuter::Redirect(TContext *context)
{
    int levels = FRepetition;
    if (TFunctItem *count = Present(1))
        levels = count->AsNumber();
    else if (FRepetition > 1 && FArguments->ArgCount() == 1) {
        // The count becomes argument 2, where a later Bind finds it: a repetition of 3 adds the
        // constant "3".
        auto count = std::make_unique<TConstant>(QString::number(FRepetition), FFrame);
        count->SetOwner(this);
        count->Bind(context);
        FArguments->AddArg(std::move(count));
    }
    return context->OuterSource(std::max(levels, 1));
}

xmlNode *TOwner::Redirect(TContext *context)
{
    return context->HtmlNode;
}

xmlNode *TWith::Redirect(TContext *)
{
    // The path is evaluated before SourceNode changes, the target after it.
    TFunctItem *path = Present(0);
    return path ? path->AsNode() : nullptr;
}

} // namespace Functs
