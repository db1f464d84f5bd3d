/*
 * Opens databases from connection strings and turns query results into XML. TConnect first brings
 * its source into the form of a connection string, from which Configure picks the Qt driver; the
 * opened connection is registered with the store by name. TDataSet later looks that name up, so a
 * connection has to be made before a query is built. Failures end in an EImportError that carries
 * the reason.
 */
#include "templateproc/core/importers/Zep.Import.Database.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/store/Zep.Store.h"
#include "templateproc/core/xml/XmlUtils.Naming.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libxml/tree.h>

#include <atomic>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Import.Database", text);
}

// The pairs of a connection string; keys compare without case.
QHash<QString, QString> SplitConnectionString(const QString &text)
{
    QHash<QString, QString> pairs;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), at);
        if (equals < 0)
            break;
        const QString key = text.mid(at, equals - at).trimmed().toLower();
        QString value;
        at = equals + 1;
        // A quoted value may hold semicolons: Extended Properties="DSN=a;UID=b";Port=1 gives the
        // value DSN=a;UID=b, and reading goes on at Port. Without a closing quote the rest of the
        // text is the value.
        if (at < text.size() && text.at(at) == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), at + 1);
            value = text.mid(at + 1, close < 0 ? -1 : close - at - 1);
            at = close < 0 ? text.size() : close + 1;
            const qsizetype semicolon = text.indexOf(QLatin1Char(';'), at);
            at = semicolon < 0 ? text.size() : semicolon + 1;
        } else {
            const qsizetype semicolon = text.indexOf(QLatin1Char(';'), at);
            value = text.mid(at, semicolon < 0 ? -1 : semicolon - at).trimmed();
            at = semicolon < 0 ? text.size() : semicolon + 1;
        }
        // A key given twice keeps its last value.
        pairs.insert(key, value);
    }
    return pairs;
}

QString NewConnectionName()
{
    // Qt keeps connections by name for the whole process, and adding a name again replaces the old
    // connection. The atomic counter gives each call its own name, also across threads.
    static std::atomic<int> counter{0};
    return QStringLiteral("zep.database.%1").arg(++counter);
}

[[noreturn]] void ConnectFailed(const QString &connString, const QString &reason)
{
    EImportError error(Tr("Verbinden mit Datenbank \"%1\" gescheitert").arg(connString));
    error.AddDetail(reason);
    throw error;
}

// Hands an ODBC connection string to the ODBC driver of Qt, which passes only strings naming a driver or
// server on as they are, and makes every other one "DSN=" + the name it gets (or "FILEDSN=" for a name
// ending in ".dsn").
void SetOdbcTarget(QSqlDatabase &db, const QString &odbc)
{
    if (odbc.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        odbc.contains(QLatin1String("SERVER="), Qt::CaseInsensitive)) {
        db.setDatabaseName(odbc);
        return;
    }
    // With neither a driver nor a server the string is taken apart: DSN=sales;UID=u1 sets the
    // database name sales and the user u1. A FILEDSN wins over a DSN.
    const QHash<QString, QString> pairs = SplitConnectionString(odbc);
    db.setDatabaseName(pairs.contains(QStringLiteral("filedsn")) ? pairs.value(QStringLiteral("filedsn"))
                                                                 : pairs.value(QStringLiteral("dsn")));
    db.setUserName(pairs.value(QStringLiteral("uid")));
    db.setPassword(pairs.value(QStringLiteral("pwd")));
}

