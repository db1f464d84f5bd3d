/*
 * Maps registry calls onto hives. A key name is resolved against the open key by KeyPath, put
 * below the root's prefix by HivePath and handed to the hive that Hive supplies for the current
 * root. Typed reads end in RawValue and typed writes in PutRaw, which both need an open key, so
 * OpenKey comes first and must be repeated after SetRootKey. Opened hives stay in m_hives, one
 * slot per root. Hive failures caught here become an ERegistryException or, where a method only
 * answers whether something worked, sometimes plain false.
 */
#include "foundation/registry/RegistryEx.h"

#include <QCoreApplication>
#include <QtEndian>
#include <cstring>

namespace {

QString Text(const char *source)
{
    // The source text is looked up with its %1 still in place; callers fill in the name
    // afterwards, so one translation serves every name.
    return QCoreApplication::translate("RegistryEx", source);
}

} // namespace

ERegistryException::ERegistryException(QString message, std::exception_ptr inner)
    : Exception(std::move(message)), m_inner(std::move(inner))
{}

const std::exception *ERegistryException::Inner() const
{
    return ExceptionOf(m_inner);
}

TRegDataTypeEx DataTypeFromRegType(quint32 regType)
{
    switch (regType) {
    case REG_SZ:
        return rdStringEx;
    case REG_EXPAND_SZ:
        return rdExpandStringEx;
    case REG_DWORD:
        return rdIntegerEx;
    case REG_BINARY:
        return rdBinaryEx;
    case REG_QWORD:
        return rdInt64;
    default:
        // Any other type, REG_MULTI_SZ for instance, is reported as unknown, and
        // RegTypeFromDataType turns unknown into REG_NONE, so a round trip through both functions
        // does not keep such a type.
        return rdUnknownEx;
    }
}

quint32 RegTypeFromDataType(TRegDataTypeEx dataType)
{
    switch (dataType) {
    case rdStringEx:
        return REG_SZ;
    case rdExpandStringEx:
        return REG_EXPAND_SZ;
    case rdIntegerEx:
        return REG_DWORD;
    case rdBinaryEx:
        return REG_BINARY;
    case rdInt64:
        return REG_QWORD;
    case rdUnknownEx:
        break;
    }
    return REG_NONE;
}

QByteArray EncodeRegString(const QString &text)
{
    // Low byte first, then a two-byte NUL that counts as part of the data: "A" becomes 41 00 00
    // 00, and an empty text still takes two bytes.
    QByteArray data;
    data.reserve((text.size() + 1) * 2);
    for (const QChar c : text) {
        data.append(char(c.unicode() & 0xFF));
        data.append(char(c.unicode() >> 8));
    }
    data.append(2, '\0');
    return data;
}

QString DecodeRegChars(const QByteArray &data)
{
    // Halving the size drops an odd last byte: 5 bytes give 2 characters.
    QString text(data.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(quint8(data[2 * i]) | (quint8(data[2 * i + 1]) << 8)));
    return text;
}

QString DecodeRegString(const QByteArray &data)
{
    const QString text = DecodeRegChars(data);
    // Without a NUL indexOf gives -1, and left(-1) returns the whole text, so unterminated data is
    // read in full.
    return text.left(text.indexOf(QChar(0)));
}

QByteArray EncodeRegDword(quint32 value)
{
    QByteArray data(4, '\0');
    qToLittleEndian(value, data.data());
    return data;
}

QByteArray EncodeRegQword(quint64 value)
{
    QByteArray data(8, '\0');
    qToLittleEndian(value, data.data());
    return data;
}

TRegistryEx::TRegistryEx(quint32 access) : m_access(access)
{}

TRegistryEx::~TRegistryEx() = default;

void TRegistryEx::SetRootKey(HKEY root)
{
    // m_path is relative to the old root and would name a different key under the new one. The old
    // root's hive stays in its slot.
    CloseKey();
    m_root = root;
}

TRegistryEx::THiveSlot &TRegistryEx::Slot()
{
    for (THiveSlot &slot : m_hives)
        if (slot.Root == m_root)
            return slot;
    // The reference holds only until a slot for another root is appended, which may move the
    // elements. The THive behind Open keeps its address.
    return m_hives.emplace_back(THiveSlot{m_root, HiveLocation(m_root), nullptr});
}

