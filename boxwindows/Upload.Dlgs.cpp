/*
 * Keeps the target folder for measurements in the options, lets the user change it and shows it in
 * a panel. Both actions and CanUpload lead to ChooseFolder, which stores the choice, saves the
 * options and refreshes the panel.
 */
#include "boxwindows/Upload.Dlgs.h"

#include "app/options/Unit_Options.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Upload.Dlgs", text);
}
} // namespace

TUploadDlgs::TUploadDlgs(TOptions &options) : FOptions(options)
{
    FActionSaveDir = new QAction(Tr("Durchsuchen ..."), this);
    FActionSaveDir->setObjectName(QStringLiteral("ActionSaveDir"));
    FActionSaveDir2 = new QAction(Tr("..."), this);
    FActionSaveDir2->setObjectName(QStringLiteral("ActionSaveDir2"));
    for (QAction *action : {FActionSaveDir, FActionSaveDir2}) {
        action->setToolTip(Tr("Ordner für die Dateiablage ändern"));
        connect(action, &QAction::triggered, this, [this] { ChooseFolder(); });
    }
}

void TUploadDlgs::SetDisplay(QLabel *panel)
{
    FDirPanel = panel;
    ShowFolder();
}

void TUploadDlgs::ShowFolder()
{
    // The QPointer turns null when the window with the panel is gone.
    if (!FDirPanel)
        return;
    const QString path = QDir::toNativeSeparators(FOptions.SensPath);
    FDirPanel->setToolTip(path);
    // The text is cut for the panel's width at this moment, so a later resize does not adapt it;
    // the tooltip has the full path.
    FDirPanel->setText(FDirPanel->fontMetrics().elidedText(path, Qt::ElideMiddle, FDirPanel->width() - 6));
}

QFileDialog &TUploadDlgs::UploadDialog()
{
    // Made on first use, and again after the window that owned it was destroyed.
    if (!FUploadDialog) {
        FUploadDialog = new QFileDialog(QApplication::activeWindow(), Tr("Ordner für Messungen"));
        FUploadDialog->setObjectName(QStringLiteral("UploadDialog"));
        FUploadDialog->setFileMode(QFileDialog::Directory);
        FUploadDialog->setOption(QFileDialog::ShowDirsOnly);
        FUploadDialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    return *FUploadDialog;
}

bool TUploadDlgs::ChooseFolder()
{
    QFileDialog &dialog = UploadDialog();
    dialog.setDirectory(FOptions.SensPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString folder = dialog.selectedFiles().constFirst();
    FOptions.SensPath = folder;
    FOptions.Save();
    ShowFolder();
    return QFileInfo(folder).isDir();
}

bool TUploadDlgs::CanUpload()
{
    // The folder itself is made when the first file goes into it.
    const QString path = QDir::cleanPath(FOptions.SensPath);
    // For "C:/Data/Mess" the parent is "C:/Data". A path without a slash gives -1, raised to 0,
    // thus an empty parent, and the dialog opens.
    const QString parent = path.left(std::max<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 0));
    if (!parent.isEmpty() && QFileInfo(parent).isDir())
        return true;
    return ChooseFolder();
}
