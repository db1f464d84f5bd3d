#include "foundation/registry/Hive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <vector>

namespace {

// A writer waits this long for another process's transaction before it gives up.
constexpr int BusyTimeoutMs = 10000;

QString Fold(const QString &text)
{
    return text.toCaseFolded();
}

// Keys strictly below a folded path lie in the text range [path + '\', path + ']'), since ']' follows
// '\' in code order.
QString BelowLow(const QString &fold)
{
    return fold + QLatin1Char('\\');
}

QString BelowHigh(const QString &fold)
{
    return fold + QLatin1Char(']');
}

} // namespace

class THive::TStatement
{
public:
    TStatement(THive &hive, const char *sql) : m_hive(hive), m_sql(sql), m_stmt(hive.Prepared(sql)) {}
    ~TStatement() { m_hive.Keep(m_sql, m_stmt); }
    TStatement(const TStatement &) = delete;
    TStatement &operator=(const TStatement &) = delete;

    TStatement &Bind(int index, const QString &text)
    {
        sqlite3_bind_text16(m_stmt, index, text.utf16(), int(text.size() * sizeof(char16_t)),
                            SQLITE_TRANSIENT);
        return *this;
    }
    TStatement &Bind(int index, const TFold &fold)
    {
        if (!fold.m_other.isNull())
            return Bind(index, fold.m_other);
        sqlite3_bind_text(m_stmt, index, fold.m_ascii.constData(), int(fold.m_ascii.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    TStatement &Bind(int index, const QByteArray &data)
    {
        sqlite3_bind_blob(m_stmt, index, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TStatement &Bind(int index, qint64 value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    // Answers true while a row is available.
    bool Step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            m_hive.Fail("step");
        return false;
    }
    QString Text(int column) const
    {
        const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, column));
        return QString::fromUtf16(text, sqlite3_column_bytes16(m_stmt, column) / qsizetype(sizeof(char16_t)));
    }
    QByteArray Blob(int column) const
    {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
    }
    qint64 Int(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    THive &m_hive;
    const char *m_sql;
    sqlite3_stmt *m_stmt;
};

// A write transaction that takes the write lock at once, so that two writers never deadlock on a lock
// upgrade; rolled back when the change fails.
class THive::TTransaction
{
public:
    explicit TTransaction(THive &hive) : m_hive(hive) { hive.Execute("BEGIN IMMEDIATE"); }
    ~TTransaction()
    {
        if (!m_done)
            sqlite3_exec(m_hive.m_connection.Db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;
    void Commit()
    {
        m_hive.Execute("COMMIT");
        m_done = true;
    }

private:
    THive &m_hive;
    bool m_done = false;
};

// Reading connections between their uses. Every registry object opens its hives anew, and every load of a
// measurement reads its rule's defaults through one: opening the file, reading its schema and closing it
// again cost several times the load of a small file. A connection is handed to one object at a time.
class THive::TIdleReaders
{
public:
    // Plain data, which stays readable after the object has ended.
    static inline bool Ended = false;

    ~TIdleReaders()
    {
        for (TEntry &entry : m_entries)
            Close(entry.Connection);
        Ended = true;
    }

    // A kept connection to the file, when the file is still the one it was opened on.
    std::optional<TConnection> Take(const QString &fileName, const TIdentity &identity)
    {
        const std::lock_guard lock(m_mutex);
        const auto entry = std::find_if(m_entries.rbegin(), m_entries.rend(),
                                        [&](const TEntry &kept) { return kept.FileName == fileName; });
        if (entry == m_entries.rend())
            return std::nullopt;
        TEntry found = std::move(*entry);
        m_entries.erase(std::next(entry).base());
        if (found.Identity == identity)
            return std::move(found.Connection);
        Close(found.Connection);
        return std::nullopt;
    }

    void Give(const QString &fileName, const TIdentity &identity, TConnection connection)
    {
        // A connection inside a transaction or with a statement still running would carry them over.
        bool busy = !sqlite3_get_autocommit(connection.Db);
        for (sqlite3_stmt *statement = sqlite3_next_stmt(connection.Db, nullptr); statement && !busy;
             statement = sqlite3_next_stmt(connection.Db, statement))
            busy = sqlite3_stmt_busy(statement) != 0;
        if (busy) {
            Close(connection);
            return;
        }
        const std::lock_guard lock(m_mutex);
        if (m_entries.size() == Most) {
            Close(m_entries.front().Connection);
            m_entries.erase(m_entries.begin());
        }
        m_entries.push_back({fileName, identity, std::move(connection)});
    }

    // Closes the kept connections to the file. A writer does so before it closes its own: the last
    // connection to close moves the log into the file, which then holds every change on its own.
    void Drop(const QString &fileName)
    {
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_entries, [&](TEntry &entry) {
            if (entry.FileName != fileName)
                return false;
            Close(entry.Connection);
            return true;
        });
    }

private:
    // Enough for the hives a program reads (the user's and the machine's) and a few more.
    static constexpr std::size_t Most = 4;
    struct TEntry
    {
        QString FileName;
        TIdentity Identity;
        TConnection Connection;
    };
    std::mutex m_mutex;
    std::vector<TEntry> m_entries; // the most recently given last
};

THive::TReading::TReading(THive *hive)
{
    // Inside a transaction the reads see one state already.
    if (hive && sqlite3_get_autocommit(hive->m_connection.Db)) {
        hive->Execute("BEGIN");
        hive->m_recalled.emplace();
        hive->m_reading = this;
        m_hive = hive;
    }
}

void THive::TReading::End()
{
    if (!m_hive)
        return;
    m_hive->m_reading = nullptr;
    m_hive->m_recalled.reset();
    // Ending a transaction that only read gives up the read and cannot lose anything.
    sqlite3_exec(m_hive->m_connection.Db, "COMMIT", nullptr, nullptr, nullptr);
    m_hive = nullptr;
}

THive::TFold::TFold(const QString &text) : m_ascii(text.size())
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            m_ascii.clear();
            m_other = Fold(text);
            return;
        }
        m_ascii[i] = char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
    }
}

THive::TIdleReaders *THive::IdleReaders()
{
    // Ended with the program, or with the library it is part of (a plug-in unloaded): a hive that ends
    // after it closes its connection itself.
    static TIdleReaders readers;
    return TIdleReaders::Ended ? nullptr : &readers;
}

std::optional<THive::TIdentity> THive::IdentityOf(const QString &fileName)
{
    struct stat status = {};
    if (stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return std::nullopt;
    return TIdentity{static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino)};
}

THive::THive(TConnection connection, bool writable, const QString &fileName)
    : m_connection(std::move(connection)), m_writable(writable), m_fileName(fileName)
{}

THive::~THive()
{
    // A registry object that turns to writing replaces its reading hive, which may be inside a reading.
    if (m_reading)
        m_reading->End();
    TIdleReaders *readers = IdleReaders();
    if (m_kept && readers) {
        readers->Give(m_fileName, *m_kept, std::move(m_connection));
        return;
    }
    if (m_writable && readers)
        readers->Drop(m_fileName);
    Close(m_connection);
}

void THive::Close(TConnection &connection)
{
    for (const TPrepared &prepared : connection.Prepared)
        sqlite3_finalize(prepared.Statement);
    connection.Prepared.clear();
    sqlite3_close_v2(connection.Db);
    connection.Db = nullptr;
}

sqlite3_stmt *THive::Prepared(const char *sql)
{
    std::vector<TPrepared> &prepared = m_connection.Prepared;
    const auto kept = std::find_if(prepared.begin(), prepared.end(),
                                   [sql](const TPrepared &statement) { return statement.Sql == sql; });
    if (kept != prepared.end()) {
        sqlite3_stmt *statement = kept->Statement;
        prepared.erase(kept);
        return statement;
    }
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v3(m_connection.Db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK)
        Fail("prepare");
    return statement;
}

void THive::Keep(const char *sql, sqlite3_stmt *statement)
{
    // Reset, so that it holds no read of the file between its uses.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    std::vector<TPrepared> &prepared = m_connection.Prepared;
    const bool twice = std::any_of(prepared.begin(), prepared.end(),
                                   [sql](const TPrepared &kept) { return kept.Sql == sql; });
    if (twice)
        sqlite3_finalize(statement);
    else
        prepared.push_back({sql, statement});
}

std::unique_ptr<THive> THive::Open(const QString &fileName, bool writable)
{
    std::optional<TIdentity> identity;
    if (!writable) {
        identity = IdentityOf(fileName);
        TIdleReaders *readers = IdleReaders();
        if (!identity) {
            if (readers)
                readers->Drop(fileName);
            return nullptr;
        }
        if (std::optional<TConnection> kept = readers ? readers->Take(fileName, *identity) : std::nullopt) {
            std::unique_ptr<THive> hive(new THive(std::move(*kept), false, fileName));
            hive->m_kept = identity;
            return hive;
        }
    }
    if (writable && !QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return nullptr;

    sqlite3 *db = nullptr;
    const int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    std::unique_ptr<THive> hive(new THive(TConnection{db, {}}, writable, fileName));
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    hive->Execute("PRAGMA synchronous = NORMAL");
    if (writable) {
        // Write-ahead logging lets readers go on while another process writes.
        hive->SwitchToWal();
        // The log files stay when the last writer closes: a reader who may not write the hive's folder
        // (an ordinary user reading root's machine hive) could not make them, and could not read it then.
        int persist = 1;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        TTransaction transaction(*hive);
        hive->Execute(
            "CREATE TABLE IF NOT EXISTS keys (fold TEXT PRIMARY KEY, path TEXT NOT NULL) WITHOUT ROWID");
        hive->Execute(
            "CREATE TABLE IF NOT EXISTS vals (key TEXT NOT NULL, fold TEXT NOT NULL, name TEXT NOT NULL,"
            " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY (key, fold)) WITHOUT ROWID");
        transaction.Commit();
        return hive;
    }
    TStatement tables(*hive,
                      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('keys', 'vals')");
    tables.Step();
    // A file that another writer has only just created holds no tables yet: it is still an empty hive.
    if (tables.Int(0) != 2)
        return nullptr;
    hive->m_kept = identity;
    return hive;
}

QString THive::NormalPath(const QString &path)
{
    // Every value's question passes here, and nearly every path is normal already: without an empty part
    // it stays as it is.
    const QLatin1Char separator('\\');
    if (!path.startsWith(separator) && !path.endsWith(separator) && !path.contains(QLatin1String("\\\\")))
        return path;
    return path.split(separator, Qt::SkipEmptyParts).join(separator);
}

void THive::SwitchToWal()
{
    // On a file another process is making or switching at the same moment, SQLite answers busy at once
    // without waiting the busy time-out: the switch is tried again until that time has passed.
    QElapsedTimer waited;
    waited.start();
    constexpr const char *Switch = "PRAGMA journal_mode = WAL";
    while (sqlite3_exec(m_connection.Db, Switch, nullptr, nullptr, nullptr) != SQLITE_OK) {
        if ((sqlite3_errcode(m_connection.Db) & 0xFF) != SQLITE_BUSY || waited.elapsed() >= BusyTimeoutMs)
            Fail(Switch);
        QThread::msleep(5);
    }
}

void THive::Execute(const char *sql)
{
    if (sqlite3_exec(m_connection.Db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(sql);
}

void THive::Fail(const char *what)
{
    // A connection that failed is not handed on.
    m_kept.reset();
    if ((sqlite3_errcode(m_connection.Db) & 0xFF) == SQLITE_BUSY)
        throw EHiveLocked(QCoreApplication::translate("Hive",
                                                      "Die Registrierungsdatei '%1' ist seit %2 Sekunden von "
                                                      "einem anderen Programm zum Schreiben gesperrt")
                              .arg(QString::fromUtf8(sqlite3_db_filename(m_connection.Db, "main")))
                              .arg(BusyTimeoutMs / 1000));
    throw EHive(QCoreApplication::translate("Hive", "Registrierungsdatei '%1': %2 (%3)")
                    .arg(QString::fromUtf8(sqlite3_db_filename(m_connection.Db, "main")),
                         QString::fromUtf8(sqlite3_errmsg(m_connection.Db)), QString::fromUtf8(what)));
}

bool THive::KeyExists(const QString &path)
{
    const QString normal = NormalPath(path);
    if (normal.isEmpty())
        return true;
    TFold fold(normal);
    if (m_recalled && m_recalled->Key && m_recalled->Key->first == fold)
        return m_recalled->Key->second;
    TStatement query(*this, "SELECT 1 FROM keys WHERE fold = ?1");
    const bool exists = query.Bind(1, fold).Step();
    if (m_recalled)
        m_recalled->Key.emplace(std::move(fold), exists);
    return exists;
}

void THive::InsertKeys(const QString &path)
{
    const QStringList parts = NormalPath(path).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString prefix;
    for (const QString &part : parts) {
        prefix = prefix.isEmpty() ? part : prefix + QLatin1Char('\\') + part;
        TStatement insert(*this, "INSERT OR IGNORE INTO keys (fold, path) VALUES (?1, ?2)");
        insert.Bind(1, Fold(prefix)).Bind(2, prefix).Step();
    }
}

void THive::CreateKey(const QString &path)
{
    TTransaction transaction(*this);
    InsertKeys(path);
    transaction.Commit();
}

bool THive::DeleteKey(const QString &path)
{
    const QString fold = Fold(NormalPath(path));
    if (fold.isEmpty())
        return false;
    TTransaction transaction(*this);
    TStatement values(*this, "DELETE FROM vals WHERE key = ?1 OR (key >= ?2 AND key < ?3)");
    values.Bind(1, fold).Bind(2, BelowLow(fold)).Bind(3, BelowHigh(fold)).Step();
    TStatement keys(*this, "DELETE FROM keys WHERE fold = ?1 OR (fold >= ?2 AND fold < ?3)");
    keys.Bind(1, fold).Bind(2, BelowLow(fold)).Bind(3, BelowHigh(fold)).Step();
    const bool existed = sqlite3_changes(m_connection.Db) > 0;
    transaction.Commit();
    return existed;
}

QStringList THive::KeyNames(const QString &path)
{
    const QString normal = NormalPath(path);
    QStringList names;
    if (normal.isEmpty()) {
        TStatement query(*this, "SELECT path FROM keys WHERE instr(fold, '\\') = 0 ORDER BY fold");
        while (query.Step())
            names << query.Text(0);
        return names;
    }
    const QString fold = Fold(normal);
    // SQLite counts characters, not UTF-16 units: it measures the prefix itself, so that a name with
    // characters outside the basic plane is cut at the right place.
    TStatement query(*this, "SELECT path FROM keys WHERE fold >= ?1 AND fold < ?2"
                            " AND instr(substr(fold, length(?1) + 1), '\\') = 0 ORDER BY fold");
    query.Bind(1, BelowLow(fold)).Bind(2, BelowHigh(fold));
    // Every path found lies exactly one level below: its name is what follows its last backslash.
    while (query.Step())
        names << query.Text(0).section(QLatin1Char('\\'), -1);
    return names;
}

std::optional<THiveValue> THive::Value(const QString &path, const QString &name)
{
    std::pair<TFold, TFold> at(TFold(NormalPath(path)), TFold(name));
    if (m_recalled && m_recalled->ValueAt == at)
        return m_recalled->Value;
    TStatement query(*this, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
    std::optional<THiveValue> value;
    if (query.Bind(1, at.first).Bind(2, at.second).Step())
        value = THiveValue{quint32(query.Int(0)), query.Blob(1)};
    if (m_recalled) {
        m_recalled->ValueAt = std::move(at);
        m_recalled->Value = value;
    }
    return value;
}

void THive::SetValue(const QString &path, const QString &name, const THiveValue &value)
{
    TTransaction transaction(*this);
    InsertKeys(path);
    // An existing value keeps the spelling of its name, as the registry does.
    TStatement upsert(*this,
                      "INSERT INTO vals (key, fold, name, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"
                      " ON CONFLICT (key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    upsert.Bind(1, Fold(NormalPath(path))).Bind(2, Fold(name)).Bind(3, name).Bind(4, qint64(value.Type));
    upsert.Bind(5, value.Data).Step();
    transaction.Commit();
}

bool THive::DeleteValue(const QString &path, const QString &name)
{
    // A transaction of its own, as every change has: it waits for another writer, and inside a reading it
    // fails instead of turning the reading into a write that its end would commit unchecked.
    TTransaction transaction(*this);
    TStatement remove(*this, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
    remove.Bind(1, Fold(NormalPath(path))).Bind(2, Fold(name)).Step();
    const bool existed = sqlite3_changes(m_connection.Db) > 0;
    transaction.Commit();
    return existed;
}

QStringList THive::ValueNames(const QString &path)
{
    TStatement query(*this, "SELECT name FROM vals WHERE key = ?1 ORDER BY fold");
    query.Bind(1, Fold(NormalPath(path)));
    QStringList names;
    while (query.Step())
        names << query.Text(0);
    return names;
}
