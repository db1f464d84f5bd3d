#pragma once

#include "templateproc/markdown/Md.CharSet.h"
#include "templateproc/markdown/Md.Generator.Detection.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace Markdown {

class TSession;

// An owning list of generators in registration order.
class TGenerators
{
public:
    TGenerators() = default;
    virtual ~TGenerators();
    TGenerators(const TGenerators &) = delete;
    TGenerators &operator=(const TGenerators &) = delete;

    // Takes ownership; answers the generator.
    TGenerator_F *Add(TGenerator_F *Generator);
    void Init(TSession *Session);
    // The first member of exactly that class (subclasses do not match), or null.
    TGenerator_F *FindByClass(const std::type_info &Class) const;
    template <class T>
    T *FindByClass() const
    {
        return static_cast<T *>(FindByClass(typeid(T)));
    }
    int Count() const { return int(FItems.size()); }
    TGenerator_F *At(int Index) const { return FItems.at(std::size_t(Index)).get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<TGenerator_F>> FItems;
};

// The five generator lists.
class TGeneratorsList_
{
public:
    TGeneratorsList_() = default;
    virtual ~TGeneratorsList_();
    TGeneratorsList_(const TGeneratorsList_ &) = delete;
    TGeneratorsList_ &operator=(const TGeneratorsList_ &) = delete;

    void Init(TSession *Session);

    TGenerators *InlineGenerators = nullptr;
    TGenerators *BlockGenerators = nullptr;
    TGenerators *BlockCodeGenerators = nullptr;
    TGenerators *AttributeGenerators = nullptr;
    TGenerators *DelegateGenerators = nullptr;

protected:
    // Takes ownership; answers the list.
    TGenerators *Append(TGenerators *List);

private:
    std::vector<std::unique_ptr<TGenerators>> FLists;
};

} // namespace Markdown
