/*
 * Turns the folder and file settings of a run into full names. Folders build on each other:
 * include, source and media names resolve against the template folder, output folders against the
 * target folder. Values from the client or a calling session set FInherited, and the rule setters
 * then leave them alone. Locking the target folder goes further: from then on a rule that sets the
 * folder or the target name raises an error.
 */
#include "templateproc/core/session/Zep.Paths.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/base/Zep.Types.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Paths", text);
}

bool IsFixedName(const QString &name)
{
    return IsUrlName(name) || IsNullName(name);
}

} // namespace

bool IsRelativeName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('/')) && !IsFixedName(name);
}

QString JoinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || !IsRelativeName(name))
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString AbsoluteName(const QString &name)
{
    if (IsFixedName(name))
        return name;
    return QDir::cleanPath(QDir::current().absoluteFilePath(name));
}

QString FolderPart(const QString &name)
{
    // Without a "/" lastIndexOf gives -1, so left(0) returns the empty folder.
    return name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
}

QString InsertBeforeExtension(const QString &name, const QString &text)
{
    // The dot counts only when it comes after the last "/" and ":". In "/a.b/c" the dot is at 2
    // but the slash at 4 wins, so the text is appended to the whole name.
    const qsizetype at =
        std::max(name.lastIndexOf(QLatin1Char('.')),
                 std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char(':'))));
    if (at < 0 || name.at(at) != QLatin1Char('.'))
        return name + text;
    return name.left(at) + text + name.mid(at);
}

void TPath::Clear()
{
    FValue.clear();
    FInherited = false;
}

bool TPath::Valid() const
{
    return Given() && !IsNullName(GetValue());
}

QString TDirectory::Expand(const QString &fileName) const
{
    return AbsoluteName(fileName);
}

void TDirectory::SetByRule(const QString &fileName)
{
    if (FInherited || fileName.isEmpty())
        return;
    FValue = fileName;
    FSession.SysInfoChanged();
}

QString TDirectory::PathInfo() const
{
    // "*" stands in for a file name: JoinPath returns an empty name without its folder, and
    // cleanPath drops a trailing "/". FolderPart cuts the "*" off again.
    return Given() ? FolderPart(Expand(QStringLiteral("*"))) : QString();
}

void TDirectory::SetByRuleExpl(const QString &fileName)
{
    // Lifts the fix for a moment, as SetByRule would otherwise ignore the value.
    FInherited = false;
    SetByRule(fileName);
    FInherited = true;
}

void TDirectory::SetBySession(const TDirectory &path)
{
    if (FSession.NoFolderInherit() || path.FValue.isEmpty())
        return;
    FValue = path.FValue;
    FInherited = true;
}

void TDirectory::SetByCall(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    if (fileName == QLatin1String("?")) {
        FValue.clear();
        FInherited = false;
    } else {
        FValue = fileName;
        FInherited = true;
    }
    FSession.SysInfoChanged();
}

QString TTemplatePath::Expand(const QString &fileName) const
{
    return AbsoluteName(JoinPath(Auto(), fileName));
}

QString TTemplatePath::Auto() const
{
    return Given() ? FValue : QDir::currentPath();
}

void TTemplatePath::SetByLoad(const QString &fileName)
{
    if (IsUrlName(fileName) || FInherited)
        return;
    // Stored as an absolute folder, so a later change of the current folder does not move it.
    FValue = FolderPart(AbsoluteName(fileName));
}

QString TIncludePath::Expand(const QString &fileName) const
{
    if (!Given())
        return FTemplatePath.Expand(fileName);
    // The inner join applies first: with template folder "/t/" and value "inc", "a.xml" becomes
    // "inc/a.xml", then "/t/inc/a.xml". With the value "/x" the inner result "/x/a.xml" is
    // absolute and the outer join leaves it as it is.
    return AbsoluteName(JoinPath(FTemplatePath.Auto(), JoinPath(FValue, fileName)));
}

QString TSourcePath::Expand(const QString &fileName) const
{
    return AbsoluteName(JoinPath(FTemplatePath.Auto(), JoinPath(FValue, fileName)));
}

QString TMediaPath::Expand(const QString &fileName) const
{
    if (!Given())
        return FSourcePath.Expand(fileName);
    // Value() may be empty here, unlike Auto(). JoinPath then returns the inner name, and
    // AbsoluteName resolves it against the current folder, which gives the same result.
    return AbsoluteName(JoinPath(FTemplatePath.Value(), JoinPath(FValue, fileName)));
}

void TTargetPath::Clear()
{
    TDirectory::Clear();
    FLock = false;
    FLockPath.clear();
}

QString TTargetPath::Expand(const QString &fileName) const
{
    // After the lock neither the template folder nor FValue has a say; relative names go below
    // FLockPath.
    const QString result =
        FLock ? JoinPath(FLockPath, fileName) : JoinPath(FTemplatePath.Auto(), JoinPath(FValue, fileName));
    if (IsFixedName(result))
        return result;
    const QString programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString absolute = AbsoluteName(result);
    // Compares the direct folder only: with the program in "/opt/zep", "/opt/zep/out.htm" is
    // redirected to the default folder, while "/opt/zep/sub/out.htm" is not.
    if (FolderPart(absolute) == programFolder)
        return DefaultDir() + absolute.mid(programFolder.size());
    // Still relative when, for example, the template folder was given as "tpl": "tpl/out.htm" then
    // goes below the default folder, not the current one.
    if (IsRelativeName(result))
        return DefaultDir() + result;
    return AbsoluteName(result);
}

