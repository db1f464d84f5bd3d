/*
 * Turns entities, field classes and lookups into the steps from which a derived view is built.
 * Select and FieldOrder only pack a search into a function; the search itself runs when the view
 * is built, on the source view handed in then. Each step passes the first matching column, or null
 * if there is none, on to TSchemaCopyFactory.
 */
#include "resultdb/Data.Schema.h"

#include "resultdb/Data.Types.h"

namespace {
using TBuildProc = TSchemaViewFactory::TBuildProc;
using TFinder = std::function<TSchemaColumn *(const TSchemaView &source)>;

TSchemaViewFactory::TSelection Copying(TFinder find)
{
    return std::vector<TBuildProc>{[find](const TSchemaView &source, TSchemaView &target) {
        TSchemaCopyFactory::AddColumn(find(source), &target);
    }};
}

// Walks the ordinals from fcNone to fcOffset, both included, so the result is in enum order
// however the set was written. A class placed after fcOffset would be left out.
std::vector<TFieldClass> Members(TFieldClasses fieldClasses)
{
    std::vector<TFieldClass> members;
    for (int i = fcNone; i <= fcOffset; ++i) {
        if (fieldClasses.contains(TFieldClass(i)))
            members.push_back(TFieldClass(i));
    }
    return members;
}
} // namespace

TSchemaViewFactory::TSelection Select(TEntity entity)
{
    return Copying([entity](const TSchemaView &source) { return FindForeignColumn(&source, entity); });
}

TSchemaViewFactory::TSelection Select(TFieldClass fieldClass)
{
    return Copying(
        [fieldClass](const TSchemaView &source) { return FindColumnByClass(&source, fieldClass); });
}

TSchemaViewFactory::TSelection Select(TFieldClasses fieldClasses)
{
    TSchemaViewFactory::TSelection selection(fsSpec);
    for (const TFieldClass fieldClass : Members(fieldClasses))
        selection = TSchemaViewFactory::Merge(std::move(selection), Select(fieldClass));
    return selection;
}

TSchemaViewFactory::TSelection Select(TLookupType lookupType)
{
    return Copying([lookupType](const TSchemaView &source) { return FindLookupColumn(&source, lookupType); });
}

TSchemaViewFactory::TOrderSpec FieldOrder(TFieldClass fieldClass)
{
    return FieldOrder(TFieldClasses{fieldClass});
}

TSchemaViewFactory::TOrderSpec FieldOrder(TFieldClasses fieldClasses)
{
    const std::vector<TFieldClass> members = Members(fieldClasses);
    // Captures the list by value, because the step runs after this function has returned.
    return TBuildProc([members](const TSchemaView &source, TSchemaView &target) {
        for (const TFieldClass fieldClass : members)
            TSchemaCopyFactory::AddOrder(FindColumnByClass(&source, fieldClass), &target);
    });
}
