/*
 * Prepares a QFileDialog for opening or saving, runs it and turns the chosen filter back into a
 * file kind. The Exec functions pass down a chain that ends in ExecFileDialog: the outer ones
 * derive the folder from a start file, the inner ones set the dialog's mode, and the mode must be
 * set before ExecFileDialog because it steers how the answer is read. State that outlives a run
 * sits in a dynamic property of the dialog, in the caller's lastFolder and in the three globals
 * below.
 */
#include "ui/dialogs/Dialogs.FileDialogs.h"

#include "foundation/base/ClassesX.TextComponent.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/PathUtils.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <vector>

TFileDialogRecordHook FileDialogRecordHook;
QPointer<QFileDialog> MessageOpenDialog;
QPointer<QFileDialog> MessageSaveDialog;

namespace {

// The folder is stored on the dialog object itself, so two dialogs do not share it and it
// disappears with the dialog.
constexpr const char *DefaultFolderProperty = "DefaultFolder";

// These are free functions without a class's tr(), so the translation context is fixed here; a
// translation must be filed under the same context to be found.
QString tr(const char *text)
{
    return QCoreApplication::translate("Dialogs.FileDialogs", text);
}

// The comparison is textual: "/a/b/../c/" and "/a/c" are equal after cleaning, while links are not
// resolved and a difference in case counts.
bool SameFolder(const QString &a, const QString &b)
{
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

// The mode also decides whether a remote answer is split into several names; ExecOpenDialogFiles
// passes ExistingFiles for that.
void ForOpening(QFileDialog &dialog, QFileDialog::FileMode mode = QFileDialog::ExistingFile)
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mode);
}

// AnyFile admits a name that does not exist yet, and AcceptSave is what makes ExecFileDialog add
// the extension.
void ForSaving(QFileDialog &dialog)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
}

// The answer remote control left in the dialog: true when there was one; it is used up.
bool RemoteAnswer(QFileDialog &dialog, QString &fileName, QStringList *files)
{
    auto *text =
        dialog.findChild<TTextComponent *>(QStringLiteral("TextComponent"), Qt::FindDirectChildrenOnly);
    // Without the child, or with one already used up, the dialog is shown to the user.
    if (!text || !text->Valid())
        return false;
    fileName = text->Text();
    // With ExistingFiles "a.png|b.png" gives two entries; in the other modes the text stays one
    // entry, whatever it contains.
    if (files)
        *files = dialog.fileMode() == QFileDialog::ExistingFiles ? fileName.split(QLatin1Char('|'))
                                                                 : QStringList{fileName};
    // Otherwise the next run of the same dialog would be answered with this old name.
    text->SetValid(false);
    return true;
}

// The name field's text is selected once the dialog shows, so that what the user types replaces the
// proposal instead of being appended to it (a dialog run again keeps the focus in the field, where the
// selection of its first showing is gone).
void ProposeName(QFileDialog &dialog)
{
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return;
    // The timer fires in the event loop that dialog.exec() starts, so the field is already on
    // screen. With edit as context the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, edit, [edit] {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    });
}

// The list of completions is a window of its own, which the dialog's closing leaves shown: it hid
// nothing but the dialog, and the list stood over the window below until the next click.
void HideCompletions(QFileDialog &dialog)
{
    for (QCompleter *completer : dialog.findChildren<QCompleter *>())
        if (QAbstractItemView *list = completer->popup())
            list->hide();
}

} // namespace

// A dialog that never had the property set answers an empty string, the same as one whose folder
// was cleared.
QString DialogDefaultFolder(const QFileDialog &dialog)
{
    return dialog.property(DefaultFolderProperty).toString();
}

void SetDialogDefaultFolder(QFileDialog &dialog, const QString &folder)
{
    dialog.setProperty(DefaultFolderProperty, folder);
}

// Masks separated by semicolons become separated by spaces, as Qt expects inside the parentheses:
// "*.jpg;*.jpeg" ends as "(*.jpg *.jpeg)".
QString FileFormatFilter(TFileFormat format)
{
    const TFileFormatDef &def = FileFormatDef(format);
    return QStringLiteral("%1 (%2)").arg(
        def.Caption(), QString::fromLatin1(def.Masks).replace(QLatin1Char(';'), QLatin1Char(' ')));
}

