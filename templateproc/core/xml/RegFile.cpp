/*
 * Keeps typed values in registry-export text and applies them to the registry. The text has no
 * separate type field: ReadType derives the type from the first characters of the raw value, and
 * the write methods produce the matching notation. UpdateRegistry drives the transfer:
 * SplitRegPath turns a section name into root and key path, the key is opened, and WriteValueTo
 * picks the reader and the registry call for each value.
 */
#include "templateproc/core/xml/RegFile.h"

#include "foundation/registry/Registry.h"
#include "templateproc/core/xml/XmlUtils.Hex.h"

namespace {

const QLatin1String HexPrefix("hex:");
const QLatin1String DefaultValueName("@");

QString Unquoted(const QString &raw)
{
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    // Only the outer pair is removed; quotes and backslashes inside stay as they are.
    if (raw.size() >= 2 && raw.startsWith(QLatin1Char('"')) && raw.endsWith(QLatin1Char('"')))
        return raw.mid(1, raw.size() - 2);
    return raw;
}

} // namespace

QString TRegFile::ReadString(const QString &section, const QString &name, const QString &dflt) const
{
    // Presence is tested separately so that a stored empty text is returned as such and not
    // replaced by dflt.
    if (!FIni.ValueExists(section, name))
        return dflt;
    return Unquoted(FIni.ReadString(section, name, QString()));
}

void TRegFile::WriteString(const QString &section, const QString &name, const QString &value)
{
    // The quotes carry the type: "12" in quotes is read back as a string, a bare 12 as an integer.
    FIni.WriteString(section, name, QLatin1Char('"') + value + QLatin1Char('"'));
}

qint32 TRegFile::ReadInteger(const QString &section, const QString &name, qint32 dflt) const
{
    return FIni.ReadInteger(section, name, dflt);
}

void TRegFile::WriteInteger(const QString &section, const QString &name, qint32 value)
{
    FIni.WriteInteger(section, name, value);
}

QByteArray TRegFile::ReadBinary(const QString &section, const QString &name) const
{
    const QString raw = FIni.ReadString(section, name, QString());
    // A missing value reads as empty text, lacks the prefix too and so gives an empty array.
    if (!raw.startsWith(HexPrefix, Qt::CaseInsensitive))
        return QByteArray();
    return HexTextToBytes(raw.mid(HexPrefix.size()));
}

void TRegFile::WriteBinary(const QString &section, const QString &name, const QByteArray &value)
{
    // The digits follow without separators: the bytes 0A and FF become hex:0AFF.
    FIni.WriteString(section, name, HexPrefix + QString::fromLatin1(value.toHex().toUpper()));
}

TRegType TRegFile::ReadType(const QString &section, const QString &name) const
{
    const QString raw = FIni.ReadString(section, name, QString());
    if (raw.startsWith(QLatin1Char('"')))
        return rtString;
    // The empty check must come first, because front() needs at least one character. A missing
    // value thus ends as rtString.
    if (!raw.isEmpty() && raw.front() >= QLatin1Char('0') && raw.front() <= QLatin1Char('9'))
        return rtInteger;
    if (raw.startsWith(HexPrefix, Qt::CaseInsensitive))
        return rtBinary;
    return rtString;
}

void TRegFile::WriteValueTo(const QString &section, const QString &name, TRegistryEx &reg) const
{
    // Tested before the type, so the default value is written as a string even when its raw text
    // starts with a digit. The empty name addresses it in the registry.
    if (name == DefaultValueName) {
        reg.WriteString(QString(), ReadString(section, name, QString()));
        return;
    }
    switch (ReadType(section, name)) {
    case rtString:
        reg.WriteString(name, ReadString(section, name, QString()));
        break;
    case rtInteger:
        reg.WriteInteger(name, ReadInteger(section, name, 0));
        break;
    case rtBinary: {
        // Held in a variable because PutDataEx receives a pointer into these bytes.
        const QByteArray data = ReadBinary(section, name);
        reg.PutDataEx(name, data.constData(), rdBinaryEx, int(data.size()));
        break;
    }
    }
}

void TRegFile::UpdateRegistry() const
{
    for (const QString &section : FIni.ReadSections()) {
        QString keyPath;
        const HKEY root = SplitRegPath(section, keyPath);
        // A root without a hive file has nothing to open, so its section is passed over before any
        // key is touched.
        if (HiveLocation(root).FileName.isEmpty())
            continue;
        TRegistry reg(KEY_WRITE);
        reg.SetRootKey(root);
        if (!reg.OpenKey(keyPath, true))
            continue;
        for (const QString &name : FIni.ReadSection(section))
            WriteValueTo(section, name, reg);
        reg.CloseKey();
    }
}

namespace {

struct TRootName
{
    const char *Full;
    const char *Brief;
    HKEY Key;
};

// Used in both directions: SplitRegPath accepts either name, RootKeyName returns the full one.
constexpr TRootName RootNames[] = {
    {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},     {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},   {"HKEY_USERS", "HKUS", HKEY_USERS},
    {"HKEY_CURRENT_CONFIG", "HKCC", HKEY_CURRENT_CONFIG},
};

} // namespace

HKEY SplitRegPath(const QString &path, QString &keyPath)
{
    // "HKLM\Software\X" splits into "HKLM" and "Software\X". Without a backslash the whole path is
    // the root candidate and the key path below it is empty.
    const qsizetype backslash = path.indexOf(QLatin1Char('\\'));
    const QString root = backslash < 0 ? path : path.left(backslash);
    const QString rest = backslash < 0 ? QString() : path.mid(backslash + 1);
    for (const auto &entry : RootNames) {
        if (root.compare(QLatin1String(entry.Full), Qt::CaseInsensitive) == 0 ||
            root.compare(QLatin1String(entry.Brief), Qt::CaseInsensitive) == 0) {
            keyPath = rest;
            return entry.Key;
        }
    }
    // For "Software\X" the part "Software" matches no root, so the whole path is kept, not just
    // the rest behind the backslash.
    keyPath = path.startsWith(QLatin1Char('\\')) ? path.mid(1) : path;
    return HKEY_CURRENT_USER;
}

QString RootKeyName(HKEY root)
{
    for (const auto &entry : RootNames)
        if (entry.Key == root)
            return QLatin1String(entry.Full);
    return QString();
}
