/*
 * Runs file dialogs and reports the chosen format, with ftNone for a cancelled run. ExecFileDialog
 * does the work: it takes a waiting remote answer or shows the dialog, then returns the file name
 * through a reference. The other functions only settle its arguments, mainly the folder, the
 * suggested name and the formats offered. Whether a run opens or saves is decided by the dialog's
 * accept mode, not by the function called. Each dialog carries its own folder in DefaultFolder
 * from one run to the next.
 */
#include "ui/Dialogs.FileDialogs.h"

#include "foundation/base/ClassesX.TextComponent.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/PathUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Both stay null until other code sets them; the ExecMessage functions raise when theirs is
// missing.
TFileOpenDialog *MessageOpenDialog = nullptr;
TFileSaveDialog *MessageSaveDialog = nullptr;
// Called after each dialog shown, with ftNone when it was cancelled, but not for a remote answer.
TFileDialogRecordHook FileDialogRecordHook;

namespace {
// The remote control's answer: a text component beside the dialog, on the dialog or its owner.
TTextComponent *RemoteAnswer(QObject &dialog)
{
    const auto find = [](QObject *owner) -> TTextComponent * {
        return owner ? owner->findChild<TTextComponent *>(QStringLiteral("TextComponent"), Qt::FindDirectChildrenOnly)
                     : nullptr;
    };
    // The dialog's own component takes precedence. If it exists but is not valid, the owner's is
    // not asked and the dialog is shown.
    TTextComponent *component = find(&dialog);
    if (!component)
        component = find(dialog.parent());
    return component && component->Valid() ? component : nullptr;
}

QString NameFilter(TFileFormat format)
{
    const TFileFormatDef &row = FileFormatDef(format);
    // Qt separates masks by spaces, so "*.a;*.b" becomes "(*.a *.b)" behind the caption.
    return QStringLiteral("%1 (%2)").arg(row.Caption(), QString::fromLatin1(row.Masks).replace(';', ' '));
}

TFileFormats Single(TFileFormat format)
{
    return TFileFormats{format};
}
} // namespace

TCustomFileDialog::TCustomFileDialog(QWidget *parent, AcceptMode mode) : QFileDialog(parent)
{
    setAcceptMode(mode);
    // The program's own dialog, so that it behaves the same everywhere and can be driven remotely.
    setOption(QFileDialog::DontUseNativeDialog);
}

TFileOpenDialog::TFileOpenDialog(QWidget *parent) : TCustomFileDialog(parent, AcceptOpen)
{
    setFileMode(ExistingFile);
}

TFileSaveDialog::TFileSaveDialog(QWidget *parent) : TCustomFileDialog(parent, AcceptSave)
{
    setFileMode(AnyFile);
}

