/*
 * Gives typed access to registry values on top of RawValue and PutRaw. Readers compare the stored
 * type with the one they expect: scalar readers fall back to the caller's value on a mismatch,
 * while oversized binary data and a non-empty value of the wrong type read as a string list raise
 * an error. Real numbers, and integers written by WriteIntAsStr, are kept as locale-independent
 * text that the matching Get methods parse back.
 */
#include "foundation/registry/Registry.h"

#include <QLocale>
#include <QtEndian>

#include <charconv>
#include <iterator>

TRegistry::TRegistry(quint32 access) : TRegistryEx(access)
{}

// A value of another type counts as missing.
bool TRegistry::ValueExists(const QString &name, quint32 regType)
{
    const auto value = RawValue(name);
    return value && value->Type == regType;
}

// Leaves value untouched when nothing fits. GetString relies on this by putting the default in
// first, as GetInteger does with ReadInteger.
void TRegistry::ReadString(const QString &name, QString &value)
{
    const auto stored = RawValue(name);
    if (stored && stored->Type == REG_SZ)
        value = DecodeRegString(stored->Data);
}

void TRegistry::ReadInteger(const QString &name, qint32 &value)
{
    const auto stored = RawValue(name);
    // The size is checked because the conversion takes four bytes whatever the data holds.
    if (stored && stored->Type == REG_DWORD && stored->Data.size() == 4)
        value = qFromLittleEndian<qint32>(stored->Data.constData());
}

void TRegistry::ReadInt64(const QString &name, qint64 &value)
{
    const auto stored = RawValue(name);
    if (stored && stored->Type == REG_QWORD && stored->Data.size() == 8)
        value = qFromLittleEndian<qint64>(stored->Data.constData());
}

namespace {

bool IsBinary(const THiveValue &value)
{
    return DataTypeFromRegType(value.Type) == rdBinaryEx || DataTypeFromRegType(value.Type) == rdUnknownEx;
}

} // namespace

// The result always has bufSize bytes. With bufSize 8, a default of 5 bytes and 3 stored bytes,
// bytes 0 to 2 are the stored ones, 3 and 4 come from the default and 5 to 7 are zero.
QByteArray TRegistry::ReadBinary(const QString &name, const QByteArray &dflt, int bufSize)
{
    QByteArray result = dflt.left(bufSize);
    result.append(bufSize - result.size(), '\0');
    const auto stored = RawValue(name);
    if (!stored || !IsBinary(*stored))
        return result;
    if (stored->Data.size() > bufSize)
        RaiseInvalidType(name);
    result.replace(0, stored->Data.size(), stored->Data);
    return result;
}

// Unlike the other overload, this one does not pad: buffer takes the stored length. An answer of 0
// means a missing, non-binary or empty value, and in the first two cases buffer is left alone.
int TRegistry::ReadBinary(const QString &name, QByteArray &buffer, int bufSize)
{
    const auto stored = RawValue(name);
    if (!stored || !IsBinary(*stored))
        return 0;
    if (stored->Data.size() > bufSize)
        RaiseInvalidType(name);
    buffer = stored->Data;
    return int(stored->Data.size());
}

int TRegistry::BinaryLength(const QString &name)
{
    const auto stored = RawValue(name);
    return stored && IsBinary(*stored) ? int(stored->Data.size()) : 0;
}

// The C locale keeps the decimal point the same on every system, and GetReal reads with the same
// locale.
void TRegistry::WriteReal(const QString &name, double value)
{
    WriteString(name, QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest));
}

void TRegistry::WriteExtended(const QString &name, long double value)
{
    // The shortest text that reads back as the same value; the C library's own form is the machine
    // number format.
    char text[64];
    const std::to_chars_result written = std::to_chars(std::begin(text), std::end(text), value);
    // to_chars writes no terminating NUL, so the length must come from written.ptr.
    WriteString(name, QString::fromLatin1(text, written.ptr - text));
}

void TRegistry::WriteIntAsStr(const QString &name, qint64 value)
{
    WriteString(name, QString::number(value));
}

void TRegistry::WriteBinary(const QString &name, const QByteArray &data)
{
    PutRaw(name, {REG_BINARY, data});
}

QString TRegistry::GetString(const QString &name, const QString &dflt)
{
    QString value = dflt;
    ReadString(name, value);
    return value;
}

qint32 TRegistry::GetInteger(const QString &name, qint32 dflt)
{
    qint32 value = dflt;
    ReadInteger(name, value);
    return value;
}

double TRegistry::GetReal(const QString &name, double dflt)
{
    const auto stored = RawValue(name);
    if (!stored || stored->Type != REG_SZ)
        return dflt;
    bool ok = false;
    const double value = QLocale::c().toDouble(DecodeRegString(stored->Data).trimmed(), &ok);
    return ok ? value : dflt;
}

long double TRegistry::GetExtended(const QString &name, long double dflt)
{
    const auto stored = RawValue(name);
    if (!stored || stored->Type != REG_SZ)
        return dflt;
    QByteArray text = DecodeRegString(stored->Data).trimmed().toLatin1();
    // from_chars does not accept a leading plus sign, so "+1.5" is parsed as "1.5".
    if (text.startsWith('+'))
        text.remove(0, 1);
    long double value = 0;
    const std::from_chars_result read = std::from_chars(text.cbegin(), text.cend(), value);
    // The whole text has to be a number: "1.5x" stops at the x and gives the default.
    return read.ec == std::errc() && read.ptr == text.cend() ? value : dflt;
}

qint64 TRegistry::GetIntFromStr(const QString &name, qint64 dflt)
{
    const auto stored = RawValue(name);
    if (!stored || stored->Type != REG_SZ)
        return dflt;
    bool ok = false;
    // Text that is not a plain decimal number, or does not fit 64 bits, gives the default.
    const qint64 value = DecodeRegString(stored->Data).trimmed().toLongLong(&ok, 10);
    return ok ? value : dflt;
}

void TRegistry::ReadStringList(const QString &name, QStringList &value)
{
    // Clearing first means that a missing value, empty data and the raised error all leave an
    // empty list behind.
    value.clear();
    const auto stored = RawValue(name);
    if (!stored || stored->Data.isEmpty())
        return;
    if (stored->Type != REG_MULTI_SZ)
        RaiseInvalidType(name);
    QString text = DecodeRegChars(stored->Data);
    // The data is every line followed by a NUL, then the closing NUL. Other writers end a list at its
    // first empty string; this one keeps empty lines, so the whole data is split and only the closing
    // NUL and the last line's NUL are taken off.
    if (text.endsWith(QChar(0)))
        text.chop(1);
    // Tells an empty list from a list with one empty line. A single NUL is empty by now and
    // returns no lines; two NULs still have one left, which is removed below, and the split then
    // gives one empty line.
    if (text.isEmpty())
        return;
    if (text.endsWith(QChar(0)))
        text.chop(1);
    value = text.split(QChar(0));
}

void TRegistry::WriteStringList(const QString &name, const QStringList &value)
{
    QString text;
    for (const QString &line : value) {
        // A NUL inside a line would read back as two lines. The error comes before PutRaw, so the
        // stored value stays unchanged.
        if (line.contains(QChar(0)))
            RaiseSetFailed(name);
        text += line + QChar(0);
    }
    text += QChar(0);
    QByteArray data = EncodeRegString(text);
    data.chop(2); // EncodeRegString adds a terminator of its own; the list already ends with one
    PutRaw(name, {REG_MULTI_SZ, data});
}
