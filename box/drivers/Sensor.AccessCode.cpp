/*
 * Fetches the access code from the registry and checks its form before handing it out as bytes.
 * FirmwareAccessCode takes the key and the value name from the two other functions, both for the
 * reading and for the text in its error messages, so a message names the very place that was read.
 */
#include "box/drivers/Sensor.AccessCode.h"

#include "box/protocol/Sensor.Errors.h"
#include "foundation/registry/RegNode.h"
#include "foundation/startup/ProductKey.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
constexpr int CodeLength = 15;

// Accepts 0x20 to 0x7E. An empty text passes too, so the length check beside it is needed.
bool IsPrintableAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}
} // namespace

QString AccessCodeKey()
{
    return ProductKey() + QStringLiteral("\\OTR2");
}

QString AccessCodeValue()
{
    return QStringLiteral("Zugangscode");
}

QByteArray FirmwareAccessCode()
{
    QString code;
    TRegNode node(HKEY_CURRENT_USER, AccessCodeKey(), TRegFlags(),
                  std::make_unique<TRegItem<QString>>(AccessCodeValue(), code, QString(), TRegFlags()));
    node.Read();
    const QString setting = QStringLiteral("HKCU\\%1, \"%2\"").arg(AccessCodeKey(), AccessCodeValue());
    if (code.isEmpty())
        throw ESensor(
            QCoreApplication::translate("Sensor.AccessCode",
                                        "Direktzugriff nicht möglich: Der Zugangscode der Box-Firmware "
                                        "ist nicht eingestellt (%1)")
                .arg(setting));
    if (code.size() != CodeLength || !IsPrintableAscii(code))
        throw ESensor(
            QCoreApplication::translate("Sensor.AccessCode",
                                        "Direktzugriff nicht möglich: Der Zugangscode der Box-Firmware "
                                        "muss aus %1 ASCII-Zeichen bestehen (%2)")
                .arg(CodeLength)
                .arg(setting));
    // After the checks each character fits one Latin-1 byte, so the result has exactly 15 bytes.
    return code.toLatin1();
}
