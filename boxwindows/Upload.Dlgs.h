#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QFileDialog;
class QLabel;
class TOptions;

// The folder into which finished and uploaded measurements are filed (the options' SensPath), shared by
// the measuring window and the upload windows: the panel that shows it, the folder dialog and the two
// actions that open it. One object for the program, made on first use and owned by the application.
// Main thread only.
class TUploadDlgs : public QObject
{
    Q_OBJECT

public:
    // The program's object, made on first use.
    static TUploadDlgs &Provide();

    // The panel that shows the folder (nullptr: none); it shows it at once.
    void SetDisplay(QLabel *panel);
    // Whether a folder is there to file into: the folder's parent exists, or the user chose an existing
    // folder in the dialog.
    bool CanUpload();
    // The folder dialog; true when the user chose a folder that exists.
    bool ChooseFolder();

    QFileDialog &UploadDialog();
    QAction *ActionSaveDir() const { return FActionSaveDir; }
    QAction *ActionSaveDir2() const { return FActionSaveDir2; }

private:
    explicit TUploadDlgs(QObject *owner);
    void ShowFolder();
    static TOptions &Options();

    QPointer<QLabel> FDirPanel;
    QFileDialog *FUploadDialog = nullptr;
    QAction *FActionSaveDir;
    QAction *FActionSaveDir2;
};
