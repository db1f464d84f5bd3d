#include "measurement/Files.Types.h"

#include "foundation/base/PathUtils.h"
#include "foundation/base/TextUtils.h"
#include "measurement/Rule.Classes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <exception>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Files.Types", text);
}

// Any error but the program's own ones becomes the file message, so that the user learns which file
// failed; the cause stays attached. An error of the standard library (memory that cannot be had, a
// length it refuses) fails the file the same way: the readers bound what a file may ask for, so such
// an error is a fault that must not end the program. The message is made only for a fault: a load that
// succeeds pays no translation and formatting.
void FileStep(const std::function<QString()> &message, const std::function<void()> &step)
{
    try {
        step();
    } catch (const EMorvellant &) {
        throw;
    } catch (const std::exception &) {
        throw EMorvellant(message(), std::current_exception());
    }
}

// The file is there and empty. The properties just read answer it for a plain file named as such
// (asking again costs two system calls on every load); a pattern, a link or a folder is asked again,
// as its properties describe another file or no size.
bool IsLeftEmpty(const QString &fileName, bool found, const TFileProperties &properties)
{
    const QString name = QFileInfo(fileName).fileName();
    const bool plain = !name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?')) &&
                       (properties.Attributes & (faDirectory | faSymLink)) == 0;
    if (plain)
        return found && properties.FileSize == 0;
    const QFileInfo info(fileName);
    return info.exists() && info.size() == 0;
}

} // namespace

bool IsLoaded(TLoadError error)
{
    return error != leToOld && error != leToNew && error != leFormat && error != leEmpty;
}

TQzFile::TQzFile(TRichtlinie standard)
{
    if (standard >= richtKein && standard < richtNil)
        NewRule(standard);
}

TQzFile::~TQzFile() = default;

QString TQzFile::WorkFileName() const
{
    return FFileInfo.FileName;
}

void TQzFile::ForceFileDir(const QString &fileName)
{
    const QString folder = ExtractFolder(fileName);
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        throw EMorvellant(tr("Das Verzeichnis \"%1\" ist nicht erstellbar").arg(fileName));
}

void TQzFile::GuardSave(const QString &fileName, const std::function<void()> &step)
{
    FileStep(
        [&] {
            return tr("Die Datei \"%1\" konnte nicht gespeichert werden.")
                .arg(QFileInfo(fileName).fileName());
        },
        step);
}

void TQzFile::SaveFile(const QString &fileName)
{
    GuardSave(fileName, [&] {
        FFileInfo.FileUser = GetWindowsUserName();
        ForceFileDir(fileName);
        FFileInfo.QzVers = ProgramVersion();
        BeforeSave();
        WriteFormat(fileName);
        GetFileTimes(fileName, FFileInfo.FileProp);
    });
    FFileInfo.FileName = fileName;
    FFileState = fsOk;
}

void TQzFile::LoadFile(const QString &fileName)
{
    FFileState = fsOk;
    FLoadError = leOk;
    FFileInfo.FileUser.clear();
    FFileInfo.SyncInfo = TSyncInfo();
    FFileInfo.QzVers = TVersion();
    FFileInfo.FileProp = TFileProperties();
    const bool found = GetFileTimes(fileName, FFileInfo.FileProp);
    // An empty file is what an interrupted copy or save leaves: no reader can tell more than that.
    if (IsLeftEmpty(fileName, found, FFileInfo.FileProp)) {
        FLoadError = leEmpty;
        return;
    }
    FileStep([&] { return tr("Die Datei \"%1\" konnte nicht geöffnet werden").arg(fileName); },
             [&] {
                 BeforeLoad();
                 try {
                     ReadFormat(fileName);
                 } catch (...) {
                     FLoadError = leExcept;
                     throw;
                 }
                 FFileInfo.FileName = fileName;
                 if (IsLoaded(FLoadError) && !FRule)
                     FLoadError = leFormat;
                 if (IsLoaded(FLoadError))
                     AfterLoad();
             });
}

void TQzFile::SaveWorkFile()
{
    SaveFile(FFileInfo.FileName);
}

void TQzFile::LoadWorkFile()
{
    LoadFile(FFileInfo.FileName);
}

void TQzFile::SetRule(const PRule &rule)
{
    TRule::ExchangeRule(FRule, rule);
}

void TQzFile::ConvertRule(TRichtlinie standard)
{
    TRule::CreateRuleCopy(FRule, standard);
}

void TQzFile::NewRule(TRichtlinie standard)
{
    if (FRule && FRule->Richtlinie() == standard)
        return;
    TRule::CreateNewRule(FRule, standard);
    FRule->LoadDefault();
}

void TQzFile::NewRuleChecked(std::int32_t value)
{
    NewRule(value >= richtKein && value < richtNil ? static_cast<TRichtlinie>(value) : richtNil);
}

bool TQzFile::IsDataFile() const
{
    return false;
}

void TQzFile::SetBeforLoad(TLoadEvent event)
{
    FBeforLoad = std::move(event);
}

void TQzFile::SetAfterLoad(TLoadEvent event)
{
    FAfterLoad = std::move(event);
}

void TQzFile::SetFileState(TFileState state)
{
    FFileState = state;
}

TFileState TQzFile::GetFileState() const
{
    return FFileState;
}

TFileInfo &TQzFile::FileInfo()
{
    return FFileInfo;
}

TLoadError TQzFile::LoadError() const
{
    return FLoadError;
}

void TQzFile::SetSyncInfo(TSyncMode mode, std::int32_t id)
{
    FFileInfo.SyncInfo.SyncMode = mode;
    if (mode == smDataBase)
        FFileInfo.SyncInfo.DataSet = id;
}

void TQzFile::Release()
{
    TNoRefCountIntObject::Release();
}

void TQzFile::Clear()
{
    FFileInfo = TFileInfo();
    FFileInfo.FileApp = QStringLiteral("Morvellant");
    FFileInfo.AppVers = FFileInfo.QzVers;
    FFileState = fsEmpty;
    FLoadError = leOk;
}

void TQzFile::WriteFormat(const QString &)
{}

void TQzFile::ReadFormat(const QString &)
{}

void TQzFile::BeforeSave()
{}

void TQzFile::BeforeLoad()
{
    if (FBeforLoad)
        FBeforLoad();
}

void TQzFile::AfterLoad()
{
    FRule->AfterLoad();
    if (FAfterLoad)
        FAfterLoad();
}
