#pragma once

#include "templateproc/markdown/Md.Generator.Inline.h"
#include "templateproc/markdown/Md.Inline.GiveUp.h"

namespace Markdown {

// "[text]" followed by an inline link part "(url "title")" or a reference "[name]" (empty: the text is
// the name). A reference link gets its URL in the resolve pass from the link definition of its name and
// falls back to its source text without one. The fields hold the values of the last link read: the
// element is made and closed from them right after its detection.
class TLinkGenerator : public TGiveUpOnce<TInlineGenerator>
{
public:
    TCharSet StartChars() const override;
    TCharSet StoppChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    bool MayOpenAt(int Cursor, TElement *Parent) override;
    bool CheckEnd(int &Cursor, TElement *Element) override;
    TEndChars EndChars(const TElement *Element) const override;
    bool IsValidElement(TElement *Element) override;
    void CloseElement(int &Cursor, TElement *Element) override;
    void Resolve(TElement *Element) override;

    // Gives the terminated element the URL and title read last.
    virtual void ApplyLink(TElement *Element) = 0;

protected:
    // Whether the opening stands at the cursor, read without effect.
    virtual bool OpensAt(int Cursor, TElement *Parent);
    // Whether no "]" stands after Start and no opening of the other generators that give elements up
    // (strong text, code, attribute blocks) does either.
    bool NoneClosesAfter(int Start) const;

    // The position after the opening "[".
    int FTextPos = 0;
    QString FUrl;
    QString FTitle;
    QString FName;
};

// "a" with "href" and "title"; a link without visible text shows its URL.
class THyperlinkGenerator : public TLinkGenerator
{
public:
    TElement *CreateElement(int StartPos) override;
    void ApplyLink(TElement *Element) override;

protected:
    // An image inside would give up the link's content too.
    bool NeverCloses(int Start) override;
};

// "!" and a link: "img" with "src", "title" and, from the plain text of its content, "alt".
class TImageGenerator : public TLinkGenerator
{
public:
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    void ApplyLink(TElement *Element) override;

protected:
    bool OpensAt(int Cursor, TElement *Parent) override;
    // The "[" after the "!" opens a link with the same content and the same closing: where the image
    // was given up, so is that link.
    void GaveUp(int GivenUp, int From, int To) override;
    bool NeverCloses(int Start) override;
    void RefusedIn(int From, TElement *Block) override;
};

} // namespace Markdown
