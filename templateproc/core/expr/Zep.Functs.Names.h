#pragma once

#include "foundation/base/ClassesX.Enums.h"

// The functions of the expression language and their names in templates.
MORV_ENUM(TFunction, fuNull, fuConst, fuConcat, fuLabel, fuEval, fuValue, fuParse, fuIf, fuIfnot, fuIfdef,
          fuIfndef, fuSwitch, fuEqual, fuOuter, fuOwner, fuFilter, fuFormat, fuFindText, fuExtern, fuScript,
          fuParseXml, fuParseMd, fuSequel, fuAsText, fuAsValue, fuAsNumb, fuAsFloat, fuAsBool, fuAsXml,
          fuAsNode, fuAsNodes, fuRank, fuList, fuSet, fuSort, fuSplit, fuWith, fuLegacy);

// Identifier without "fu", first letter lowered, compared case-sensitively; a text that names no function
// is fuNull.
class TFunctionFilter : public TEnumFilterPrefixLow
{
public:
    TEnumFindOptions Options() const override;
};

// The names with their renames ("javaScript", "number", "float", "boolean", "xml", "node", "nodes") and
// further names ("!" eval, the empty name value, "?" if, "^" outer, "nodeList" sort); fuNull and fuLegacy
// have none.
class TFunctionStrings : public TEnumStrings<TFunction, TFunctionFilter, TFunctionStrings>
{
protected:
    void AddString(const QString &text, TFunction value) override;
    void FillNames() override;
};
