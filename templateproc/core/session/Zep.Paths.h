#pragma once

#include "templateproc/core/base/Zep.FileTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

// The folders and names of one run by Linux rules: "/" separates the parts of a path; a name is
// relative unless it starts with "/", is a URL (IsUrlName) or names nothing ("null:..."). Every path
// object keeps a back reference to its session, which owns it. A fixed value was set by the client or
// taken from a calling session; rules cannot change it.

// What the folders, names and log stores ask of the session that owns them.
class IPathSession
{
public:
    // A folder or name changed: the run's system information is to be written again.
    virtual void SysInfoChanged() = 0;
    // Whether the session takes no folders from the session that called it.
    virtual bool NoFolderInherit() const = 0;
    // The file name of the run's template; empty while none is loaded.
    virtual QString TemplateFile() const = 0;
    // Whether the run's error log holds errors.
    virtual bool HasErrors() const = 0;
    // The logs that naming a store's file asks for; each is made when missing. A session log taken over
    // from a calling session (inherited) is not independent.
    virtual void RequireReport() = 0;
    virtual void RequireCatalog() = 0;
    virtual void RequireSessionLog(bool inherited) = 0;

protected:
    ~IPathSession() = default;
};

// True for a non-empty name that is neither absolute, nor a URL, nor a "null:" name.
bool IsRelativeName(const QString &name);
// folder + "/" + name when both are non-empty and name is relative; name otherwise.
QString JoinPath(const QString &folder, const QString &name);
// A URL or "null:" name unchanged; any other name absolute against the current folder with "." and ".."
// resolved.
QString AbsoluteName(const QString &name);
// The folder part of a name with its trailing "/"; empty for a name without folder.
QString FolderPart(const QString &name);
// The text inserted before the extension of the file part; appended when the file part has none.
QString InsertBeforeExtension(const QString &name, const QString &text);

class TPath
{
public:
    explicit TPath(IPathSession &session) : FSession(session) {}
    virtual ~TPath() = default;
    TPath(const TPath &) = delete;
    TPath &operator=(const TPath &) = delete;

    virtual QString GetValue() const { return FValue; }
    virtual void Clear();
    QString Value() const { return GetValue(); }
    bool Given() const { return !GetValue().isEmpty(); }
    // Given and not a "null:" name.
    bool Valid() const;
    bool Fixed() const { return FInherited; }

protected:
    QString FValue;
    IPathSession &FSession;
    bool FInherited = false;
};

class TDirectory : public TPath
{
public:
    using TPath::TPath;

    // The full name of a file in this folder.
    virtual QString Expand(const QString &fileName) const;
    // A rule's value: taken when the folder is not fixed and the value is not empty.
    virtual void SetByRule(const QString &fileName);
    // The expanded folder with its trailing "/"; empty while no value is given.
    QString PathInfo() const;
    // A rule's value that fixes the folder, even an empty one.
    void SetByRuleExpl(const QString &fileName);
    // The folder of the calling session, fixed; nothing when this session does not inherit folders or the
    // caller's folder is empty.
    void SetBySession(const TDirectory &path);
    // The client's value, fixed; "?" makes the folder automatic again, an empty value is ignored.
    void SetByCall(const QString &fileName);
};

class TTemplatePath : public TDirectory
{
public:
    using TDirectory::TDirectory;
    QString Expand(const QString &fileName) const override;
    // The value when given, else the current folder.
    QString Auto() const;
    // The folder of a loaded template, unless it is a URL or the folder is fixed.
    void SetByLoad(const QString &fileName);
};

// The include folder and the plug-in folder: relative to the template folder, the template folder itself
// while no value is given.
class TIncludePath : public TDirectory
{
public:
    TIncludePath(IPathSession &session, const TTemplatePath &templatePath)
        : TDirectory(session), FTemplatePath(templatePath)
    {}
    QString Expand(const QString &fileName) const override;

private:
    const TTemplatePath &FTemplatePath;
};

class TSourcePath : public TDirectory
{
public:
    TSourcePath(IPathSession &session, const TTemplatePath &templatePath)
        : TDirectory(session), FTemplatePath(templatePath)
    {}
    QString Expand(const QString &fileName) const override;

private:
    const TTemplatePath &FTemplatePath;
};

