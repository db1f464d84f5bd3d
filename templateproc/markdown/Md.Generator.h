#pragma once

#include "templateproc/markdown/Md.CharSet.h"
#include "templateproc/markdown/Md.Session.h"

#include <QFlags>
#include <QString>

namespace Markdown {

class TElement;
class TFinders_;
class TParser;

enum TGeneratorFlag : unsigned
{
    gfNormal = 1u << 0,
    gfInnerBlockIndent = 1u << 1,
    gfIsDelegated = 1u << 2,
    gfRestart = 1u << 3,
    gfWhiteRestart = 1u << 4,
    gfNoBlankLines = 1u << 5,
    gfFullNesting = 1u << 6,
    gfIsGrid = 1u << 7,
    gfCodeOnly = 1u << 8,
    gfInCode = 1u << 9,
};
Q_DECLARE_FLAGS(TGeneratorFlags, TGeneratorFlag)

// The class name of an object without the namespace, for traces and element dumps.
QString ClassNameOf(const std::type_info &Type);

// A generator as the element tree sees it. Cursors are 1-based positions in the session's source.
class TGenerator_
{
public:
    virtual ~TGenerator_() = default;

    virtual TSession *Session() const = 0;
    virtual QString ElementClass() const = 0;
    virtual TGeneratorFlags Flags() const = 0;
    // Characters that end plain text inside the element.
    virtual TCharSet Delimiter(TElement *Element) = 0;
    virtual bool CheckNesting(int &Cursor, TElement *Element) = 0;
    virtual bool CheckNesting(int &Cursor, TElement *Element, bool &IsBlank) = 0;
    virtual bool CheckNextLine(int &Cursor, TElement *Element) = 0;
    virtual bool CheckRangeBegin(int &Cursor, TElement *Element) = 0;
    virtual bool CheckRangeEnd(int &Cursor, TElement *Element) = 0;
    virtual bool CheckInlineEnd(int &Cursor, TElement *Element) = 0;
    // Whether the content loop of Element, standing at Cursor, would read a child there for certain: no
    // element ends there. Asked without effect, so that a run of text may step over Cursor.
    virtual bool NothingEndsAt(int Cursor, TElement *Element) = 0;
    // Whether NothingEndsAt holds in Element's content at every character that begins a word and at every
    // blank that a printable character follows: no closing markup around begins with such a character and
    // the range ends only at the end of a line. Asked once for a run, which then asks only at the others.
    virtual bool EndsOnlyAtMarkup(TElement *Element) = 0;
    virtual void MountAndRun(int &Cursor, TElement *Parent) = 0;
    virtual bool BlockEnd(int &Cursor, TElement *Element) = 0;
    virtual bool IsBlockEnd(int Cursor, TElement *Element) = 0;
    virtual void Restart(int &Cursor, TElement *Element) = 0;
    virtual void TrimElement(TElement *Element) = 0;
    virtual void Resolve(TElement *Element) = 0;

    // Whether the generator's elements decide themselves where their range ends; the others' ranges end
    // where the element around them says. A member rather than a virtual call: the question is asked at
    // every level of blocks nested in blocks, for nearly every element read.
    bool OwnsRangeEnd() const { return FOwnsRangeEnd; }
    // Whether the range of the elements of a generator that owns it ends only at the end of a line (after
    // blanks and tabs).
    bool RangeEndsAtLineEnds() const { return FRangeEndsAtLineEnds; }

protected:
    bool FOwnsRangeEnd = false;
    bool FRangeEndsAtLineEnds = false;
};

// What the finders need of a generator.
class TGenerator_F : public TGenerator_
{
public:
    TSession *Session() const override { return FSession; }
    QString ElementClass() const override;

    virtual void Init(TSession *Session) = 0;
    // Entry of a root generator (body, macro); Name names a macro.
    virtual void Start(const QString &Name);
    virtual TCharSet StartChars() const;
    virtual TCharSet StoppChars() const;
    // The finders' entry: Detect at the cursor unless this generator gave an element up there.
    virtual bool Detection(int &Cursor, TElement *Parent) = 0;
    // Whether the markup could start here (paragraph interruption).
    virtual bool CanDetect(int &Cursor, TElement *Parent);
    // Whether the finders' entry Detection might succeed at the cursor, asked without effect, so that a
    // run of text may step over a character that opens nothing; by default it might.
    virtual bool MayOpenAt(int Cursor, TElement *Parent);

protected:
    TSession *FSession = nullptr;
};

// The generator protocol: detect, create, mount, generate, then close or give up.
class TGenerator : public TGenerator_F
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet Delimiter(TElement *Element) override;
    bool CheckNesting(int &Cursor, TElement *Element) override;
    bool CheckNesting(int &Cursor, TElement *Element, bool &IsBlank) override;
    bool CheckNextLine(int &Cursor, TElement *Element) override;
    bool CheckRangeBegin(int &Cursor, TElement *Element) override;
    // Asks the nearest element (this one or one around it) whose generator owns the range end.
    bool CheckRangeEnd(int &Cursor, TElement *Element) final;
    bool CheckInlineEnd(int &Cursor, TElement *Element) override;
    // Not known by default.
    bool NothingEndsAt(int Cursor, TElement *Element) override;
    bool EndsOnlyAtMarkup(TElement *Element) override;
    void MountAndRun(int &Cursor, TElement *Parent) override;
    bool BlockEnd(int &Cursor, TElement *Element) override;
    bool IsBlockEnd(int Cursor, TElement *Element) override;
    void Restart(int &Cursor, TElement *Element) override;
    void TrimElement(TElement *Element) override;
    void Resolve(TElement *Element) override;
    void Init(TSession *Session) override;
    bool Detection(int &Cursor, TElement *Parent) override;

