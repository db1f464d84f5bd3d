#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QFileDialog;
class QLabel;
class TOptions;

// The folder into which finished and uploaded measurements are filed (the options' SensPath), shared by
// the measuring window and the upload windows: the panel that shows it, the folder dialog and the two
// actions that open it. The box windows' context (TBoxWindows) holds the one object. Main thread only.
class TUploadDlgs : public QObject
{
    Q_OBJECT

public:
    explicit TUploadDlgs(TOptions &options);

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
    void ShowFolder();

    TOptions &FOptions;
    QPointer<QLabel> FDirPanel;
    // Owned by the window that was active when it was first needed, which may close before this object.
    QPointer<QFileDialog> FUploadDialog;
    QAction *FActionSaveDir;
    QAction *FActionSaveDir2;
};
