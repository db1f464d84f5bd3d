/*
 * Builds the table that maps template names to functions. Each name passes through AddString,
 * which drops functions without a name and replaces some derived names; FillNames then adds
 * further spellings for functions already listed.
 */
#include "templateproc/core/expr/Zep.Functs.Names.h"

TEnumFindOptions TFunctionFilter::Options() const
{
    return {efoCaseSensitive, efoDefaultAny};
}

void TFunctionStrings::AddString(const QString &text, TFunction value)
{
    static const struct
    {
        TFunction funct;
        const char *name;
    } renames[] = {
        {fuScript, "javaScript"}, {fuAsNumb, "number"}, {fuAsFloat, "float"}, {fuAsBool, "boolean"},
        {fuAsXml, "xml"},         {fuAsNode, "node"},   {fuAsNodes, "nodes"},
    };
    // Skipped values get no entry, so templates cannot address them by name.
    if (value == fuNull || value == fuLegacy)
        return;
    for (const auto &rename : renames)
        if (rename.funct == value) {
            TEnumStrings::AddString(QLatin1String(rename.name), value);
            return;
        }
    TEnumStrings::AddString(text, value);
}

void TFunctionStrings::FillNames()
{
    TEnumStrings::FillNames();
    // Added through the base class so that the text is stored as given, without the renames above.
    TEnumStrings::AddString(QStringLiteral("!"), fuEval);
    TEnumStrings::AddString(QString(), fuValue);
    TEnumStrings::AddString(QStringLiteral("?"), fuIf);
    TEnumStrings::AddString(QStringLiteral("^"), fuOuter);
    TEnumStrings::AddString(QStringLiteral("nodeList"), fuSort);
}
