#pragma once

#include "foundation/registry/Registry.h"

class QIODevice;

// The registry access of the template processor: reads that take a value only when it is stored with
// the expected registry type (and otherwise leave the variable as it was), getters with a default, a
// stream as binary value and a copy of all values of another key.
class TZelRegistry : public TRegistry
{
public:
    using TRegistry::TRegistry;

    // A string value cut to 255 characters, then to maxLength.
    void ReadLString(const QString &name, QString &value, int maxLength);
    // A DWORD.
    void ReadCardinal(const QString &name, quint32 &value);
    // The low byte of a DWORD.
    void ReadByte(const QString &name, quint8 &value);
    // A DWORD other than 0.
    void ReadBool(const QString &name, bool &value);
    // A string value read as number in the machine number format ('.'); a text that is no number leaves
    // value as it was.
    void ReadReal(const QString &name, double &value);
    void ReadReal(const QString &name, long double &value);
    // A QWORD, else dflt.
    qint64 GetInt64(const QString &name, qint64 dflt);
    // A DWORD other than 0, else dflt.
    bool GetBool(const QString &name, bool dflt);
    // The whole content of the stream, from its start, as binary value.
    void WriteBinaryStream(const QString &name, QIODevice &stream);
    // When source has a key open: its default value, then every other value in the order the key lists
    // them, each with its bytes and registry type; values without bytes are skipped.
    void CopyFrom(TZelRegistry &source);

private:
    // The stored text of a string value; false when there is none of that type.
    bool StoredString(const QString &name, QString &text);
    bool StoredDword(const QString &name, quint32 &value);
    // Sets value only when the string value is a number.
    bool StoredReal(const QString &name, double &value);
};
