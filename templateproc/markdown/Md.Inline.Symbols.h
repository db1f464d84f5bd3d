#pragma once

#include "templateproc/markdown/Md.Generator.Inline.h"

namespace Markdown {

// A fixed markup text written as one typographic sign.
class TSymbolGenerator : public TSingleGenerator
{
public:
    // The first character of the markup.
    TCharSet StartChars() const override;
    // The markup at the cursor, letter case significant.
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;

protected:
    virtual QString Markup() const = 0;
    virtual QChar Sign() const = 0;
};

// "-" between two blanks: an en dash; only the "-" is consumed.
class TEnDashGenerator : public TSymbolGenerator
{
public:
    bool Detect(int &Cursor, TElement *Parent) override;

protected:
    QString Markup() const override;
    QChar Sign() const override;
};

// "--": an em dash.
class TEmDashGenerator : public TSymbolGenerator
{
protected:
    QString Markup() const override;
    QChar Sign() const override;
};

// "...": a horizontal ellipsis.
class TEllipsisGenerator : public TSymbolGenerator
{
protected:
    QString Markup() const override;
    QChar Sign() const override;
};

// "x" between two blanks with a word character two places before and after it: a multiplication sign.
// A text run goes on over blanks, so this only meets an "x" whose left word was read by another
// generator (for instance an escaped digit).
class TTimesGenerator : public TSymbolGenerator
{
public:
    bool Detect(int &Cursor, TElement *Parent) override;

protected:
    QString Markup() const override;
    QChar Sign() const override;
};

// "(C)".
class TCopyrightGenerator : public TSymbolGenerator
{
protected:
    QString Markup() const override;
    QChar Sign() const override;
};

// "(TM)".
class TTrademarkGenerator : public TSymbolGenerator
{
protected:
    QString Markup() const override;
    QChar Sign() const override;
};

// "(R)".
class TRegisteredGenerator : public TSymbolGenerator
{
protected:
    QString Markup() const override;
    QChar Sign() const override;
};

// Two grave accents inside inline code: one literal grave accent.
class TGravisGenerator : public TSymbolGenerator
{
public:
    TGeneratorFlags Flags() const override;

protected:
    QString Markup() const override;
    QChar Sign() const override;
};

// A backslash before a character that some markup begins or ends with: that character as it is.
class TMaskedGenerator : public TSingleGenerator
{
public:
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
};

} // namespace Markdown
