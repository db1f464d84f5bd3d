#pragma once

#include "templateproc/markdown/Md.Generator.Block.h"

namespace Markdown {

// An item of a bulleted list: '*', '+' or '-' and a marker space; its continuation lines carry a block
// indent. The element class names the marker of that very item.
class TListItemGenerator : public TBlockGenerator
{
public:
    QString ElementClass() const override;
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;

protected:
    // The marker of the item detected last.
    QChar FKey;
};

// An item of a numbered list: digits, then ')' or '.' (also '.)'), then a marker space. The number is
// not kept: every list counts from 1.
class TNumListItemGenerator : public TListItemGenerator
{
public:
    QString ElementClass() const override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;

protected:
    // The delimiter after the digits of the item detected last.
    QChar FKey;
};

// "ul": a container of bullet items of any of the three markers.
class TListGenerator : public TDelegateGenerator
{
public:
    TElement *CreateElement(int StartPos) override;
    TGenerator *CreateItemGenerator() override;
};

// "ol": a container of numbered items.
class TNumListGenerator : public TDelegateGenerator
{
public:
    TElement *CreateElement(int StartPos) override;
    TGenerator *CreateItemGenerator() override;
};

} // namespace Markdown
