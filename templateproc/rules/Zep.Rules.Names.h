#pragma once

#include "templateproc/core/base/Zep.Types.h"

// The name tables of rule values: tidy modes and their ranges. A text that names no value raises
// ERuleError with the table's own message.

// "none", "empty", "idle", "flat", "all"; the empty text is tidyNone.
class TTidyStrings : public TEnumStrings<TTidy, TZelFilter, TTidyStrings>
{
protected:
    void NotFound(const QString &text) override;
};

// "inherited", "descendant-or-self" (also the empty text), "descendant", "child-or-self", "child", "self".
class TRangeStrings : public TEnumStrings<TRange, TZelOptionFilter, TRangeStrings>
{
protected:
    void AddString(const QString &text, TRange value) override;
    void FillNames() override;
    void NotFound(const QString &text) override;
};
