#pragma once

#include "templateproc/markdown/Md.CharSet.h"
#include "templateproc/markdown/Md.Generator.Intf.h"
#include "templateproc/markdown/Md.Session.h"

#include <QString>

namespace Markdown {

class TElement;

// What the finders need of a generator: the session it works for (set by Init), the characters at which
// its markup starts, and the entries through which the finders ask it. Every generator is one.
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

} // namespace Markdown
