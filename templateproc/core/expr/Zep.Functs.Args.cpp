/*
 * Stores the arguments of a function item by position and walks over them. An absent or taken
 * argument leaves a null pointer in its place, so the indices of the others hold. The enumerator
 * keeps a running position beside the holder's index, and the two drift apart once a split is
 * spread. MoveNext must have returned true before Current is called.
 */
#include "templateproc/core/expr/Zep.Functs.Args.h"

#include "templateproc/core/expr/Zep.Functs.Item.h"

#include <QCoreApplication>

namespace Functs {

TArguments::TArguments(TFunctItem *owner, int limit) : FOwner(owner), FLimit(limit)
{}

TArguments::~TArguments() = default;

std::unique_ptr<TArguments> TArguments::Create(TFunctItem *owner, int limit)
{
    return std::make_unique<TArguments>(owner, limit);
}

TFunctItem *TArguments::GetArg(int index) const
{
    return index >= 0 && index < ArgCount() ? FArgs[size_t(index)].get() : nullptr;
}

void TArguments::SetArg(int index, TItemPtr item)
{
    if (index < 0)
        return;
    // Gaps are filled with absent arguments, which count against the limit too: index 3 in a
    // holder of one argument adds two of them, then the item.
    if (index >= ArgCount()) {
        while (ArgCount() < index)
            AddArg(nullptr);
        AddArg(std::move(item));
        return;
    }
    FArgs[size_t(index)] = std::move(item);
}

void TArguments::AddArg(TItemPtr item)
{
    if (FLimit >= 0 && ArgCount() >= FLimit)
        throw EFunctError(
            QCoreApplication::translate("Zep.Functs", "Überzähliges Argument bei ZEL-Funktion \"%1\"")
                .arg(FOwner->FunctionName()),
            FOwner->Frame().Param);
    FArgs.push_back(std::move(item));
}

TItemPtr TArguments::Take(TFunctItem *item)
{
    for (TItemPtr &arg : FArgs)
        if (arg.get() == item)
            return std::move(arg);
    return nullptr;
}

TItemPtr TArguments::TakeAt(int index)
{
    return index >= 0 && index < ArgCount() ? std::move(FArgs[size_t(index)]) : nullptr;
}

// Both counters start one before first because MoveNext steps before it looks.
TArgumentEnumerator::TArgumentEnumerator(const TArguments *args, int first)
    : FArgs(args), FIndex(first - 1), FAutoIndex(first - 1)
{}

bool TArgumentEnumerator::MoveNext()
{
    if (FSplitItem && ++FSplitIndex < FSplitItem->GetCount()) {
        ++FAutoIndex;
        return true;
    }
    FSplitItem = nullptr;
    if (!FArgs)
        return false;
    while (++FIndex < FArgs->ArgCount()) {
        TFunctItem *arg = FArgs->GetArg(FIndex);
        if (arg && arg->Funct() == fuSplit && !arg->Valid()) {
            TFunctItem *split = arg->Evaluate(FArgs->Owner()->Context());
            TFunctItem *list = split ? split->AsList() : nullptr;
            if (!list || list->GetCount() == 0)
                continue;
            FSplitItem = list;
            FSplitIndex = 0;
        }
        // For the arguments a, a split of x and y, and b, the last has holder index 2 but position
        // 3. An absent argument takes a position as well.
        ++FAutoIndex;
        return true;
    }
    return false;
}

TFunctItem *TArgumentEnumerator::Current()
{
    TFunctItem *item = FSplitItem ? FSplitItem->GetItem(FSplitIndex) : FArgs->GetArg(FIndex);
    if (item)
        item->SetIndex(FAutoIndex);
    return item;
}

} // namespace Functs
