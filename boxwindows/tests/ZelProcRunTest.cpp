// The certificate made by the template processor's class, created through its registration.
#include "boxwindows/Calib.ZelProcRun.h"
#include "boxwindows/Form_Zertifikat.h"
#include "boxwindows/tests/BoxRig.h"
#include "foundation/base/PropList.h"
#include "foundation/com/InProc.Registry.h"
#include "foundation/com/ZelProc.Intf.h"
#include "foundation/xml/XmlDom.h"
#include "testsupport/Caught.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

std::string S(const QString &text)
{
    return text.toStdString();
}

QString WriteTemplate(const QTemporaryDir &dir, const QString &content)
{
    const QString fileName = dir.filePath(QStringLiteral("zertifikat.htm"));
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><head>"
                              "<title>Zertifikat</title></head><body>%1</body></html>")
                   .arg(content)
                   .toUtf8());
    return fileName;
}

struct WithRun
{
    explicit WithRun(ITemplateRun &run) { SetTemplateRun(&run); }
    ~WithRun() { SetTemplateRun(nullptr); }
};

} // namespace

TEST(ZelProcRun, WithoutTheRegisteredClassTheCertificateFailsWithTheReason)
{
    TZelProcRun run;
    TTemplateJob job;
    job.Template = QStringLiteral("/vorlagen/zertifikat.htm");
    EXPECT_EQ(S(Caught<EInProcError>([&] { run.Run(job); }).message()),
              "Die Klasse \"Velmora.ZelProc\" ist nicht registriert");
}

TEST(ZelProcRun, TheCertificateWindowShowsAndSavesTheProcessorsDocument)
{
    QTemporaryDir dir;
    BoxRig rig;
    RegisterServer(QStringLiteral(MORV_VELMORA_LIBRARY));
    rig.options.CalFile = WriteTemplate(dir, QStringLiteral("<h1 zel:content=\"concat('Kalibrierschein ', "
                                                            "/source/Data/Num)\">x</h1>"));
    TZelProcRun run;
    WithRun with(run);
    TFormZertifikat form(nullptr, rig.options);
    form.PropList().Add(QStringLiteral("Num"), QStringLiteral("Nummer"), QStringLiteral("17"));

    form.Run(false);
    EXPECT_TRUE(form.HasDocument());
    EXPECT_TRUE(form.Browser().toPlainText().contains(QStringLiteral("Kalibrierschein 17")))
        << S(form.Browser().toPlainText());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).size() == 1) << "showing writes no file";

    const QString saved = dir.filePath(QStringLiteral("schein.htm"));
    form.SaveHtml(saved);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Kalibrierschein 17")));
}

TEST(ZelProcRun, ATemplateWithFailingRulesRaisesTheProcessorsSummary)
{
    RegisterServer(QStringLiteral(MORV_VELMORA_LIBRARY));
    QTemporaryDir dir;
    TZelProcRun run;
    TTemplateJob job;
    job.Template = WriteTemplate(dir, QStringLiteral("<h1 zel:content=\"concat(\">x</h1>"));
    EXPECT_EQ(S(Caught<Exception>([&] { run.Run(job); }).message()),
              "Bei der Ausführung ist ein Fehler aufgetreten");
}
