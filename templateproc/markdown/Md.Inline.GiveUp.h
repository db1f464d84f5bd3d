#pragma once

#include "templateproc/markdown/Md.Element.h"
#include "templateproc/markdown/Md.Generator.h"
#include "templateproc/markdown/Md.PositionSet.h"
#include "templateproc/markdown/Md.Session.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace Markdown {

// A generator that gives elements up (strong text, links, code) and is not tried again at any position
// where it gave one up while the same source is parsed, not only at the last such position. Otherwise
// every outer element given up makes the content loop read the inner ones again, each of which fails
// again: a line of n unclosed "[" or "**" would take time exponential in n.
//
// An element that reaches the end of its block without its closing markup has been asked for it at
// every position up to there, and so have the open elements around it, which end with it at once
// (TInlineGenerator). An opening of this generator later in that range would look for the same closing
// markup in vain: it is read as text at once, unless an element opened there has closed before (an
// inner element that closed inside an outer one given up is read again as it was). So a line of
// unclosed openers costs time linear in its length.
template <class Base>
class TGiveUpOnce : public Base
{
public:
    void Init(TSession *Session) override
    {
        Base::Init(Session);
        FGivenUp.clear();
        FClosed.clear();
        FUnclosed = TRange();
        FRefused = TRefused();
    }

    bool Detection(int &Cursor, TElement *Parent) override
    {
        if (Refuses(Cursor, Parent))
            this->FWrongCursor = Cursor;
        const int start = Cursor;
        if (!Base::Detection(Cursor, Parent))
            return false;
        if (!Parent || Parent->IsInline() || !NeverCloses(start))
            return true;
        Cursor = start;
        Refuse(start, Parent);
        return false;
    }

    // Not where an opening is refused; where it would be read as text at once for never closing, it might.
    bool MayOpenAt(int Cursor, TElement *Parent) override
    {
        return !Refuses(Cursor, Parent) && Base::MayOpenAt(Cursor, Parent);
    }

    // Reads openings from From on as text in Block and in the inline elements inside it, as if an element
    // opened at From had read the rest of Block without its closing markup.
    void Refuse(int From, TElement *Block)
    {
        this->FWrongCursor = From;
        FRefused = TRefused{Block, Block->StartPos(), From};
        RefusedIn(From, Block);
    }

    void Restart(int &Cursor, TElement *Element) override
    {
        const TRange unclosed = UnclosedRange(Cursor, Element);
        Base::Restart(Cursor, Element);
        TakeOver(this->FWrongCursor, unclosed.From, unclosed.To);
        GaveUp(this->FWrongCursor, unclosed.From, unclosed.To);
    }

    void CloseElement(int &Cursor, TElement *Element) override
    {
        const TRange unclosed = UnclosedRange(Cursor, Element);
        Base::CloseElement(Cursor, Element);
        if (Element->Terminated()) {
            FClosed.insert(Element->StartPos());
        } else {
            FUnclosed.Merge(unclosed);
            GaveUp(-1, unclosed.From, unclosed.To);
        }
    }

    // Records an opening at GivenUp (none when negative) as given up and the positions From..To as lying
    // in an element left without its closing markup, as if this generator had read them.
    void TakeOver(int GivenUp, int From, int To)
    {
        if (GivenUp >= 0)
            FGivenUp.insert(GivenUp);
        FUnclosed.Merge(TRange{From, To});
    }

protected:
    // Told of each opening given up and each range left unclosed; for a generator whose openings
    // contain another's that reads the same content and closes the same way, which then need not read
    // that content once more.
    virtual void GaveUp(int /*GivenUp*/, int /*From*/, int /*To*/) {}
    // Whether an element opened at Start directly in a block can neither close, its closing markup standing
    // nowhere after Start, nor leave anything behind when it is given up, no opening of another generator
    // that gives elements up standing after Start either. Such an element would read the rest of its block
    // and be thrown away: it is read as text at once, and so is every later opening in the block. By
    // default it may close.
    virtual bool NeverCloses(int /*Start*/) { return false; }
    // Told of each refusal of Refuse.
    virtual void RefusedIn(int /*From*/, TElement * /*Block*/) {}
    // Whether none of Markups stands after Start.
    bool NoneAfter(int Start, std::initializer_list<QString> Markups) const
    {
        return std::all_of(Markups.begin(), Markups.end(), [this, Start](const QString &markup) {
            return this->Session()->LastAt(markup) <= Start;
        });
    }

private:
    // Whether an opening at the cursor is read as text: given up there before, inside a range left
    // unclosed, or after a refusal in its block.
    bool Refuses(int Cursor, const TElement *Parent) const
    {
        return FGivenUp.count(Cursor) || (FUnclosed.Holds(Cursor) && !FClosed.count(Cursor)) ||
               FRefused.Holds(Cursor, BlockOf(Parent));
    }

    // Positions from..to (exclusive); empty when to is not above from.
    struct TRange
    {
        int From = 0;
        int To = 0;

        bool Holds(int Cursor) const { return From <= Cursor && Cursor < To; }
        // Joins an overlapping or adjacent range; takes the other's place otherwise (a later block).
        void Merge(const TRange &Other)
        {
            if (Other.To <= Other.From)
                return;
            if (Other.From <= To && From <= Other.To && To > From) {
                From = std::min(From, Other.From);
                To = std::max(To, Other.To);
            } else {
                *this = Other;
            }
        }
    };

    // The range from the element's start to the end of its block when the element ends without its
    // closing markup at the block's end, or because an element inside it did; empty otherwise (it closed,
    // or an enclosing element closed and ended it).
    TRange UnclosedRange(int Cursor, TElement *Element)
    {
        if (Element->Finalized())
            return TRange();
        for (const TElement *parent = Element->Parent(); parent && parent->IsInline();
             parent = parent->Parent())
            if (parent->Finalized())
                return TRange();
        const int unwindEnd = this->Session()->InlineUnwindEnd;
        return TRange{Element->StartPos(), unwindEnd > 0 ? unwindEnd : Cursor};
    }

    // The block of the last refusal from a position on.
    struct TRefused
    {
        const TElement *Block = nullptr;
        int BlockStart = 0;
        int From = 0;

        // The block is compared before it is read: the refused one may have been freed since.
        bool Holds(int Cursor, const TElement *Around) const
        {
            return Block && Cursor >= From && Around == Block && Block->StartPos() == BlockStart;
        }
    };

    // The block Element lies in: itself or the first element around it that is not inline.
    const TElement *BlockOf(const TElement *Element) const
    {
        if (!Element || !Element->IsInline() || !FRefused.Block)
            return Element;
        const std::optional<TElement *> around = this->Session()->InlineChain.BlockAround(Element);
        if (around && *around && !(*around)->IsInline())
            return *around;
        while (Element && Element->IsInline())
            Element = Element->Parent();
        return Element;
    }

    TPositionSet FGivenUp;
    // Where elements of this generator began that closed.
    TPositionSet FClosed;
    TRange FUnclosed;
    TRefused FRefused;
};

} // namespace Markdown
