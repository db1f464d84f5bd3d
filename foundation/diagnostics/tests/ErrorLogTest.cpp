/*
 * Checks the error report by writing real files: a test creates a TErrorLog, adds exceptions,
 * saves, and reads the file back through the DOM with XPath queries. The fixture's temporary
 * folder keeps the tests apart, while RecordIn prepares folders with chosen rights and owners.
 * Stack tracing, Qt's connection names and the ODBC environment variables belong to the whole
 * process, so the tests that switch tracing on or add a connection undo that themselves.
 */
#include "foundation/diagnostics/ErrorLog.h"

#include "foundation/base/Global.h"
#include "foundation/base/SpecialFolders.h"
#include "foundation/base/TextUtils.h"
#include "foundation/diagnostics/StackTrace.h"
#include "foundation/xml/XmlDom.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <libxml/tree.h>

#include "foundation/diagnostics/tests/Raised.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Loads the file into a new document, so the checks see what is on disk and not what the log still
// holds in memory.
std::unique_ptr<TDomDocument> Read(const QString &fileName)
{
    auto document = NewDomDocument(false);
    document->Load(fileName);
    return document;
}

// One entry per matching node, in the order of the query. A node without the attribute still
// counts, with an empty string; several checks below rely on that to tell "no attribute" from "no
// node".
QStringList Values(const TDomDocument &document, const QString &xpath, const QString &attribute)
{
    QStringList values;
    for (xmlNode *node : TEnumNodeList(document.DocumentElement(), xpath))
        values << GetAttributeValue(node, attribute);
    return values;
}

// For a single expected node. Any other number gives a text such as "<0 nodes>" or "<2 nodes>", so
// a failed comparison shows the count.
QString Value(const TDomDocument &document, const QString &xpath, const QString &attribute)
{
    const QStringList values = Values(document, xpath, attribute);
    return values.size() == 1 ? values[0] : QStringLiteral("<%1 nodes>").arg(values.size());
}

// googletest builds a new fixture for each test, so every test starts with an empty Dir, which is
// deleted with its contents afterwards.
class ErrorLogTest : public testing::Test
{
protected:
    QString File(const QString &name = QStringLiteral("Error.log")) const { return Dir.filePath(name); }

    QTemporaryDir Dir;
};

// An input or output failure of our own kind, as the box layer raises when its port is lost.
class EPortLost : public Exception
{
public:
    EPortLost() : Exception(QStringLiteral("Port verloren")) {}
    // The log is expected to write this value as the entry's Code.
    int ErrorCode() const override { return EIO; }
};

} // namespace

TEST_F(ErrorLogTest, TheFirstErrorMakesTheFolderAndAFileWithOneEntry)
{
    // Neither a nor b exists yet, so saving has to create both folders.
    const QString fileName = Dir.filePath(QStringLiteral("a/b/Error.log"));
    TErrorLog log(QStringLiteral("Tester.Error"), fileName, 100);
    // Creating the log must leave the disk untouched; the file appears only with the first saved
    // error.
    EXPECT_FALSE(QFile::exists(fileName));
    log.Add(Raised(EMorvellant(QStringLiteral("Datei fehlt"))));
    log.Save();

    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The declaration and the processing instruction are looked for in the raw bytes, because the
    // XPath queries below reach only elements.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\""));
    EXPECT_TRUE(text.contains("<?zel-app progid=\"Tester.Error\"?>"));

    const auto report = Read(fileName);
    EXPECT_EQ(Value(*report, QStringLiteral("/Log/Error"), QStringLiteral("Class")),
              QStringLiteral("EMorvellant"));
    EXPECT_EQ(Value(*report, QStringLiteral("/Log/Error"), QStringLiteral("Message")),
              QStringLiteral("Datei fehlt"));
    // Host name, time and system version differ from machine to machine, so the computer name need
    // only be present, while time and version are checked for their form.
    EXPECT_EQ(Value(*report, QStringLiteral("/Log/Error"), QStringLiteral("Computer")).isEmpty(), false);
    EXPECT_EQ(Value(*report, QStringLiteral("/Log/Error"), QStringLiteral("User")), GetWindowsUserName());
    EXPECT_TRUE(QDateTime::fromString(Value(*report, QStringLiteral("/Log/Error"), QStringLiteral("Time")),
                                      QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                    .isValid());
    // This test program's version resource is 3.1.0.42.
    EXPECT_EQ(Value(*report, QStringLiteral("/Log/Error/Version"), QStringLiteral("App")),
              QStringLiteral("foundation_diagnostics_tests 3.1.0.42"));
    EXPECT_EQ(Value(*report, QStringLiteral("/Log/Error/Version"), QStringLiteral("Build")),
              QStringLiteral("42"));
    EXPECT_TRUE(Value(*report, QStringLiteral("/Log/Error/Version"), QStringLiteral("Win"))
                    .contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))));
    // No stack tracing, no database: no such elements.
    EXPECT_EQ(TEnumNodeList(report->DocumentElement(), QStringLiteral("//stack|//Natives")).Count(), 0);
}