    // Reads the markup at the cursor and leaves the cursor behind it; moves it only on success.
    virtual bool Detect(int &Cursor, TElement *Parent);
    // The generator of the next child, or null.
    virtual TGenerator_F *SeekChild(int &Cursor, TElement *Element);
    // The generator's own continuation marker on a continuation line.
    virtual bool CheckInner(int &Cursor, TElement *Element);
    // The new element (owned by the caller), or null.
    virtual TElement *CreateElement(int StartPos);
    // The parent takes ownership of the element.
    virtual void MountElement(TElement *Parent, TElement *Element);
    virtual void Generate(int &Cursor, TElement *Element);
    virtual bool IsValidElement(TElement *Element);
    virtual void CloseElement(int &Cursor, TElement *Element);

    int StartPos() const { return FStartPos; }
    // In the header: the rules ask for the parser at nearly every character.
    TParser &Parser() const { return FSession->Parser(); }
    TFinders_ &Finders() const { return FSession->Finders(); }

    // Appends (or puts first) the element and closes it at position 0; answers it.
    TElement *AddClosed(TElement *Parent, TElement *Element, bool AtFirst = false);
    TElement *InsertClosed(TElement *Parent, TElement *Element, int Index);
    // The fallback of an unresolvable reference: the element shows its markup literally.
    void RevertToText(TElement *Element);
    // Pending attributes of the parent (a last child TChildAttribs) move to the element.
    void TakeChildAttributes(TElement *Parent, TElement *Element);
    bool CheckLineRest(int &Cursor, TElement *Element);
    bool MountLineRest(int &Cursor, TElement *Element);

protected:
    // The range end of an element of a generator that owns it.
    virtual bool RangeEnd(int &Cursor, TElement *Element);
    // The range end that the elements around Element decide.
    bool ParentRangeEnd(int &Cursor, TElement *Element);
    // Whether the element around Element that decides where its range ends ends it only at line ends.
    static bool ParentRangeEndsAtLineEnds(const TElement *Element);
    // The generator as the protocol's class, whose CheckRangeEnd and RangeEnd it calls without the
    // interface's dispatch: the range end is asked through several levels at nearly every character.
    // Every generator is one (TGenerator_F has no other implementation).
    static TGenerator *Implementation(TGenerator_ *Generator) { return static_cast<TGenerator *>(Generator); }
    // One iteration of a content loop; answers whether a generator was found and run. It answers false
    // when the loop made no progress: the generator found is the one the loop's last iteration found where
    // the cursor stands now.
    bool SeekAndRun(int &Cursor, TElement *Element);

    // What a content loop remembers of its last iteration, for the duration of the loop: an element of
    // the same generator read inside the loop (nested emphasis, a block in a block of its kind) runs a loop
    // of its own, and an element read after one given up starts afresh.
    class TContentLoop
    {
    public:
        explicit TContentLoop(TGenerator &Owner)
            : FOwner(Owner), FOuterCursor(Owner.FUsedCursor), FOuterGenerator(Owner.FUsedGenerator)
        {
            Owner.FUsedCursor = 0;
            Owner.FUsedGenerator = nullptr;
        }
        ~TContentLoop()
        {
            FOwner.FUsedCursor = FOuterCursor;
            FOwner.FUsedGenerator = FOuterGenerator;
        }
        TContentLoop(const TContentLoop &) = delete;
        TContentLoop &operator=(const TContentLoop &) = delete;

    private:
        TGenerator &FOwner;
        const int FOuterCursor;
        TGenerator_F *const FOuterGenerator;
    };
    // "%s[%d] %s Begin" and "%s[%d] %s End = %s" in the session's trace list, when there is one. The question
    // is asked in the header, for every element mounted; a trace is rarely kept.
    void TraceBegin(int Cursor, const TElement *Element) const
    {
        if (FSession && FSession->Trace())
            AppendTraceBegin(Cursor, Element);
    }
    void TraceEnd(int Cursor, const TElement *Element, bool Result) const
    {
        if (FSession && FSession->Trace())
            AppendTraceEnd(Cursor, Element, Result);
    }

    int FStartPos = 0;
    int FWrongCursor = 0;
    int FUsedCursor = 0;
    TGenerator_F *FUsedGenerator = nullptr;

private:
    void AppendTraceBegin(int Cursor, const TElement *Element) const;
    void AppendTraceEnd(int Cursor, const TElement *Element, bool Result) const;
};

} // namespace Markdown

Q_DECLARE_OPERATORS_FOR_FLAGS(Markdown::TGeneratorFlags)