// A database set up for the connection string, not opened yet.
QSqlDatabase Configure(const QString &connString, const QString &connectionName)
{
    const QHash<QString, QString> pairs = SplitConnectionString(connString);
    const QString provider = pairs.value(QStringLiteral("provider")).toLower();
    const QString source = pairs.value(QStringLiteral("data source"));
    // The provider was lowered above and is compared by prefix, so the MSDASQL.1 that
    // TConnect::LoadText writes is matched too.
    if (provider.isEmpty() || provider.startsWith(QLatin1String("msdasql"))) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        if (provider.isEmpty())
            SetOdbcTarget(db, connString);
        else if (pairs.contains(QStringLiteral("extended properties")))
            SetOdbcTarget(db, pairs.value(QStringLiteral("extended properties")));
        else
            db.setDatabaseName(source);
        return db;
    }
    if (provider == QLatin1String("sqlite") || provider == QLatin1String("qsqlite")) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(source);
        // A missing file is an error, not a new empty database.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        return db;
    }
    if (provider == QLatin1String("mariadb") || provider == QLatin1String("mysql") ||
        provider == QLatin1String("qmysql")) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
        db.setHostName(source);
        db.setDatabaseName(pairs.value(QStringLiteral("initial catalog")));
        db.setUserName(pairs.value(QStringLiteral("user id")));
        db.setPassword(pairs.value(QStringLiteral("password")));
        if (pairs.contains(QStringLiteral("port")))
            db.setPort(pairs.value(QStringLiteral("port")).toInt());
        return db;
    }
    ConnectFailed(connString, Tr("Unbekannter Provider \"%1\"").arg(pairs.value(QStringLiteral("provider"))));
}

// The name of a data source and its catalog: the file's name and full name for files, the host and the
// database for servers, the data source name for ODBC.
std::pair<QString, QString> SourceAndCatalog(const QSqlDatabase &db, const QString &connString)
{
    // For /data/shop.v1.db this gives shop.v1 and the whole path, as completeBaseName cuts just
    // the last suffix.
    if (db.driverName() == QLatin1String("QSQLITE"))
        return {QFileInfo(db.databaseName()).completeBaseName(), db.databaseName()};
    if (db.driverName() == QLatin1String("QMYSQL"))
        return {db.hostName(), db.databaseName()};
    // An ODBC database name is either a bare data source name or a whole connection string; an
    // equals sign tells them apart.
    if (!db.databaseName().contains(QLatin1Char('=')))
        return {db.databaseName(), QString()};
    const QHash<QString, QString> pairs = SplitConnectionString(db.databaseName());
    // The file strings of TConnect::LoadData name their file in DBQ, which stands in where there
    // is no DATABASE.
    const QString catalog = pairs.value(QStringLiteral("database"), pairs.value(QStringLiteral("dbq")));
    return {connString, catalog};
}

// A field value as text in the machine format.
QString FieldText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        // Fifteen significant digits hide the rounding of binary fractions: 0.1 + 0.2 gives 0.3,
        // not 0.30000000000000004.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    default:
        return value.toString();
    }
}

// The SQL text with each $name outside quotes replaced by '?', and the names in order.
QString BindPlaceholders(const QString &sql, QStringList &names)
{
    QString text;
    // A null character means that the scan is outside quotes; otherwise it is the quote that ends
    // the literal. A doubled quote inside a literal closes and opens it again, so the text stays
    // unchanged.
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            text += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            text += c;
        } else if (c == QLatin1Char('$') && i + 1 < sql.size() &&
                   (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))) {
            qsizetype end = i + 1;
            while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_')))
                ++end;
            // A name used twice is listed twice, so the list has one entry per question mark put
            // in: a = $x AND b = '$y' becomes a = ? AND b = '$y' with the one name x.
            names << sql.mid(i + 1, end - i - 1);
            text += QLatin1Char('?');
            i = end - 1;
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace

void TConnect::LoadData()
{
    FFilePath = ExpandSource(FFileName);
    switch (FType) {
    case stMdbFile:
        // The string has no provider but names a driver, so Configure sends it to ODBC and
        // SetOdbcTarget passes it on unchanged.
        FConnString =
            QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb, *.accdb)};DBQ=%1").arg(FFilePath);
        break;
    case stCsvFile:
        FConnString =
            QStringLiteral("DRIVER={Microsoft Text Driver (*.txt, *.csv)};ReadOnly=1;DBQ=%1").arg(FFilePath);
        break;
    case stXlsFile:
        FConnString = QStringLiteral(
                          "DRIVER={Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)};ReadOnly=1;DBQ=%1")
                          .arg(FFilePath);
        break;
    case stUdlFile:
        FConnString = QStringLiteral("FILE NAME=") + FFilePath;
        break;
    default:
        FConnString = QStringLiteral("FILEDSN=") + FFilePath;
        break;
    }
}

