/*
 * Shows the connection frame in a modal Ok/Cancel dialog, filled from a connect string, and builds
 * a new string from the user's choice.
 */
#include "dbwindows/Data.DataLink.h"

#include "dbaccess/Db.ConnectString.h"
#include "dbwindows/Data.ConnectFrame.h"
#include "ui/controls/OCForm.h"

#include <QPushButton>
#include <QVBoxLayout>

bool PromptDataLink(QWidget *parent, QString &connectionString)
{
    TConnectStringBuilder builder;
    // An empty string is not parsed; the frame then starts from a default record.
    const TConnectInfo info =
        connectionString.isEmpty() ? TConnectInfo() : builder.ParseConnString(connectionString);
    TFormOC dialog(parent);
    dialog.setObjectName(QStringLiteral("DataLink"));
    dialog.setWindowTitle(QStringLiteral("Verbindungseigenschaften"));
    auto *frame = new TFrameConnectNew(TFrameConnectNew::fuConnect, dialog.ClientArea());
    auto *layout = new QVBoxLayout(dialog.ClientArea());
    layout->addWidget(frame);
    // Set before InitControls, so that Ok follows the frame's validity from the first fill on.
    frame->SetOnValid([&dialog](bool complete) { dialog.ButtonOk()->setEnabled(complete); });
    frame->InitControls(info);
    frame->ShowFrame();
    UpdatePanelOC(dialog, dialog.palette().color(QPalette::Midlight));
    dialog.resize(520, 340);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    builder.SetConnectionInfo(frame->BuildConnect());
    connectionString = builder.ConnectString();
    return true;
}