// The steps depend on their order: check the kinds, take a remote answer, set folder, filters and
// proposal, run, then read the answer and tell the recorder.
TFileFormat ExecFileDialog(QFileDialog &dialog, TFileFormats formats, TFileFormat defaultFormat,
                           QString &fileName, const QString &startFile, const QString &defaultFolder,
                           QStringList *files)
{
    // Copies: the caller may pass the same text as proposal and answer.
    const QString start = startFile;
    const QString folder = defaultFolder;
    if (formats.contains(ftNone))
        throw ERangeError();
    // Emptied before the first return, so a cancelled run leaves no old name behind; start still
    // holds the proposal if both were the same string.
    fileName.clear();
    if (files)
        files->clear();
    // A remote answer leaves folder and filters untouched and does not reach the recorder; its
    // kind is derived from the name since no filter was chosen.
    if (RemoteAnswer(dialog, fileName, files))
        return GetFileFormat(fileName);

    // A folder kept from an earlier choice goes before the caller's.
    if (DialogDefaultFolder(dialog).isEmpty())
        SetDialogDefaultFolder(dialog, folder);
    if (!DialogDefaultFolder(dialog).isEmpty())
        dialog.setDirectory(DialogDefaultFolder(dialog));
    // Both lists are filled in the same pass, so position i in filters and in kinds means the same
    // kind; the answer is translated back through that position.
    QStringList filters;
    std::vector<TFileFormat> kinds;
    formats.forEach([&](TFileFormat format) {
        filters << FileFormatFilter(format);
        kinds.push_back(format);
    });
    dialog.setNameFilters(filters);
    // With ftNone as defaultFormat nothing matches, because ftNone was refused above.
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == defaultFormat)
            dialog.selectNameFilter(filters[static_cast<qsizetype>(i)]);
    // The name goes in without its path, since a full path would move the dialog away from the
    // folder set above.
    if (!start.isEmpty())
        dialog.selectFile(QFileInfo(start).fileName());
    ProposeName(dialog);

    TFileFormat format = ftNone;
    const int answer = dialog.exec();
    HideCompletions(dialog);
    if (answer == QDialog::Accepted) {
        const QStringList chosen = dialog.selectedFiles();
        fileName = chosen.value(0);
        const qsizetype type = filters.indexOf(dialog.selectedNameFilter());
        // A filter text that is not in the list gives -1, and the kind is then taken from the file
        // name.
        format = type >= 0 ? kinds[static_cast<std::size_t>(type)] : GetFileFormat(fileName);
        // The completed name is put back into the dialog so that the recorder hook, which receives
        // the dialog, can read the final name there.
        if (dialog.acceptMode() == QFileDialog::AcceptSave && format != ftNone) {
            EnsureFileFormatExt(fileName, format);
            dialog.selectFile(fileName);
        }
        // When saving, chosen still holds the name without the ensured extension, so the list is
        // built from fileName.
        if (files)
            *files = dialog.acceptMode() == QFileDialog::AcceptSave ? QStringList{fileName} : chosen;
        const QString chosenFolder = ExtractFolder(fileName);
        // With "/a" as the caller's folder, choosing "/b/x.png" keeps "/b" for the next run, while
        // "/a/x.png" clears the property and lets the next caller's folder apply.
        SetDialogDefaultFolder(dialog, SameFolder(chosenFolder, folder) ? QString() : chosenFolder);
    }
    // Called last, when name and folder are settled, and also after a cancel, with ftNone.
    if (FileDialogRecordHook)
        FileDialogRecordHook(dialog, format);
    return format;
}

// The one kind is both the whole set and the preselection, so any result but ftNone means that a
// file was chosen.
bool ExecOpenDialogIn(QFileDialog &dialog, TFileFormat format, const QString &folder, QString &fileName,
                      const QString &startFile)
{
    ForOpening(dialog);
    return ExecFileDialog(dialog, {format}, format, fileName, startFile, folder) != ftNone;
}

bool ExecSaveDialogIn(QFileDialog &dialog, TFileFormat format, const QString &folder, QString &fileName,
                      const QString &startFile)
{
    ForSaving(dialog);
    return ExecFileDialog(dialog, {format}, format, fileName, startFile, folder) != ftNone;
}

bool ExecOpenDialogFrom(QFileDialog &dialog, TFileFormat format, const QString &startFile, QString &fileName)
{
    return ExecOpenDialogIn(dialog, format, ExtractFolder(startFile), fileName, startFile);
}

bool ExecSaveDialogFrom(QFileDialog &dialog, TFileFormat format, const QString &startFile, QString &fileName)
{
    return ExecSaveDialogIn(dialog, format, ExtractFolder(startFile), fileName, startFile);
}

