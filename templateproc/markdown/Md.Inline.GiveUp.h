#pragma once

#include "templateproc/markdown/Md.Generator.h"

#include <unordered_set>

namespace Markdown {

// A generator that gives elements up (strong text, links) and is not tried again at any position where it
// gave one up while the same source is parsed, not only at the last such position. Otherwise every outer
// element given up makes the content loop read the inner ones again, each of which fails again: a line of
// n unclosed "[" or "**" would take time exponential in n.
template <class Base>
class TGiveUpOnce : public Base
{
public:
    void Init(TSession *Session) override
    {
        Base::Init(Session);
        FGivenUp.clear();
    }

    bool Detection(int &Cursor, TElement *Parent) override
    {
        if (FGivenUp.count(Cursor))
            this->FWrongCursor = Cursor;
        return Base::Detection(Cursor, Parent);
    }

    void Restart(int &Cursor, TElement *Element) override
    {
        Base::Restart(Cursor, Element);
        FGivenUp.insert(this->FWrongCursor);
    }

private:
    std::unordered_set<int> FGivenUp;
};

} // namespace Markdown
