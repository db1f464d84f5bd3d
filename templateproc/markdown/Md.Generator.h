#pragma once

#include "templateproc/markdown/Md.CharSet.h"
#include "templateproc/markdown/Md.Generator.Detection.h"
#include "templateproc/markdown/Md.Session.h"

#include <QString>

namespace Markdown {

class TElement;
class TFinders_;
class TParser;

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