class TMediaPath : public TDirectory
{
public:
    TMediaPath(IPathSession &session, const TSourcePath &sourcePath, const TTemplatePath &templatePath)
        : TDirectory(session), FSourcePath(sourcePath), FTemplatePath(templatePath)
    {}
    QString Expand(const QString &fileName) const override;

private:
    const TSourcePath &FSourcePath;
    const TTemplatePath &FTemplatePath;
};

// The output folder. Once locked (the first file was written) rules cannot move it any more. A result aimed
// at the folder of the running program goes to the default folder instead.
class TTargetPath : public TDirectory
{
public:
    TTargetPath(IPathSession &session, const TTemplatePath &templatePath)
        : TDirectory(session), FTemplatePath(templatePath)
    {}
    void Clear() override;
    QString Expand(const QString &fileName) const override;
    void SetByRule(const QString &fileName) override;
    // Fixes the folder results are written to from now on.
    void SetLock();
    bool Lock() const { return FLock; }
    // The folder of an absolute target name, unless the folder is fixed.
    void SetByTarget(const QString &fileName);
    // The user's documents folder (created when missing) + "/Zep/".
    static QString DefaultDir();

private:
    const TTemplatePath &FTemplatePath;
    bool FLock = false;
    QString FLockPath;
};

// The provider and report folders, relative to the output folder.
class TOutputPath : public TDirectory
{
public:
    TOutputPath(IPathSession &session, const TDirectory &targetPath)
        : TDirectory(session), FTargetPath(targetPath)
    {}
    QString Expand(const QString &fileName) const override;

private:
    const TDirectory &FTargetPath;
};

// The name of the result file.
class TTargetName : public TPath
{
public:
    TTargetName(IPathSession &session, TTargetPath &targetPath) : TPath(session), FTargetPath(targetPath) {}

    // The explicit value, else the default.
    QString GetValue() const override;
    // Resets all but the file type.
    void Clear() override;
    // The stored name when there is one, else Auto().
    QString PathInfo() const;
    // The full name of the result: beside the template, named like it with "-Result" before the extension,
    // when nothing else is given.
    QString Auto() const;
    // The result's name without folder when it is absolute.
    QString Name() const;
    // Name() for HTML results; otherwise a temporary HTML name: "out.pdf" gives "out-Temp.html".
    QString HtmlName() const;
    // An explicit file type; ftNone is ignored.
    void SetType(TFileType type);
    void SetByRule(const QString &fileName);
    void SetByCall(const QString &fileName);

    TFileType FileType() const { return FType; }
    bool IsError() const { return FIsError; }
    void SetIsError(bool isError) { FIsError = isError; }
    QString Default() const { return FDefault; }
    void SetDefault(const QString &name) { FDefault = name; }
    QString Stored() const { return FStored; }
    void SetStored(const QString &fileName);

private:
    QString RawName() const;
    void SetValue(const QString &fileName);

    // The folder of the result, which an absolute name moves.
    TTargetPath &FTargetPath;
    TFileType FType = ftEmpty;
    bool FTypeExpl = false;
    bool FIsError = false;
    QString FDefault;
    QString FStored;
};

// The file and template of one log of the run. Naming a file asks the session for the log.
class TLogStore : public TPath
{
public:
    using TPath::TPath;
    // Keeps the browser control; Clear does not forget it.
    void Clear() override;
    // Makes sure the session keeps this log.
    virtual void Activate() {}
    // Whether the log's page is shown in the browser control after a run.
    virtual bool ShowReport() const { return true; }
    void SetByRule(const QString &fileName);
    void SetByCall(const QString &fileName);
    // The browser control that shows the log's page after each run (a QWebEngineView of the caller, which
    // may delete it at any time); nullptr for none. A control makes sure the session keeps the log.
    void SetBrowser(QObject *browser);
    QObject *Browser() const { return FBrowser.data(); }

    QString Template;
    bool Stored = false;

private:
    QPointer<QObject> FBrowser;
};

class TReportStore : public TLogStore
{
public:
    using TLogStore::TLogStore;
    void Activate() override;
};

class TErrorLogStore : public TLogStore
{
public:
    using TLogStore::TLogStore;
    // Only a run with errors has an error page to show.
    bool ShowReport() const override;
};

class TCatalogStore : public TLogStore
{
public:
    using TLogStore::TLogStore;
    void Activate() override;
};

class TSessionLogStore : public TLogStore
{
public:
    using TLogStore::TLogStore;
    void Activate() override;
};
