#pragma once

#include "templateproc/core/Zep.Functs.Item.h"

// The parser of expressions of languages 2.0 and 3.0: text with embedded calls, a function name directly
// followed by "{", arguments separated by "||", and "}"; inside arguments "name:=value" is a label. A
// special character after "\" is literal. Any text ends in a tree or in EFunctError; nesting deeper than
// MaxDepth fails like an unbalanced brace.
namespace Functs {

class TParser
{
public:
    static constexpr int MaxDepth = 200;

    // The tree of the expression; a text that begins with "Json.Text=" (any case) is one unparsed item.
    // An EZelError that passes gets the expression text as detail line.
    static TItemPtr Execute(const QString &expr, const TExprFrame &frame);
    // The text without each "\" that stands directly before ":", "{", "|" or "}".
    static QString Clean(const QString &text);
    // The slice of the expression text that an item covers.
    static QString ConstValue(const QString &expr, int position, int length);
};

} // namespace Functs
