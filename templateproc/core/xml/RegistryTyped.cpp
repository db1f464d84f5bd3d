/*
 * Reads registry values only when their stored type fits. The private helpers check the type, for
 * numbers also the size, and report success; the public readers assign to the caller's variable
 * only then, so a default set beforehand survives. Copying bypasses these conversions and moves
 * raw data with its type.
 */
#include "templateproc/core/xml/RegistryTyped.h"

#include <QIODevice>
#include <QLocale>
#include <QtEndian>

bool TZelRegistry::StoredString(const QString &name, QString &text)
{
    const auto stored = RawValue(name);
    // Both string types are accepted; variables in a REG_EXPAND_SZ text are not expanded here.
    if (!stored || (stored->Type != REG_SZ && stored->Type != REG_EXPAND_SZ))
        return false;
    text = DecodeRegString(stored->Data);
    return true;
}

bool TZelRegistry::StoredDword(const QString &name, quint32 &value)
{
    const auto stored = RawValue(name);
    // The size must be checked before the conversion, which reads four bytes whatever the array
    // holds.
    if (!stored || stored->Type != REG_DWORD || stored->Data.size() != 4)
        return false;
    value = qFromLittleEndian<quint32>(stored->Data.constData());
    return true;
}

void TZelRegistry::ReadLString(const QString &name, QString &value, int maxLength)
{
    QString text;
    // QString::left returns the whole text for a negative count, so a negative maxLength is raised
    // to 0 and gives an empty text.
    if (StoredString(name, text))
        value = text.left(255).left(std::max(maxLength, 0));
}

void TZelRegistry::ReadCardinal(const QString &name, quint32 &value)
{
    StoredDword(name, value);
}

void TZelRegistry::ReadByte(const QString &name, quint8 &value)
{
    quint32 stored = 0;
    if (StoredDword(name, stored))
        value = quint8(stored & 0xFF);
}

void TZelRegistry::ReadBool(const QString &name, bool &value)
{
    quint32 stored = 0;
    if (StoredDword(name, stored))
        value = stored != 0;
}

bool TZelRegistry::StoredReal(const QString &name, double &value)
{
    QString text;
    if (!StoredString(name, text))
        return false;
    bool ok = false;
    // The C locale keeps "1.5" readable whatever the user's regional settings are. A failed
    // conversion returns 0, so only ok tells it from a real zero.
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok)
        value = number;
    return ok;
}

void TZelRegistry::ReadReal(const QString &name, double &value)
{
    StoredReal(name, value);
}

void TZelRegistry::ReadReal(const QString &name, long double &value)
{
    // Goes through a double, so the result has no more than double precision.
    double number = 0;
    if (StoredReal(name, number))
        value = number;
}

qint64 TZelRegistry::GetInt64(const QString &name, qint64 dflt)
{
    const auto stored = RawValue(name);
    if (!stored || stored->Type != REG_QWORD || stored->Data.size() != 8)
        return dflt;
    return qFromLittleEndian<qint64>(stored->Data.constData());
}

bool TZelRegistry::GetBool(const QString &name, bool dflt)
{
    quint32 stored = 0;
    return StoredDword(name, stored) ? stored != 0 : dflt;
}

void TZelRegistry::WriteBinaryStream(const QString &name, QIODevice &stream)
{
    // Rewinds first, so data the caller has already read is included.
    stream.seek(0);
    WriteBinary(name, stream.readAll());
}

void TZelRegistry::CopyFrom(TZelRegistry &source)
{
    if (!source.KeyOpen())
        return;
    QStringList names = source.GetValueNames();
    // The default value has the empty name. Removing and prepending it makes it come first exactly
    // once, whether or not the source lists it.
    names.removeAll(QString());
    names.prepend(QString());
    for (const QString &name : names) {
        const auto stored = source.RawValue(name);
        if (stored && !stored->Data.isEmpty())
            PutRaw(name, *stored);
    }
}
