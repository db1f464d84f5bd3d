#pragma once

#include "templateproc/markdown/Md.Generator.Inline.h"

namespace Markdown {

// A link definition '[name]: url' with an optional title in double quotes, single quotes or
// parentheses, on the same line or alone on the next one. Text after the URL that is no title is read
// as ordinary text after the definition.
class TDefineLinkGenerator : public TSingleGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool CanDetect(int &Cursor, TElement *Parent) override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    // The definition also goes into the session's definitions.
    void MountElement(TElement *Parent, TElement *Element) override;

private:
    // Name, definition colon and URL; the cursor ends behind the URL.
    bool CheckNameAndUrl(int &Cursor);
    // The title after the URL; without one the cursor stays.
    void CheckTitle(int &Cursor, TElement *Parent);

    QString FName;
    QString FUrl;
    QString FTitle;
};

// An abbreviation definition '*[name]: expansion' on one line.
class TDefineAbbrGenerator : public TSingleGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool CanDetect(int &Cursor, TElement *Parent) override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    void MountElement(TElement *Parent, TElement *Element) override;

private:
    QString FName;
};

} // namespace Markdown