// Opens the current root's hive on first use. A writable hive also serves reads; a read-only one
// is replaced by a writable one at the first write, which destroys the old object, so a pointer
// fetched before must not be used after that. Null means there is no hive.
THive *TRegistryEx::Hive(bool write)
{
    THiveSlot &slot = Slot();
    if (slot.Open && (slot.Open->Writable() || !write))
        return slot.Open.get();
    if (slot.Missing && !write)
        return nullptr;
    try {
        auto hive = THive::Open(slot.Location.FileName, write);
        if (!hive) {
            // A read that finds no hive remembers this and spares later reads the attempt; a write
            // never sets the mark and tries again.
            slot.Missing = !write;
            return nullptr;
        }
        slot.Open = std::move(hive);
        slot.Missing = false;
        return slot.Open.get();
    } catch (const EHive &error) {
        throw ERegistryException(error.message());
    }
}

THive::TReading TRegistryEx::ReadTogether()
{
    try {
        return THive::TReading(Hive(false));
    } catch (const EHive &error) {
        throw ERegistryException(error.message());
    }
}

QString TRegistryEx::HivePath(const QString &path)
{
    // The prefix is added only here, so m_path and CurrentPath stay relative to the root. With
    // prefix "P", the path "A\B" becomes "P\A\B".
    const QString &prefix = Slot().Location.KeyPrefix;
    return prefix.isEmpty() ? path : prefix + QLatin1Char('\\') + path;
}

QString TRegistryEx::KeyPath(const QString &key) const
{
    // With "A\B" open, "C" leads to "A\B\C" while "\C" starts at the root. With no key open, both
    // start there.
    if (m_keyOpen && !key.startsWith(QLatin1Char('\\')))
        return THive::NormalPath(m_path + QLatin1Char('\\') + key);
    return THive::NormalPath(key);
}

bool TRegistryEx::OpenKey(const QString &key, bool canCreate)
{
    // Both the caller's wish and the right are needed: KEY_READ lacks the KEY_CREATE_SUB_KEY bit,
    // KEY_WRITE and KEY_ALL_ACCESS have it.
    const bool mayCreate = canCreate && (m_access & KEY_CREATE_SUB_KEY);
    QString path;
    try {
        THive *hive = Hive(false);
        // Without a hive there is no key to look for, and no path to make for it.
        if (!hive && !mayCreate)
            return false;
        path = KeyPath(key);
        bool exists = hive && hive->KeyExists(HivePath(path));
        if (!exists && mayCreate) {
            // The hive is opened for writing only once the key is known to be missing, so opening
            // an existing key never asks for write access. The old pointer must be replaced here.
            hive = Hive(true);
            if (hive) {
                hive->CreateKey(HivePath(path));
                exists = true;
            }
        }
        if (!exists)
            return false;
    } catch (const EHiveLocked &error) {
        // Creating the key is a change like any other: its wait ending raises.
        throw ERegistryException(error.message(), std::current_exception());
    } catch (const EHive &) {
        return false;
    }
    // Set only after success, so a failed call leaves the previously open key as it was.
    m_path = path;
    m_keyOpen = true;
    return true;
}

void TRegistryEx::CloseKey()
{
    m_keyOpen = false;
    m_path.clear();
}

bool TRegistryEx::KeyExists(const QString &key)
{
    try {
        THive *hive = Hive(false);
        return hive && hive->KeyExists(HivePath(KeyPath(key)));
    } catch (const EHive &) {
        return false;
    }
}

bool TRegistryEx::DeleteKey(const QString &key)
{
    const QString path = KeyPath(key);
    // An empty path would mean the root itself, which is not deleted. The existence check uses the
    // reading hive, so a missing key does not cause an opening for writing.
    if (path.isEmpty() || !(m_access & KEY_SET_VALUE) || !KeyExists(key))
        return false;
    try {
        THive *hive = Hive(true);
        return hive && hive->DeleteKey(HivePath(path));
    } catch (const EHive &error) {
        throw ERegistryException(error.message());
    }
}

QStringList TRegistryEx::Names(QStringList (THive::*list)(const QString &))
{
    try {
        THive *hive = Hive(false);
        // A missing hive and a closed key both give an empty list, not an error.
        return hive && m_keyOpen ? (hive->*list)(HivePath(m_path)) : QStringList();
    } catch (const EHive &error) {
        throw ERegistryException(error.message());
    }
}

QStringList TRegistryEx::GetKeyNames()
{
    return Names(&THive::KeyNames);
}

QStringList TRegistryEx::GetValueNames()
{
    return Names(&THive::ValueNames);
}

