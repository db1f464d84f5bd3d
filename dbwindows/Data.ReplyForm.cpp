/*
 * Runs the export and import of table data from a dialog with two buttons and two record counters.
 * A click goes through Guarded to the overload without arguments, which clears its counter and
 * asks for a file. The chosen name goes to the overload that takes a file name, which makes a
 * TDataReply for that one run and shows the count it returns. Cancelling the file dialog ends the
 * path with false before a TDataReply is made.
 */
#include "dbwindows/Data.ReplyForm.h"

#include "database/Data.Main.h"
#include "database/Data.Reply.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QPushButton *MakeButton(QWidget *parent, const char *name, const char *caption, const char *hint)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromUtf8(hint));
    return button;
}

QLineEdit *MakeCounter(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// Errors of the replication go to the program's error dialog.
template <class F>
void Guarded(F work)
{
    // Exceptions from a clicked button must not travel on into Qt's event loop, which does not
    // support them. Code that calls SaveToXml or LoadFromXml directly has to catch them itself.
    try {
        work();
    } catch (const std::exception &error) {
        TMessageDialog::Error(error);
    }
}

} // namespace

TFormDataReply::TFormDataReply(QWidget *parent)
    : QDialog(parent), FDataMain(std::make_unique<TDataMain>()),
      FButtonSaveToXml(MakeButton(this, "ButtonSaveToXml", "Daten Export", "Daten in XML exportieren")),
      FButtonLoadFromXml(MakeButton(this, "ButtonLoadFromXml", "Daten Import",
                                    "Daten löschen und aus XML-Datei importieren")),
      FNumEditSave(MakeCounter(this, "NumEditSave")), FNumEditLoad(MakeCounter(this, "NumEditLoad")),
      FSaveDialog(new QFileDialog(this)), FOpenDialog(new QFileDialog(this))
{
    setObjectName(QStringLiteral("Reply"));
    ShowDatabaseName();
    // The title names the database an export reads and an import replaces: the stored connection, which
    // "Datenbank erzeugen" and "Datenbank verbinden" change while the window stays.
    connect(&GetDataBuild().Notice(), &TConnectNotice::StoredChanged, this,
            &TFormDataReply::ShowDatabaseName);
    auto *layout = new QGridLayout(this);
    layout->addWidget(FButtonSaveToXml, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Datensätze"), this), 0, 1);
    layout->addWidget(FNumEditSave, 0, 2);
    layout->addWidget(FButtonLoadFromXml, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Datensätze"), this), 1, 1);
    layout->addWidget(FNumEditLoad, 1, 2);
    layout->setRowStretch(2, 1);
    resize(380, 110);
    connect(FButtonSaveToXml, &QPushButton::clicked, this, [this] { Guarded([this] { SaveToXml(); }); });
    connect(FButtonLoadFromXml, &QPushButton::clicked, this, [this] { Guarded([this] { LoadFromXml(); }); });
}

// Defined here because the header only declares TDataMain, and the unique_ptr needs the full type
// to delete it.
TFormDataReply::~TFormDataReply() = default;

void TFormDataReply::ShowDatabaseName()
{
    // Read from the file: the connection's own record stays as the open left it.
    const TConnectInfo stored = GetDataBuild().LoadUDL(TDataConnect::UdlFileName());
    setWindowTitle(QStringLiteral("Datenbank Replikation [%1]").arg(stored.DatabaseName()));
}

bool TFormDataReply::SaveToXml()
{
    // Cleared before the dialog, so a cancelled export leaves an empty field and not the count of
    // an earlier run.
    FNumEditSave->clear();
    QString fileName;
    if (!ExecSaveDialog(*FSaveDialog, ftXml, fileName))
        return false;
    SaveToXml(fileName);
    return true;
}

bool TFormDataReply::LoadFromXml()
{
    // Both windows are closed before the file is asked for, so they stay closed even when the user
    // then cancels.
    TMessageDialog::CloseForm(QStringLiteral("Series.Data"));
    TMessageDialog::CloseForm(QStringLiteral("Series.Define"));
    FNumEditLoad->clear();
    QString fileName;
    if (!ExecOpenDialog(*FOpenDialog, ftXml, fileName))
        return false;
    LoadFromXml(fileName);
    return true;
}

void TFormDataReply::SaveToXml(const QString &fileName)
{
    // Cleared again for callers that come with a file name; if the export throws, the field stays
    // empty.
    FNumEditSave->clear();
    TDataReply reply(GetDataBuild(), GetDataBaseSystem());
    FNumEditSave->setText(QString::number(reply.SaveDataToXml(fileName)));
}

void TFormDataReply::LoadFromXml(const QString &fileName)
{
    FNumEditLoad->clear();
    TDataReply reply(GetDataBuild(), GetDataBaseSystem());
    FNumEditLoad->setText(QString::number(reply.LoadDataFromXml(fileName)));
}