TEST_F(ErrorLogTest, ARelativeFileNameLiesInTheCommonDataFolder)
{
    // The name has no leading slash. The log must complete it with the common data folder, and
    // FileName then gives the full path.
    TErrorLog log(QStringLiteral("Tester.Error"), QStringLiteral("Quarnetix/Tester/Error.log"), 100);
    log.Add(Raised(std::runtime_error("kaputt")));
    log.Save();
    QString common;
    ASSERT_TRUE(GetSpecialFolder(sfCommonAppData, false, common));
    EXPECT_EQ(log.FileName(), common + QStringLiteral("/Quarnetix/Tester/Error.log"));
    const auto report = Read(log.FileName());
    // An exception from the standard library is named with its namespace.
    EXPECT_EQ(Value(*report, QStringLiteral("/Log/Error"), QStringLiteral("Class")),
              QStringLiteral("std::runtime_error"));
    EXPECT_EQ(Value(*report, QStringLiteral("/Log/Error"), QStringLiteral("Message")),
              QStringLiteral("kaputt"));
}

TEST_F(ErrorLogTest, TheReportKeepsItsLimitPlusOneEntriesNewestFirst)
{
    {
        // With a limit of 3 the file holds four entries. After five errors these are 5, 4, 3 and
        // 2; the scope then ends this log object.
        TErrorLog log(QStringLiteral("Tester.Error"), File(), 3);
        for (int i = 1; i <= 5; ++i) {
            log.Add(Raised(EMorvellant(QStringLiteral("Fehler %1").arg(i))));
            log.Save();
        }
    }
    // A new report object goes on with the file, counting what is in it.
    TErrorLog log(QStringLiteral("Tester.Error"), File(), 3);
    // The sixth error must push out "Fehler 2". A log that did not count the entries already in
    // the file would keep it as a fifth.
    log.Add(Raised(EMorvellant(QStringLiteral("Fehler 6"))));
    log.Save();
    const auto report = Read(File());
    EXPECT_EQ(Values(*report, QStringLiteral("/Log/Error"), QStringLiteral("Message")),
              QStringList({QStringLiteral("Fehler 6"), QStringLiteral("Fehler 5"), QStringLiteral("Fehler 4"),
                           QStringLiteral("Fehler 3")}));
}

