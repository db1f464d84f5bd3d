#pragma once

#include "templateproc/markdown/Md.Element.h"

#include <array>
#include <memory>

namespace Markdown {

class TSession;

// The kinds of definitions.
enum TReference : int
{
    refLinks,
    refAbbrs,
    refFoots,
    refMacros
};

// Definitions in the order entered; the list does not own them but becomes their parent.
class TDefines : public TElementOf<TDefines, TComplex>
{
public:
    TDefines(TGenerator_ *Generator, int StartPos);
    void Add(TElement *Element) override;
    // The definition of that name, or null.
    virtual TElement *FindDefine(const QString &Reference);
};

// Definitions sorted by name (ordinal, ASCII letters without case); among equal names the one entered
// last comes first. The list neither owns the definitions nor changes their parent.
class TDefineSet : public TElementOf<TDefineSet, TDefines>
{
public:
    using TElementOf::TElementOf;
    ~TDefineSet() override;
    void Add(TElement *Element) override;
    TElement *FindDefine(const QString &Reference) override;

private:
    // The first index whose element is not less than the name.
    int LowerBound(const QString &Name) const;

    mutable std::unique_ptr<TElement> FSearch;
};

// Definitions found in documents or given from outside, by kind and name.
class TDefineStore
{
public:
    TDefineStore() = default;
    ~TDefineStore();
    TDefineStore(const TDefineStore &) = delete;
    TDefineStore &operator=(const TDefineStore &) = delete;

    void Init(TSession *Session);
    // Forgets all lists; the definitions stay with their owners.
    void Clear();
    void EnterDefinition(TReference Reference, TElement *Element);
    TElement *Find(TReference Reference, const QString &Name) const;
    // The footnote definitions in the order entered, or null.
    TDefines *Footnotes() const;
    // The body of an included file (owned by its sub-session).
    TElement *Include(const QString &Path);
    TSession *Session() const { return FSession; }

private:
    TSession *FSession = nullptr;
    std::array<std::unique_ptr<TDefines>, 4> FDefinitions;
};

} // namespace Markdown