void TTargetPath::SetByRule(const QString &fileName)
{
    // Tested before anything else, so a locked folder raises the error even for an empty value or
    // a fixed folder.
    if (FLock)
        throw EZelError(Tr("Der Wert für Output darf hier nicht mehr verändert werden"));
    TDirectory::SetByRule(fileName);
}

void TTargetPath::SetLock()
{
    // The path must be worked out before FLock is set, because Expand reads FLockPath once the
    // lock is on. Further calls keep the first path.
    if (!FLock)
        FLockPath = FolderPart(Expand(QStringLiteral("*")));
    FLock = true;
}

void TTargetPath::SetByTarget(const QString &fileName)
{
    if (FInherited || IsRelativeName(fileName) || fileName.isEmpty() || IsFixedName(fileName))
        return;
    FValue = FolderPart(fileName);
    FSession.SysInfoChanged();
}

QString TTargetPath::DefaultDir()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QDir().mkpath(documents))
        throw EZelError(Tr("ZEP-Standardverzeichnis kann nicht erstellt werden"));
    return documents + QStringLiteral("/Zep/");
}

QString TOutputPath::Expand(const QString &fileName) const
{
    // Goes through the target folder's own Expand, so when that is a TTargetPath its lock and its
    // redirection to the default folder hold here too.
    return FTargetPath.Expand(JoinPath(FValue, fileName));
}

QString TTargetName::GetValue() const
{
    return FValue.isEmpty() ? FDefault : FValue;
}

void TTargetName::Clear()
{
    TPath::Clear();
    FIsError = false;
    FTypeExpl = false;
    FDefault.clear();
    FStored.clear();
}

QString TTargetName::RawName() const
{
    // Order of choice: explicit value or default, then the template's own name unless it is a URL,
    // then a standard name that depends on FIsError.
    const QString value = GetValue();
    if (!value.isEmpty())
        return value;
    const QString templateFile = FSession.TemplateFile();
    if (!templateFile.isEmpty() && !IsUrlName(templateFile))
        return templateFile;
    return FIsError ? QStringLiteral("ZEP-Error.htm") : QStringLiteral("ZEP-Result.htm");
}

QString TTargetName::Auto() const
{
    const QString result = FTargetPath.Expand(RawName());
    // Keeps the result from overwriting its template: with only "/t/a.htm" loaded, RawName gives
    // that same name, and the result becomes "/t/a-Result.htm".
    if (result == FSession.TemplateFile())
        return InsertBeforeExtension(result, QStringLiteral("-Result"));
    return result;
}

QString TTargetName::Name() const
{
    const QString raw = RawName();
    if (raw.startsWith(QLatin1Char('/')))
        return raw.mid(raw.lastIndexOf(QLatin1Char('/')) + 1);
    return raw;
}

QString TTargetName::HtmlName() const
{
    const QString name = Name();
    if (FType == ftHtml)
        return name;
    const QString extension = FileExtension(name);
    return name.left(name.size() - extension.size()) + QStringLiteral("-Temp.html");
}

QString TTargetName::PathInfo() const
{
    return FStored.isEmpty() ? Auto() : FStored;
}

void TTargetName::SetType(TFileType type)
{
    if (type == ftNone)
        return;
    FType = type;
    FTypeExpl = true;
}

void TTargetName::SetValue(const QString &fileName)
{
    if (fileName.isEmpty() || fileName == FValue)
        return;
    FValue = fileName;
    // A type set through SetType stays when the name changes; otherwise each new name decides the
    // type again.
    if (!FTypeExpl)
        FType = FileTypeOfName(fileName, ftHtml);
    // An absolute name also moves the target folder: "/out/r.htm" makes it "/out/", unless that
    // folder is fixed.
    FTargetPath.SetByTarget(fileName);
    FSession.SysInfoChanged();
}

void TTargetName::SetByRule(const QString &fileName)
{
    // The target folder's lock guards the name as well, and is tested before FInherited, so even a
    // fixed name raises the error.
    if (FTargetPath.Lock())
        throw EZelError(Tr("Der Wert für Target darf hier nicht mehr verändert werden"));
    if (!FInherited)
        SetValue(fileName);
}

void TTargetName::SetByCall(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    SetValue(fileName);
    // Set after SetValue and regardless of its outcome: a name equal to the present one changes
    // nothing but still becomes fixed.
    FInherited = true;
}

void TTargetName::SetStored(const QString &fileName)
{
    FStored = fileName;
    FSession.SysInfoChanged();
}

void TLogStore::Clear()
{
    TPath::Clear();
    Stored = false;
}

void TLogStore::SetByRule(const QString &fileName)
{
    if (FInherited || fileName.isEmpty())
        return;
    FValue = fileName;
    Activate();
}

void TLogStore::SetByCall(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    // Unlike SetByRule, this replaces a fixed value, and no rule can change it until Clear.
    FInherited = true;
    FValue = fileName;
    Activate();
}

void TLogStore::SetBrowser(QObject *browser)
{
    // The QPointer becomes null by itself when the control is deleted. Passing nullptr only
    // forgets the control; a log already asked for stays.
    FBrowser = browser;
    if (browser)
        Activate();
}

bool TErrorLogStore::ShowReport() const
{
    return FSession.HasErrors();
}

void TReportStore::Activate()
{
    FSession.RequireReport();
}

void TCatalogStore::Activate()
{
    FSession.RequireCatalog();
}

void TSessionLogStore::Activate()
{
    // false asks for a session log of this run's own, not one taken over from a calling session.
    FSession.RequireSessionLog(false);
}
