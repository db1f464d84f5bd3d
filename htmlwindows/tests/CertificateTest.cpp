// The calibration certificate: the HTML window of the calibration window's data, its processor created
// through the registration of the built library.
#include "box/service/Sensor.Service.h"
#include "boxwindows/Adjust.FormCal.h"
#include "boxwindows/Calib.Certificate.h"
#include "boxwindows/tests/BoxRig.h"
#include "foundation/base/PropList.h"
#include "foundation/com/InProc.Registry.h"
#include "foundation/registry/Registry.h"
#include "htmlwindows/Form_Zertifikat.h"
#include "htmlwindows/tests/HtmlTemplateFile.h"
#include "templateproc/browser/BrowserUtils.WebBrowser.h"
#include "templateproc/browser/BrowserUtils.h"
#include "templateproc/browser/tests/EngineTestSetup.h"
#include "testsupport/Caught.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"
#include "ui/tests/Screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The registry key behind the calibration options: the tests read the stored template path from
// its value "File" and preset the certificate number in "Number".
const QString CalibKey = QStringLiteral("Software\\Quarnetix\\Morvellant\\Calib");

// The certificate's number and tester as the template shows them.
const QString NumberedCertificate =
    QStringLiteral("<h1 zel:content=\"concat('Kalibrierschein ', /source/Data/Num)\">x</h1>"
                   "<p zel:content=\"concat('Prüfer: ', /source/Data/Tester)\">t</p>");

// The argument "-" makes pdftotext write to standard output, so no text file is left behind. If
// the tool is not installed, the expectation fails and the text is empty.
QString PdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Runs work with the shown certificate once it is the modal window; it is then closed unless work did.
void OnCertificate(const std::function<void(TFormZertifikat &form)> &work)
{
    // On the heap because it must outlive this call: the caller opens the modal window only
    // afterwards, and the timer then ticks inside that window's event loop until it finds the
    // certificate.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work] {
        auto *form = qobject_cast<TFormZertifikat *>(QApplication::activeModalWidget());
        if (!form)
            return;
        // Stopped before work runs: an event loop inside work would otherwise let the timer tick
        // again and start work a second time.
        timer->stop();
        // Deferred, because this lambda and its captured work belong to the timer's connection and
        // are still in use.
        timer->deleteLater();
        // Work may close the window, which can delete it; the guard then reads null instead of
        // dangling.
        const QPointer<TFormZertifikat> guard(form);
        work(*form);
        if (guard && guard->isVisible())
            guard->reject();
    });
    timer->start();
}

// The program's window "Certif": the certificate as a modal window of a form manager.
struct ProgramCertificate
{
    explicit ProgramCertificate(TOptions &options)
    {
        // The manager gets the address of main, and the factory below holds options by reference,
        // so both have to live as long as the manager.
        TFormManager::Create(QStringLiteral("Main"), &main,
                             QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
        TFormManager::Instance()
            ->AddForm(
                QStringLiteral("Certif"),
                [&options](QWidget *owner) -> QWidget * { return new TFormZertifikat(owner, options); },
                false)
            .SetModal(true);
    }
    // Members are destroyed after this body, so the manager is gone before main is.
    ~ProgramCertificate() { TFormManager::Free(); }
    QWidget main;
};

} // namespace

// Nothing registers the library here, so the constructor itself throws while it creates the
// processor.
TEST(Certificate, WithoutTheRegisteredProcessorTheWindowFailsWithTheReason)
{
    ASSERT_TRUE(HeadlessEngineReady());
    BoxRig rig;
    EXPECT_EQ(S(Caught<EInProcError>([&] { TFormZertifikat form(nullptr, rig.options); }).message()),
              "Die Klasse \"Velmora.ZelProc\" ist nicht registriert");
}

