#pragma once

#include "templateproc/markdown/Md.Element.h"

namespace Markdown {

// Text leaf: written as characters.
class TTxt : public TSingle
{
public:
    using TSingle::TSingle;
    bool Empty() const override;
    bool CanBuildNode() const override;
    bool IsTextOnly(int &Len) const override;
    QString TraceText() const override;
    void BuildNode(TSAXWriter &Writer) const override;
};

class TSpace : public TElementOf<TSpace, TTxt>
{
public:
    using TElementOf::TElementOf;
    bool Space(bool Any) const override;
    QString TraceText() const override;
};

// Block; not canceled by class.
class TBlock : public TElementOf<TBlock, TComplex>
{
public:
    using TElementOf::TElementOf;
    bool IsCancelExempt() const override;
    bool IsBlock() const override;
};

class TInline : public TElementOf<TInline, TComplex>
{
public:
    using TElementOf::TElementOf;
    void Assign(const TElement *Source) override;
    void Finalize() override;
    bool Terminated() const override;
    bool Finalized() const override;
    void Restart(int Cursor) override;
    bool IsInline() const override;
    bool IsFinalized() const { return FFinalized; }

protected:
    bool FFinalized = false;
};

// Writes nothing and is empty.
class TPseudo : public TElementOf<TPseudo, TSingle>
{
public:
    using TElementOf::TElementOf;
    bool Empty() const override;
    void BuildNode(TSAXWriter &Writer) const override;
};

class TBody : public TElementOf<TBody, TBlock>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
    bool NoSingleParagraph() const override;
    void ToStrings(QStringList &Strings) const override;
};

class TBlank : public TElementOf<TBlank, TSpace>
{
public:
    using TElementOf::TElementOf;
    bool Empty() const override;
    bool IsTextOnly(int &Len) const override;
    QString GetText() const override;
    QChar *WriteText(QChar *Out, const QChar *End) const override;
};

// The source from the start position up to, not including, the stop position.
class TText : public TElementOf<TText, TTxt>
{
public:
    using TElementOf::TElementOf;
    TText(TGenerator_ *Generator, int StartPos, int StopPos);
    // Leaves out a blank at the end of the text (one that a run of text took), as the end of a line drops
    // a blank element.
    void CutTrailingBlank();
    // Leaves out the blank at its start, as the start of a line drops a blank element.
    void CutLeadingBlank();
    // Takes in the source up to StopPos, which the text's end must be the start of.
    void Extend(int StopPos) { FStopPos = StopPos; }
    void Close(int Cursor) override;
    bool Empty() const override;
    bool IsTextOnly(int &Len) const override;
    QString GetText() const override;
    QChar *WriteText(QChar *Out, const QChar *End) const override;
    // Written from the source in place.
    void BuildNode(TSAXWriter &Writer) const override;
};

// CR LF and two blanks per indentation level (at most 80 blanks).
class TNewLine : public TElementOf<TNewLine, TSpace>
{
public:
    using TElementOf::TElementOf;
    // A new line that marks a blank source line.
    static TNewLine *CreateBlank(TGenerator_ *Generator, int StartPos);
    void Assign(const TElement *Source) override;
    bool IsBlankLine() const override;
    TTrimResult TrimFormat(int Level) override;
    QString GetText() const override;
    QString TraceText() const override;
    int Indent() const { return FIndent; }
    void SetIndent(int Value) { FIndent = Value; }

protected:
    int FIndent = 0;
    bool FIsBlankLine = false;
};

// A line break put in by the formatting pass.
class TFormatLine : public TElementOf<TFormatLine, TNewLine>
{
public:
    using TElementOf::TElementOf;
    static TFormatLine *CreateIndent(TGenerator_ *Generator, int Indent);
};

class TBlankLine : public TElementOf<TBlankLine, TPseudo>
{
public:
    using TElementOf::TElementOf;
    bool Space(bool Any) const override;
    bool IsBlankLine() const override;
};

class TString : public TElementOf<TString, TTxt>
{
public:
    using TElementOf::TElementOf;
    TString(TGenerator_ *Generator, int StartPos, const QString &Text);
    // A definition named Name with the text Value.
    TString(TGenerator_ *Generator, int StartPos, const QString &Name, const QString &Value);
    void Assign(const TElement *Source) override;
    bool Empty() const override;
    bool IsTextOnly(int &Len) const override;
    QString GetText() const override;
    QChar *WriteText(QChar *Out, const QChar *End) const override;
    const QString &Value() const { return FValue; }
    void SetValue(const QString &Value) { FValue = Value; }

protected:
    QString FValue;
};

class TBlockCode : public TElementOf<TBlockCode, TBlock>
{
public:
    using TElementOf::TElementOf;
    // Ignores the enclosing "pre" too.
    void Ignore() override;
    QString ElementName() const override;
};

// Fenced code: its lines are neither trimmed nor re-indented.
class TFencedBlockCode : public TElementOf<TFencedBlockCode, TBlockCode>
{
public:
    using TElementOf::TElementOf;
    bool CanTrimLine() const override;
};

class TNbSpace : public TElementOf<TNbSpace, TSpace>
{
public:
    using TElementOf::TElementOf;
    bool Space(bool Any) const override;
    bool IsWhite() const override;
    QString GetText() const override;
};

class TBreak : public TElementOf<TBreak, TSingle>
{
public:
    using TElementOf::TElementOf;
    bool Space(bool Any) const override;
    QString ElementName() const override;
};

