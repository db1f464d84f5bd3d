#pragma once

#include "templateproc/markdown/Md.Generator.Inline.h"
#include "templateproc/markdown/Md.Inline.GiveUp.h"

namespace Markdown {

// Paired markup whose opening and closing are the same text: the opening may have to be followed by a
// non-white character; the closing must follow a non-white character and is never at the first position
// of the source.
class TMarkupGenerator : public TInlineGenerator
{
public:
    // The first character of the markup.
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    // The detection reads the characters and nothing else.
    bool MayOpenAt(int Cursor, TElement *Parent) override;
    void Init(TSession *Session) override;
    bool CheckEnd(int &Cursor, TElement *Element) override;
    TEndChars EndChars(const TElement *Element) const override;

protected:
    virtual QString Markup() const = 0;
    // Whether a non-white character must follow the opening markup; by default any may.
    virtual bool TextAfterOpening() const;
    // Whether an element without content may be closed; by default its markup stays text.
    virtual bool ClosesEmpty() const;

    // Markup(), TextAfterOpening() and EndChars(), kept from Init: the tests of the opening and closing
    // markup are asked at nearly every character of a text of asterisks.
    QString FMarkup;
    bool FTextAfterOpening = false;
    TEndChars FEndChars;
};

// "*" not followed by white or a second "*": "em".
class TEmph1Generator : public TMarkupGenerator
{
public:
    QString ElementClass() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;

protected:
    QString Markup() const override;
    bool TextAfterOpening() const override;
    bool ClosesEmpty() const override;
};

// "_" not followed by white or a second "_": "em".
class TEmph2Generator : public TEmph1Generator
{
public:
    QString ElementClass() const override;

protected:
    QString Markup() const override;
};

// "**": "strong"; given up when its closing markup does not come. The closing markup follows text, not
// the start of a run of asterisks after a blank ("a ***b" opens).
class TStrong1Generator : public TGiveUpOnce<TEmph1Generator>
{
public:
    TGeneratorFlags Flags() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    bool CheckEnd(int &Cursor, TElement *Element) override;

protected:
    QString Markup() const override;
    bool TextAfterOpening() const override;
    bool ClosesEmpty() const override;
    bool NeverCloses(int Start) override;

private:
    // Whether no opening of a generator that gives elements up (the other strong text, links, code,
    // attribute blocks) stands after Start.
    bool NoneOpensAfter(int Start);
};

// "__": "strong".
class TStrong2Generator : public TStrong1Generator
{
public:
    QString ElementClass() const override;

protected:
    QString Markup() const override;
};

// "´" (acute accent): "b".
class TBoldGenerator : public TMarkupGenerator
{
public:
    TElement *CreateElement(int StartPos) override;

protected:
    QString Markup() const override;
    bool TextAfterOpening() const override;
};

// "~~": "del".
class TDeletedGenerator : public TMarkupGenerator
{
public:
    TElement *CreateElement(int StartPos) override;

protected:
    QString Markup() const override;
};

// "''" (two apostrophes): "ins".
class TInsertedGenerator : public TMarkupGenerator
{
public:
    TElement *CreateElement(int StartPos) override;

protected:
    QString Markup() const override;
};

// "°" (degree sign): "cite".
class TCiteGenerator : public TMarkupGenerator
{
public:
    TElement *CreateElement(int StartPos) override;

protected:
    QString Markup() const override;
    bool TextAfterOpening() const override;
};

// Text in double quotes: the content between typographic quotation marks, without a tag.
class TQuoteGenerator : public TMarkupGenerator
{
public:
    TElement *CreateElement(int StartPos) override;
    void CloseElement(int &Cursor, TElement *Element) override;

protected:
    QString Markup() const override;
    bool TextAfterOpening() const override;
    bool ClosesEmpty() const override;
};

} // namespace Markdown
