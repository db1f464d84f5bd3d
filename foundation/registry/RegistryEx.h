#pragma once

#include "foundation/base/Exceptions.h"
#include "foundation/registry/Hive.h"
#include "foundation/registry/HiveFolders.h"

#include <memory>
#include <optional>
#include <vector>

// A failure of a registry call itself: a value that cannot be read or written, a value of the wrong type.
// It carries the hive's failure that caused it, where there was one.
class ERegistryException : public Exception
{
public:
    explicit ERegistryException(QString message, std::exception_ptr inner = nullptr);
    const std::exception *Inner() const override;

private:
    std::exception_ptr m_inner;
};

// Access rights of a registry object, as the registry names them; only reading, setting values and
// creating keys are told apart.
enum : quint32
{
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_ALL_ACCESS = 0xF003F,
};

// The value types as this library reports them.
enum TRegDataTypeEx : quint8
{
    rdUnknownEx,
    rdStringEx,
    rdExpandStringEx,
    rdIntegerEx,
    rdBinaryEx,
    rdInt64,
};

struct TRegDataInfoEx
{
    TRegDataTypeEx RegData = rdUnknownEx;
    quint32 DataSize = 0;
};

TRegDataTypeEx DataTypeFromRegType(quint32 regType);
quint32 RegTypeFromDataType(TRegDataTypeEx dataType);

// Registry access: a root key, one open key at a time, typed reads and writes of the values in it. Keys
// and values live in the hives of HiveFolders. One object belongs to one thread.
class TRegistryEx
{
public:
    explicit TRegistryEx(quint32 access = KEY_ALL_ACCESS);
    virtual ~TRegistryEx();
    TRegistryEx(const TRegistryEx &) = delete;
    TRegistryEx &operator=(const TRegistryEx &) = delete;

    HKEY RootKey() const { return m_root; }
    // Closes the open key.
    void SetRootKey(HKEY root);
    quint32 Access() const { return m_access; }
    void SetAccess(quint32 access) { m_access = access; }

    // The open key's path below the root; empty while none is open.
    QString CurrentPath() const { return m_path; }
    bool KeyOpen() const { return m_keyOpen; }

    // Opens a key: relative to the open key unless it starts with a backslash. A key that does not exist
    // is created only with canCreate and the right to create keys. Answers false when the key cannot be
    // opened; that is never an error, except that creating it waited in vain for another process's change
    // (ERegistryException).
    bool OpenKey(const QString &key, bool canCreate);
    void CloseKey();
    // What this object reads of the root's hive while the answer lives comes from one state of it.
    [[nodiscard]] THive::TReading ReadTogether();
    bool KeyExists(const QString &key);
    // Deletes the key with all keys and values below it; answers whether it existed.
    bool DeleteKey(const QString &key);
    QStringList GetKeyNames();

    bool ValueExists(const QString &name);
    bool DeleteValue(const QString &name);
    QStringList GetValueNames();

    // Type and byte size of a value of the open key; zeroes info and answers false when there is none.
    bool GetDataInfoEx(const QString &valueName, TRegDataInfoEx &info);
    // The value's 8 bytes as a 64-bit integer; raises ERegistryException when it has another size.
    qint64 ReadInt64(const QString &name);
    void WriteInt64(const QString &name, qint64 value);
    // Raw read: copies the value into buffer and answers the byte count. Raises ERegistryException when
    // the value is missing or longer than bufSize.
    int GetDataEx(const QString &name, char *buffer, int bufSize, TRegDataTypeEx &regData);
    // Raw write of bufSize bytes; a negative size is a range error.
    void PutDataEx(const QString &name, const char *buffer, TRegDataTypeEx regData, int bufSize);

    void WriteString(const QString &name, const QString &value);
    void WriteExpandString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, qint32 value);

protected:
    // The stored value, or none when it or the open key is missing.
    std::optional<THiveValue> RawValue(const QString &name);
    void PutRaw(const QString &name, const THiveValue &value);
    [[noreturn]] static void RaiseGetFailed(const QString &name);
    [[noreturn]] static void RaiseSetFailed(const QString &name);
    [[noreturn]] static void RaiseInvalidType(const QString &name);

private:
    // What this object knows of a root key's hive. Each root's hive is opened once and kept for the
    // object's life, so that a read that switches between the user's and the machine's root does not open
    // them again for every key; a hive found missing stays missing for its reads, as if the registry's state
    // were taken at the first question (a write creates it all the same).
    struct THiveSlot
    {
        HKEY Root;
        THiveLocation Location;
        std::unique_ptr<THive> Open;
        bool Missing = false;
    };

    THiveSlot &Slot();
    THive *Hive(bool write);
    // The key or value names of the open key.
    QStringList Names(QStringList (THive::*list)(const QString &));
    QString HivePath(const QString &path);
    QString KeyPath(const QString &key) const;

    HKEY m_root = HKEY_CURRENT_USER;
    quint32 m_access;
    std::vector<THiveSlot> m_hives;
    QString m_path;
    bool m_keyOpen = false;
};

// The registry's own byte forms of its text and number values.
QByteArray EncodeRegString(const QString &text);
// Every UTF-16LE character of the data, NULs included.
QString DecodeRegChars(const QByteArray &data);
// The text up to its first NUL.
QString DecodeRegString(const QByteArray &data);
QByteArray EncodeRegDword(quint32 value);
QByteArray EncodeRegQword(quint64 value);
