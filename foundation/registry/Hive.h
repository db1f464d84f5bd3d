#pragma once

#include "foundation/base/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct sqlite3;

// Value types of the hive, numbered as the registry numbers them so that stored data keeps its meaning.
enum : quint32
{
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

// A stored value: its registry type and its bytes in the registry's own layout (strings as UTF-16LE with
// their terminating NUL, DWORD and QWORD little-endian).
struct THiveValue
{
    quint32 Type = REG_NONE;
    QByteArray Data;
};

// Raised for a failure of the hive file itself (unreadable, locked beyond the wait, disk full); the
// registry classes turn it into their own exceptions.
class EHive : public Exception
{
public:
    using Exception::Exception;
};

// Raised when a change waited the full ten seconds for another process's transaction.
class EHiveLocked : public EHive
{
public:
    using EHive::EHive;
};

// One hive: a SQLite file with keys and typed values. Key paths are backslash-separated and relative to
// the hive; key and value names compare case-insensitively and keep the spelling of their creation; the
// empty value name is the key's default value.
//
// Every change is one SQLite transaction: several processes may write the same hive at once (a writer
// waits up to ten seconds for another one), and a process that dies in the middle of a change leaves
// the previous state. An object belongs to one thread at a time.
class THive
{
public:
    ~THive();
    THive(const THive &) = delete;
    THive &operator=(const THive &) = delete;

    // Opens the hive file. For reading, a missing file gives no hive (nullptr): the caller treats it as
    // empty. For writing, the file and its folder are created. Answers nullptr when the file cannot be
    // opened that way (no rights), raises EHive when it exists but is no usable hive.
    static std::unique_ptr<THive> Open(const QString &fileName, bool writable);

    bool Writable() const { return m_writable; }

    bool KeyExists(const QString &path);
    // Creates the key and every missing key above it.
    void CreateKey(const QString &path);
    // Deletes the key with all keys below it and all their values; answers whether it existed.
    bool DeleteKey(const QString &path);
    QStringList KeyNames(const QString &path);

    std::optional<THiveValue> Value(const QString &path, const QString &name);
    // Stores the value, creating its key when another process deleted it meanwhile.
    void SetValue(const QString &path, const QString &name, const THiveValue &value);
    bool DeleteValue(const QString &path, const QString &name);
    QStringList ValueNames(const QString &path);

    // Normalised spelling of a key path: no empty parts, no leading or trailing backslash.
    static QString NormalPath(const QString &path);

private:
    THive(sqlite3 *db, bool writable);
    class TStatement;
    class TTransaction;
    void Execute(const char *sql);
    void SwitchToWal();
    void InsertKeys(const QString &path);
    [[noreturn]] void Fail(const char *what);

    sqlite3 *m_db;
    bool m_writable;
};
