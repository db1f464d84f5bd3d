#include "htmlwindows/Form_HTML.h"

#include "app/limits/XmlRichtext.h"
#include "foundation/base/Exceptions.h"
#include "foundation/base/Global.h"
#include "foundation/base/PropList.h"
#include "foundation/com/InProc.Registry.h"
#include "foundation/com/ZelProc.Intf.h"
#include "foundation/xml/XmlDom.h"
#include "templateproc/browser/BrowserUtils.HtmlPdf.h"
#include "templateproc/browser/BrowserUtils.WebBrowser.h"
#include "templateproc/browser/BrowserUtils.h"
#include "templateproc/core/media/PageSetup.h"
#include "ui/dialogs/Dialogs.FileDialogs.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Form_HTML", text);
}

// The placeholder prefix of the template format that is no longer supported.
const QString OldFormatMark = QStringLiteral("%QZ_");

// The window's commands; each runs the processor.
const char *const Commands[] = {"ActionOpen", "ActionPreview", "ActionPrint", "ActionSaveHtm",
                                "ActionSavePdf"};

constexpr int CreateFilesAuto = 0;
constexpr int CreateFilesNever = 2;

} // namespace

TFormHTML::TFormHTML(QWidget *owner, const QString &name, const QString &caption)
    : QDialog(owner), FPropList(std::make_unique<TPropList>())
{
    setObjectName(name);
    setWindowTitle(caption);
    FCaption = caption;
    FPropList->Add(QStringLiteral("Vers"), Tr("Version:"), ProgramVersionText());
    FPropList->Add(QStringLiteral("File"), Tr("Datei:"), QStringLiteral("*"));

    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(Tr("Werkzeugleiste"), this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *open = MakeAction("ActionOpen", Tr("&Vorlage"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(open, &QAction::triggered, this, [this] { ChooseTemplate(); });
    connect(MakeAction("ActionPreview", Tr("Dr&uckvorschau")), &QAction::triggered, this,
            [this] { Print(true); });
    connect(MakeAction("ActionPrint", Tr("&Drucken")), &QAction::triggered, this, [this] { Print(false); });
    connect(MakeAction("ActionSaveHtm", Tr("&HTML speichern")), &QAction::triggered, this,
            [this] { ChooseFile(false); });
    connect(MakeAction("ActionSavePdf", Tr("&PDF speichern")), &QAction::triggered, this,
            [this] { ChooseFile(true); });
    // The buttons are named after their commands ("ButtonSavePdf"), as the automation server reaches them.
    for (const char *name : Commands) {
        QAction &action = Action(QString::fromLatin1(name));
        toolBar->addAction(&action);
        toolBar->widgetForAction(&action)->setObjectName(QStringLiteral("Button") +
                                                         action.objectName().mid(6));
    }
    auto *spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    FCheckBoxXml = new QCheckBox(Tr("XML erstellen"), toolBar);
    FCheckBoxXml->setObjectName(QStringLiteral("CheckBoxXML"));
    FCheckBoxXml->setToolTip(Tr("die Quelldaten als XML speichern"));
    toolBar->addWidget(FCheckBoxXml);
    layout->addWidget(toolBar);
    FWebBrowser = new TWebBrowser(this);
    FWebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    layout->addWidget(FWebBrowser, 1);
    resize(800, 900);

    std::unique_ptr<IInProcObject> object = CreateInProcObject(ZelProcProgId);
    FZep = static_cast<IZelProc *>(object->QueryInterface(IZelProc::IID));
    if (!FZep)
        throw EInProcError(Tr("Die Klasse \"%1\" kennt die Schnittstelle IZelProc nicht").arg(ZelProcProgId));
    FObject = std::move(object);
}

TFormHTML::~TFormHTML()
{
    // The processor lets go of the view before the view goes with the window.
    if (FZep)
        FZep->put_Browser(nullptr);
}

QAction *TFormHTML::MakeAction(const char *name, const QString &caption)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    addAction(action);
    return action;
}

QAction &TFormHTML::Action(const QString &name) const
{
    auto *action = findChild<QAction *>(name);
    if (!action)
        throw Exception(QStringLiteral("Die Aktion \"%1\" gibt es nicht").arg(name));
    return *action;
}

void TFormHTML::Check(int result)
{
    if (result < 0)
        throw Exception(FZep->ErrorDescription());
}

void TFormHTML::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FWebBrowser->setFocus();
    try {
        Run(false);
    } catch (const std::exception &error) {
        TMessageDialog::Error(error);
    }
}

// A run serves the event loop while its document loads, and a close can come then: hidden during the
// show, the window would leave its modal loop, which starts after the show, waiting for a close that
// came already. The close waits for the run's end and comes from the loop.
void TFormHTML::done(int result)
{
    if (FRunning > 0) {
        FPendingDone = result;
        return;
    }
    QDialog::done(result);
}

void TFormHTML::RunEnded()
{
    if (--FRunning > 0)
        return;
    EnableCommands(true);
    if (!FPendingDone)
        return;
    const int result = *FPendingDone;
    FPendingDone.reset();
    QMetaObject::invokeMethod(
        this, [this, result] { done(result); }, Qt::QueuedConnection);
}

void TFormHTML::EnableCommands(bool enabled)
{
    for (const char *name : Commands)
        Action(QString::fromLatin1(name)).setEnabled(enabled);
}

// A command given while the page loads (a quick "PDF speichern") would start a second run inside this
// one, which hands the processor the view again and so ends the browser this run waits on: the
// commands wait for the run's end.
void TFormHTML::Run(bool save)
{
    if (++FRunning == 1)
        EnableCommands(false);
    const struct TRunEnd
    {
        TFormHTML &Form;
        ~TRunEnd() { Form.RunEnded(); }
    } runEnd{*this};
    setWindowTitle(QStringLiteral("%1 [%2]").arg(FCaption, FTemplate));
    Check(FZep->Clear());
    Check(FZep->LoadTemplate(FTemplate));
    Check(FZep->put_Target(FFileName));
    Check(FZep->put_Option(CreateFiles, save ? CreateFilesAuto : CreateFilesNever));
    if (FCheckBoxXml->isChecked()) {
        QDir().mkpath(UserDataFolder());
        Check(FZep->put_Option(SourceOutFile,
                               QDir(UserDataFolder()).filePath(FCaption + QStringLiteral(".xml"))));
    }
    const std::unique_ptr<TDomDocument> data =
        BuildPropListXml(*FPropList, FFileName, QStringLiteral("Data"), true);
    Check(FZep->AddSource(QString::fromUtf8(data->Xml()), QString()));
    const int result = FZep->Execute();
    // Every call that succeeds clears the processor's description of the run's failure.
    const QString failure = result < 0 ? FZep->ErrorDescription() : QString();
    AttachBrowser();
    if (result < 0) {
        if (ShowOldFormatError())
            return;
        throw Exception(failure);
    }
    if (!save) {
        QString target;
        Check(FZep->get_Target(target));
        FFileName = target;
    }
}

// The view is handed to the processor after the first run: attached, it shows what the processor
// holds at once, and a view attached before any run loaded a blank page only to have the note
// replace it (a page load of the renderer's each time a window opens).
void TFormHTML::AttachBrowser()
{
    if (FBrowserAttached)
        return;
    Check(FZep->put_Browser(FWebBrowser));
    FBrowserAttached = true;
}

bool TFormHTML::ShowOldFormatError()
{
    QFile file(FTemplate);
    if (!file.open(QIODevice::ReadOnly) || !QString::fromUtf8(file.readAll()).contains(OldFormatMark))
        return false;
    const QString page =
        QStringLiteral(
            "<html>\r\n<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">\r\n"
            "<body>\r\n<h5>%1</h5>\r\n<blockquote style=\"color:red\">%2</blockquote>\r\n</body></html>")
            .arg(Tr("Die Datei \"%1\" konnte nicht geöffnet werden").arg(FTemplate.toHtmlEscaped()),
                 Tr("das Format der HTML-Vorlage wird nicht mehr unterstützt"));
    return FZep->put_Option(BrowserText, page) >= 0;
}

void TFormHTML::OpenTemplate(const QString &fileName)
{
    FTemplate = fileName;
    Run(false);
    TemplateChanged();
}

void TFormHTML::TemplateChanged()
{
    FDirty = true;
}

void TFormHTML::SaveHtml(const QString &fileName)
{
    FFileName = fileName;
    Run(true);
    FPublished = true;
}

bool TFormHTML::SavePdf(const QString &fileName)
{
    FFileName = fileName;
    Run(false);
    FFileName = fileName;
    if (!SaveHtmlAsPdf(FWebBrowser->Browser(), fileName))
        return false;
    FPublished = true;
    return true;
}

void TFormHTML::ChooseTemplate()
{
    QFileDialog dialog(this, Tr("Vorlage öffnen"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    QString fileName = FTemplate;
    if (ExecOpenDialog(dialog, ftHtm, fileName))
        OpenTemplate(fileName);
}

void TFormHTML::ChooseFile(bool pdf)
{
    QFileDialog dialog(this, pdf ? Tr("PDF speichern") : Tr("HTML speichern"));
    QString fileName = FFileName;
    if (!ExecSaveDialog(dialog, pdf ? ftPdf : ftHtm, fileName))
        return;
    if (pdf)
        SavePdf(fileName);
    else
        SaveHtml(fileName);
}

void TFormHTML::Print(bool preview)
{
    TPageSetup setup;
    FWebBrowser->Browser().Print(preview, false, setup);
    if (!preview)
        FPublished = true;
}
