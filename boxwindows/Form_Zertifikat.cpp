/*
 * Turns the property list into an XML document, has the template processor make HTML from it and
 * shows that in a text browser. Run is the centre: showing the window, opening a template and both
 * ways of saving go through it, and it sets FHasDocument, which enables preview, print and save.
 * Preview, printing and PDF output draw the browser's document, while HTML files are left to the
 * processor. FPublished is set by printing or saving and is not reset here.
 */
#include "boxwindows/Form_Zertifikat.h"

#include "app/limits/XmlRichtext.h"
#include "app/options/Unit_Options.h"
#include "boxwindows/Calib.Certificate.h"
#include "boxwindows/Calib.TemplateRun.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/Global.h"
#include "foundation/base/PropList.h"
#include "foundation/xml/XmlDom.h"
#include "ui/dialogs/Dialogs.Dialogs.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

TFormZertifikat::TFormZertifikat(QWidget *owner, TOptions &options)
    : QDialog(owner), FOptions(options), FPropList(std::make_unique<TPropList>())
{
    setObjectName(QStringLiteral("Certif"));
    setWindowTitle(QStringLiteral("Kalibrierzertifikat"));
    // Keeps the plain title, because Run later adds the template's name to the window title.
    FCaption = windowTitle();
    FPropList->Add(QStringLiteral("Vers"), QStringLiteral("Version:"), ProgramVersionText());
    FPropList->Add(QStringLiteral("File"), QStringLiteral("Datei:"), QStringLiteral("*"));
    FTemplate = CertificateTemplateOf(options);

    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(QStringLiteral("Werkzeugleiste"), this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *open =
        MakeAction("ActionOpen", QStringLiteral("&Vorlage"), QStringLiteral("Vorlage für Zertifikat wählen"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(open, &QAction::triggered, this, [this] { ChooseTemplate(); });
    connect(MakeAction("ActionPreview", QStringLiteral("Dr&uckvorschau"),
                       QStringLiteral("Druckvorschau für Zertikat")),
            &QAction::triggered, this, [this] { Preview(); });
    connect(MakeAction("ActionPrint", QStringLiteral("&Drucken"), QStringLiteral("Zertikat drucken")),
            &QAction::triggered, this, [this] { Print(); });
    connect(MakeAction("ActionSaveHtm", QStringLiteral("&HTML speichern"),
                       QStringLiteral("Zertikat als HTML speichern")),
            &QAction::triggered, this, [this] { ChooseFile(false); });
    connect(MakeAction("ActionSavePdf", QStringLiteral("&PDF speichern"),
                       QStringLiteral("Zertikat als PDF speichen")),
            &QAction::triggered, this, [this] { ChooseFile(true); });
    // Fetches the actions by object name, so each name here must match one given to MakeAction
    // above; otherwise Action throws while the window is being built.
    for (const char *name : {"ActionOpen", "ActionPreview", "ActionPrint", "ActionSaveHtm", "ActionSavePdf"})
        toolBar->addAction(&Action(QString::fromLatin1(name)));
    auto *spacer = new QWidget(toolBar);
    // The expanding empty widget pushes the checkbox to the far end of the toolbar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    FCheckBoxXml = new QCheckBox(QStringLiteral("XML erstellen"), toolBar);
    FCheckBoxXml->setObjectName(QStringLiteral("CheckBoxXML"));
    FCheckBoxXml->setToolTip(QStringLiteral("die Quelldaten als XML speichern"));
    toolBar->addWidget(FCheckBoxXml);
    layout->addWidget(toolBar);
    FBrowser = new QTextBrowser(this);
    FBrowser->setObjectName(QStringLiteral("WebBrowser"));
    // A clicked link would otherwise replace the certificate in the browser, and printing and PDF
    // output use whatever document it holds.
    FBrowser->setOpenLinks(false);
    layout->addWidget(FBrowser, 1);
    resize(640, 720);
    UpdateActions();
}

// Defined here because the header only declares TPropList, and destroying the unique_ptr needs the
// complete type.
TFormZertifikat::~TFormZertifikat() = default;

QAction *TFormZertifikat::MakeAction(const char *name, const QString &caption, const QString &hint)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    // Adding the action to the window as well makes its shortcut work there.
    addAction(action);
    return action;
}

// Returns a reference, so an unknown name is reported by an exception instead of a null pointer.
QAction &TFormZertifikat::Action(const QString &name) const
{
    auto *action = findChild<QAction *>(name);
    if (!action)
        throw Exception(QStringLiteral("Das Fenster \"Kalibrierzertifikat\" hat keine Aktion %1.").arg(name));
    return *action;
}

QString TFormZertifikat::XmlFile() const
{
    // Uses the stored caption and not the current title, so the file is "Kalibrierzertifikat.xml"
    // whichever template is open.
    return QDir(UserDataFolder()).filePath(FCaption + QStringLiteral(".xml"));
}

void TFormZertifikat::UpdateActions()
{
    for (const char *name : {"ActionPreview", "ActionPrint", "ActionSaveHtm", "ActionSavePdf"})
        Action(QString::fromLatin1(name)).setEnabled(FHasDocument);
}

void TFormZertifikat::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt does not support exceptions leaving an event handler, so a failed run ends here as an
    // error message.
    try {
        Run(false);
    } catch (const std::exception &error) {
        TMessageDialog::Error(error);
    }
}

void TFormZertifikat::Run(bool save)
{
    setWindowTitle(QStringLiteral("%1 [%2]").arg(FCaption, FTemplate));
    const std::unique_ptr<TDomDocument> data =
        BuildPropListXml(*FPropList, FFileName, QStringLiteral("Data"), true);
    // Done before looking for a processor, so the source data can be saved even when no
    // certificate can be made.
    if (FCheckBoxXml->isChecked()) {
        QDir().mkpath(UserDataFolder());
        QFile file(XmlFile());
        // Writes are buffered, so a full disk may only show up at the flush; checking the write
        // alone could miss it.
        if (!file.open(QIODevice::WriteOnly) || file.write(data->Xml()) < 0 || !file.flush())
            throw Exception(
                QStringLiteral("Die Quelldaten des Zertifikats konnten nicht in \"%1\" gespeichert "
                               "werden: %2")
                    .arg(file.fileName(), file.errorString()));
    }
    ITemplateRun *run = TemplateRun();
    // Having no processor is a normal outcome and not an exception. The browser then holds only a
    // notice, so the flag is cleared to keep it from being printed or saved as a certificate.
    if (!run) {
        FHasDocument = false;
        QString notice = QStringLiteral("Die Vorlage \"%1\" kann nicht ausgeführt werden: Das Programm hat "
                                        "keinen Vorlagenprozessor.")
                             .arg(FTemplate);
        if (FCheckBoxXml->isChecked())
            notice += QStringLiteral("\nDie Quelldaten des Zertifikats stehen in \"%1\".").arg(XmlFile());
        FBrowser->setPlainText(notice);
        UpdateActions();
        return;
    }
    TTemplateJob job;
    job.Template = FTemplate;
    // The job only borrows the data, which is freed when Run returns.
    job.Data = data.get();
    job.Target = FFileName;
    job.CreateFiles = save;
    FBrowser->setHtml(run->Run(job));
    FHasDocument = true;
    UpdateActions();
}

void TFormZertifikat::OpenTemplate(const QString &fileName)
{
    FTemplate = fileName;
    // Runs before the template is stored: if the run throws, neither the options nor FDirty
    // change. A missing processor does not throw, so the template is stored in that case.
    Run(false);
    TemplateChanged();
}

void TFormZertifikat::TemplateChanged()
{
    FDirty = true;
    FOptions.CalFile = FTemplate;
    FOptions.Save();
}

void TFormZertifikat::ChooseTemplate()
{
    QFileDialog dialog(this, QStringLiteral("Vorlage öffnen"));
    QString fileName = FTemplate;
    // Cancelling the dialog leaves the current template and document alone.
    if (ExecOpenDialog(dialog, ftHtm, fileName))
        OpenTemplate(fileName);
}

void TFormZertifikat::ChooseFile(bool pdf)
{
    QFileDialog dialog(this, pdf ? QStringLiteral("PDF speichern") : QStringLiteral("HTML speichern"));
    QString fileName = FFileName;
    if (!ExecSaveDialog(dialog, pdf ? ftPdf : ftHtm, fileName))
        return;
    if (pdf)
        SavePdf(fileName);
    else
        SaveHtml(fileName);
}

void TFormZertifikat::SaveHtml(const QString &fileName)
{
    // Must be set before Run, which passes the name both to the data document and to the job as
    // its target.
    FFileName = fileName;
    Run(true);
    // Without a processor no certificate came about, so the window does not count as published.
    FPublished = FHasDocument;
}

void TFormZertifikat::SavePdf(const QString &fileName)
{
    FFileName = fileName;
    // Makes the document again so that its data carries the new file name, but without having the
    // processor write files: the PDF is printed from the browser below.
    Run(false);
    if (!FHasDocument)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(FCaption);
    printer.setOutputFileName(fileName);
    FBrowser->document()->print(&printer);
    if (!QFile::exists(fileName))
        throw Exception(
            QStringLiteral("Das Zertifikat konnte nicht als \"%1\" gespeichert werden.").arg(fileName));
    FPublished = true;
}

void TFormZertifikat::Preview()
{
    QPrintPreviewDialog dialog(this);
    // The preview requests its pages through this signal, also again after a change of page
    // settings, so it must be connected before the dialog runs.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *printer) { FBrowser->document()->print(printer); });
    dialog.exec();
}

void TFormZertifikat::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // A cancelled print dialog leaves FPublished as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    FBrowser->document()->print(&printer);
    FPublished = true;
}
