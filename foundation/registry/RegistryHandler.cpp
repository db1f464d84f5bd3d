#include "foundation/registry/RegistryHandler.h"

bool TRegistryBoolExtraHandler::Read(TRegistry &reg, const QString &name, const bool &dflt) const
{
    if (!reg.ValueExists(name, REG_SZ))
        return dflt;
    const QString text = reg.GetString(name, QString()).trimmed();
    return !text.isEmpty() && QStringLiteral("1JTWY").contains(text.front().toUpper());
}

void TRegistryBoolExtraHandler::Write(TRegistry &reg, const QString &name, const bool &value) const
{
    reg.WriteString(name, value ? QStringLiteral("yes") : QStringLiteral("no"));
}

QString TRegistryStringHandler::Read(TRegistry &reg, const QString &name, const QString &dflt) const
{
    return reg.GetString(name, dflt);
}

void TRegistryStringHandler::Write(TRegistry &reg, const QString &name, const QString &value) const
{
    reg.WriteString(name, value);
}

void RaiseInvalidItemType(const QString &typeName)
{
    throw ERegistry(QCoreApplication::translate("RegistryHandler", "Invalid Item-Type (%1) for Registry").arg(typeName));
}
