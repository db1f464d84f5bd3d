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

// The kind of medium a provide rule creates.
MORV_ENUM(TMediaType, mtText, mtHtml, mtBin, mtBase64, mtFile, mtLink);

// "text", "html", "bin", "base64", "file", "link"; further "string" and "txt" (text), "64" (base64) and the
// empty text (bin).
class TMediaTypeStrings : public TEnumStrings<TMediaType, TZelOptionFilter, TMediaTypeStrings>
{
protected:
    void FillNames() override;
    void NotFound(const QString &text) override;
};

// The inheritance exclusions of a nested transformation: "noPath", "noProvider", written as a list.
class TInhTypeStrings : public TEnumsStrings<TInhType, TInhTypes, TZelOptionFilter, TInhTypeStrings>
{
protected:
    void AddString(const QString &text, TInhType value) override;
    void NotFound(const QString &text) override;
};
