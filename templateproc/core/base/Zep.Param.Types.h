#pragma once

#include "templateproc/core/base/Zep.Errors.h"

#include "foundation/base/ClassesX.Enums.h"

// The parameters of template rules: their names, the name table and the error that names the parameter
// it concerns.

// A parameter's template name is its identifier without "par", first letter lowered; parNone has none.
MORV_ENUM(TParamName, parNone, parValue, parSelect, parDeep, parDefault, parVersion, parAuthor, parTitle,
          parTopic, parComment, parKeywords, parDescription, parCopyright, parTarget, parInclude, parSource,
          parName, parAttrs, parProperty, parKey, parOrder, parBreak, parHalt, parStyle, parLink, parType,
          parSrc, parHref, parSkip, parIdent, parMatch, parOutput, parInput, parExplicitOutput,
          parExplicitInput, parPrint, parRaise, parCount, parPosition, parDelay, parRange, parCatalog,
          parSession, parError, parInstruction, parInheritence, parApp, parConfig, parWidth, parHeight,
          parScale, parSquare, parHeader, parFooter, parOutFile, parMarginLeft, parMarginRight, parMarginTop,
          parMarginBottom, parFont, parBackground, parAutoSize);

// Case-sensitive names; the empty text is a name too (of parValue), so it is not the first value.
class TParamFilter : public TEnumFilterPrefixLow
{
public:
    TEnumFindOptions Options() const override;
};

// Further names: "sort" for parKey and the empty name (the element text) for parValue.
class TParamStrings : public TEnumStrings<TParamName, TParamFilter, TParamStrings>
{
public:
    using TEnumStrings::Decode;
    // A leading "_" is cut and sets disabled; a name of no parameter raises ERuleError
    // "Der Parameter "%s" existiert nicht", whether or not it had the "_".
    static TParamName Decode(const QString &text, bool &disabled);
    // The plain look-up: parNone for a name of no parameter.
    static TParamName DecodeSave(const QString &text);

protected:
    void AddString(const QString &text, TParamName value) override;
    void FillNames() override;
    void NotFound(const QString &text) override;
};

// The explicit form of an output or input parameter; parNone for every other name.
TParamName ExplicitParamName(TParamName name);

// An error about one parameter of a rule.
class EParamError : public EZelError
{
public:
    EParamError(const QString &message, TParamName param, std::exception_ptr inner = nullptr);
    EParamError(const QString &message, const QString &detail, TParamName param,
                std::exception_ptr inner = nullptr);

    TParamName Param() const { return FParam; }

private:
    TParamName FParam;
};

// Raised around another error: takes over its message and details and names the parameter.
class EOuterParamError : public EOuterError
{
public:
    EOuterParamError(std::exception_ptr inner, TParamName param);

    TParamName Param() const { return FParam; }

private:
    TParamName FParam;
};
