#include "foundation/registry/Hive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <sqlite3.h>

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
    TStatement(THive &hive, const char *sql) : m_hive(hive)
    {
        if (sqlite3_prepare_v2(hive.m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            hive.Fail("prepare");
    }
    ~TStatement() { sqlite3_finalize(m_stmt); }
    TStatement(const TStatement &) = delete;
    TStatement &operator=(const TStatement &) = delete;

    TStatement &Bind(int index, const QString &text)
    {
        sqlite3_bind_text16(m_stmt, index, text.utf16(), int(text.size() * sizeof(char16_t)),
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
    sqlite3_stmt *m_stmt = nullptr;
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
            sqlite3_exec(m_hive.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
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

THive::THive(sqlite3 *db, bool writable) : m_db(db), m_writable(writable)
{}

THive::~THive()
{
    sqlite3_close_v2(m_db);
}

std::unique_ptr<THive> THive::Open(const QString &fileName, bool writable)
{
    if (!writable && !QFileInfo::exists(fileName))
        return nullptr;
    if (writable && !QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return nullptr;

    sqlite3 *db = nullptr;
    const int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    std::unique_ptr<THive> hive(new THive(db, writable));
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
    return hive;
}

QString THive::NormalPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

void THive::SwitchToWal()
{
    // On a file another process is making or switching at the same moment, SQLite answers busy at once
    // without waiting the busy time-out: the switch is tried again until that time has passed.
    QElapsedTimer waited;
    waited.start();
    constexpr const char *Switch = "PRAGMA journal_mode = WAL";
    while (sqlite3_exec(m_db, Switch, nullptr, nullptr, nullptr) != SQLITE_OK) {
        if ((sqlite3_errcode(m_db) & 0xFF) != SQLITE_BUSY || waited.elapsed() >= BusyTimeoutMs)
            Fail(Switch);
        QThread::msleep(5);
    }
}

void THive::Execute(const char *sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(sql);
}

void THive::Fail(const char *what)
{
    if ((sqlite3_errcode(m_db) & 0xFF) == SQLITE_BUSY)
        throw EHiveLocked(QCoreApplication::translate("Hive",
                                                      "Die Registrierungsdatei '%1' ist seit %2 Sekunden von "
                                                      "einem anderen Programm zum Schreiben gesperrt")
                              .arg(QString::fromUtf8(sqlite3_db_filename(m_db, "main")))
                              .arg(BusyTimeoutMs / 1000));
    throw EHive(QCoreApplication::translate("Hive", "Registrierungsdatei '%1': %2 (%3)")
                    .arg(QString::fromUtf8(sqlite3_db_filename(m_db, "main")),
                         QString::fromUtf8(sqlite3_errmsg(m_db)), QString::fromUtf8(what)));
}

bool THive::KeyExists(const QString &path)
{
    const QString normal = NormalPath(path);
    if (normal.isEmpty())
        return true;
    TStatement query(*this, "SELECT 1 FROM keys WHERE fold = ?1");
    return query.Bind(1, Fold(normal)).Step();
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
    const bool existed = sqlite3_changes(m_db) > 0;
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
    TStatement query(*this, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
    if (!query.Bind(1, Fold(NormalPath(path))).Bind(2, Fold(name)).Step())
        return std::nullopt;
    return THiveValue{quint32(query.Int(0)), query.Blob(1)};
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
    TStatement remove(*this, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
    remove.Bind(1, Fold(NormalPath(path))).Bind(2, Fold(name)).Step();
    return sqlite3_changes(m_db) > 0;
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
