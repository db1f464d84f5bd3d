/*
 * Adjusts the name tables of the rule values. TRangeStrings and TInhTypeStrings replace some names
 * on their way into the table, TRangeStrings and TMediaTypeStrings append further spellings after
 * the base has filled in its own, and a text that matches nothing ends in an ERuleError that
 * quotes it.
 */
#include "templateproc/rules/Zep.Rules.Names.h"

#include "templateproc/core/base/Zep.Errors.h"

#include <QCoreApplication>

void TTidyStrings::NotFound(const QString &text)
{
    throw ERuleError(QCoreApplication::translate("Zep.Rules", "Ungültiger Wert für Tidy: \"%1\"").arg(text));
}

void TRangeStrings::AddString(const QString &text, TRange value)
{
    // The derived names of the two "-or-self" values read differently in templates.
    if (value == rangeDescOrSelf)
        TEnumStrings::AddString(QStringLiteral("descendant-or-self"), value);
    else if (value == rangeChOrSelf)
        TEnumStrings::AddString(QStringLiteral("child-or-self"), value);
    else
        TEnumStrings::AddString(text, value);
}

void TRangeStrings::FillNames()
{
    TEnumStrings::FillNames();
    // The qualified call passes by the override above, which would swap the empty text for
    // "descendant-or-self" because it looks at the value alone.
    TEnumStrings::AddString(QString(), rangeDescOrSelf);
}

void TRangeStrings::NotFound(const QString &text)
{
    throw ERuleError(QCoreApplication::translate("Zep.Rules", "Ungültiger Wert für Range: \"%1\"").arg(text));
}

void TMediaTypeStrings::FillNames()
{
    TEnumStrings::FillNames();
    // From here on several texts lead to one value, so "txt", "string" and "text" all give mtText.
    TEnumStrings::AddString(QString(), mtBin);
    TEnumStrings::AddString(QStringLiteral("string"), mtText);
    TEnumStrings::AddString(QStringLiteral("txt"), mtText);
    TEnumStrings::AddString(QStringLiteral("64"), mtBase64);
}

void TMediaTypeStrings::NotFound(const QString &text)
{
    throw ERuleError(QCoreApplication::translate("Zep.Rules", "Ungültiger Typ für Medium: \"%1\"").arg(text));
}

void TInhTypeStrings::AddString(const QString &text, TInhType value)
{
    // inhNoProv is the one value renamed here; other values keep the text handed in.
    TEnumsStrings::AddString(value == inhNoProv ? QStringLiteral("noProvider") : text, value);
}

void TInhTypeStrings::NotFound(const QString &text)
{
    throw ERuleError(
        QCoreApplication::translate("Zep.Rules", "Ungültiger Typ für Inheritence: \"%1\"").arg(text));
}