class TSymbol : public TElementOf<TSymbol, TTxt>
{
public:
    using TElementOf::TElementOf;
    TSymbol(TGenerator_ *Generator, int StartPos, QChar Value);
    void Assign(const TElement *Source) override;
    bool Empty() const override;
    bool IsTextOnly(int &Len) const override;
    QString GetText() const override;
    QChar *WriteText(QChar *Out, const QChar *End) const override;
    QChar Value() const { return FValue; }

protected:
    QChar FValue;
};

class TParagraph : public TElementOf<TParagraph, TBlock>
{
public:
    using TElementOf::TElementOf;
    bool Terminated() const override;
    QString ElementName() const override;
};

class TBlockQuote : public TElementOf<TBlockQuote, TBlock>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

class TCode : public TElementOf<TCode, TInline>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

class TPre : public TElementOf<TPre, TBlock>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

// Written as its children only.
class TQuote : public TElementOf<TQuote, TInline>
{
public:
    using TElementOf::TElementOf;
};

class TCite : public TElementOf<TCite, TInline>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

// Counts as a block.
class THorRule : public TElementOf<THorRule, TSingle>
{
public:
    using TElementOf::TElementOf;
    bool IsBlock() const override;
    QString ElementName() const override;
};

// Style 0 is written as "h1".
class THeader : public TElementOf<THeader, TBlock>
{
public:
    using TElementOf::TElementOf;
    THeader(TGenerator_ *Generator, int StartPos, int Style);
    void Assign(const TElement *Source) override;
    QString ToString() const override;
    QString ElementName() const override;
    int Style() const { return FStyle; }
    void SetStyle(int Value) { FStyle = Value; }

protected:
    int FStyle = 0;
};

class TLink : public TElementOf<TLink, TInline>
{
public:
    using TElementOf::TElementOf;
    void Assign(const TElement *Source) override;
    QString ToString() const override;
    void SetLink(const QString &Url, const QString &Title) override;
    void GetLink(QString &Url, QString &Title) const override;

protected:
    QString FUrl;
    QString FTitle;
};

class THyperlink : public TElementOf<THyperlink, TLink>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

// A footnote reference.
class TFootLink : public TElementOf<TFootLink, THyperlink>
{
public:
    using TElementOf::TElementOf;
};

class TImage : public TElementOf<TImage, TLink>
{
public:
    using TElementOf::TElementOf;
    bool Empty() const override;
    QString ElementName() const override;
};

// An inline HTML element that keeps only its tag name.
class THtml : public TElementOf<THtml, TInline>
{
public:
    using TElementOf::TElementOf;
    // A tag ending in "/" has no end tag; the tag is cut before its first blank.
    THtml(TGenerator_ *Generator, int StartPos, const QString &Tag);
    void Assign(const TElement *Source) override;
    bool IsCancelExempt() const override;
    bool Empty() const override;
    QString ElementName() const override;
    const QString &Tag() const { return FTag; }
    bool NoEndTag() const { return FNoEndTag; }

protected:
    QString FTag;
    bool FNoEndTag = false;
};

class TAbbreviation : public TElementOf<TAbbreviation, TInline>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

class TEmphasis : public TElementOf<TEmphasis, TInline>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

class TStrong : public TElementOf<TStrong, TInline>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

class TBold : public TElementOf<TBold, TInline>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

class TDeleted : public TElementOf<TDeleted, TInline>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

class TInserted : public TElementOf<TInserted, TInline>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

class TSup : public TElementOf<TSup, TInline>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

class TList : public TElementOf<TList, TBlock>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

class TNumList : public TElementOf<TNumList, TBlock>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

class TListItem : public TElementOf<TListItem, TBlock>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

// An item of the footnote list.
class TFootnote : public TElementOf<TFootnote, TBlock>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

class TTable : public TElementOf<TTable, TBlock>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

class TRow : public TElementOf<TRow, TBlock>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
};

// "th" in a header row, else "td".
class TCell : public TElementOf<TCell, TBlock>
{
public:
    using TElementOf::TElementOf;
    QString ElementName() const override;
    bool NoSingleParagraph() const override;
};

// The attributes of an attribute block; ignoring it does nothing.
class TAttribs : public TElementOf<TAttribs, TPseudo>
{
public:
    using TElementOf::TElementOf;
    void Ignore() override;
};

// Attributes waiting for the next element of the parent.
class TChildAttribs : public TElementOf<TChildAttribs, TAttribs>
{
public:
    using TElementOf::TElementOf;
    TChildAttribs *AsChildAttribs() override { return this; }
};

// The body of a macro definition.
class TMacro : public TElementOf<TMacro, TBlock>
{
public:
    using TElementOf::TElementOf;
    QString GetString() const override;
};

class TInlineMacro : public TElementOf<TInlineMacro, TInline>
{
public:
    using TElementOf::TElementOf;
    bool NoSingleParagraph() const override;
};

class TBlockMacro : public TElementOf<TBlockMacro, TBlock>
{
public:
    using TElementOf::TElementOf;
    void Assign(const TElement *Source) override;
    QString ToString() const override;
    bool NoSingleParagraph() const override;
    void SetLink(const QString &Url, const QString &Title) override;
    void GetLink(QString &Url, QString &Title) const override;

protected:
    QString FUrl;
};

} // namespace Markdown