TEST_F(ErrorLogTest, ExceptionAttributesInfosAndInnerExceptions)
{
    TErrorLog log(QStringLiteral("Tester.Error"), File(), 100);
    // The chain is built from the inside out, since each exception takes the pointer to its inner
    // one when it is constructed.
    const auto innermost =
        std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::permission_denied)));
    const auto middle =
        std::make_exception_ptr(EMorvellant(QStringLiteral("Box antwortet nicht"), innermost));
    // Infos are "name=value" texts that become attributes. Class replaces the name of the
    // exception's own class, and an entry without an equals sign must not disturb the others.
    log.Add(Raised(EMorvellant(QStringLiteral("Messung abgebrochen"), middle)),
            {QStringLiteral("Class=TFormMain"), QStringLiteral("Form=Messen"), QStringLiteral("kein Paar")});
    // An exception without a message, then a thrown value that is no exception object at all; both
    // must still give an entry.
    log.Add(Raised(EMorvellant(QString())));
    log.Add(Raised(42));
    log.Save();

    const auto report = Read(File());
    // Newest first: the thrown number, the empty message, the chain.
    EXPECT_EQ(
        Values(*report, QStringLiteral("/Log/Error"), QStringLiteral("Class")),
        QStringList({QStringLiteral("int"), QStringLiteral("EMorvellant"), QStringLiteral("TFormMain")}));
    // A thrown int has no message, so its type name stands in for one.
    EXPECT_EQ(Value(*report, QStringLiteral("/Log/Error[1]"), QStringLiteral("Message")),
              QStringLiteral("int"));
    // xmlHasProp tells a missing attribute from an empty one, which Value cannot.
    EXPECT_FALSE(xmlHasProp(TEnumNodeList(report->DocumentElement(), QStringLiteral("/Log/Error[2]")).Item(0),
                            reinterpret_cast<const xmlChar *>("Message")));
    EXPECT_EQ(Value(*report, QStringLiteral("/Log/Error[3]"), QStringLiteral("Form")),
              QStringLiteral("Messen"));
    EXPECT_EQ(Value(*report, QStringLiteral("/Log/Error[3]"), QStringLiteral("Message")),
              QStringLiteral("Messung abgebrochen"));
    // The inner exceptions are siblings below Error, the outer one first, and not nested in each
    // other.
    EXPECT_EQ(
        Values(*report, QStringLiteral("/Log/Error[3]/Inner"), QStringLiteral("Message")),
        QStringList({QStringLiteral("Box antwortet nicht"),
                     QString::fromStdString(std::make_error_code(std::errc::permission_denied).message())}));
    EXPECT_EQ(Values(*report, QStringLiteral("/Log/Error[3]/Inner"), QStringLiteral("Class")),
              QStringList({QStringLiteral("EMorvellant"), QStringLiteral("std::system_error")}));
    // The code comes from the std::system_error: permission_denied has the value EACCES.
    EXPECT_EQ(Value(*report, QStringLiteral("/Log/Error[3]/Inner[2]"), QStringLiteral("Code")),
              QString::number(EACCES));
    // The version comes before the inner exceptions.
    xmlNode *first = TEnumNodeList(report->DocumentElement(), QStringLiteral("/Log/Error[3]/*[1]")).Item(0);
    EXPECT_STREQ(reinterpret_cast<const char *>(first->name), "Version");
}

TEST_F(ErrorLogTest, InputOutputErrorsOfOurOwnGiveTheirCode)
{
    // The failure with a code is wrapped in one without. Code must appear at the inner entry only,
    // and the outer one must not take it over.
    TErrorLog log(QStringLiteral("Tester.Error"), File(), 100);
    log.Add(Raised(EMorvellant(QStringLiteral("Messung abgebrochen"), std::make_exception_ptr(EPortLost()))));
    log.Save();
    const auto report = Read(File());
    EXPECT_EQ(Value(*report, QStringLiteral("/Log/Error[1]/Inner[1]"), QStringLiteral("Code")),
              QString::number(EIO));
    EXPECT_FALSE(xmlHasProp(TEnumNodeList(report->DocumentElement(), QStringLiteral("/Log/Error[1]")).Item(0),
                            reinterpret_cast<const xmlChar *>("Code")));
}

TEST_F(ErrorLogTest, TheStackTraceIsAddedInItsXmlForm)
{
    // Must come before the throw, because the addresses are recorded while the exception is
    // constructed.
    TErrorLog::EnableStackTrace();
    std::exception_ptr error;
    try {
        throw EMorvellant(QStringLiteral("mit Stapel"));
    } catch (...) {
        error = std::current_exception();
    }
    TErrorLog log(QStringLiteral("Tester.Error"), File(), 100);
    log.Add(error);
    log.Save();
    // Switches recording off again. It applies to the whole process, and later exceptions would
    // otherwise carry a stack, which the first test rules out for its report.
    SetStackTracing(stmModuleList, stfXml, 0);
    const auto report = Read(File());
    const int items =
        TEnumNodeList(report->DocumentElement(), QStringLiteral("/Log/Error/stack/item")).Count();
    // The real depth varies with the build and the test runner, so only bounds are checked.
    EXPECT_GT(items, 1);
    EXPECT_LE(items, 40);
    // Modules are listed in the order they are met from the innermost frame outwards, so the test
    // program itself comes first.
    EXPECT_EQ(Values(*report, QStringLiteral("/Log/Error/stack/module"), QStringLiteral("name")).value(0),
              QStringLiteral("foundation_diagnostics_tests"));
}