TFileFormat ExecFileDialog(TCustomFileDialog &dialog, const TFileFormats &formats, TFileFormat defaultFormat,
                           QString &fileName, const QString &startFile, const QString &defaultFolder)
{
    // Cleared before startFile is read, so the two must not be the same string. After a cancelled
    // run the name is empty.
    fileName.clear();
    // ftNone is the answer for a cancelled run and so cannot be offered as a format.
    if (formats.contains(ftNone))
        throw ERangeError();
    if (TTextComponent *answer = RemoteAnswer(dialog)) {
        fileName = answer->Text();
        // A dialog for several files gets them in one text, so "a|b" gives two entries.
        if (dialog.fileMode() == QFileDialog::ExistingFiles)
            dialog.Files = fileName.split(QLatin1Char('|'));
        // An answer serves once; the next run shows the dialog unless a new answer has been set.
        answer->SetValid(false);
        return GetFileFormat(fileName);
    }
    // A folder kept from an earlier run wins over the caller's default.
    if (dialog.DefaultFolder.isEmpty())
        dialog.DefaultFolder = defaultFolder;

    QStringList filters;
    // Runs parallel to filters: the same index gives the text and its format, which is how the
    // selected filter is turned back into a format below.
    std::vector<TFileFormat> filterFormats;
    formats.forEach([&](TFileFormat format) {
        filters << NameFilter(format);
        filterFormats.push_back(format);
    });
    dialog.setNameFilters(filters);
    // With ftNone as the default nothing is found, and the dialog keeps its own initial filter.
    const auto preselected = std::find(filterFormats.begin(), filterFormats.end(), defaultFormat);
    if (preselected != filterFormats.end())
        dialog.selectNameFilter(filters[static_cast<int>(preselected - filterFormats.begin())]);
    if (!dialog.DefaultFolder.isEmpty())
        dialog.setDirectory(dialog.DefaultFolder);
    // Only the name is used; the folder comes from DefaultFolder, set just before.
    if (!startFile.isEmpty())
        dialog.selectFile(QFileInfo(startFile).fileName());

    TFileFormat chosen = ftNone;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // A filter text that is not in the list gives -1, and the default format stands in.
        const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
        chosen = index >= 0 ? filterFormats[index] : defaultFormat;
        dialog.Files = dialog.selectedFiles();
        fileName = dialog.Files.first();
        // Only saving completes the extension, since an opened file must keep the name it has on
        // disk.
        if (dialog.acceptMode() == QFileDialog::AcceptSave && chosen != ftNone) {
            EnsureFileFormatExt(fileName, chosen);
            dialog.selectFile(fileName);
        }
        // The next run starts in the caller's default again unless the user went elsewhere.
        const QString folder = ExtractFolder(fileName);
        dialog.DefaultFolder = folder != defaultFolder ? folder : QString();
    }
    if (FileDialogRecordHook)
        FileDialogRecordHook(dialog, chosen);
    return chosen;
}

bool ExecOpenDialogIn(TCustomFileDialog &dialog, TFileFormat format, const QString &folder, QString &fileName,
                      const QString &startFile)
{
    return ExecFileDialog(dialog, Single(format), format, fileName, startFile, folder) != ftNone;
}

// Shares the open variant's path because the dialog itself knows that it saves; the other save
// functions that call an open one rely on the same.
bool ExecSaveDialogIn(TCustomFileDialog &dialog, TFileFormat format, const QString &folder, QString &fileName,
                      const QString &startFile)
{
    return ExecOpenDialogIn(dialog, format, folder, fileName, startFile);
}

bool ExecOpenDialogFrom(TCustomFileDialog &dialog, TFileFormat format, const QString &startFile, QString &fileName)
{
    // The start file supplies both the folder to begin in and the name suggested.
    return ExecOpenDialogIn(dialog, format, ExtractFolder(startFile), fileName, startFile);
}

bool ExecSaveDialogFrom(TCustomFileDialog &dialog, TFileFormat format, const QString &startFile, QString &fileName)
{
    return ExecOpenDialogFrom(dialog, format, startFile, fileName);
}

bool ExecOpenDialog(TCustomFileDialog &dialog, TFileFormat format, QString &fileName)
{
    // A copy is needed because ExecFileDialog clears fileName before it reads the start file.
    const QString startFile = fileName;
    return ExecOpenDialogFrom(dialog, format, startFile, fileName);
}

bool ExecSaveDialog(TCustomFileDialog &dialog, TFileFormat format, QString &fileName)
{
    return ExecOpenDialog(dialog, format, fileName);
}

TFileFormat ExecOpenDialogFormatsIn(TCustomFileDialog &dialog, const TFileFormats &formats, const QString &folder,
                                    QString &fileName, const QString &startFile)
{
    // With several formats none is preselected, so ftNone goes in as the default.
    return ExecFileDialog(dialog, formats, ftNone, fileName, startFile, folder);
}

