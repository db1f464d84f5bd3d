#pragma once

#include "templateproc/core/expr/Zep.Functs.Item.h"

// The parser of expressions of languages 2.0 and 3.0: text with embedded calls, a function name directly
// followed by "{", arguments separated by "||", and "}"; inside arguments "name:=value" is a label. A
// special character after "\" is literal. Any text ends in a tree or in EFunctError; nesting deeper than
// MaxDepth fails like an unbalanced brace.
namespace Functs {

class TFunctTable;

class TParser
{
public:
    static constexpr int MaxDepth = 200;

    // The tree of the expression; a text that begins with "Json.Text=" (any case) is one unparsed item.
    // An EZelError that passes gets the expression text as detail line. The items are made by the
    // functions of the frame's source, or of the table given (a parse without a source).
    static TItemPtr Execute(const QString &expr, const TExprFrame &frame);
    static TItemPtr Execute(const QString &expr, const TExprFrame &frame, const TFunctTable &functions);
};

} // namespace Functs