TEST_F(ErrorLogTest, AnUnreadableReportIsMovedAsideAndANewOneStarted)
{
    {
        // The Error element is never closed, so the text is not well-formed XML. The scope closes
        // the file, which puts the bytes on disk before the log reads them.
        QFile broken(File());
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("<Log><Error Class=\"EAlt\"></Log>");
    }
    TErrorLog log(QStringLiteral("Tester.Error"), File(), 100);
    log.Add(Raised(EMorvellant(QStringLiteral("neu"))));
    log.Save();
    const auto report = Read(File());
    // Nothing of the damaged file may reach the new report, which holds the new entry alone.
    EXPECT_EQ(Values(*report, QStringLiteral("/Log/Error"), QStringLiteral("Message")),
              QStringList{QStringLiteral("neu")});
    // The rest of the name is left open by the wildcard; there must be exactly one such file.
    const QStringList aside =
        QDir(Dir.path()).entryList({QStringLiteral("Error.log.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(Dir.filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The old content must survive byte for byte, so that it can still be looked at.
    EXPECT_EQ(kept.readAll(), QByteArray("<Log><Error Class=\"EAlt\"></Log>"));
}

TEST_F(ErrorLogTest, ALinkInTheReportsPlaceIsMovedAsideAndNeverWrittenThrough)
{
    // Another user's link in the shared folder, to a file of ours or to one that does not exist yet.
    // The existing one even reads as a report, so that nothing but the link keeps it from being used.
    const QByteArray victimText = "<?xml version=\"1.0\"?>\n<Log/>\n";
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    // The second round uses a dangling link. Writing through it would create the target, where the
    // first round would change an existing file.
    for (const bool targetExists : {true, false}) {
        QFile::remove(victim);
        if (targetExists) {
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(victimText);
        }
        // Clears the report and the moved link of the previous round. It deletes the folder too,
        // so mkpath has to make it again; the target lies in another folder and is not touched.
        QDir(Dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Dir.path()));
        ASSERT_TRUE(QFile::link(victim, File()));

        TErrorLog log(QStringLiteral("Tester.Error"), File(), 100);
        log.Add(Raised(EMorvellant(QStringLiteral("neu"))));
        log.Save();
        // The link must not stop the recording: it is moved away and the error is still saved.
        EXPECT_EQ(log.LastError(), QString());

        QFile target(victim);
        if (targetExists) {
            ASSERT_TRUE(target.open(QIODevice::ReadOnly));
            EXPECT_EQ(target.readAll(), victimText);
        } else {
            // The target must still not exist, which shows that nothing was written through the
            // link.
            EXPECT_FALSE(target.exists());
        }
        EXPECT_FALSE(QFileInfo(File()).isSymLink());
        EXPECT_EQ(Values(*Read(File()), QStringLiteral("/Log/Error"), QStringLiteral("Message")),
                  QStringList{QStringLiteral("neu")});
        // QDir lists a link without a target only when System is among the filters, as the second
        // round needs.
        const QStringList aside =
            QDir(Dir.path()).entryList({QStringLiteral("Error.log.damaged-*")}, QDir::Files | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        // The link itself was moved, not a copy of its target, and it still points to the same
        // place.
        EXPECT_EQ(QFileInfo(Dir.filePath(aside[0])).symLinkTarget(), victim);
    }
}

namespace {

// Records one error in a report in folder, which gets mode and owner first; answers why nothing was
// recorded, or nothing when the report was written.
std::optional<QString> RecordIn(const QString &folder, mode_t mode, uid_t owner = uid_t(-1))
{
    // Starts from an empty folder each time, since a report left by an earlier call would make the
    // existence check below meaningless.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // The rights are set by chmod after the folder is made, because the umask would otherwise take
    // bits away from the requested mode.
    if (chmod(QFile::encodeName(folder).constData(), mode) != 0 ||
        chown(QFile::encodeName(folder).constData(), owner, gid_t(-1)) != 0)
        return QStringLiteral("Ordner nicht vorbereitet");
    const QString fileName = folder + QStringLiteral("/Error.log");
    TErrorLog log(QStringLiteral("Tester.Error"), fileName, 100);
    log.Add(Raised(EMorvellant(QStringLiteral("Fehler"))));
    log.Save();
    // The file must exist exactly when there is no error text. A report written despite an error,
    // or a missing one without an error, comes back as a text of its own that matches none of the
    // expected answers.
    if (QFileInfo::exists(fileName) != log.LastError().isEmpty())
        return QStringLiteral("Datei und Fehler passen nicht zusammen: ") + log.LastError();
    if (log.LastError().isEmpty())
        return std::nullopt;
    return log.LastError();
}

} // namespace

TEST_F(ErrorLogTest, AFolderInWhichOthersCouldSwapFilesIsRefused)
{
    const QString folder = Dir.filePath(QStringLiteral("shared"));
    const QString refusal =
        QStringLiteral("Den Ordner \"%1\" dürfen andere Benutzer beschreiben, ohne dass das "
                       "Sticky-Bit (chmod +t) ihre Dateien voreinander schützt")
            .arg(folder);
    // Write permission for group or others is accepted only together with the sticky bit (the
    // leading 1). So 01775 passes and 0775 does not, and 0757 shows that others alone are enough
    // for a refusal.
    const struct
    {
        mode_t mode;
        bool kept;
    } cases[] = {{0755, true}, {01777, true}, {01775, true}, {0777, false}, {0775, false}, {0757, false}};
    for (const auto &c : cases) {
        const auto error = RecordIn(folder, c.mode);
        if (c.kept)
            EXPECT_EQ(error, std::nullopt) << std::oct << c.mode;
        else
            EXPECT_EQ(error, refusal) << std::oct << c.mode;
    }
}

TEST_F(ErrorLogTest, AFolderOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    const QString folder = Dir.filePath(QStringLiteral("shared"));
    // 65534 is the user id that Linux systems usually give to nobody, and the message shows the
    // name in place of the number.
    EXPECT_EQ(
        RecordIn(folder, 0755, 65534),
        QStringLiteral("\"%1\" gehört dem Benutzer nobody, weder root noch dem Benutzer dieses Programms")
            .arg(folder));
    // The counterpart: with root as the owner, the same rights are accepted.
    EXPECT_EQ(RecordIn(folder, 0755, 0), std::nullopt);
}

TEST_F(ErrorLogTest, ASqliteConnectionNamesItsDriverAndVersion)
{
    {
        // The inner scope ends db and log before removeDatabase is called. Qt requires that no
        // copy of the connection is left by then, otherwise it warns and the connection stays in
        // use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("errorlog-sqlite"));
        db.setDatabaseName(Dir.filePath(QStringLiteral("results.db")));
        ASSERT_TRUE(db.open());
        TErrorLog log(QStringLiteral("Tester.Error"), File(), 100);
        // The second argument is the version of the database content, which the report shows as
        // DB.
        log.SetConnection(db, QStringLiteral("5.3"));
        log.Add(Raised(EMorvellant(QStringLiteral("Datenbank"))));
        log.Save();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("errorlog-sqlite"));
    const auto report = Read(File());
    const QString version = QStringLiteral("/Log/Error/Version");
    EXPECT_EQ(Value(*report, version, QStringLiteral("DB")), QStringLiteral("5.3"));
    EXPECT_EQ(Value(*report, version, QStringLiteral("ADO-Pro")), QStringLiteral("QSQLITE"));
    // Only the start is compared, because the rest depends on the SQLite library in use.
    EXPECT_TRUE(Value(*report, version, QStringLiteral("DBMS")).startsWith(QStringLiteral("SQLite 3.")));
    EXPECT_EQ(Value(*report, version, QStringLiteral("Catalog")), Dir.filePath(QStringLiteral("results.db")));
    // Only a connection through ODBC names an ODBC driver and server.
    EXPECT_EQ(Values(*report, version, QStringLiteral("Driver")), QStringList{QString()});
    EXPECT_EQ(Values(*report, version, QStringLiteral("Server")), QStringList{QString()});
}

TEST_F(ErrorLogTest, AnOdbcConnectionNamesDriverAndServerOfItsDataSource)
{
    // unixODBC reads its configuration from the folders named by these variables; the driver is
    // the SQLite ODBC driver installed with the build's packages.
    const QString config = Dir.filePath(QStringLiteral("odbc"));
    QDir().mkpath(config);
    // A failed ASSERT leaves only this lambda, not the test; the test would then go on and most
    // likely fail at opening the connection.
    const auto write = [&](const QString &name, const QByteArray &text) {
        QFile file(config + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The section name SQLite3 is what the data source below refers to with its Driver entry.
    write(QStringLiteral("odbcinst.ini"),
          "[SQLite3]\nDescription=SQLite3 ODBC "
          "Driver\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
    // The Server entry is there to be found by the report: it is the value expected in the Server
    // attribute at the end.
    write(QStringLiteral("odbc.ini"),
          "[Ergebnisse]\nDriver=SQLite3\nDatabase=" + Dir.filePath(QStringLiteral("odbc.db")).toUtf8() +
              "\nServer=messrechner\n");
    // ODBCINI points to an empty file, so data sources from the home folder of whoever runs the
    // tests play no part.
    write(QStringLiteral("user.ini"), "");
    // Both variables must be set before the connection is opened, as unixODBC looks for its files
    // while connecting.
    setenv("ODBCSYSINI", QFile::encodeName(config).constData(), 1);
    setenv("ODBCINI", QFile::encodeName(config + QStringLiteral("/user.ini")).constData(), 1);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("errorlog-odbc"));
        // For QODBC the database name is the name of the data source, here the section in
        // odbc.ini; the report gives it as Source.
        db.setDatabaseName(QStringLiteral("Ergebnisse"));
        ASSERT_TRUE(db.open()) << qPrintable(db.lastError().text());
        TErrorLog log(QStringLiteral("Tester.Error"), File(), 100);
        log.SetConnection(db, QString());
        log.Add(Raised(EMorvellant(QStringLiteral("Datenbank"))));
        log.Save();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("errorlog-odbc"));
    const auto report = Read(File());
    const QString version = QStringLiteral("/Log/Error/Version");
    EXPECT_EQ(Value(*report, version, QStringLiteral("ADO-Pro")), QStringLiteral("QODBC"));
    // The driver is looked for by a part of its library's file name, so the check does not depend
    // on the folder.
    EXPECT_TRUE(Value(*report, version, QStringLiteral("Driver")).contains(QStringLiteral("sqlite3odbc")));
    EXPECT_EQ(Value(*report, version, QStringLiteral("Server")), QStringLiteral("messrechner"));
    EXPECT_EQ(Value(*report, version, QStringLiteral("Source")), QStringLiteral("Ergebnisse"));
    EXPECT_TRUE(Value(*report, version, QStringLiteral("DBMS")).startsWith(QStringLiteral("SQLite")));
}

TEST_F(ErrorLogTest, AFailedConnectionAddsItsErrorAsNative)
{
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("errorlog-failed"));
        // SQLite creates a missing database file but not missing folders, so opening fails and
        // leaves an error in the connection.
        db.setDatabaseName(Dir.filePath(QStringLiteral("no/such/folder/x.db")));
        ASSERT_FALSE(db.open());
        TErrorLog log(QStringLiteral("Tester.Error"), File(), 100);
        // The connection is handed over although it is not open: the log has to take the error
        // from it and must still write the entry.
        log.SetConnection(db, QString());
        log.Add(Raised(EMorvellant(QStringLiteral("Datenbank"))));
        log.Save();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("errorlog-failed"));
    const auto report = Read(File());
    EXPECT_EQ(Value(*report, QStringLiteral("/Log/Error/Natives/Item"), QStringLiteral("Source")),
              QStringLiteral("QSQLITE"));
    // The wording comes from Qt and SQLite, so the description need only be present.
    EXPECT_FALSE(
        Value(*report, QStringLiteral("/Log/Error/Natives/Item"), QStringLiteral("Description")).isEmpty());
    // Not open: no DBMS.
    EXPECT_EQ(Values(*report, QStringLiteral("/Log/Error/Version"), QStringLiteral("DBMS")),
              QStringList{QString()});
}