// fileName is passed as proposal and as answer; this works because ExecFileDialog copies the
// proposal before it clears the answer.
bool ExecOpenDialog(QFileDialog &dialog, TFileFormat format, QString &fileName)
{
    return ExecOpenDialogFrom(dialog, format, fileName, fileName);
}

bool ExecSaveDialog(QFileDialog &dialog, TFileFormat format, QString &fileName)
{
    return ExecSaveDialogFrom(dialog, format, fileName, fileName);
}

TFileFormat ExecOpenDialogFormatsIn(QFileDialog &dialog, TFileFormats formats, const QString &folder,
                                    QString &fileName, const QString &startFile)
{
    ForOpening(dialog);
    return ExecFileDialog(dialog, formats, ftNone, fileName, startFile, folder);
}

TFileFormat ExecSaveDialogFormatsIn(QFileDialog &dialog, TFileFormats formats, const QString &folder,
                                    QString &fileName, const QString &startFile)
{
    ForSaving(dialog);
    return ExecFileDialog(dialog, formats, ftNone, fileName, startFile, folder);
}

TFileFormat ExecOpenDialogFormatsFrom(QFileDialog &dialog, TFileFormats formats, const QString &startFile,
                                      QString &fileName)
{
    return ExecOpenDialogFormatsIn(dialog, formats, ExtractFolder(startFile), fileName, startFile);
}

TFileFormat ExecOpenDialogFormats(QFileDialog &dialog, TFileFormats formats, QString &fileName)
{
    return ExecOpenDialogFormatsFrom(dialog, formats, fileName, fileName);
}

// The incoming fileName is not used as a proposal; it is just overwritten.
TFileFormat ExecSaveDialogFormats(QFileDialog &dialog, TFileFormats formats, QString &fileName)
{
    return ExecSaveDialogFormatsIn(dialog, formats, QString(), fileName, QString());
}

bool ExecOpenDialogFiles(QFileDialog &dialog, TFileFormat format, const QString &startFile,
                         QStringList &files)
{
    ForOpening(dialog, QFileDialog::ExistingFiles);
    // Receives the first chosen file and is dropped, as the caller gets the whole list through
    // files.
    QString fileName;
    return ExecFileDialog(dialog, {format}, format, fileName, startFile, ExtractFolder(startFile), &files) !=
           ftNone;
}

TFileFormat ExecSaveDialogRemember(QFileDialog &dialog, TFileFormats formats, const QString &defaultFolder,
                                   QString &fileName, QString &lastFolder, const QString &startFile)
{
    if (lastFolder.isEmpty())
        lastFolder = defaultFolder;
    const TFileFormat format = ExecSaveDialogFormatsIn(dialog, formats, lastFolder, fileName, startFile);
    if (format != ftNone) {
        // With "/a" as default, a choice in "/b" stores "/b"; a choice in "/a" stores an empty
        // string, so a default that changes later takes effect.
        lastFolder = ExtractFolder(fileName);
        if (SameFolder(lastFolder, defaultFolder))
            lastFolder.clear();
    }
    return format;
}

bool ExecMessageOpenDialog(const QString &title, TFileFormat format, QString &fileName)
{
    // The QPointer turns null when the dialog is destroyed, so the test also covers the time after
    // the main window is gone.
    if (!MessageOpenDialog)
        throw Exception(tr("MessageOpenDialog fehlt"));
    MessageOpenDialog->setWindowTitle(title);
    return ExecOpenDialog(*MessageOpenDialog, format, fileName);
}

bool ExecMessageSaveDialogOpts(const QString &title, TFileFormat format, QString &fileName,
                               QFileDialog::Options options)
{
    if (!MessageSaveDialog)
        throw Exception(tr("MessageSaveDialog fehlt"));
    MessageSaveDialog->setWindowTitle(title);
    // Replaces the whole set, so an option from an earlier call does not carry over;
    // ExecMessageSaveDialog relies on this when it passes none.
    MessageSaveDialog->setOptions(options);
    return ExecSaveDialog(*MessageSaveDialog, format, fileName);
}

bool ExecMessageSaveDialog(const QString &title, TFileFormat format, QString &fileName)
{
    return ExecMessageSaveDialogOpts(title, format, fileName, {});
}

// The extension is added before the existence test, so for "/a/x" it is "/a/x.png" that must not
// exist. The name keeps its extension even when the answer is false.
bool IsNewFilePath(QString &fileName, TFileFormat format)
{
    if (IsRelativePath(fileName))
        return false;
    EnsureFileFormatExt(fileName, format);
    return QFileInfo(ExtractFolder(fileName)).isDir() && !QFileInfo::exists(fileName);
}
