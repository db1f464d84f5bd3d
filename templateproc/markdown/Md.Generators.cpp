/*
 * Keeps generators in owning lists, in the order they were added, and hands a session down from
 * the set of lists through each list to its generators.
 */
#include "templateproc/markdown/Md.Generators.h"

namespace Markdown {

TGenerators::~TGenerators() = default;

TGenerator_F *TGenerators::Add(TGenerator_F *Generator)
{
    FItems.emplace_back(Generator);
    return Generator;
}

void TGenerators::Init(TSession *Session)
{
    for (const auto &generator : FItems)
        generator->Init(Session);
}

TGenerator_F *TGenerators::FindByClass(const std::type_info &Class) const
{
    for (const auto &generator : FItems) {
        // Through a reference to the object, typeid yields its actual class, not the declared one.
        const TGenerator_F &item = *generator;
        if (typeid(item) == Class)
            return generator.get();
    }
    return nullptr;
}

TGeneratorsList_::~TGeneratorsList_() = default;

void TGeneratorsList_::Init(TSession *Session)
{
    for (const auto &list : FLists)
        list->Init(Session);
}

TGenerators *TGeneratorsList_::Append(TGenerators *List)
{
    FLists.emplace_back(List);
    return List;
}

} // namespace Markdown
