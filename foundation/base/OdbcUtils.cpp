/*
 * Lists the driver manager's data sources and drivers, and reads single values stored for a data
 * source. Both listings open an ODBC environment of their own, declare the ODBC version and then
 * fetch entry by entry until the manager reports an end or an error. The questions about driver,
 * user and password all go through ReadOdbcDsnValue, which sets the installer's process-wide mode
 * before it reads.
 */
#include "foundation/base/OdbcUtils.h"

#include <QLocale>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <array>
#include <memory>

namespace {

// Lets a unique_ptr free the environment on each way out of a listing.
struct TEnvironmentDeleter
{
    void operator()(void *environment) const { SQLFreeHandle(SQL_HANDLE_ENV, environment); }
};

QString FromOdbc(const SQLCHAR *text)
{
    return QString::fromLocal8Bit(reinterpret_cast<const char *>(text));
}

// A text cut to fit its buffer is reported as success with info, so such entries still count.
bool Succeeded(SQLRETURN code)
{
    return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO;
}

} // namespace

void ListOdbcDataSources(QStringList &strings, int scope, const QString &driverFilter)
{
    strings.clear();
    // The first fetch fixes the scope for the following SQL_FETCH_NEXT calls. A scope other than
    // user or system lists both.
    SQLUSMALLINT direction = scope == osUser     ? SQL_FETCH_FIRST_USER
                             : scope == osSystem ? SQL_FETCH_FIRST_SYSTEM
                                                 : SQL_FETCH_FIRST;
    SQLHENV handle = SQL_NULL_HENV;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle)))
        return;
    const std::unique_ptr<void, TEnvironmentDeleter> environment(handle);
    // Must come before the first fetch: the driver manager refuses to list while the version is
    // not declared.
    SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    const QLocale locale = QLocale::system();
    // Filter and description are both put in upper case by the same locale, so "maria" finds
    // "MariaDB Unicode".
    const QString filter = locale.toUpper(driverFilter);
    std::array<SQLCHAR, 32> name{};
    std::array<SQLCHAR, 256> description{};
    for (;;) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        const SQLRETURN code =
            SQLDataSources(handle, direction, name.data(), SQLSMALLINT(name.size()), &nameLength,
                           description.data(), SQLSMALLINT(description.size()), &descriptionLength);
        // Errors are negative codes. Stopping on them keeps a failing manager from being asked
        // forever.
        if (code < 0 || code == SQL_NO_DATA)
            break;
        // Set before the entry is judged, so a skipped entry cannot restart the listing from the
        // top.
        direction = SQL_FETCH_NEXT;
        if (!Succeeded(code))
            continue;
        if (filter.isEmpty() || locale.toUpper(FromOdbc(description.data())).contains(filter))
            strings.append(FromOdbc(name.data()));
    }
}

QStringList ListOdbcDrivers()
{
    QStringList drivers;
    SQLHENV handle = SQL_NULL_HENV;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle)))
        return drivers;
    const std::unique_ptr<void, TEnvironmentDeleter> environment(handle);
    SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // Only the name is used; the attributes buffer is there for the call to fill.
    std::array<SQLCHAR, 256> name{};
    std::array<SQLCHAR, 1024> attributes{};
    for (;;) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT attributesLength = 0;
        const SQLRETURN code =
            SQLDrivers(handle, direction, name.data(), SQLSMALLINT(name.size()), &nameLength,
                       attributes.data(), SQLSMALLINT(attributes.size()), &attributesLength);
        if (code < 0 || code == SQL_NO_DATA)
            break;
        direction = SQL_FETCH_NEXT;
        if (Succeeded(code))
            drivers.append(FromOdbc(name.data()));
    }
    return drivers;
}

QString ReadOdbcDsnValue(const QString &dataSource, const QString &key, int mode)
{
    // Must directly precede the read, since an earlier call may have left another mode set.
    SQLSetConfigMode(UWORD(mode));
    // Room for 256 characters and the terminating zero.
    std::array<char, 257> buffer{};
    // Named variables keep the converted texts alive while the call uses their pointers.
    const QByteArray section = dataSource.toLocal8Bit();
    const QByteArray entry = key.toLocal8Bit();
    SQLGetPrivateProfileString(section.constData(), entry.constData(), "", buffer.data(), int(buffer.size()),
                               "ODBC.INI");
    // Ensures an end for fromLocal8Bit, which reads up to the first zero, even if the value fills
    // the buffer.
    buffer.back() = 0;
    return QString::fromLocal8Bit(buffer.data());
}

bool IsMySqlOdbcDsn(const QString &dataSource, int mode)
{
    // Looks at the stored Driver text alone, so a driver entered under a name without "myodbc"
    // answers false.
    return ReadOdbcDsnValue(dataSource, QStringLiteral("Driver"), mode)
        .contains(QLatin1String("myodbc"), Qt::CaseInsensitive);
}

bool OdbcDsnHasPassword(const QString &dataSource, int mode)
{
    // "Pwd" is read only when "Password" is empty; the value itself is not handed out.
    return !ReadOdbcDsnValue(dataSource, QStringLiteral("Password"), mode).isEmpty() ||
           !ReadOdbcDsnValue(dataSource, QStringLiteral("Pwd"), mode).isEmpty();
}

bool OdbcDsnHasUser(const QString &dataSource, int mode)
{
    return !GetOdbcDsnUser(dataSource, mode).isEmpty();
}

QString GetOdbcDsnUser(const QString &dataSource, int mode)
{
    const QString uid = ReadOdbcDsnValue(dataSource, QStringLiteral("UID"), mode);
    // "UID" wins when both are stored; the second read takes place only when it is empty.
    return uid.isEmpty() ? ReadOdbcDsnValue(dataSource, QStringLiteral("User"), mode) : uid;
}
