/*
 * Ties the parameter names of templates to TParamName values and builds the errors that carry a
 * parameter. TParamStrings adapts the generic enum table and offers two look-ups: one that raises
 * an error for an unknown name and one that answers parNone.
 */
#include "templateproc/core/base/Zep.Param.Types.h"

#include <QCoreApplication>

TEnumFindOptions TParamFilter::Options() const
{
    return {efoCaseSensitive};
}

void TParamStrings::AddString(const QString &text, TParamName value)
{
    // With parNone kept out of the table, a parNone from DecodeSave can only mean that the name
    // was not found.
    if (value != parNone)
        TEnumStrings::AddString(text, value);
}

void TParamStrings::FillNames()
{
    TEnumStrings::FillNames();
    TEnumStrings::AddString(QStringLiteral("sort"), parKey);
    TEnumStrings::AddString(QString(), parValue);
}

void TParamStrings::NotFound(const QString &text)
{
    throw ERuleError(
        QCoreApplication::translate("Zep.Param.Types", "Der Parameter \"%1\" existiert nicht").arg(text));
}

TParamName TParamStrings::Decode(const QString &text, bool &disabled)
{
    // Set before the look-up, so it holds even if that raises. "_sort" gives parKey and true; "_"
    // alone leaves the empty name, hence parValue.
    disabled = text.startsWith(QLatin1Char('_'));
    return TEnumStrings::Decode(disabled ? text.mid(1) : text);
}

TParamName TParamStrings::DecodeSave(const QString &text)
{
    TParamName name = parNone;
    return TEnumStrings::Decode(text, name) ? name : parNone;
}

TParamName ExplicitParamName(TParamName name)
{
    switch (name) {
    case parOutput:
        return parExplicitOutput;
    case parInput:
        return parExplicitInput;
    // The explicit forms themselves end here as well, so applying the function twice gives
    // parNone.
    default:
        return parNone;
    }
}

EParamError::EParamError(const QString &message, TParamName param, std::exception_ptr inner)
    : EZelError(message, std::move(inner)), FParam(param)
{}

EParamError::EParamError(const QString &message, const QString &detail, TParamName param,
                         std::exception_ptr inner)
    : EZelError(message, detail, std::move(inner)), FParam(param)
{}

EOuterParamError::EOuterParamError(std::exception_ptr inner, TParamName param)
    : EOuterError(std::move(inner)), FParam(param)
{}
