/*
 * Keeps an error report as a libxml2 tree in memory and writes it to one XML file. The first Add
 * opens that file or starts an empty tree; Add then puts a new entry at the front and fills it
 * step by step, from caller values to database details. FItem and FVers point at the entry under
 * construction, so the helpers that set attributes need no element passed in. Save writes the
 * whole tree and clears both pointers. Failures inside Add and Save become text in FLastError.
 */
#include "foundation/diagnostics/ErrorLog.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/Global.h"
#include "foundation/base/OdbcUtils.h"
#include "foundation/base/SharedFiles.h"
#include "foundation/base/SpecialFolders.h"
#include "foundation/base/TextUtils.h"
#include "foundation/diagnostics/StackTrace.h"
#include "foundation/xml/XmlDom.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

#include <libxml/tree.h>
#include <sql.h>
#include <sqlext.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>

namespace {

constexpr int StackDepth = 40;
// Far more than a full report of the kept entries with their stack traces; a larger file is no report.
constexpr qint64 MaxReportSize = 64 * 1024 * 1024;

// A null element is accepted, so a value set while no entry is current simply disappears. Because
// the first value stays, the order of the calls decides which source wins when two use the same
// name.
void AddXmlValue(xmlNode *element, const QString &name, const QString &value)
{
    if (!element || value.isEmpty())
        return;
    const QByteArray key = name.toUtf8();
    if (xmlHasProp(element, reinterpret_cast<const xmlChar *>(key.constData())))
        return;
    SetAttributeValue(element, name, value);
}

QString ProgramFileName()
{
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName();
}

// "major.minor.patch" of the running kernel, the system version a report names.
QString SystemVersion()
{
    // "6.8.0-45-generic" splits into "6", "8" and "0-45-generic"; just the leading digits of a
    // part count, which gives 6.8.0. A part without leading digits becomes 0, and a plain "6.8" is
    // filled up to 6.8.0.
    const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    QStringList numbers;
    for (const QString &part : parts.mid(0, 3)) {
        qsizetype digits = 0;
        while (digits < part.size() && part[digits].isDigit())
            ++digits;
        numbers.append(QString::number(part.left(digits).toInt()));
    }
    while (numbers.size() < 3)
        numbers.append(QStringLiteral("0"));
    return numbers.join(QLatin1Char('.'));
}

// A text of the ODBC connection behind a Qt Sql database of the ODBC driver; empty when it cannot
// be read.
QString OdbcInfo(const QSqlDatabase &db, SQLUSMALLINT info)
{
    // The ODBC driver of Qt Sql hands out its connection handle as a plain pointer.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Another driver may keep a different pointer type here, and SQLGetInfo must not be given a
    // foreign handle, so the exact type is required.
    if (handle.metaType() != QMetaType::fromType<void *>())
        return QString();
    SQLHDBC connection = handle.value<void *>();
    if (!connection)
        return QString();
    SQLCHAR buffer[512] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN code = SQLGetInfo(connection, info, buffer, sizeof buffer, &length);
    if (code != SQL_SUCCESS && code != SQL_SUCCESS_WITH_INFO)
        return QString();
    return QString::fromLocal8Bit(reinterpret_cast<const char *>(buffer)).trimmed();
}

QString JoinNonEmpty(const QString &first, const QString &second)
{
    return JoinStrings({first, second}, QStringLiteral(" "));
}

bool IsOdbc(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QODBC");
}

// The message of a failure to record, for whoever asks why the report stayed as it was.
QString FailureText(const std::exception_ptr &error)
{
    const std::exception *object = ExceptionOf(error);
    return object ? ExceptionMessage(*object) : ExceptionClassName(error);
}

} // namespace

TErrorLog::TErrorLog(QString errAppID, QString fileName, int maxCount)
    : FErrAppID(std::move(errAppID)), FFileName(std::move(fileName)), FMaxCount(maxCount)
{}

// Defined here because deleting the unique_ptr members needs the complete TDomDocument and
// QSqlDatabase, which the header only declares.
TErrorLog::~TErrorLog() = default;

// The setting applies to the whole program, not to one log. The XML form is required:
// AddStackTrace parses the trace and drops one that is not XML.
void TErrorLog::EnableStackTrace()
{
    SetStackTracing(stmModuleList, stfXml, StackDepth);
}

