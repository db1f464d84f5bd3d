#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QAction;
class QCheckBox;
class QTextBrowser;
class TOptions;
class TPropList;

// The certificate window ("Kalibrierzertifikat"): the calibration certificate made from a template and
// the window's property list by the program's template processor (TemplateRun), shown, printed or saved
// as HTML or PDF. Without a processor the window names the template it would run and shows no
// certificate; "XML erstellen" still saves the data document into the per-user data folder. The opener
// fills PropList, shows the window modally and reads IsPublished afterwards. The template
// starts as the stored one or the examples' one of the user interface's language; a template the user
// opens is stored in the options. Main thread only.
class TFormZertifikat : public QDialog
{
    Q_OBJECT

public:
    TFormZertifikat(QWidget *owner, TOptions &options);
    ~TFormZertifikat() override;

    TPropList &PropList() const { return *FPropList; }
    const QString &Template() const { return FTemplate; }
    void SetTemplate(const QString &value) { FTemplate = value; }
    // The certificate was printed or saved.
    bool IsPublished() const { return FPublished; }
    // The user opened another template.
    bool Dirty() const { return FDirty; }
    QAction &Action(const QString &name) const;
    QCheckBox &CheckBoxXml() const { return *FCheckBoxXml; }
    QTextBrowser &Browser() const { return *FBrowser; }
    // Whether a processor made the shown document.
    bool HasDocument() const { return FHasDocument; }
    // Where "XML erstellen" saves the data document.
    QString XmlFile() const;

    // Makes the document anew; save writes it to the chosen file.
    void Run(bool save);
    void OpenTemplate(const QString &fileName);
    void SaveHtml(const QString &fileName);
    void SavePdf(const QString &fileName);

protected:
    void showEvent(QShowEvent *event) override;
    virtual void TemplateChanged();

private:
    QAction *MakeAction(const char *name, const QString &caption, const QString &hint);
    void UpdateActions();
    void ChooseTemplate();
    void ChooseFile(bool pdf);
    void Preview();
    void Print();

    TOptions &FOptions;
    std::unique_ptr<TPropList> FPropList;
    QTextBrowser *FBrowser = nullptr;
    QCheckBox *FCheckBoxXml = nullptr;
    QString FCaption;
    QString FTemplate;
    QString FFileName;
    bool FDirty = false;
    bool FPublished = false;
    bool FHasDocument = false;
};
