#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace Functs {

class TFunctItem;
using TItemPtr = std::unique_ptr<TFunctItem>;

// The arguments of a function item, owned by the holder. An argument may be absent (nullptr). A fixed
// holder takes so many arguments; one more raises EFunctError "Überzähliges Argument bei ZEL-Funktion
// "%s"" with the owner's function name, and the surplus argument is freed.
class TArguments
{
public:
    TArguments(TFunctItem *owner, int limit);
    virtual ~TArguments();
    TArguments(const TArguments &) = delete;
    TArguments &operator=(const TArguments &) = delete;

    // The argument at index; nullptr beyond the end.
    TFunctItem *GetArg(int index) const;
    void SetArg(int index, TItemPtr item);
    void AddArg(TItemPtr item);
    int ArgCount() const { return int(FArgs.size()); }
    // True for a holder that takes any number of arguments.
    bool IsArbitary() const { return FLimit < 0; }
    // Takes item out of the holder; its place stays, empty. Searches the arguments: where the index is
    // known, TakeAt costs nothing.
    TItemPtr Take(TFunctItem *item);
    // Takes the argument at index out of the holder; its place stays, empty. nullptr beyond the end.
    TItemPtr TakeAt(int index);
    TFunctItem *Owner() const { return FOwner; }

    // The number of arguments a holder of the function takes (-1: any); 0 for none.
    static std::unique_ptr<TArguments> Create(TFunctItem *owner, int limit);

private:
    TFunctItem *FOwner;
    int FLimit;
    std::vector<TItemPtr> FArgs;
};

// Walks the arguments of a holder in order. A split argument that is not bound yet while its owner binds
// is spread: its elements are handed out one by one in its place (an empty one contributes nothing).
// Current writes the running position into the item's index.
class TArgumentEnumerator
{
public:
    TArgumentEnumerator(const TArguments *args, int first = 0);
    bool MoveNext();
    TFunctItem *Current();

private:
    const TArguments *FArgs;
    int FIndex;
    int FAutoIndex;
    TFunctItem *FSplitItem = nullptr;
    int FSplitIndex = -1;
};

} // namespace Functs