// The stored object shares the caller's connection, so later entries see its current state and
// last error. It also counts as a use of that connection: pass an invalid database here before
// calling QSqlDatabase::removeDatabase.
void TErrorLog::SetConnection(const QSqlDatabase &connection, const QString &version)
{
    if (connection.isValid()) {
        FConnection = std::make_unique<QSqlDatabase>(connection);
        FDbVersion = version;
    } else {
        FConnection.reset();
        FDbVersion.clear();
    }
}

void TErrorLog::StartNew()
{
    FDocument = NewDomDocument(false);
    FDocument->AppendToProlog(FDocument->CreateProcessingInstruction(
        QStringLiteral("zel-app"), QStringLiteral("progid=\"%1\"").arg(FErrAppID)));
    FDocument->SetDocumentElement(FDocument->CreateElement(QStringLiteral("Log")));
}

// Add calls this for as long as FDocument is null. An exception from the folder check or the
// rename leaves it null, so the next Add tries again.
void TErrorLog::Open()
{
    if (QFileInfo(FFileName).isRelative()) {
        QString common;
        if (GetSpecialFolder(sfCommonAppData, true, common))
            FFileName = common + QLatin1Char('/') + QDir::fromNativeSeparators(FFileName);
    }
    const QString folder = QFileInfo(FFileName).absolutePath();
    QDir().mkpath(folder);
    // Other users may write the common data folder: the report is only kept where none of them can
    // swap it for a link, and it is read without following one.
    CheckSharedFolder(folder);
    std::optional<QByteArray> text;
    bool readable = true;
    try {
        text = ReadSharedFile(FFileName, MaxReportSize, soAnyUser);
    } catch (const ESharedFile &) {
        readable = false;
    }
    if (readable && !text) {
        StartNew();
    } else {
        auto document = NewDomDocument(false);
        try {
            if (readable)
                document->LoadXml(*text);
        } catch (const EXmlDom &) {
            readable = false;
        }
        // Well-formed XML is not enough: a root other than "Log" sends the file the same way as an
        // unreadable one, which has no root here.
        const xmlNode *root = readable ? document->DocumentElement() : nullptr;
        if (root && xmlStrcmp(root->name, reinterpret_cast<const xmlChar *>("Log")) == 0) {
            FDocument = std::move(document);
        } else {
            // The damaged report (or whatever else lies in its place) is kept for whoever wants to
            // look at it; reporting goes on in a new one. When it cannot be moved it is not
            // overwritten either, and nothing is recorded.
            const QString aside = FFileName + QStringLiteral(".damaged-") +
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
            // The rename stays within the folder and acts on a link itself, not on its target. It
            // has to succeed before StartNew, because Save would otherwise write the new report
            // over the old file.
            if (::rename(QFile::encodeName(FFileName).constData(), QFile::encodeName(aside).constData()) != 0)
                throw ESharedFile(QCoreApplication::translate("TErrorLog",
                                                              "Der unlesbare Fehlerbericht \"%1\" kann "
                                                              "nicht beiseitegelegt werden: %2")
                                      .arg(FFileName, qt_error_string(errno)));
            StartNew();
        }
    }
    // FRoot belongs to the tree in FDocument and must not outlive it. Text nodes between the
    // entries are not counted, as they would use up the limit.
    FRoot = FDocument->DocumentElement();
    FCount = 0;
    for (const xmlNode *child : TEnumChildNodes(FRoot))
        if (child->type == XML_ELEMENT_NODE)
            ++FCount;
}

