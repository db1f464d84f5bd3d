#pragma once

#include "foundation/base/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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
//
// A hive opened for reading keeps its connection when the object ends, for the next object that reads
// the same file (SQLite starts every read at the latest committed state, so it reads what was written
// since); a file replaced in the meantime is opened anew.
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

    // While it lives, the hive's reads see one committed state, taken at the first of them: one look at
    // the file for all of them instead of one for each. A change by another process lands before or
    // after, never between them. A change through this hive meanwhile fails. Within one state a question
    // asked again (whether a value exists, then the value) is answered without asking the file again. A hive
    // that ends first ends its reading.
    class TReading
    {
    public:
        explicit TReading(THive *hive);
        ~TReading() { End(); }
        TReading(const TReading &) = delete;
        TReading &operator=(const TReading &) = delete;

    private:
        friend class THive;
        void End();

        THive *m_hive = nullptr;
    };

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
    // Where a file stands on its device: a hive replaced by another file is another hive.
    struct TIdentity
    {
        quint64 Device = 0;
        quint64 Inode = 0;
        bool operator==(const TIdentity &) const = default;
    };
    // A statement prepared on the connection, named by the address of its text (always a literal).
    struct TPrepared
    {
        const char *Sql;
        sqlite3_stmt *Statement;
    };
    // A connection with the statements prepared on it, which stay with it for its next uses.
    struct TConnection
    {
        sqlite3 *Db = nullptr;
        std::vector<TPrepared> Prepared;
    };
    class TIdleReaders;
    class TStatement;
    // A key path or name folded for a question. The program's names are ASCII: they are folded here in
    // place, in UTF-8 as the file keeps them, without a new text or a conversion for every question. Any
    // other name is folded as the writes fold it (`Fold`) and handed over as they hand it over.
    class TFold
    {
    public:
        explicit TFold(const QString &text);
        bool operator==(const TFold &other) const = default;

    private:
        friend class TStatement;
        QVarLengthArray<char, 96> m_ascii;
        QString m_other; // set for a name beyond ASCII, which leaves m_ascii empty
    };
    // The last answers of the current reading (TReading), valid while its state lasts. No member has a
    // default initialiser: clang does not let std::optional default-construct a nested struct that has
    // one before the enclosing class is complete.
    struct TRecalled
    {
        std::optional<std::pair<TFold, bool>> Key;      // and whether it exists
        std::optional<std::pair<TFold, TFold>> ValueAt; // key and value name
        std::optional<THiveValue> Value;
    };

    THive(TConnection connection, bool writable, const QString &fileName);
    static TIdleReaders *IdleReaders();
    static std::optional<TIdentity> IdentityOf(const QString &fileName);
    class TTransaction;
    static void Close(TConnection &connection);
    sqlite3_stmt *Prepared(const char *sql);
    void Keep(const char *sql, sqlite3_stmt *statement);
    void Execute(const char *sql);
    void SwitchToWal();
    void InsertKeys(const QString &path);
    [[noreturn]] void Fail(const char *what);

    TConnection m_connection;
    bool m_writable;
    QString m_fileName;
    // Set for a reading connection that may serve the next reader of its file.
    std::optional<TIdentity> m_kept;
    // Set while a reading keeps one state of the file.
    TReading *m_reading = nullptr;
    std::optional<TRecalled> m_recalled;
};
