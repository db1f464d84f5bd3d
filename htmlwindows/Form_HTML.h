#pragma once

#include "app/main/Main.Messages.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class IInProcObject;
class IZelProc;
class QAction;
class QCheckBox;
class TPropList;
class TWebBrowser;

// A window that turns a property list into an HTML document: the template and the list as XML data go
// to the template processor's class "Velmora.ZelProc" (created through its registration; a processor that
// is not installed fails the window's creation), which shows the result in the window's web view; the
// window prints it, previews it and saves it as HTML or as PDF on A4 pages. The document is made anew
// when the window is shown, after a template is opened and before each save. "XML erstellen" makes the
// processor write the data document into the per-user data folder as "<caption>.xml". The opener fills
// PropList, sets Template and Subject, shows the window modally and reads Template, Dirty and
// IsPublished. Main thread only.
class TFormHTML : public QDialog, public IRoutingForm
{
    Q_OBJECT

public:
    TFormHTML(QWidget *owner, const QString &name, const QString &caption);
    ~TFormHTML() override;

    TPropList &PropList() const override { return *FPropList; }
    const QString &Template() const override { return FTemplate; }
    void SetTemplate(const QString &value) override { FTemplate = value; }
    const QString &Subject() const { return FSubject; }
    void SetSubject(const QString &value) override { FSubject = value; }
    bool Dirty() const override { return FDirty; }
    bool IsPublished() const { return FPublished; }
    QAction &Action(const QString &name) const;
    QCheckBox &CheckBoxXml() const { return *FCheckBoxXml; }
    TWebBrowser &WebBrowser() const { return *FWebBrowser; }
    // The output file, empty until known.
    const QString &FileName() const { return FFileName; }

    // Makes the document anew; save writes it to FileName. A template of the old format shows a notice
    // in the browser instead; any other failure of the processor raises its message.
    void Run(bool save);
    void OpenTemplate(const QString &fileName);
    void SaveHtml(const QString &fileName);
    // False when the user cancelled writing the file.
    bool SavePdf(const QString &fileName);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    virtual void TemplateChanged();

private:
    QAction *MakeAction(const char *name, const QString &caption);
    void Check(int result);
    void AttachBrowser();
    void RunEnded();
    // The window's commands, each of which runs the processor.
    void EnableCommands(bool enabled);
    bool ShowOldFormatError();
    void ChooseTemplate();
    void ChooseFile(bool pdf);
    void Print(bool preview);

    std::unique_ptr<TPropList> FPropList;
    std::unique_ptr<IInProcObject> FObject;
    IZelProc *FZep = nullptr;
    TWebBrowser *FWebBrowser = nullptr;
    bool FBrowserAttached = false;
    int FRunning = 0;
    std::optional<int> FPendingDone;
    QCheckBox *FCheckBoxXml = nullptr;
    QString FCaption;
    QString FTemplate;
    QString FFileName;
    QString FSubject;
    bool FDirty = false;
    bool FPublished = false;
};
