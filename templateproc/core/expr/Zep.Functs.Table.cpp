/*
 * Keeps one creator and argument count per function, indexed by the function's number; adding a
 * function again replaces its entry.
 */
#include "templateproc/core/expr/Zep.Functs.Table.h"

#include "templateproc/core/expr/Zep.Functs.Item.h"

namespace Functs {

void TFunctTable::Add(TFunction funct, TCreate create, int arguments)
{
    FEntries[std::size_t(funct)] = {create, arguments};
}

TItemPtr TFunctTable::Create(TFunction funct, const QString &expr, const TExprFrame &frame) const
{
    const TEntry &entry = FEntries[std::size_t(funct)];
    if (!entry.Create)
        return nullptr;
    return entry.Create(expr, funct, frame);
}

TItemPtr TFunctTable::NodeSet(const QString &expr, const TExprFrame &frame, const TNodeListRef &nodes,
                              TFunctItem *key, TFunctItem *order) const
{
    // Calls the creator without a test, so SetNodeSet must have run before.
    return FNodeSet(expr, frame, nodes, key, order);
}

} // namespace Functs
