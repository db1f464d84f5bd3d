#pragma once

#include "templateproc/core/expr/Zep.Funct.Source.h"
#include "templateproc/core/expr/Zep.Functs.Args.h"
#include "templateproc/core/expr/Zep.Functs.Names.h"

#include <array>

// The table of functions by name that the parser makes its items from. The built-in functions fill one
// (Zep.Functs.Factory); the data store hands it to every parse through IExprSource::Functions, so that
// neither the parser nor the items include a function unit.
namespace Functs {

class TFunctTable
{
public:
    static constexpr int AnyCount = -1;
    using TCreate = TItemPtr (*)(const QString &expr, TFunction funct, const TExprFrame &frame);
    // The sorted node set of a selection with its sort key and order (either may be nullptr).
    using TCreateNodeSet = TItemPtr (*)(const QString &expr, const TExprFrame &frame,
                                        const TNodeListRef &nodes, TFunctItem *key, TFunctItem *order);

    // arguments: the number the function takes, or AnyCount.
    void Add(TFunction funct, TCreate create, int arguments);
    void SetNodeSet(TCreateNodeSet create) { FNodeSet = create; }

    // The item of the function, still without its argument holder; nullptr for a function the table
    // does not hold.
    TItemPtr Create(TFunction funct, const QString &expr, const TExprFrame &frame) const;
    // The number of arguments the function takes, or AnyCount.
    int Arguments(TFunction funct) const { return FEntries[std::size_t(funct)].Arguments; }
    TItemPtr NodeSet(const QString &expr, const TExprFrame &frame, const TNodeListRef &nodes, TFunctItem *key,
                     TFunctItem *order) const;

private:
    struct TEntry
    {
        TCreate Create = nullptr;
        int Arguments = 0;
    };
    std::array<TEntry, std::size_t(fuLegacy) + 1> FEntries{};
    TCreateNodeSet FNodeSet = nullptr;
};

} // namespace Functs
