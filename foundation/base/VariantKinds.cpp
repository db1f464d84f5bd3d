/*
 * Sorts variants into kinds by their type id. The QVariant overloads pass the meta type on, and
 * IsNumber and IsScalar are built from the narrower tests, so a type added to IsIntegral counts in
 * them as well.
 */
#include "foundation/base/VariantKinds.h"

bool IsIntegral(QMetaType type)
{
    // Bool and QChar are not listed and so are no integers here.
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsIntegral(const QVariant &value)
{
    return IsIntegral(value.metaType());
}

bool IsFloat(QMetaType type)
{
    return type.id() == QMetaType::Double || type.id() == QMetaType::Float;
}

bool IsFloat(const QVariant &value)
{
    return IsFloat(value.metaType());
}

bool IsNumber(const QVariant &value)
{
    return IsIntegral(value) || IsFloat(value);
}

bool IsDate(const QVariant &value)
{
    return value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate;
}

bool IsScalar(const QVariant &value)
{
    // An invalid variant matches none of these and is no scalar.
    return value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::QTime || IsNumber(value) ||
           IsDate(value);
}

// Meant for values that pass IsIntegral. Through toLongLong an unsigned 18446744073709551615 would
// come out as -1.
QString IntegralText(const QVariant &value)
{
    // Only the two widest unsigned types reach beyond what a long long holds.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong)
        return QString::number(value.toULongLong());
    return QString::number(value.toLongLong());
}
