#pragma once

#include "foundation/registry/RegistryEx.h"

#include <QStringList>

// Faults in the declaration of a registry tree or in the choice of a value's storage.
class ERegistry : public Exception
{
public:
    using Exception::Exception;
};

// The library's registry access: reads that leave the target alone when the value is missing or of
// another type, getters with a default, numbers kept as text in the machine number format ('.'), binary
// blocks with a default and multi-string lists. All names are value names of the open key.
class TRegistry : public TRegistryEx
{
public:
    explicit TRegistry(quint32 access = KEY_ALL_ACCESS);

    using TRegistryEx::ReadInt64;
    using TRegistryEx::ValueExists;

    // Whether the value exists with the given registry type (REG_SZ, REG_DWORD ...).
    bool ValueExists(const QString &name, quint32 regType);

    void ReadString(const QString &name, QString &value);
    void ReadInteger(const QString &name, qint32 &value);
    void ReadInt64(const QString &name, qint64 &value);

    // A binary (or untyped) value of at most bufSize bytes, followed by the rest of dflt up to bufSize;
    // dflt's first bufSize bytes when the value is missing or of another type. A longer stored value
    // raises ERegistryException "Ungültiger Datentyp für '...'".
    QByteArray ReadBinary(const QString &name, const QByteArray &dflt, int bufSize);
    // Reads a binary (or untyped) value into buffer; answers the byte count, 0 when it is missing or of
    // another type. A value longer than bufSize raises as above.
    int ReadBinary(const QString &name, QByteArray &buffer, int bufSize);
    int BinaryLength(const QString &name);

    void WriteReal(const QString &name, double value);
    // An extended float as text in the machine number format, with as many digits as it needs to read
    // back unchanged.
    void WriteExtended(const QString &name, long double value);
    void WriteIntAsStr(const QString &name, qint64 value);
    void WriteBinary(const QString &name, const QByteArray &data);

    QString GetString(const QString &name, const QString &dflt);
    qint32 GetInteger(const QString &name, qint32 dflt);
    double GetReal(const QString &name, double dflt);
    long double GetExtended(const QString &name, long double dflt);
    qint64 GetIntFromStr(const QString &name, qint64 dflt);

    // Multi-string values: every line followed by a NUL, then one more NUL. Reading gives every line that
    // was written, empty ones included. A missing value gives an empty list; a value of another type
    // raises ERegistryException "Ungültiger Datentyp für '...'". A line holding a NUL cannot be stored and
    // raises "Fehler beim Setzen der Daten für '...'".
    void ReadStringList(const QString &name, QStringList &value);
    void WriteStringList(const QString &name, const QStringList &value);
};
