#include "templateproc/markdown/Md.Generators.h"

#include "templateproc/markdown/Md.Finder.h"
#include "templateproc/markdown/Md.Finders.h"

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
    for (const auto &generator : FItems)
        if (typeid(*generator) == Class)
            return generator.get();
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

TFinders_::~TFinders_() = default;

void TFinders_::Init(TSession *Session)
{
    if (GeneratorsList)
        GeneratorsList->Init(Session);
    if (AttribsDetectGenerator)
        AttribsDetectGenerator->Init(Session);
    if (BodyGenerator)
        BodyGenerator->Init(Session);
    for (const auto &finder : FFinders)
        finder->Init(Session);
}

void TFinders_::Build()
{
    for (const auto &finder : FFinders) {
        finder->AddGenerators();
        MaskableChars |= finder->Maskable();
    }
    const TCharSet markup = InlineFinder ? InlineFinder->Maskable() : TCharSet().set();
    PlainChars = TInlineFinder::WordChars() & ~markup;
    InertChars = CharRange('!', 255) & ~TInlineFinder::WordChars() & ~markup;
}

TFinder_ *TFinders_::Append(TFinder_ *Finder)
{
    FFinders.emplace_back(Finder);
    return Finder;
}

void TFinders_::CreateFinders(std::unique_ptr<TGeneratorsList_> Lists)
{
    GeneratorsList = std::move(Lists);
    InlineFinder = Append(new TInlineFinder(*this));
    InlineCodeFinder = Append(new TInlineCodeFinder(*this));
    BlockFinder = Append(new TBlockFinder(*this));
    ParaFinder = Append(new TParaFinder(*this));
    BlockCodeFinder = Append(new TBlockCodeFinder(*this));
    AttributeFinder = Append(new TAttributeFinder(*this));
}

} // namespace Markdown
