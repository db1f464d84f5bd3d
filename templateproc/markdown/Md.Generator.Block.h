#pragma once

#include "templateproc/markdown/Md.Generator.h"

#include <typeinfo>

namespace Markdown {

// A generator whose element holds blocks; its children are found by the block finder.
class TBlockGenerator : public TGenerator
{
public:
    using TGenerator::CheckNesting;

    TGeneratorFlags Flags() const override;
    bool BlockEnd(int &Cursor, TElement *Element) override;
    bool IsBlockEnd(int Cursor, TElement *Element) override;
    bool Detection(int &Cursor, TElement *Parent) override;
    bool CanDetect(int &Cursor, TElement *Parent) override;
    TGenerator_F *SeekChild(int &Cursor, TElement *Element) override;
    bool CheckInner(int &Cursor, TElement *Element) override;
    void Generate(int &Cursor, TElement *Element) override;

    // Whether the element holds blocks; by default it does.
    virtual bool HoldsBlocks() const;
    // Whether the element may be opened under Parent: a block that holds blocks not beyond the block
    // depth limit, unless it is the item of a container that was opened already.
    bool Nestable(const TElement *Parent) const;

    // After a marker: a tab (consumed), or a blank after which the element's range does not end.
    bool CheckMarkerSpace(int &Cursor, TElement *Element);
    // Whether the text before the element ends with a blank line (true when nothing precedes it).
    static bool FollowsBlank(TElement *Element);
    // Descends through last children to an element of exactly StopClass or a leaf.
    static TElement *LastDescendant(TElement *Element, const std::type_info &StopClass);
    // The last descendant of the nearest previous sibling (of the element or of an ancestor); null when
    // an element of a grid generator is met first.
    static TElement *FindPrevBlock(TElement *Element, const std::type_info &StopClass);
};

// A block whose content is inline text (paragraph, heading).
class TSectionGenerator : public TBlockGenerator
{
public:
    TGenerator_F *SeekChild(int &Cursor, TElement *Element) override;
    bool HoldsBlocks() const override;
};

// A block of one line: nothing to generate inside.
class TSingleBlockGenerator : public TBlockGenerator
{
public:
    void Generate(int &Cursor, TElement *Element) override;
    bool HoldsBlocks() const override;
};

// A container of items produced by an item generator (lists, tables, rows, code blocks in "pre").
class TDelegateGenerator : public TBlockGenerator
{
public:
    TCharSet StartChars() const override;
    bool CanDetect(int &Cursor, TElement *Parent) override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TGenerator_F *SeekChild(int &Cursor, TElement *Element) override;

    // The item generator, not owned (an instance of the delegate list).
    virtual TGenerator *CreateItemGenerator() = 0;
    TGenerator *ItemGenerator();

protected:
    TGenerator *FItemGenerator = nullptr;
    bool FDetection = false;
};

// A delegate that runs its item generator once.
class TDelegateOneGenerator : public TDelegateGenerator
{
public:
    void Generate(int &Cursor, TElement *Element) override;
};

// A code block read line by line by the block-code finder.
class TCodeBlockGenerator : public TBlockGenerator
{
public:
    bool BlockEnd(int &Cursor, TElement *Element) override;
    TGenerator_F *SeekChild(int &Cursor, TElement *Element) override;
    bool HoldsBlocks() const override;

    // An extra end test after each line (a closing fence).
    virtual bool CheckCodeEnd(int &Cursor, TElement *Element);
};

} // namespace Markdown