std::optional<THiveValue> TRegistryEx::RawValue(const QString &name)
{
    if (!m_keyOpen)
        return std::nullopt;
    try {
        THive *hive = Hive(false);
        return hive ? hive->Value(HivePath(m_path), name) : std::nullopt;
    } catch (const EHive &) {
        RaiseGetFailed(name);
    }
}

void TRegistryEx::PutRaw(const QString &name, const THiveValue &value)
{
    // Checked before the hive is requested, so a refused write neither opens nor creates one.
    if (!m_keyOpen || !(m_access & KEY_SET_VALUE))
        RaiseSetFailed(name);
    try {
        THive *hive = Hive(true);
        if (!hive)
            RaiseSetFailed(name);
        hive->SetValue(HivePath(m_path), name, value);
    } catch (const EHive &) {
        // Raised inside the handler so that the hive's exception is still current and
        // RaiseSetFailed can attach it.
        RaiseSetFailed(name);
    }
}

bool TRegistryEx::ValueExists(const QString &name)
{
    return RawValue(name).has_value();
}

bool TRegistryEx::DeleteValue(const QString &name)
{
    if (!m_keyOpen || !(m_access & KEY_SET_VALUE) || !ValueExists(name))
        return false;
    try {
        THive *hive = Hive(true);
        return hive && hive->DeleteValue(HivePath(m_path), name);
    } catch (const EHive &error) {
        throw ERegistryException(error.message());
    }
}

void TRegistryEx::RaiseGetFailed(const QString &name)
{
    throw ERegistryException(Text("Fehler beim Holen der Daten für '%1'").arg(name));
}

void TRegistryEx::RaiseSetFailed(const QString &name)
{
    // Within a handler the hive's failure goes along as the cause.
    throw ERegistryException(Text("Fehler beim Setzen der Daten für '%1'").arg(name),
                             std::current_exception());
}

void TRegistryEx::RaiseInvalidType(const QString &name)
{
    throw ERegistryException(Text("Ungültiger Datentyp für '%1'").arg(name));
}

bool TRegistryEx::GetDataInfoEx(const QString &valueName, TRegDataInfoEx &info)
{
    // Cleared first, so the caller finds no old values in info even when the read raises.
    info = TRegDataInfoEx();
    const auto value = RawValue(valueName);
    if (!value)
        return false;
    info.RegData = DataTypeFromRegType(value->Type);
    info.DataSize = quint32(value->Data.size());
    return true;
}

qint64 TRegistryEx::ReadInt64(const QString &name)
{
    char buffer[8];
    TRegDataTypeEx type;
    // GetDataEx already refuses more than 8 bytes; this catches fewer. The type is not checked, so
    // an 8-byte REG_BINARY value is read as a number too.
    if (GetDataEx(name, buffer, sizeof buffer, type) != sizeof buffer)
        RaiseGetFailed(name);
    return qFromLittleEndian<qint64>(buffer);
}

void TRegistryEx::WriteInt64(const QString &name, qint64 value)
{
    PutRaw(name, {REG_QWORD, EncodeRegQword(quint64(value))});
}

int TRegistryEx::GetDataEx(const QString &name, char *buffer, int bufSize, TRegDataTypeEx &regData)
{
    const auto value = RawValue(name);
    // The size is compared before anything is copied, so on a raise buffer and regData are
    // unchanged.
    if (!value || value->Data.size() > bufSize)
        RaiseGetFailed(name);
    regData = DataTypeFromRegType(value->Type);
    // An empty value skips the copy, because memcpy needs valid pointers even for zero bytes.
    if (!value->Data.isEmpty())
        std::memcpy(buffer, value->Data.constData(), size_t(value->Data.size()));
    return int(value->Data.size());
}

void TRegistryEx::PutDataEx(const QString &name, const char *buffer, TRegDataTypeEx regData, int bufSize)
{
    // QByteArray takes a negative size as a request to measure a NUL-terminated string, which raw
    // data need not be.
    if (bufSize < 0)
        throw ERangeError();
    PutRaw(name, {RegTypeFromDataType(regData), QByteArray(buffer, bufSize)});
}

void TRegistryEx::WriteString(const QString &name, const QString &value)
{
    PutRaw(name, {REG_SZ, EncodeRegString(value)});
}

void TRegistryEx::WriteExpandString(const QString &name, const QString &value)
{
    PutRaw(name, {REG_EXPAND_SZ, EncodeRegString(value)});
}

void TRegistryEx::WriteInteger(const QString &name, qint32 value)
{
    // The cast keeps the bit pattern: -1 is stored as FF FF FF FF.
    PutRaw(name, {REG_DWORD, EncodeRegDword(quint32(value))});
}
