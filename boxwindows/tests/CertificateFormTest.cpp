// The certificate window with and without a template processor.
#include "boxwindows/Calib.Certificate.h"
#include "boxwindows/Calib.TemplateRun.h"
#include "boxwindows/Form_Zertifikat.h"
#include "boxwindows/tests/BoxRig.h"
#include "foundation/base/PropList.h"
#include "foundation/registry/Registry.h"
#include "foundation/xml/XmlDom.h"
#include "ui/tests/Screenshot.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <vector>

namespace {
// The actions that need a document. Both loops below run over this list, so the same four must be
// disabled without a processor and enabled with one.
const char *const Outputs[] = {"ActionPreview", "ActionPrint", "ActionSaveHtm", "ActionSavePdf"};

// A template processor that keeps what it was asked and makes a small page, written when asked to.
struct PageRun : ITemplateRun
{
    // The kept job has a null data pointer, because the data belongs to the caller. Its XML is
    // copied as text at once instead, so later checks do not depend on the caller's object still
    // existing.
    QString Run(const TTemplateJob &job) override
    {
        jobs.push_back({job.Template, nullptr, job.Target, job.CreateFiles});
        data = QString::fromUtf8(job.Data->Xml());
        const QString html = QStringLiteral("<html><body><h1>Kalibrierschein 17</h1></body></html>");
        // Only a job with CreateFiles touches the disk. The page returned is the same either way.
        if (job.CreateFiles) {
            QFile file(job.Target);
            if (file.open(QIODevice::WriteOnly))
                file.write(html.toUtf8());
        }
        return html;
    }
    std::vector<TTemplateJob> jobs;
    QString data;
};

// Installs a processor for the length of a scope and takes it out again, so the next test starts
// without one. The processor must be declared before this object, so that it outlives its
// registration.
struct WithRun
{
    explicit WithRun(ITemplateRun &run) { SetTemplateRun(&run); }
    ~WithRun() { SetTemplateRun(nullptr); }
};

// Reads at most size bytes. A file that cannot be opened gives an empty array, which then fails
// the caller's comparison.
QByteArray Head(const QString &fileName, int size)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}
} // namespace

TEST(CertificateForm, WithoutAProcessorItNamesTheTemplateSavesTheDataAndOffersNoOutput)
{
    BoxRig rig;
    rig.options.CalFile = QStringLiteral("/vorlagen/eigen.htm");
    TFormZertifikat form(nullptr, rig.options);
    form.PropList().Add(QStringLiteral("Num"), QStringLiteral("Nummer"), QStringLiteral("17"));
    // A file left by an earlier run could otherwise satisfy the XML checks below.
    QFile::remove(form.XmlFile());
    // The Num entry is already in the list when the box is ticked and the window shown, so it is
    // part of the XML read below.
    form.CheckBoxXml().setChecked(true);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kalibrierzertifikat [/vorlagen/eigen.htm]"));
    EXPECT_FALSE(form.HasDocument());
    EXPECT_TRUE(form.Browser().toPlainText().contains(QStringLiteral("\"/vorlagen/eigen.htm\"")))
        << form.Browser().toPlainText().toStdString();
    for (const char *name : Outputs)
        EXPECT_FALSE(form.Action(QString::fromLatin1(name)).isEnabled()) << name;
    // The size is only a generous upper limit for reading the whole file.
    const QString xml = QString::fromUtf8(Head(form.XmlFile(), 100000));
    for (const char *part : {"<Data", "<Num title=\"Nummer\">17</Num>"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(part))) << part << "\n" << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("<File"))) << "no output file yet";
    Keep(form, "Certif-NoProcessor");

    // Saving is refused without a document; nothing is published.
    form.SavePdf(rig.folder.filePath(QStringLiteral("z.pdf")));
    EXPECT_FALSE(QFile::exists(rig.folder.filePath(QStringLiteral("z.pdf"))));
    EXPECT_FALSE(form.IsPublished());
}

TEST(CertificateForm, TheProcessorsDocumentIsShownAndSavedAsHtmlOrPdf)
{
    BoxRig rig;
    PageRun run;
    // The processor is in place before the window is made and shown; showing then runs the
    // template once.
    WithRun withRun(run);
    TFormZertifikat form(nullptr, rig.options);
    form.show();
    ASSERT_TRUE(form.HasDocument());
    // An assertion, as the next lines index the first job.
    ASSERT_EQ(run.jobs.size(), 1u);
    EXPECT_EQ(run.jobs[0].Template, CertificateTemplateOf(rig.options));
    EXPECT_FALSE(run.jobs[0].CreateFiles) << "showing creates no files";
    EXPECT_TRUE(form.Browser().toPlainText().contains(QStringLiteral("Kalibrierschein 17")));
    for (const char *name : Outputs)
        EXPECT_TRUE(form.Action(QString::fromLatin1(name)).isEnabled()) << name;
    EXPECT_FALSE(form.IsPublished());

    const QString html = rig.folder.filePath(QStringLiteral("Zertifikat.htm"));
    // Saving as HTML runs the template a second time, now with CreateFiles and the target name, so
    // the processor itself writes the file.
    form.SaveHtml(html);
    EXPECT_TRUE(run.jobs.back().CreateFiles);
    EXPECT_EQ(run.jobs.back().Target, html);
    EXPECT_TRUE(run.data.contains(QStringLiteral("Zertifikat.htm"))) << "the data names the output file";
    EXPECT_TRUE(QFile::exists(html));
    EXPECT_TRUE(form.IsPublished());

    // The first window already counts as published, so the PDF needs a fresh one to show that
    // SavePdf sets the state by itself.
    TFormZertifikat second(nullptr, rig.options);
    second.show();
    const QString pdf = rig.folder.filePath(QStringLiteral("Zertifikat.pdf"));
    second.SavePdf(pdf);
    // Every PDF file starts with these five bytes, so this tells a real PDF from HTML saved under
    // that name.
    EXPECT_EQ(Head(pdf, 5), QByteArray("%PDF-"));
    EXPECT_FALSE(run.jobs.back().CreateFiles) << "the PDF is made from the shown document";
    EXPECT_TRUE(second.IsPublished());
}

TEST(CertificateForm, AnOpenedTemplateIsRunAndStoredInTheOptions)
{
    BoxRig rig;
    PageRun run;
    WithRun withRun(run);
    TFormZertifikat form(nullptr, rig.options);
    form.show();
    EXPECT_FALSE(form.Dirty());
    form.OpenTemplate(QStringLiteral("/vorlagen/eigen.htm"));
    EXPECT_TRUE(form.Dirty());
    EXPECT_EQ(run.jobs.back().Template, QStringLiteral("/vorlagen/eigen.htm"));
    EXPECT_EQ(rig.options.CalFile, QStringLiteral("/vorlagen/eigen.htm"));
    // The value is read through a separate registry object, so this checks what was stored and not
    // the copy in the options.
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant\\Calib"), false));
    EXPECT_EQ(reg.GetString(QStringLiteral("File"), QString()), QStringLiteral("/vorlagen/eigen.htm"));
    // This window is never shown: the stored template is known from its construction on.
    TFormZertifikat next(nullptr, rig.options);
    EXPECT_EQ(next.Template(), QStringLiteral("/vorlagen/eigen.htm"));
}
