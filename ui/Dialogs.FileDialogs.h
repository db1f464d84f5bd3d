#pragma once

#include "foundation/startup/Files.Format.h"

#include <QFileDialog>
#include <QStringList>

#include <functional>

// The program's file-dialog runner: fills an open or save dialog with the file types of a set of
// file kinds, runs it and returns the chosen kind and name. Under remote control a text component
// named "TextComponent" beside the dialog holds the answer, and the dialog is not shown. Every run
// is reported to the action recorder. Main thread only.

using TFileFormats = TEnumSetOf<TFileFormat>;

// A file dialog with the folder it starts in when no start file says otherwise.
class TCustomFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    QString DefaultFolder;
    // The chosen files of a dialog that allows several.
    QStringList Files;

protected:
    TCustomFileDialog(QWidget *parent, AcceptMode mode);
};

class TFileOpenDialog : public TCustomFileDialog
{
    Q_OBJECT

public:
    explicit TFileOpenDialog(QWidget *parent = nullptr);
};

class TFileSaveDialog : public TCustomFileDialog
{
    Q_OBJECT

public:
    explicit TFileSaveDialog(QWidget *parent = nullptr);
};

// The dialogs that serve the bus's file requests; created by the main window.
extern TFileOpenDialog *MessageOpenDialog;
extern TFileSaveDialog *MessageSaveDialog;

// Set by the action recorder while it exists.
using TFileDialogRecordHook = std::function<void(TCustomFileDialog &dialog, TFileFormat format)>;
extern TFileDialogRecordHook FileDialogRecordHook;

// The chosen kind, ftNone when cancelled. Raises ERangeError when formats holds ftNone.
TFileFormat ExecFileDialog(TCustomFileDialog &dialog, const TFileFormats &formats, TFileFormat defaultFormat,
                           QString &fileName, const QString &startFile, const QString &defaultFolder);

bool ExecOpenDialogIn(TCustomFileDialog &dialog, TFileFormat format, const QString &folder, QString &fileName,
                      const QString &startFile);
bool ExecSaveDialogIn(TCustomFileDialog &dialog, TFileFormat format, const QString &folder, QString &fileName,
                      const QString &startFile);
bool ExecOpenDialogFrom(TCustomFileDialog &dialog, TFileFormat format, const QString &startFile, QString &fileName);
bool ExecSaveDialogFrom(TCustomFileDialog &dialog, TFileFormat format, const QString &startFile, QString &fileName);
// FileName is the start file on the way in and the choice on the way out (empty when cancelled).
bool ExecOpenDialog(TCustomFileDialog &dialog, TFileFormat format, QString &fileName);
bool ExecSaveDialog(TCustomFileDialog &dialog, TFileFormat format, QString &fileName);
TFileFormat ExecOpenDialogFormatsIn(TCustomFileDialog &dialog, const TFileFormats &formats, const QString &folder,
                                    QString &fileName, const QString &startFile);
TFileFormat ExecSaveDialogFormatsIn(TCustomFileDialog &dialog, const TFileFormats &formats, const QString &folder,
                                    QString &fileName, const QString &startFile);
TFileFormat ExecOpenDialogFormatsFrom(TCustomFileDialog &dialog, const TFileFormats &formats,
                                      const QString &startFile, QString &fileName);
TFileFormat ExecOpenDialogFormats(TCustomFileDialog &dialog, const TFileFormats &formats, QString &fileName);
TFileFormat ExecSaveDialogFormats(TCustomFileDialog &dialog, const TFileFormats &formats, QString &fileName);
bool ExecOpenDialogFiles(TCustomFileDialog &dialog, TFileFormat format, const QString &startFile, QStringList &files);
// Starts in LastFolder (DefaultFolder when empty) and remembers the chosen folder there, emptied when
// it is DefaultFolder.
TFileFormat ExecSaveDialogRemember(TCustomFileDialog &dialog, const TFileFormats &formats,
                                   const QString &defaultFolder, QString &fileName, QString &lastFolder,
                                   const QString &startFile);
// Run the registered dialogs; raise when the main window has not created them yet.
bool ExecMessageOpenDialog(const QString &title, TFileFormat format, QString &fileName);
bool ExecMessageSaveDialogOpts(const QString &title, TFileFormat format, QString &fileName,
                               QFileDialog::Options options);
bool ExecMessageSaveDialog(const QString &title, TFileFormat format, QString &fileName);
// True when FileName (given its default extension) may be used as a new target without asking:
// absolute, its folder exists and the file does not.
bool IsNewFilePath(QString &fileName, TFileFormat format);
