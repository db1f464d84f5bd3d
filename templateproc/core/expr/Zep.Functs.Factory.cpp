/*
 * Connects function identifiers with the code that creates their items. An entry pairs an
 * identifier with a creator and an argument count, and Builtins hands out one constant table of
 * them. A further item class needs an entry in MakeBuiltins to be found through this table.
 */
#include "templateproc/core/expr/Zep.Functs.Factory.h"

#include "templateproc/core/expr/Zep.Functs.Choice.h"
#include "templateproc/core/expr/Zep.Functs.Nodes.h"
#include "templateproc/core/expr/Zep.Functs.Values.h"

namespace Functs {

namespace {

constexpr int AnyCount = TFunctTable::AnyCount;

// The signature is the same whatever T is, so the instances can be entered in the table as plain
// functions.
template <class T>
TItemPtr Make(const QString &expr, TFunction funct, const TExprFrame &frame)
{
    return std::make_unique<T>(expr, funct, frame);
}

TItemPtr MakeSequel(const QString &expr, TFunction funct, const TExprFrame &frame)
{
    // A frame without a source is treated like vers30 and gets TSequel.
    if (frame.Source && frame.Source->Version() != vers30)
        return Make<TSequel2>(expr, funct, frame);
    return Make<TSequel>(expr, funct, frame);
}

TItemPtr MakeNodeSet(const QString &expr, const TExprFrame &frame, const TNodeListRef &nodes, TFunctItem *key,
                     TFunctItem *order)
{
    // A node set is a sort item that receives its nodes, key and order through Build before it is
    // handed out.
    auto sort = std::make_unique<TSort>(expr, fuSort, frame);
    sort->Build(nodes, key, order);
    return sort;
}

TFunctTable MakeBuiltins()
{
    TFunctTable table;
    table.Add(fuConst, Make<TConstant>, 0);
    table.Add(fuConcat, Make<TConcat>, AnyCount);
    table.Add(fuLabel, Make<TLabel>, 2);
    table.Add(fuEval, Make<TEval>, AnyCount);
    table.Add(fuValue, Make<TValue>, 1);
    table.Add(fuParse, Make<TParse>, 2);
    // TIf serves if and ifnot and tells them apart by the identifier. The count 3 covers the
    // condition at index 0 and the branches at 1 and 2.
    table.Add(fuIf, Make<TIf>, 3);
    table.Add(fuIfnot, Make<TIf>, 3);
    table.Add(fuIfdef, Make<TIfdef>, 3);
    table.Add(fuIfndef, Make<TIfdef>, 3);
    table.Add(fuSwitch, Make<TSwitch>, AnyCount);
    table.Add(fuEqual, Make<TEqual>, 2);
    table.Add(fuOuter, Make<TOuter>, 2);
    table.Add(fuOwner, Make<TOwner>, 1);
    table.Add(fuFilter, Make<TFilter>, 2);
    table.Add(fuFormat, Make<TFormat>, 3);
    table.Add(fuFindText, Make<TRegExp>, 2);
    table.Add(fuExtern, Make<TExtern>, 1);
    table.Add(fuScript, Make<TScript>, 3);
    table.Add(fuParseXml, Make<TParseXml>, 1);
    table.Add(fuParseMd, Make<TParseMd>, 1);
    table.Add(fuSequel, MakeSequel, AnyCount);
    for (const TFunction cast :
         {fuAsText, fuAsValue, fuAsNumb, fuAsFloat, fuAsBool, fuAsXml, fuAsNode, fuAsNodes})
        table.Add(cast, Make<TCasting>, 1);
    table.Add(fuRank, Make<TRank>, 1);
    table.Add(fuList, Make<TList>, AnyCount);
    table.Add(fuSet, Make<TSet>, AnyCount);
    table.Add(fuSort, Make<TSort>, 3);
    table.Add(fuSplit, Make<TSplit>, 1);
    table.Add(fuWith, Make<TWith>, 2);
    table.SetNodeSet(MakeNodeSet);
    return table;
}

} // namespace

const TFunctTable &TFunctFactory::Builtins()
{
    // Built on the first call; the language guarantees a single initialisation even when threads
    // compete, and later calls return the same table.
    static const TFunctTable table = MakeBuiltins();
    return table;
}

} // namespace Functs