// The template starts as the stored one or the examples' one; one the user opens is run and stored.
TEST(Certificate, AnOpenedTemplateIsRunAndStoredInTheOptions)
{
    BoxRig rig;
    RegisterServer(QStringLiteral(MORV_VELMORA_LIBRARY));
    QTemporaryDir dir;
    {
        // With no template stored yet, the path has to come from the examples folder.
        TFormZertifikat form(nullptr, rig.options);
        EXPECT_EQ(form.Template(), CertificateTemplateOf(rig.options));
        EXPECT_TRUE(form.Template().endsWith(QStringLiteral("/Examples/Kalibrierung.htm")))
            << S(form.Template());
        EXPECT_EQ(form.objectName(), QStringLiteral("Certif"));
    }
    const QString own =
        WriteTemplate(dir, QStringLiteral("eigen.htm"), QStringLiteral("Zertifikat"), NumberedCertificate);
    TFormZertifikat form(nullptr, rig.options);
    // Added before OpenTemplate, whose run turns the entry into /source/Data/Num; the template's
    // concat then yields "Kalibrierschein 17".
    form.CertificateData().Add(QStringLiteral("Num"), QStringLiteral("Nummer"), QStringLiteral("17"));
    // The constructor's own choice of a template does not count as a change by the user.
    EXPECT_FALSE(form.Dirty());
    form.OpenTemplate(own);
    EXPECT_TRUE(form.Dirty());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kalibrierzertifikat [%1]").arg(own));
    // The window is never shown in this test, so the text can only come from the run that
    // OpenTemplate started.
    EXPECT_TRUE(WaitFor(
        [&] { return form.WebBrowser().HtmlText().contains(QStringLiteral("Kalibrierschein 17")); }, 20000));
    EXPECT_EQ(rig.options.CalFile, own);
    // Read from the registry itself: CalFile alone would not tell whether the options were saved.
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey(CalibKey, false));
    EXPECT_EQ(reg.GetString(QStringLiteral("File"), QString()), own);
    EXPECT_EQ(TFormZertifikat(nullptr, rig.options).Template(), own);
}

// The calibration window of a box issues its numbered certificate through the program's window "Certif":
// the PDF holds the number and the tester, and the number is used up.
TEST(Certificate, TheCalibrationWindowIssuesANumberedCertificateAsPdf)
{
    BoxRig rig(BoxRig::bkOlder);
    rig.older->SetVersion(71);
    RegisterServer(QStringLiteral(MORV_VELMORA_LIBRARY));
    {
        // Preset before the calibration window is made, so that its certificate gets the number 17
        // the later checks look for.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(CalibKey, true));
        reg.WriteInteger(QStringLiteral("Number"), 17);
    }
    QTemporaryDir dir;
    // Set in the options rather than on the window, because the certificate window is created by
    // the manager's factory and takes its starting template from there.
    rig.options.CalFile = WriteTemplate(dir, QStringLiteral("zertifikat.htm"), QStringLiteral("Zertifikat"),
                                        NumberedCertificate);
    ProgramCertificate program(rig.options);
    QPointer<TFormCalib> form = TFormSensor::New<TFormCalib>(nullptr, *rig.windows);
    form->show();
    TSensorServer::Current().FormReady(form->Model());
    ASSERT_TRUE(WaitFor([&] { return form->Model().Online(); }, 10000));
    form->FillTestValues();
    form->ComboWorker().setCurrentText(QStringLiteral("Hanna Prüfer"));

    const QString pdf = dir.filePath(QStringLiteral("Zertifikat 17.pdf"));
    QString caption;
    bool saved = false;
    // Has to be set up before ShowCertificate, which returns only after the modal certificate is
    // closed. The references to the locals stay valid, as the work runs during that call.
    OnCertificate([&](TFormZertifikat &certificate) {
        caption = certificate.windowTitle();
        // The page is drawn asynchronously; waiting for its frames keeps the screenshot from
        // catching an empty view.
        EXPECT_TRUE(FramesDrawn(certificate.WebBrowser().Browser()));
        Keep(certificate, "Certif");
        saved = certificate.SavePdf(pdf);
    });
    form->ShowCertificate();
    EXPECT_EQ(caption, QStringLiteral("Kalibrierzertifikat [%1]").arg(rig.options.CalFile));
    // Stays false as well when the work never ran, so the PDF is read only if it was written.
    ASSERT_TRUE(saved);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Kalibrierschein 17"))) << S(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Prüfer: Hanna Prüfer"))) << S(text);
    // Using the number up does not move this window on to 18: it still reports the 17 it issued.
    EXPECT_TRUE(form->NumberUsed());
    EXPECT_EQ(form->Number(), 17);
    EXPECT_EQ(TFormManager::Instance()->FormLook(QStringLiteral("Certif")).Form(), nullptr)
        << "the window goes after use";
    form->ActionClose()->trigger();
    // Closing deletes the window, which the QPointer shows by turning null.
    ASSERT_TRUE(WaitFor([&] { return form.isNull(); }));
}