TFileFormat ExecSaveDialogFormatsIn(TCustomFileDialog &dialog, const TFileFormats &formats, const QString &folder,
                                    QString &fileName, const QString &startFile)
{
    return ExecOpenDialogFormatsIn(dialog, formats, folder, fileName, startFile);
}

TFileFormat ExecOpenDialogFormatsFrom(TCustomFileDialog &dialog, const TFileFormats &formats,
                                      const QString &startFile, QString &fileName)
{
    return ExecOpenDialogFormatsIn(dialog, formats, ExtractFolder(startFile), fileName, startFile);
}

TFileFormat ExecOpenDialogFormats(TCustomFileDialog &dialog, const TFileFormats &formats, QString &fileName)
{
    const QString startFile = fileName;
    return ExecOpenDialogFormatsFrom(dialog, formats, startFile, fileName);
}

TFileFormat ExecSaveDialogFormats(TCustomFileDialog &dialog, const TFileFormats &formats, QString &fileName)
{
    // Passes neither folder nor start file, so fileName is purely a result here.
    return ExecOpenDialogFormatsIn(dialog, formats, QString(), fileName, QString());
}

bool ExecOpenDialogFiles(TCustomFileDialog &dialog, TFileFormat format, const QString &startFile, QStringList &files)
{
    QString fileName;
    const bool chosen = ExecOpenDialogFrom(dialog, format, startFile, fileName);
    // dialog.Files still holds the files of an earlier run after a cancel, hence the empty list.
    files = chosen ? dialog.Files : QStringList();
    return chosen;
}

// Keeps the folder in the caller's lastFolder, where empty stands for the default. With the
// default /a, saving to /b/x leaves "/b", and saving to /a/x leaves it empty, so that a default
// changed later takes effect.
TFileFormat ExecSaveDialogRemember(TCustomFileDialog &dialog, const TFileFormats &formats,
                                   const QString &defaultFolder, QString &fileName, QString &lastFolder,
                                   const QString &startFile)
{
    if (lastFolder.isEmpty())
        lastFolder = defaultFolder;
    const TFileFormat chosen = ExecFileDialog(dialog, formats, ftNone, fileName, startFile, lastFolder);
    if (chosen != ftNone) {
        lastFolder = ExtractFolder(fileName);
        if (lastFolder == defaultFolder)
            lastFolder.clear();
    }
    return chosen;
}

bool ExecMessageOpenDialog(const QString &title, TFileFormat format, QString &fileName)
{
    if (!MessageOpenDialog)
        throw Exception(QStringLiteral("MessageOpenDialog fehlt"));
    MessageOpenDialog->setWindowTitle(title);
    return ExecOpenDialog(*MessageOpenDialog, format, fileName);
}

bool ExecMessageSaveDialogOpts(const QString &title, TFileFormat format, QString &fileName,
                               QFileDialog::Options options)
{
    if (!MessageSaveDialog)
        throw Exception(QStringLiteral("MessageSaveDialog fehlt"));
    MessageSaveDialog->setWindowTitle(title);
    // setOptions replaces the whole set, so the flag from the constructor has to be added again.
    MessageSaveDialog->setOptions(options | QFileDialog::DontUseNativeDialog);
    return ExecSaveDialog(*MessageSaveDialog, format, fileName);
}

bool ExecMessageSaveDialog(const QString &title, TFileFormat format, QString &fileName)
{
    // The dialog asks before it overwrites a file unless told otherwise.
    return ExecMessageSaveDialogOpts(title, format, fileName, QFileDialog::Options());
}

// True for an absolute path whose folder exists and whose file does not. The extension is
// completed before the check, so the name tested is the one to be written, and fileName keeps it
// even when the answer is false.
bool IsNewFilePath(QString &fileName, TFileFormat format)
{
    if (IsRelativePath(fileName))
        return false;
    EnsureFileFormatExt(fileName, format);
    return QFileInfo(ExtractFolder(fileName)).isDir() && !QFileInfo::exists(fileName);
}
