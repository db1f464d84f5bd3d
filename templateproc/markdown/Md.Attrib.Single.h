#pragma once

#include "templateproc/markdown/Md.Attribute.h"
#include "templateproc/markdown/Md.Generator.Attribute.h"

namespace Markdown {

// The single attributes inside an attribute block. An attribute text is a text in double or single
// quotes (taken unchanged) or a name; a name consists of digits, letters, '@', '_' and the letters of
// 128 upward, so '-' ends it.

// '#' and an attribute text: "id".
class TIdAttribGenerator : public TAttributeGenerator
{
public:
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TAttribute *CreateAttribute() override;
};

// '.' and an attribute text: "class".
class TClassAttribGenerator : public TAttributeGenerator
{
public:
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TAttribute *CreateAttribute() override;
};

// A name, optionally '=' and an attribute text: an attribute of that name; a name alone is its own
// value.
class TAnyAttribGenerator : public TAttributeGenerator
{
public:
    bool Detect(int &Cursor, TElement *Parent) override;
    TAttribute *CreateAttribute() override;

private:
    QString FName;
    QString FValue;
};

// Ignores its element: the element and its children are not written.
class TIgnoreAttr : public TAttributeOf<TIgnoreAttr, TCmdAttr>
{
public:
    TIgnoreAttr() = default;
    void Execute(TElement *Element) override;
};

// ':' and a command name: "IGNORE" or "COMMENT" (any letter case) drops the element from the output;
// other commands are read and dropped.
class TCmdAttribGenerator : public TAttributeGenerator
{
public:
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TAttribute *CreateAttribute() override;
};

} // namespace Markdown
