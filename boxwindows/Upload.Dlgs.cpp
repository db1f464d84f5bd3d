#include "boxwindows/Upload.Dlgs.h"

#include "app/options/Unit_Options.h"
#include "boxwindows/BoxWindows.h"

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

TUploadDlgs::TUploadDlgs(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("UploadDlgs"));
    FActionSaveDir = new QAction(Tr("Durchsuchen ..."), this);
    FActionSaveDir->setObjectName(QStringLiteral("ActionSaveDir"));
    FActionSaveDir2 = new QAction(Tr("..."), this);
    FActionSaveDir2->setObjectName(QStringLiteral("ActionSaveDir2"));
    for (QAction *action : {FActionSaveDir, FActionSaveDir2}) {
        action->setToolTip(Tr("Ordner für die Dateiablage ändern"));
        connect(action, &QAction::triggered, this, [this] { ChooseFolder(); });
    }
}

TUploadDlgs &TUploadDlgs::Provide()
{
    auto *dlgs = qApp->findChild<TUploadDlgs *>(QStringLiteral("UploadDlgs"), Qt::FindDirectChildrenOnly);
    return dlgs ? *dlgs : *new TUploadDlgs(qApp);
}

TOptions &TUploadDlgs::Options()
{
    return TBoxWindows::Current().Options();
}

void TUploadDlgs::SetDisplay(QLabel *panel)
{
    FDirPanel = panel;
    ShowFolder();
}

void TUploadDlgs::ShowFolder()
{
    if (!FDirPanel)
        return;
    const QString path = QDir::toNativeSeparators(Options().SensPath);
    FDirPanel->setToolTip(path);
    FDirPanel->setText(FDirPanel->fontMetrics().elidedText(path, Qt::ElideMiddle, FDirPanel->width() - 6));
}

QFileDialog &TUploadDlgs::UploadDialog()
{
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
    dialog.setDirectory(Options().SensPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString folder = dialog.selectedFiles().constFirst();
    Options().SensPath = folder;
    Options().Save();
    ShowFolder();
    return QFileInfo(folder).isDir();
}

bool TUploadDlgs::CanUpload()
{
    // The folder itself is made when the first file goes into it.
    const QString path = QDir::cleanPath(Options().SensPath);
    const QString parent = path.left(std::max<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 0));
    if (!parent.isEmpty() && QFileInfo(parent).isDir())
        return true;
    return ChooseFolder();
}