void TConnect::LoadText(const QString &text)
{
    // A data source name becomes an MSDASQL string without extended properties, for which
    // Configure uses the Data Source as database name.
    FConnString =
        FDSN ? QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") + text : text;
}

QSqlDatabase TConnect::Connect()
{
    FStore.FreeDatabase();
    if (!FClient.isEmpty()) {
        FStore.SetConnection(FClient, false);
        // The false keeps Qt from opening the client's connection here; its state is left to the
        // client.
        return QSqlDatabase::database(FClient, false);
    }
    const QString name = NewConnectionName();
    QSqlDatabase db = Configure(FConnString, name);
    if (!db.open()) {
        const QString reason = db.lastError().text();
        // Qt warns when a connection is removed while a QSqlDatabase still refers to it, so the
        // handle is emptied first. The error text has to be read before that.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        ConnectFailed(FConnString, reason);
    }
    FStore.SetConnection(name, true);
    return db;
}

xmlNode *TConnect::Build(const QString &name)
{
    const QSqlDatabase db = Connect();
    const auto [source, catalog] = SourceAndCatalog(db, FConnString);
    xmlNode *element = CreateElement(ResolveNameFor(name, source));
    xmlSetProp(element, BAD_CAST "name", BAD_CAST source.toUtf8().constData());
    if (!catalog.isEmpty())
        xmlSetProp(element, BAD_CAST "catalog", BAD_CAST catalog.toUtf8().constData());
    return element;
}

void TDataSet::LoadData()
{
    FSqlText = FStore.LoadTextFile(ExpandSource(FFileName), FFilePath);
}

xmlNode *TDataSet::Build(const QString &name)
{
    auto queryFailed = [this](const QString &reason) {
        EImportError error(Tr("Probleme bei der Datenbankabfrage"), FSqlText);
        error.AddDetail(reason);
        throw error;
    };
    if (FStore.Connection().isEmpty())
        queryFailed(Tr("Es besteht keine Verbindung zu einer Datenbank"));
    QStringList names;
    const QString sql = BindPlaceholders(FSqlText, names);
    QSqlQuery query(QSqlDatabase::database(FStore.Connection(), false));
    // Rows are read once from first to last, so the driver need not cache them; Qt wants this set
    // before the query runs.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        queryFailed(query.lastError().text());
    // Values are bound by position, in the order in which BindPlaceholders found the names. An
    // undefined variable stops the import before the query is executed.
    for (const QString &variable : names) {
        if (!FStore.Variables().IsDefined(QLatin1Char('$') + variable))
            queryFailed(Tr("Die Variable \"%1\" ist nicht definiert").arg(variable));
        query.addBindValue(FStore.Variables().Find(variable, QVariant()));
    }
    if (!query.exec())
        queryFailed(query.lastError().text());
    // Created after the query has succeeded, so the failures above leave no element behind.
    xmlNode *element = CreateElement(ResolveName(name));
    const QSqlRecord record = query.record();
    std::vector<QByteArray> fields;
    // The attribute names are made once for all rows. Columns that end up with the same name share
    // one attribute, in which the later non-null value stays.
    for (int i = 0; i < record.count(); ++i)
        fields.push_back(MakeXmlName(record.fieldName(i), QStringLiteral("field%1").arg(i + 1)).toUtf8());
    while (query.next()) {
        xmlNode *row = xmlNewDocNode(element->doc, nullptr, BAD_CAST "row", nullptr);
        xmlAddChild(element, row);
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = query.value(i);
            // A null field gets no attribute, while an empty text gets an empty one, so the two
            // can be told apart.
            if (!value.isNull())
                xmlSetProp(row, BAD_CAST fields[i].constData(),
                           BAD_CAST FieldText(value).toUtf8().constData());
        }
    }
    // next() returns false at the end and on an error alike; lastError tells which. The partly
    // filled element is not returned, so it is freed before the throw.
    if (query.lastError().isValid()) {
        FreeUnlinked(element);
        throw EImportError(Tr("Probleme beim Recordset"), query.lastError().text());
    }
    return element;
}
