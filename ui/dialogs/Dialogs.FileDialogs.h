#pragma once

#include "foundation/base/ClassesX.EnumSetOf.h"
#include "foundation/startup/Files.Format.h"

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

// The program's file-dialog runner: fills a file dialog with the file types of a set of file kinds,
// runs it and answers the chosen kind and name. Remote control answers a dialog without showing it by
// leaving the name in a child "TextComponent" of the dialog (several names separated by "|"); the
// action recorder learns of every dialog that was shown through FileDialogRecordHook. The caller owns
// the dialog. Main thread only.
//
// Between runs a dialog keeps its own default folder: the folder of the last choice when that was not
// the caller's default folder, so that the next run starts where the user went last.

using TFileFormats = TEnumSetOf<TFileFormat>;

// Set by the action recorder while it exists; called after every dialog that was shown, with the chosen
// kind (ftNone when cancelled).
using TFileDialogRecordHook = std::function<void(QFileDialog &dialog, TFileFormat format)>;
extern TFileDialogRecordHook FileDialogRecordHook;

// The dialogs that serve the bus's file requests ("MsgOpenDialog" and "MsgSaveDialog"), created and
// owned by the main window; empty until then, and again once it destroyed them.
extern QPointer<QFileDialog> MessageOpenDialog;
extern QPointer<QFileDialog> MessageSaveDialog;

// The default folder the dialog keeps between runs; empty when the caller's default applies.
QString DialogDefaultFolder(const QFileDialog &dialog);
void SetDialogDefaultFolder(QFileDialog &dialog, const QString &folder);

// The filter text of one file kind in a file dialog: display name and masks, "Ping Grafik (*.png)".
QString FileFormatFilter(TFileFormat format);

// Offers the types of formats (ascending, ftNone or an unknown kind is ERangeError before anything is
// shown), preselects defaultFormat (ftNone: none), proposes startFile's name and runs the dialog. The
// result is the chosen kind, ftNone when cancelled; fileName is the chosen file (emptied first), in a
// save dialog with the kind's extension ensured. files, when given, receives every chosen file.
TFileFormat ExecFileDialog(QFileDialog &dialog, TFileFormats formats, TFileFormat defaultFormat,
                           QString &fileName, const QString &startFile, const QString &defaultFolder,
                           QStringList *files = nullptr);

// The single-kind runners preselect their kind; "In" starts in folder, "From" in the folder of
// startFile. The Open runners set the dialog up for opening one existing file, the Save runners for
// saving. True when a file was chosen.
bool ExecOpenDialogIn(QFileDialog &dialog, TFileFormat format, const QString &folder, QString &fileName,
                      const QString &startFile);
bool ExecSaveDialogIn(QFileDialog &dialog, TFileFormat format, const QString &folder, QString &fileName,
                      const QString &startFile);
bool ExecOpenDialogFrom(QFileDialog &dialog, TFileFormat format, const QString &startFile, QString &fileName);
bool ExecSaveDialogFrom(QFileDialog &dialog, TFileFormat format, const QString &startFile, QString &fileName);
// fileName is the proposed file going in and the choice coming out.
bool ExecOpenDialog(QFileDialog &dialog, TFileFormat format, QString &fileName);
bool ExecSaveDialog(QFileDialog &dialog, TFileFormat format, QString &fileName);

// The runners over several kinds preselect none and answer the chosen kind.
TFileFormat ExecOpenDialogFormatsIn(QFileDialog &dialog, TFileFormats formats, const QString &folder,
                                    QString &fileName, const QString &startFile);
TFileFormat ExecSaveDialogFormatsIn(QFileDialog &dialog, TFileFormats formats, const QString &folder,
                                    QString &fileName, const QString &startFile);
TFileFormat ExecOpenDialogFormatsFrom(QFileDialog &dialog, TFileFormats formats, const QString &startFile,
                                      QString &fileName);
TFileFormat ExecOpenDialogFormats(QFileDialog &dialog, TFileFormats formats, QString &fileName);
// Without a start file or folder.
TFileFormat ExecSaveDialogFormats(QFileDialog &dialog, TFileFormats formats, QString &fileName);

// Several existing files of one kind.
bool ExecOpenDialogFiles(QFileDialog &dialog, TFileFormat format, const QString &startFile,
                         QStringList &files);

// Starts in lastFolder (defaultFolder when that is empty) and remembers the folder of the choice in
// lastFolder, empty when it is defaultFolder.
TFileFormat ExecSaveDialogRemember(QFileDialog &dialog, TFileFormats formats, const QString &defaultFolder,
                                   QString &fileName, QString &lastFolder, const QString &startFile);

// Run MessageOpenDialog or MessageSaveDialog with the title; Exception "MessageOpenDialog fehlt" or
// "MessageSaveDialog fehlt" while the main window has not created them. fileName is the proposed file
// going in and the choice coming out.
bool ExecMessageOpenDialog(const QString &title, TFileFormat format, QString &fileName);
// options replace the dialog's options; QFileDialog::DontConfirmOverwrite saves without asking.
bool ExecMessageSaveDialogOpts(const QString &title, TFileFormat format, QString &fileName,
                               QFileDialog::Options options);
// Asks before overwriting an existing file.
bool ExecMessageSaveDialog(const QString &title, TFileFormat format, QString &fileName);

// True when fileName may be used as a new target without asking: an absolute path, with the kind's
// extension ensured, whose folder exists and which does not exist yet. A relative name stays unchanged.
bool IsNewFilePath(QString &fileName, TFileFormat format);
