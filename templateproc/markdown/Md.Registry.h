#pragma once

#include "templateproc/markdown/Md.Finders.h"

namespace Markdown {

// The inline generators in precedence order.
class TInlineGenerators : public TGenerators
{
public:
    TInlineGenerators();
};

// The block generators in precedence order.
class TBlockGenerators : public TGenerators
{
public:
    TBlockGenerators();
};

// The generators of code-block lines.
class TBlockCodeGenerators : public TGenerators
{
public:
    TBlockCodeGenerators();
};

// The generators of single attributes inside an attribute block.
class TAttributeGenerators : public TGenerators
{
public:
    TAttributeGenerators();
};

// The item generators of lists, tables, rows and "pre"; read by no finder, taken by class.
class TDelegateGenerators : public TGenerators
{
public:
    TDelegateGenerators();
};

class TGeneratorsList : public TGeneratorsList_
{
public:
    TGeneratorsList();
};

class TFinders : public TFinders_
{
public:
    TFinders();
    TGenerator_F *MacroGenerator() override;
};

// Set the attribute detector and the body generator of the finders.
void CreateBlockExtras(TFinders &Finders);
// A new macro generator (owned by the caller).
TGenerator_F *CreateMacroGenerator();
// Set the text generator, the character generator and the undefined-character detector of the finders
// to the instances in the inline list.
void CreateInlineExtras(TFinders &Finders);

} // namespace Markdown
