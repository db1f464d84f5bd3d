// The calibration certificate's data document, built from a box under test over a pseudo-terminal.
#include "box/service/Sensor.Service.h"
#include "boxwindows/Adjust.FormAdj.h"
#include "boxwindows/Calib.Certificate.h"
#include "boxwindows/tests/BoxRig.h"
#include "foundation/base/Global.h"
#include "foundation/base/PropList.h"
#include "foundation/xml/XmlDom.h"

#include <QPointer>

#include <utility>

#include <gtest/gtest.h>

namespace {
// Makes German the default locale for one scope, for the decimal comma and the German titles.
// Leaving the scope sets the C locale, whatever was in force before.
struct GermanLocale
{
    GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(QLocale::c()); }
};
} // namespace

TEST(CalibCertificate, TheDataDocumentHoldsIdentitiesEntriesRatedPairsAndTheNextDate)
{
    GermanLocale german;
    BoxRig rig(BoxRig::bkOlder);
    rig.older->SetVersion(71);
    QPointer<TFormAdjust> form = TFormSensor::New<TFormAdjust>(nullptr, *rig.windows);
    TSensorServer::Current().FormReady(form->Model());
    ASSERT_TRUE(WaitFor([&] { return form->Model().Online(); }, 10000));
    TAdjustModel &model = form->AdjustModel();
    model.FillTestIDs();

    TCertificateEntries entries;
    entries.Tester = QStringLiteral("Hanna Prüfer");
    entries.Number = QStringLiteral("17");
    entries.Temperature = QStringLiteral("21,5");
    entries.Humidity = QStringLiteral("100");
    entries.Note = QStringLiteral("Nach Reparatur");
    // The first two pairs deviate by 3.1 N and 2.9 N at the same reference. The third has a
    // reference of zero, for which no deviation in percent exists; it accounts for the "--"
    // expected below.
    const std::vector<TCalibPair> pairs{
        {richtKom, 2537, 100.0, 103.1}, {richtKom, 2537, 100.0, 102.9}, {richtKom, 0, 0.0, 2.0}};
    TPropList data;
    CertificateData(model, entries, pairs, QDate(2026, 12, 20), data);
    EXPECT_EQ(data.Value(QStringLiteral("Temp")), QStringLiteral("21,5 °C"));
    EXPECT_EQ(data.Value(QStringLiteral("Humid")), QStringLiteral("100")) << "100 % is no humidity";
    // A day in December gives January of the year after next, so the next date is more than twelve
    // months away and falls on the first of a month.
    EXPECT_EQ(data.Value(QStringLiteral("Next")), QStringLiteral("01.01.28"));
    EXPECT_EQ(data.Find(QStringLiteral("Cal.Sensor")), nullptr) << "no reference box";

    const std::unique_ptr<TDomDocument> document = CertificateDocument(data);
    const QString xml = QString::fromUtf8(document->Xml());
    for (const char *part :
         {"<Report", "<Sensor title=\"Sensor ID:\">0258.0412.A<ID>258</ID>",
          "<Tester title=\"Prüfer:\">Hanna Prüfer</Tester>", "<Num title=\"Nummer\">17</Num>",
          "<Note title=\"Bemerkungen\">Nach Reparatur</Note>", "<Eval title=\"Bewertung\">not ok</Eval>",
          "<Eval title=\"Bewertung\">ok</Eval>", "<Var title=\"Abweichung\">--</Var>"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(part))) << part << "\n" << xml.toStdString();
    // One element for each pair; the open tag is counted without its bracket, so attributes do not
    // matter.
    EXPECT_EQ(xml.count(QStringLiteral("<Items")), 3) << xml.toStdString();
    // The form uses the rig's windows, so it goes before the rig does.
    delete form.data();
}

TEST(CalibCertificate, TheTemplateIsTheStoredOneElseTheExamplesOneInTheLanguageElseTheGermanOne)
{
    BoxRig rig;
    // The install folder is global; the old value is kept here and put back at the end.
    const QString installed = std::exchange(InstallFolder, QStringLiteral("/opt/morvellant"));
    const QString examples = QStringLiteral("/opt/morvellant/Examples/");
    // Italian has no template of its own and shows the fall back to the German one.
    const struct
    {
        QLocale::Language language;
        const char *file;
    } cases[] = {{QLocale::German, "Kalibrierung.htm"},
                 {QLocale::English, "Calibration.htm"},
                 {QLocale::French, "Etalonnage.htm"},
                 {QLocale::Italian, "Kalibrierung.htm"}};
    for (const auto &c : cases) {
        QLocale::setDefault(QLocale(c.language));
        EXPECT_EQ(CertificateTemplateOf(rig.options), examples + QString::fromLatin1(c.file)) << c.file;
    }
    // The default locale is still Italian from the last case, so the path below can only come from
    // the stored option.
    rig.options.CalFile = QStringLiteral("/vorlagen/eigen.htm");
    EXPECT_EQ(CertificateTemplateOf(rig.options), QStringLiteral("/vorlagen/eigen.htm"));
    QLocale::setDefault(QLocale::c());
    InstallFolder = installed;
}
