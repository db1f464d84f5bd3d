#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <memory>

class QSqlDatabase;
class TDomDocument;
struct _xmlNode;
typedef struct _xmlNode xmlNode;

// The XML error report: every exception that reaches the exception dialog is recorded in it, newest
// first, with version, computer, user, inner exceptions, the stack trace and, while a database is
// set, its driver and errors, so that a service technician can later see what went wrong.
//
// File: an XML declaration, the processing instruction "zel-app" with progid="<application id>", the
// root "Log" and one "Error" element per entry. Every value is an attribute, written only when not
// empty; an attribute that is there already keeps its first value.
//
// Used on the main thread; not locked.
class TErrorLog
{
public:
    // Nothing is read or written yet. A relative file name lies in the common data folder.
    TErrorLog(QString errAppID, QString fileName, int maxCount);
    virtual ~TErrorLog();
    TErrorLog(const TErrorLog &) = delete;
    TErrorLog &operator=(const TErrorLog &) = delete;

    // Stack traces for every exception of the program: module offsets, XML form, 40 frames.
    static void EnableStackTrace();

    // The database whose driver and errors later entries name, and the version of its schema; an
    // invalid database clears both.
    void SetConnection(const QSqlDatabase &connection, const QString &version);

    // Records error (an exception or any other thrown object) with extra attributes from infos
    // ("Name=Value" lines). The report keeps at most maxCount + 1 entries. Never raises: what cannot
    // be recorded is left out. A report file that cannot be read is renamed aside (its name with
    // ".damaged" and a time stamp appended) and a new report started, so one broken file never
    // ends error reporting.
    void Add(const std::exception_ptr &error, const QStringList &infos = {}) noexcept;
    // Writes the report and forgets the current entry. Never raises.
    void Save() noexcept;
    // Why the last Add or Save left the report as it was (a German message); empty when it did not.
    // The report is kept only in a folder where no other user can swap its files (see
    // CheckSharedFolder); a symbolic link in its place is moved aside like a damaged report, and the
    // report is always written as a new file, never through a link.
    const QString &LastError() const { return FLastError; }

    const QString &FileName() const { return FFileName; }

protected:
    // Error-specific attributes of the current "Error" element; error is nullptr for a thrown object
    // that is no std::exception.
    virtual void AddItemDetails(const std::exception *error);
    // Creates the current "Version" element and fills it; overrides call this first.
    virtual void AddVersionInfo(const std::exception *error);

    void AddItemValue(const QString &name, const QString &value);
    void AddVersionValue(const QString &name, const QString &value);

private:
    void Open();
    void StartNew();
    void AddExceptionValues(xmlNode *element, const QString &className, const std::exception *object);
    void AddInnerExceptions(const std::exception &error);
    void AddStackTrace(const std::exception &error);
    void AddDatabaseDetails();

    QString FErrAppID;
    QString FFileName;
    int FMaxCount;
    int FCount = 0;
    std::unique_ptr<TDomDocument> FDocument;
    xmlNode *FRoot = nullptr;
    xmlNode *FItem = nullptr;
    xmlNode *FVers = nullptr;
    QString FComputerName;
    std::unique_ptr<QSqlDatabase> FConnection;
    QString FDbVersion;
    QString FLastError;
};
