#pragma once

#include "templateproc/markdown/Md.Generator.Block.h"

namespace Markdown {

// Parses a whole source into the session's body ("body"): the outermost container, whose lines run to
// the end of the text. Closing the body of the main document appends the footnote list; the resolve
// pass binds the references of the parsed tree.
class TBodyGenerator : public TBlockGenerator
{
public:
    using TBlockGenerator::CheckNesting;

    TBodyGenerator()
    {
        FOwnsRangeEnd = true;
        FRangeEndsAtLineEnds = true;
    }
    TGeneratorFlags Flags() const override;
    TCharSet Delimiter(TElement *Element) override;
    bool CheckNesting(int &Cursor, TElement *Element) override;
    bool CheckNesting(int &Cursor, TElement *Element, bool &IsBlank) override;
    bool CheckRangeBegin(int &Cursor, TElement *Element) override;
    bool BlockEnd(int &Cursor, TElement *Element) override;
    // Resolves every named element below Element that is no definition, depth first.
    void Resolve(TElement *Element) override;
    void Start(const QString &Name) override;
    TElement *CreateElement(int StartPos) override;
    // The body becomes the session's body instead of a child.
    void MountElement(TElement *Parent, TElement *Element) override;
    void CloseElement(int &Cursor, TElement *Element) override;

protected:
    bool RangeEnd(int &Cursor, TElement *Element) override;

private:
    // "hr" and "ul" with a copy of every footnote definition in the order of definition.
    void AppendFootnotes(TElement *Body);
};

// Parses a macro text given from outside into a macro definition named after the macro.
class TMacroGenerator : public TBodyGenerator
{
public:
    void Start(const QString &Name) override;
    TElement *CreateElement(int StartPos) override;

private:
    QString FName;
};

} // namespace Markdown
