#pragma once

#include "foundation/registry/HiveFolders.h"
#include "foundation/registry/IniFilesX.h"

class TRegistryEx;

// The root keys a registry path may name that have no hive here: keys below them cannot be opened.
inline constexpr HKEY HKEY_USERS = HKEY(0x80000003u);
inline constexpr HKEY HKEY_CURRENT_CONFIG = HKEY(0x80000005u);

// How a value of a registry-export text is written.
enum TRegType
{
    rtString,  // in double quotes
    rtInteger, // a plain decimal number, stored as DWORD
    rtBinary,  // "hex:" followed by hex digits
};

// A registry-export text in memory: sections named by registry paths ("HKCU\Software\X"), values as
// name=value lines; "@" names the key's default value. It can be applied to the registry.
class TRegFile
{
public:
    QString Text() const { return FIni.Text(); }
    void SetText(const QString &text) { FIni.SetText(text); }

    // The text between the double quotes (the raw text when it has none); dflt when missing.
    QString ReadString(const QString &section, const QString &name, const QString &dflt) const;
    void WriteString(const QString &section, const QString &name, const QString &value);
    qint32 ReadInteger(const QString &section, const QString &name, qint32 dflt) const;
    void WriteInteger(const QString &section, const QString &name, qint32 value);
    QByteArray ReadBinary(const QString &section, const QString &name) const;
    void WriteBinary(const QString &section, const QString &name, const QByteArray &value);

    // rtInteger for a raw value starting with a digit, rtBinary for one starting with "hex:" (any case),
    // rtString otherwise.
    TRegType ReadType(const QString &section, const QString &name) const;
    // Writes the value into the open key of reg by its type; "@" goes to the default value as string.
    void WriteValueTo(const QString &section, const QString &name, TRegistryEx &reg) const;
    // Applies every section in order: its key is opened, created when missing, and every value written.
    // A section whose key cannot be opened is skipped.
    void UpdateRegistry() const;

private:
    TIniFileX FIni;
};

// The root key of a registry path ("HKLM\Software\X", "HKEY_CURRENT_USER\..." in any case) and the key
// path below it. A path without a known root belongs to HKEY_CURRENT_USER as a whole, without a leading
// backslash.
HKEY SplitRegPath(const QString &path, QString &keyPath);
// The long name of a root key ("HKEY_LOCAL_MACHINE"); empty for another key.
QString RootKeyName(HKEY root);