void TErrorLog::Add(const std::exception_ptr &error, const QStringList &infos) noexcept
{
    FLastError.clear();
    try {
        if (!FDocument)
            Open();
        if (!FRoot)
            return;
        // The element is linked into the tree before it is filled, so a failure further down keeps
        // the values set up to then.
        FItem = FDocument->CreateElement(QStringLiteral("Error"));
        FVers = nullptr;
        if (FRoot->children)
            xmlAddPrevSibling(FRoot->children, FItem);
        else
            xmlAddChild(FRoot, FItem);
        // FCount does not include the new entry yet. With FMaxCount 100, an entry that meets
        // FCount 100 is still added and makes it 101; after that each new entry pushes out one old
        // one and FCount stays at 101.
        if (FCount > FMaxCount) {
            // New entries go to the front, so the oldest is the last child. It must be unlinked
            // first, because xmlFreeNode does not detach a node from its neighbours.
            if (xmlNode *oldest = xmlGetLastChild(FRoot); oldest && oldest != FItem) {
                xmlUnlinkNode(oldest);
                xmlFreeNode(oldest);
            }
        } else {
            ++FCount;
        }
        // "Host=a=b" splits at the first sign into "Host" and "a=b"; a text with no sign, or with
        // nothing before it, is skipped. These values are set first and so win over the standard
        // ones: "Message=x" keeps x.
        for (const QString &info : infos) {
            const qsizetype equals = info.indexOf(QLatin1Char('='));
            if (equals > 0)
                AddItemValue(info.left(equals), info.mid(equals + 1));
        }
        const std::exception *object = ExceptionOf(error);
        AddItemDetails(object);
        AddExceptionValues(FItem, ExceptionClassName(error), object);
        AddItemValue(QStringLiteral("Time"),
                     QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
        if (FComputerName.isNull())
            FComputerName = QSysInfo::machineHostName().left(256);
        AddItemValue(QStringLiteral("Computer"), FComputerName);
        AddItemValue(QStringLiteral("User"), GetWindowsUserName());
        AddVersionInfo(object);
        if (object) {
            AddInnerExceptions(*object);
            AddStackTrace(*object);
        }
        // Has to follow AddVersionInfo, which creates the element that takes the database's
        // version values.
        AddDatabaseDetails();
    } catch (...) {
        // A failure while recording a failure must not raise a second one.
        FLastError = FailureText(std::current_exception());
    }
}

// When no document could be opened, nothing is written and the reason that Add left in FLastError
// stays readable.
void TErrorLog::Save() noexcept
{
    try {
        if (FDocument && FRoot) {
            WriteSharedFile(FFileName, FDocument->Xml());
            FLastError.clear();
        }
    } catch (...) {
        // The entry stays in memory and goes to disk with the next one.
        FLastError = FailureText(std::current_exception());
    }
    // The elements remain in the tree; with the pointers cleared, AddItemValue and AddVersionValue
    // do nothing until the next Add.
    FItem = nullptr;
    FVers = nullptr;
}

// Runs after the infos and before the standard values, so an override can set its own "Message" or
// "Code" but cannot replace one given in the infos.
void TErrorLog::AddItemDetails(const std::exception *)
{}

void TErrorLog::AddVersionInfo(const std::exception *)
{
    FVers = FDocument->CreateElement(QStringLiteral("Version"));
    xmlAddChild(FItem, FVers);
    const TVersion &version = ProgramVersion();
    AddVersionValue(QStringLiteral("App"), QStringLiteral("%1 %2.%3.%4.%5")
                                               .arg(ProgramFileName())
                                               .arg(version.Major)
                                               .arg(version.Minor)
                                               .arg(version.Revis)
                                               .arg(version.Build));
    if (version.Build != 0)
        AddVersionValue(QStringLiteral("Build"), QString::number(version.Build));
    AddVersionValue(QStringLiteral("Win"), SystemVersion());
}

void TErrorLog::AddItemValue(const QString &name, const QString &value)
{
    AddXmlValue(FItem, name, value);
}

void TErrorLog::AddVersionValue(const QString &name, const QString &value)
{
    AddXmlValue(FVers, name, value);
}

// Serves the entry and its "Inner" elements alike. A null object has no message, so the class name
// takes its place; both casts below then yield null and no code is written.
void TErrorLog::AddExceptionValues(xmlNode *element, const QString &className, const std::exception *object)
{
    AddXmlValue(element, QStringLiteral("Class"), className);
    AddXmlValue(element, QStringLiteral("Message"), object ? ExceptionMessage(*object) : className);
    int code = 0;
    if (const auto *system = dynamic_cast<const std::system_error *>(object))
        code = system->code().value();
    else if (const auto *own = dynamic_cast<const Exception *>(object))
        code = own->ErrorCode();
    if (code != 0)
        AddXmlValue(element, QStringLiteral("Code"), QString::number(code));
}

// Walks from the outer cause to the innermost and adds the elements side by side, not nested: A
// caused by B caused by C gives one "Inner" for B, then one for C.
void TErrorLog::AddInnerExceptions(const std::exception &error)
{
    for (const std::exception *inner = InnerOf(error); inner; inner = InnerOf(*inner)) {
        xmlNode *element = FDocument->CreateElement(QStringLiteral("Inner"));
        xmlAddChild(FItem, element);
        AddExceptionValues(element, ExceptionClassName(*inner), inner);
    }
}

void TErrorLog::AddStackTrace(const std::exception &error)
{
    const auto *own = dynamic_cast<const Exception *>(&error);
    const QString trace = own ? own->StackTrace() : QString();
    if (trace.isEmpty())
        return;
    TDomDocument stack(true);
    try {
        stack.LoadXml(trace.toUtf8());
    } catch (const EXmlDom &) {
        return; // a plain-text trace (the dialog's form) has no place in the report
    }
    // The parsed nodes belong to the temporary document, which ends with this method, so the
    // report gets a recursive copy of its own.
    if (xmlNode *root = stack.DocumentElement())
        xmlAddChild(FItem, xmlDocCopyNode(root, FDocument->Doc(), 1));
}

void TErrorLog::AddDatabaseDetails()
{
    if (!FConnection)
        return;
    const QSqlDatabase &db = *FConnection;
    const QSqlError error = db.lastError();
    if (FItem && error.isValid()) {
        xmlNode *natives = FDocument->CreateElement(QStringLiteral("Natives"));
        xmlAddChild(FItem, natives);
        xmlNode *item = FDocument->CreateElement(QStringLiteral("Item"));
        xmlAddChild(natives, item);
        AddXmlValue(item, QStringLiteral("Source"), db.driverName());
        AddXmlValue(item, QStringLiteral("Description"), error.text());
        AddXmlValue(item, QStringLiteral("NativeError"), error.nativeErrorCode());
    }
    if (!FVers)
        return;
    AddVersionValue(QStringLiteral("DB"), FDbVersion);
    AddVersionValue(QStringLiteral("ADO-Pro"), db.driverName());
    if (db.isOpen()) {
        if (IsOdbc(db)) {
            AddVersionValue(QStringLiteral("DBMS"),
                            JoinNonEmpty(OdbcInfo(db, SQL_DBMS_NAME), OdbcInfo(db, SQL_DBMS_VER)));
        } else if (db.driverName() == QLatin1String("QSQLITE")) {
            // The constructor already runs the statement, so next goes straight to the single row;
            // a failed query has no row and leaves "DBMS" out.
            QSqlQuery query(QStringLiteral("select sqlite_version()"), db);
            if (query.next())
                AddVersionValue(QStringLiteral("DBMS"),
                                QStringLiteral("SQLite ") + query.value(0).toString());
        }
        AddVersionValue(QStringLiteral("Provider"),
                        JoinNonEmpty(db.driverName(), QString::fromLatin1(qVersion())));
        if (IsOdbc(db)) {
            const QString source = OdbcInfo(db, SQL_DATA_SOURCE_NAME);
            AddVersionValue(QStringLiteral("Driver"),
                            JoinNonEmpty(OdbcInfo(db, SQL_DRIVER_NAME), OdbcInfo(db, SQL_DRIVER_VER)));
            AddVersionValue(QStringLiteral("Server"),
                            ReadOdbcDsnValue(source, QStringLiteral("Server"), ocmBoth));
            AddVersionValue(QStringLiteral("Catalog"), OdbcInfo(db, SQL_DATABASE_NAME));
            AddVersionValue(QStringLiteral("Source"), source);
        } else {
            // Without a host name, as with a database file, the database name serves as both
            // "Catalog" and "Source".
            AddVersionValue(QStringLiteral("Catalog"), db.databaseName());
            AddVersionValue(QStringLiteral("Source"),
                            db.hostName().isEmpty() ? db.databaseName() : db.hostName());
        }
    }
    AddVersionValue(QStringLiteral("MDAC"), QString::fromLatin1(qVersion()));
}
