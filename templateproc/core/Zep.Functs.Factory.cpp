/*
 * Turns a function code into the item object that evaluates it. RecordOf maps the code to a
 * creating function and a number of arguments; GetFunction calls the creator and then gives the
 * new item its argument holder. Only the choice of the sequel class depends on the frame as well
 * as on the code.
 */
#include "templateproc/core/Zep.Functs.Factory.h"

#include "templateproc/core/Zep.Functs.Choice.h"
#include "templateproc/core/Zep.Functs.Nodes.h"
#include "templateproc/core/Zep.Functs.Values.h"

namespace Functs {

namespace {

// Stands in the record for functions without a fixed number of arguments.
constexpr int AnyCount = -1;

// Links a function with its item class: the creator and the number handed to TArguments::Create.
struct TFunctRecord
{
    TItemPtr (*Create)(const QString &expr, TFunction funct, const TExprFrame &frame);
    int Arguments;
};

// Gives all item classes a creator of the same signature, so that a plain function pointer fits in
// the record. Each class needs a constructor with these three parameters.
template <class T>
TItemPtr Make(const QString &expr, TFunction funct, const TExprFrame &frame)
{
    return std::make_unique<T>(expr, funct, frame);
}

TFunctRecord RecordOf(TFunction funct, const TExprFrame &frame)
{
    switch (funct) {
    case fuConst:
        return {Make<TConstant>, 0};
    case fuConcat:
        return {Make<TConcat>, AnyCount};
    case fuLabel:
        return {Make<TLabel>, 2};
    case fuEval:
        return {Make<TEval>, AnyCount};
    case fuValue:
        return {Make<TValue>, 1};
    case fuParse:
        return {Make<TParse>, 2};
    case fuIf:
    case fuIfnot:
        return {Make<TIf>, 3};
    case fuIfdef:
    case fuIfndef:
        return {Make<TIfdef>, 3};
    case fuSwitch:
        return {Make<TSwitch>, AnyCount};
    case fuEqual:
        return {Make<TEqual>, 2};
    case fuOuter:
        return {Make<TOuter>, 2};
    case fuOwner:
        return {Make<TOwner>, 1};
    case fuFilter:
        return {Make<TFilter>, 2};
    case fuFormat:
        return {Make<TFormat>, 3};
    case fuFindText:
        return {Make<TRegExp>, 2};
    case fuExtern:
        return {Make<TExtern>, 1};
    case fuScript:
        return {Make<TScript>, 3};
    case fuParseXml:
        return {Make<TParseXml>, 1};
    case fuParseMd:
        return {Make<TParseMd>, 1};
    case fuSequel:
        // A frame without a source gets TSequel, the same as version 3.0.
        if (frame.Source && frame.Source->Version() != vers30)
            return {Make<TSequel2>, AnyCount};
        return {Make<TSequel>, AnyCount};
    case fuAsText:
    case fuAsValue:
    case fuAsNumb:
    case fuAsFloat:
    case fuAsBool:
    case fuAsXml:
    case fuAsNode:
    case fuAsNodes:
        return {Make<TCasting>, 1};
    case fuRank:
        return {Make<TRank>, 1};
    case fuList:
        return {Make<TList>, AnyCount};
    case fuSet:
        return {Make<TSet>, AnyCount};
    case fuSort:
        return {Make<TSort>, 3};
    case fuSplit:
        return {Make<TSplit>, 1};
    case fuWith:
        return {Make<TWith>, 2};
    // These codes leave the switch and reach the empty record, which GetFunction answers with
    // nullptr. A new function code without a case above would end there too.
    case fuNull:
    case fuLegacy:
        break;
    }
    return {nullptr, 0};
}

} // namespace

TItemPtr TFunctFactory::GetFunction(TFunction funct, const QString &expr, const TExprFrame &frame)
{
    const TFunctRecord record = RecordOf(funct, frame);
    if (!record.Create)
        return nullptr;
    TItemPtr item = record.Create(expr, funct, frame);
    // The holder is created with a pointer to its item, so the item must exist first. A constant
    // gets no holder.
    if (funct != fuConst)
        item->SetArguments(TArguments::Create(item.get(), record.Arguments));
    return item;
}

} // namespace Functs
