/*
 * Reads and writes Boolean and currency values as REG_SZ text. Both reads check the type first and
 * answer the default for anything else.
 */
#include "foundation/registry/RegistryHandler.h"

#include <QCoreApplication>

#include <limits>
#include <optional>

bool TRegistryBoolExtraHandler::Read(TRegistry &reg, const QString &name, const bool &dflt) const
{
    if (!reg.ValueExists(name, REG_SZ))
        return dflt;
    const QString text = reg.GetString(name, QString()).trimmed();
    // Only the first character after trimming counts, in either case: " ja" is true, "no" and "0"
    // are false. Blank text is false as well, not the default.
    return !text.isEmpty() && QStringLiteral("1JTWY").contains(text.front().toUpper());
}

void TRegistryBoolExtraHandler::Write(TRegistry &reg, const QString &name, const bool &value) const
{
    reg.WriteString(name, value ? QStringLiteral("yes") : QStringLiteral("no"));
}

TCurrency TRegistryCurrencyHandler::Read(TRegistry &reg, const QString &name, const TCurrency &dflt) const
{
    if (!reg.ValueExists(name, REG_SZ))
        return dflt;
    // Exact decimal text is tried first, so it never passes through a double and loses no digits.
    if (const std::optional<TCurrency> exact = TCurrency::FromText(reg.GetString(name, QString())))
        return *exact;
    try {
        // NaN stands in for unreadable text, so a failed conversion ends in dflt and not in a
        // made-up amount.
        return TCurrency::FromDouble(reg.GetReal(name, std::numeric_limits<double>::quiet_NaN()));
    } catch (const EInvalidOp &) {
        return dflt;
    } catch (const ERangeError &) {
        return dflt;
    }
}

void TRegistryCurrencyHandler::Write(TRegistry &reg, const QString &name, const TCurrency &value) const
{
    reg.WriteString(name, value.ToString());
}

void RaiseInvalidItemType(const QString &typeName)
{
    throw ERegistry(
        QCoreApplication::translate("RegistryHandler", "Invalid Item-Type (%1) for Registry").arg(typeName));
}
