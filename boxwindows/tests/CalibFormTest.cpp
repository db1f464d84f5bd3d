// The calibration window against a box under test and a reference box played by the fake box, and against
// a single box for the list, the certificate number and the XML export.
#include "app/limits/Form_EditNote.h"
#include "app/limits/Frame_Prop.h"
#include "app/main/Main.Form.h"
#include "box/protocol/Sensor.Types.h"
#include "box/service/Sensor.Service.h"
#include "boxwindows/Adjust.FormCal.h"
#include "boxwindows/BoxWindows.Forms.h"
#include "boxwindows/Calib.CertificateForm.h"
#include "boxwindows/tests/BoxMemory.h"
#include "boxwindows/tests/RecordingPlugIns.h"
#include "boxwindows/tests/TwoBoxRig.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/PropList.h"
#include "foundation/registry/IniFilesX.h"
#include "foundation/registry/Registry.h"
#include "foundation/xml/XmlDom.h"
#include "measurement/Rule.Types.h"
#include "richtext/RtfPlainText.h"
#include "testsupport/Caught.h"
#include "ui/controls/FormManager.h"
#include "ui/tests/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {
// The tests write here before they open the window. The rig must exist by then, because it
// provides the temporary hives that receive the values.
const QString CalibKey = QStringLiteral("Software\\Quarnetix\\Morvellant\\Calib");

// Returns before the box is online, so a test that needs the box waits for the model first. The
// window has no owner and destroys itself when closed by its action; callers therefore hold it in
// a QPointer.
TFormCalib *Open(TBoxWindows &windows)
{
    auto *form = TFormSensor::New<TFormCalib>(nullptr, windows);
    form->show();
    TSensorServer::Current().FormReady(form->Model());
    return form;
}

// A single older box under test with valid sensor data; no reference box.
struct OneBoxRig : BoxRig
{
    OneBoxRig() : BoxRig(bkOlder) { older->SetVersion(71); }
};

// The cast is unchecked: the name must be that of a push button.
QPushButton &Button(TFormCalib &form, const char *name)
{
    return static_cast<QPushButton &>(form.Control(QString::fromLatin1(name)));
}

bool Near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// Waits until both displays show the boxes' forces and are steady.
bool Settled(TFormCalib &form, double ist, double soll)
{
    // The values are checked together with the state, since the displays can also be steady on the
    // previous force. The tolerance of 0.05 N is less than one raw step of 1/16 N, so a
    // neighbouring raw value does not pass.
    return WaitFor(
        [&] {
            return Near(form.MesswertDUT().Messwert(), ist, 0.05) &&
                   Near(form.MesswertRef().Messwert(), soll, 0.05) && form.State() == csStabil;
        },
        15000);
}

// The columns are reference, measured value, difference, difference in percent and rating, in this
// order.
QStringList RowTexts(const QTreeWidgetItem &row)
{
    QStringList texts;
    for (int column = 0; column < row.columnCount(); ++column)
        texts << row.text(column);
    return texts;
}

// The delete action works on the current row. An index past the end gives a null item and selects
// nothing.
void Select(TFormCalib &form, int index)
{
    form.MessList().setCurrentItem(form.MessList().topLevelItem(index));
}

// Runs work with the modal window of class W once it is shown; the window is then cancelled unless work
// closed it.
template <class W>
void OnModal(const std::function<void(W &form)> &work)
{
    // Call this before the code that opens the window: that code blocks in the window's own event
    // loop, and the timer fires inside it. The timer has no owner and deletes itself once it has
    // found its window; until then it keeps polling.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // The work is copied into the timer, but what it captured by reference is not, so those
    // variables must live until the window is closed.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work] {
        // Another modal window on top does not match the class, and the timer simply tries again
        // at the next tick.
        auto *form = dynamic_cast<W *>(QApplication::activeModalWidget());
        if (!form)
            return;
        // Stopped before the work starts, because the work may run an event loop of its own, and a
        // further tick would then find the same window and run the work again.
        timer->stop();
        timer->deleteLater();
        // The work may close the window or even destroy it, so it is looked at afterwards only
        // through the guard.
        const QPointer<W> guard(form);
        work(*form);
        if (guard && guard->isVisible())
            guard->reject();
    });
    timer->start();
}

// The certificate window of the program as the calibration window sees it: it keeps the data it is given
// and issues the certificate by writing that data as the certificate's document.
class TestCertificate : public QDialog, public ICertificateForm
{
public:
    explicit TestCertificate(QWidget *owner) : QDialog(owner) {}

    // Handed out by reference: the calibration window fills the very list that the test reads and
    // that SaveHtml writes.
    TPropList &CertificateData() override { return Data; }
    bool CertificatePublished() const override { return Published; }

    void SaveHtml(const QString &fileName)
    {
        CertificateDocument(Data)->Save(fileName);
        // Set after the document is written and before the window closes, because the calibration
        // window can ask for it as soon as the modal call returns.
        Published = true;
        accept();
    }

    TPropList Data;
    bool Published = false;
};

void OnCertificate(const std::function<void(TestCertificate &form)> &work)
{
    OnModal<TestCertificate>(work);
}

// The modal window "Certif" of the test, in a form manager of its own while there is none.
struct WithCertificate
{
    WithCertificate()
    {
        // A test with the main window already has a form manager, and the certificate window is
        // then added to that one.
        if (!TFormManager::Instance()) {
            TFormManager::Create(QStringLiteral("Main"), &main,
                                 QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
            ownManager = true;
        }
        const TFormLook::TFormClass certificate = [](QWidget *owner) -> QWidget * {
            return new TestCertificate(owner);
        };
        TFormManager &manager = *TFormManager::Instance();
        TFormLook *look = manager.TryFindLook(QStringLiteral("Certif"));
        // If "Certif" is registered already, its entry is kept and only the class of the window it
        // creates is replaced.
        if (!look)
            look = &manager.AddForm(QStringLiteral("Certif"), certificate, false);
        look->FormClass = certificate;
        // OnModal finds its window as the active modal one, so the certificate must open modally.
        look->SetModal(true);
    }
    ~WithCertificate()
    {
        // A manager that was there before is left alone. The own one is freed while its main
        // widget still exists, as members are destroyed after this body.
        if (ownManager)
            TFormManager::Free();
    }
    QWidget main;
    bool ownManager = false;
};
} // namespace

// Goes through a whole series with two boxes: a bad pair is taken and deleted, three good ones
// follow, and the date is written to the box under test. Each step also checks which buttons are
// released, since the certificate has to wait for the date.
TEST(CalibForm, PairsAreTakenRatedAndTheClosedSeriesWritesTheCalibrationDate)
{
    TwoBoxRig rig;
    // Eight testers fill the history, so that the new one added below has to push out the oldest,
    // P7.
    WriteTesterHistory({"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7"});
    rig.mainRaw = 1650; // 103.1 N against 100 N: 3.1 N and 3.1 % off
    QPointer<TFormCalib> form = Open(*rig.windows);
    // Both boxes must be online, since a pair needs a force from each of them.
    ASSERT_TRUE(WaitFor([&] { return form->AdjustModel().RefOnline() && form->Model().Online(); }, 10000));
    EXPECT_EQ(form->ComboWorker().currentText(), QStringLiteral("P0")) << "the newest tester";
    EXPECT_TRUE(WaitFor([&] {
        return form->Control(QStringLiteral("StaticKalDat")).property("text").toString() ==
               DatumToStr(form->Model().CalibDate(), false);
    })) << "the identity is shown once the box is online";
    ASSERT_TRUE(Settled(*form, 103.125, 100.0));
    EXPECT_TRUE(Near(form->MesswertAux().Messwert(), 3.125, 0.01)) << "the difference follows both values";
    EXPECT_TRUE(Button(*form, "ButtonEnter").isEnabled());
    Keep(*form, "Calib-Stabil");
    QTest::mouseClick(&Button(*form, "ButtonEnter"), Qt::LeftButton);
    ASSERT_EQ(form->MessList().topLevelItemCount(), 1);
    EXPECT_EQ(RowTexts(*form->MessList().topLevelItem(0)),
              (QStringList{"100 N", "103.1 N", "3.1 N", "3.1 %", "not ok"}));
    // The pair keeps the raw value beside the force: 1650 / 16 gives 103.125 N, shown as 103.1 N.
    EXPECT_EQ(form->Pairs()[0].Rohwert(), 1650);
    EXPECT_EQ(form->State(), csDone);
    // The bad pair has to go, because a series holding one is not valid however many good pairs it
    // has.
    Select(*form, 0);
    form->Action(QStringLiteral("ActionDelete")).trigger();
    EXPECT_EQ(form->MessList().topLevelItemCount(), 0);
    EXPECT_FALSE(form->Action(QStringLiteral("ActionDelete")).isEnabled()) << "nothing selected";

    // Sixteen raw steps make one newton: the pairs are 200 N against 200 N, 300.625 N against 300
    // N and 402.5 N against 400 N.
    const int raws[][2] = {{3200, 3200}, {4810, 4800}, {6440, 6400}};
    for (const auto &[ist, soll] : raws) {
        rig.mainRaw = ist;
        rig.refRaw = soll;
        ASSERT_TRUE(Settled(*form, ist / 16.0, soll / 16.0)) << soll;
        // Asked before each pair is taken, thus with none, one and two pairs in the list; the
        // third one completes the series.
        EXPECT_FALSE(form->IsSeriesValid());
        QTest::mouseClick(&Button(*form, "ButtonEnter"), Qt::LeftButton);
    }
    EXPECT_EQ(RowTexts(*form->MessList().topLevelItem(2)),
              (QStringList{"400 N", "402.5 N", "2.5 N", "0.6 %", "ok"}));
    EXPECT_TRUE(form->IsSeriesValid());
    EXPECT_EQ(form->StatusPanel().text(), QStringLiteral("Bereit zum Kalibrieren"));
    EXPECT_TRUE(Button(*form, "ButtonSet").isEnabled());
    EXPECT_FALSE(Button(*form, "ButtonPreview").isEnabled()) << "no certificate before the date is written";
    Keep(*form, "Calib-Ready");

    form->ComboWorker().setCurrentText(QStringLiteral("Hanna Prüfer"));
    // The box may have received configuration writes before this point, so the test compares the
    // growth and not the total.
    const auto writesBefore = ConfigWrites(rig.box).size();
    QTest::mouseClick(&Button(*form, "ButtonSet"), Qt::LeftButton);
    // The write runs as a task of the model; the box's requests are read once no task is pending.
    ASSERT_TRUE(WaitFor([&] { return form->CalibState() == calEnd && form->Model().PendingTasks() == 0; }));
    EXPECT_EQ(form->StatusPanel().text(), QStringLiteral("Fertig"));
    TDatum today;
    DateToDatum(QDate::currentDate(), today);
    EXPECT_EQ(form->Control(QStringLiteral("StaticKalDat")).property("text").toString(),
              DatumToStr(today, false));
    const auto writes = ConfigWrites(rig.box);
    ASSERT_EQ(writes.size(), writesBefore + 1);
    // Compares parameter and index alone; the value bytes depend on the current day.
    EXPECT_EQ(writes.back().substr(0, 4), "6/0=") << writes.back();
    EXPECT_EQ(ReadTesterHistory(), (QStringList{"Hanna Prüfer", "P0", "P1", "P2", "P3", "P4", "P5", "P6"}))
        << "at most 8 testers, the newest first";
    EXPECT_TRUE(Button(*form, "ButtonPreview").isEnabled());
    Keep(*form, "Calib-Fertig");

    QTest::mouseClick(&Button(*form, "ButtonNew"), Qt::LeftButton);
    EXPECT_EQ(form->MessList().topLevelItemCount(), 0);
    EXPECT_EQ(form->CalibState(), calNew);
    form->ActionClose()->trigger();
    // The window is destroyed later from the event loop, not within the trigger, so the test waits
    // for the pointer to become null.
    EXPECT_TRUE(WaitFor([&] { return form.isNull(); }));
}

// Works on the list alone: the pairs are filled in as test values, so no reference box is needed.
// The first half edits one reference, the second deletes pairs until none is left.
TEST(CalibForm, ACorrectedReferenceIsRatedAgainAndOnlyThreeGoodPairsMakeASeries)
{
    OneBoxRig rig;
    QPointer<TFormCalib> form = Open(*rig.windows);
    ASSERT_TRUE(WaitFor([&] { return form->Model().Online(); }, 10000));
    form->FillTestValues();
    ASSERT_EQ(form->MessList().topLevelItemCount(), 8);
    EXPECT_EQ(RowTexts(*form->MessList().topLevelItem(7)),
              (QStringList{"1750 N", "1747 N", "-3 N", "-0.2 %", "ok"}));
    EXPECT_TRUE(form->IsSeriesValid());
    EXPECT_EQ(form->Control(QStringLiteral("StaticSensor")).property("text").toString(),
              IdToStr(TId{258, 'A', 1, 412}, true));
    EXPECT_TRUE(form->Action(QStringLiteral("ActionPreview")).isEnabled());
    Keep(*form, "Calib-Testwerte");

    // This reference is used through all the edits below, so it relies on an edit keeping the
    // row's item instead of building the list anew.
    QTreeWidgetItem &first = *form->MessList().topLevelItem(0);
    // Each input starts from the result of the one before. "abc" is no number and "2600" is
    // refused, so both leave 90 N, while -500 N and 2500 N are taken. "100,1" is read with a
    // decimal comma and is good again against the measured 99.9 N.
    const struct
    {
        const char *typed;
        double soll;
        const char *rating;
    } edits[] = {
        {"90", 90.0, "not ok"},     {"abc", 90.0, "not ok"},    {"2600", 90.0, "not ok"},
        {"-500", -500.0, "not ok"}, {"2500", 2500.0, "not ok"}, {"100,1", 100.1, "ok"},
    };
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.typed);
        // Setting the text makes the tree report a changed item, as it does when a user finishes
        // editing the cell.
        first.setText(0, QString::fromLatin1(edit.typed));
        EXPECT_EQ(form->Pairs()[0].Sollwert(), edit.soll);
        EXPECT_EQ(first.text(0), form->Pairs()[0].SollText()) << "the row is shown again";
        EXPECT_EQ(first.text(4), QString::fromLatin1(edit.rating));
        // The other seven pairs are good, so this one alone decides whether the series is valid.
        EXPECT_EQ(form->IsSeriesValid(), QLatin1String(edit.rating) == QLatin1String("ok"));
    }

    // Removes the second row six times, which leaves the first and the last pair. After each
    // deletion both displays go back to the last pair in the list.
    while (form->MessList().topLevelItemCount() > 2) {
        Select(*form, 1);
        form->Action(QStringLiteral("ActionDelete")).trigger();
        EXPECT_EQ(form->MesswertRef().Zuletzt(), form->Pairs().back().Sollwert());
        EXPECT_EQ(form->MesswertDUT().Zuletzt(), form->Pairs().back().Istwert());
    }
    EXPECT_EQ(form->Pairs()[1].Sollwert(), 1750.0) << "the pair after the deleted one moved up";
    EXPECT_FALSE(form->IsSeriesValid()) << "two good pairs";
    // Deletes the remaining two from the top, so that the list and the pairs behind it run empty
    // together.
    for (int i = 0; i < 2; ++i) {
        Select(*form, 0);
        form->Action(QStringLiteral("ActionDelete")).trigger();
    }
    EXPECT_EQ(form->MessList().topLevelItemCount(), 0);
    EXPECT_TRUE(form->Pairs().empty());
    delete form.data();
}

// Follows the certificate number through three cases: a certificate that is only looked at, one
// that is published, and one published under a number typed by hand.
TEST(CalibForm, APublishedCertificateUsesUpItsNumberAndTheNextSeriesProposesTheFollowingOne)
{
    OneBoxRig rig;
    {
        // The number is stored before the window opens, which then proposes it as it stands. The
        // scope closes the key first.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(CalibKey, true));
        reg.WriteInteger(QStringLiteral("Number"), 17);
    }
    WithCertificate certificateWindow;
    QPointer<TFormCalib> form = Open(*rig.windows);
    ASSERT_TRUE(WaitFor([&] { return form->Model().Online(); }, 10000));
    EXPECT_EQ(form->Entry(QStringLiteral("Nummer")), QStringLiteral("17"));
    form->FillTestValues();
    form->SetEntry(QStringLiteral("Temperatur / °C"), QStringLiteral("21"));
    form->ComboWorker().setCurrentText(QStringLiteral("Hanna Prüfer"));

    // Looked at only: the number stays free.
    QString tester, temperature;
    qsizetype items = 0;
    // The lambda copies the values out while the certificate window is alive; it is gone once
    // ShowCertificate returns.
    OnCertificate([&](TestCertificate &certificate) {
        tester = certificate.Data.Value(QStringLiteral("Tester"));
        temperature = certificate.Data.Value(QStringLiteral("Temp"));
        items =
            QString::fromUtf8(CertificateDocument(certificate.Data)->Xml()).count(QStringLiteral("<Items"));
    });
    // Blocks until OnModal has cancelled the certificate window, so the copies are complete in the
    // next line.
    form->ShowCertificate();
    EXPECT_EQ(tester, QStringLiteral("Hanna Prüfer"));
    EXPECT_EQ(temperature, QStringLiteral("21 °C"));
    EXPECT_EQ(items, 8);
    EXPECT_FALSE(form->NumberUsed());
    form->ActionNew().trigger();
    EXPECT_EQ(form->Entry(QStringLiteral("Nummer")), QStringLiteral("17"));

    const QString html = rig.folder.filePath(QStringLiteral("Zertifikat.htm"));
    // A new series starts with an empty list, so the test values are filled in again before each
    // certificate.
    const auto publish = [&] {
        form->FillTestValues();
        OnCertificate([&](TestCertificate &certificate) { certificate.SaveHtml(html); });
        form->ShowCertificate();
    };
    publish();
    EXPECT_TRUE(QFile::exists(html));
    EXPECT_TRUE(form->NumberUsed());
    EXPECT_EQ(form->Number(), 17);
    form->ActionNew().trigger();
    EXPECT_EQ(form->Entry(QStringLiteral("Nummer")), QStringLiteral("18"));
    // Stays open to the end: each read fetches the current value, so the same object later sees
    // the 40 stored on closing.
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey(CalibKey, false));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("Number"), 0), 17) << "the used number is stored";

    // A number typed over the proposal is the one a published certificate uses up; closing stores it.
    form->SetEntry(QStringLiteral("Nummer"), QStringLiteral("40"));
    publish();
    form->ActionClose()->trigger();
    ASSERT_TRUE(WaitFor([&] { return form.isNull(); }));
    EXPECT_EQ(reg.GetInteger(QStringLiteral("Number"), 0), 40);
}

// Without the program's window "Certif" the certificate fails with the reason and uses up no number.
TEST(CalibForm, WithoutTheProgramsCertificateWindowTheCertificateFailsWithTheReason)
{
    // Nothing here registers a window "Certif", unlike the tests that use WithCertificate.
    OneBoxRig rig;
    QPointer<TFormCalib> form = Open(*rig.windows);
    ASSERT_TRUE(WaitFor([&] { return form->Model().Online(); }, 10000));
    form->FillTestValues();
    // The exception leaves ShowCertificate before a certificate exists, which is why the number
    // stays unused.
    EXPECT_EQ(
        Caught<Exception>([&] { form->ShowCertificate(); }).message().toStdString(),
        "Das Kalibrierzertifikat kann nicht erstellt werden: Das Programm hat kein Fenster \"Certif\" für "
        "Zertifikate.");
    EXPECT_FALSE(form->NumberUsed());
    delete form.data();
}

// Compares the exported file with the test values, the entries typed here and the stored remark.
TEST(CalibForm, TheXmlExportHoldsIdentitiesEntriesRemarkAndEveryPairWithItsRawValue)
{
    OneBoxRig rig;
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(CalibKey, true));
        // Stored as rich text, while the export holds the plain words without the formatting.
        reg.WriteString(QStringLiteral("Note"), QStringLiteral("{\\rtf1\\ansi Nach Reparatur\\par}"));
    }
    QPointer<TFormCalib> form = Open(*rig.windows);
    ASSERT_TRUE(WaitFor([&] { return form->Model().Online(); }, 10000));
    form->FillTestValues();
    // Typed without its unit; the export adds it and writes "45 %".
    form->SetEntry(QStringLiteral("Feuchte / %"), QStringLiteral("45"));
    // The ampersand has to appear in the file as an entity, or the XML would not be well formed.
    form->SetEntry(QStringLiteral("Kunde"), QStringLiteral("Tür & Tor"));
    const QString file = rig.folder.filePath(QStringLiteral("Sensor 412.xml"));
    form->ExportXml(file);
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    // Takes out the white space between elements, so the parts below match whatever the
    // indentation; text inside an element stays as it is.
    const QString xml = QString::fromUtf8(read.readAll())
                            .replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    for (const char *part :
         {"<Report", "<Sensor title=\"Sensor ID:\">0258.0412.A", "<Humid title=\"Feuchte / %\">45 %</Humid>",
          "<Client title=\"Kunde\">Tür &amp; Tor</Client>", "<Note>Nach Reparatur</Note>",
          "<Item><Raw>2537</Raw><Ref>100.1</Ref><Val>99.9</Val></Item>",
          "<Item><Raw>31653</Raw><Ref>1750</Ref><Val>1747</Val></Item>"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(part))) << part << "\n" << xml.toStdString();
    // One element for each of the eight test pairs.
    EXPECT_EQ(xml.count(QStringLiteral("<Item>")), 8);
    EXPECT_FALSE(xml.contains(QStringLiteral("<Next"))) << "the next date belongs to the certificate";
    delete form.data();
}

// Covers both ways out of the remark window: accepted after storing the text as the standard, and
// cancelled. No box needs to be online for this.
TEST(CalibForm, TheRemarkStartsAsTheStandardOneAndAStoredStandardReachesTheRegistry)
{
    OneBoxRig rig;
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(CalibKey, true));
        reg.WriteString(QStringLiteral("Note"), QStringLiteral("Wie immer"));
    }
    QPointer<TFormCalib> form = Open(*rig.windows);
    EXPECT_EQ(form->Remark(), QStringLiteral("Wie immer"));
    QString caption;
    // Saving makes the text the standard remark, and the OK button takes it over as the remark of
    // this calibration.
    OnModal<TFormEditNote>([&](TFormEditNote &note) {
        caption = note.windowTitle();
        note.SetText(QStringLiteral("Nach Reparatur"));
        note.ButtonSaveClick();
        note.ButtonOk()->click();
    });
    form->EditNote();
    EXPECT_EQ(caption, QStringLiteral("Bemerkungen zur Kalibrierung"));
    // The editor returns rich text, so the words are compared without their formatting; the next
    // check compares both remarks exactly.
    EXPECT_EQ(RtfToPlainText(form->Remark()), QStringLiteral("Nach Reparatur"));
    EXPECT_EQ(form->StandardRemark(), form->Remark());
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKey(CalibKey, false));
    EXPECT_EQ(reg.GetString(QStringLiteral("Note"), QString()), form->StandardRemark());

    // Cancelled: the remark stays.
    OnModal<TFormEditNote>([](TFormEditNote &note) { note.SetText(QStringLiteral("Verworfen")); });
    // The work changes the text but leaves the window open, so OnModal rejects it.
    form->EditNote();
    EXPECT_EQ(RtfToPlainText(form->Remark()), QStringLiteral("Nach Reparatur"));
    delete form.data();
}

// Opens a fresh window for each set of flags and looks at it before a series exists: one flag
// shows the test values, the other releases the certificate.
TEST(CalibForm, DebugFlagsOfferTheTestValuesAndReleaseTheCertificateBeforeTheDateIsWritten)
{
    OneBoxRig rig;
    const struct
    {
        TDebugFlags flags;
        bool test, preview;
    } cases[] = {{{}, false, false},
                 {{debugTestwerteAktivierung}, true, false},
                 {{debugKalibrierungFreigeben}, false, true}};
    for (const auto &c : cases) {
        // Set before the window is opened, so that the window starts with these flags.
        SetDebugFlags(c.flags);
        QPointer<TFormCalib> form = Open(*rig.windows);
        ASSERT_TRUE(WaitFor([&] { return form->Model().Online(); }, 10000));
        EXPECT_EQ(form->Action(QStringLiteral("ActionTest")).isVisible(), c.test);
        EXPECT_TRUE(
            WaitFor([&] { return form->Action(QStringLiteral("ActionPreview")).isEnabled() == c.preview; }));
        // The released certificate does not come from a finished series: the window is still in
        // its first state.
        EXPECT_EQ(form->CalibState(), calNew);
        delete form.data();
    }
    // The flags are global and would otherwise reach the tests that follow.
    SetDebugFlags({});
}

TEST(CalibForm, TheMainWindowsMenuOpensTheCalibrationWhoseCertificateIsTheProgramsWindow)
{
    TwoBoxRig rig;
    auto main = std::make_unique<TFormMain>(rig.options, QStringList{QStringLiteral("Morvellant")});
    ASSERT_TRUE(WaitFor([&] { return main->PendingIdleActions() == 0; }));
    // The rig's own windows work on the rig's measurement; these replace them and work on the main
    // window's.
    rig.windows = std::make_unique<TBoxWindows>(rig.options, main->Meas());
    TFormManager &manager = *TFormManager::Instance();
    RegisterBoxForms(manager, *rig.windows);
    // Comes after the main window, so a form manager exists and only the class of the certificate
    // window is set.
    WithCertificate certificateWindow;
    bool opened = false, managed = false, used = false;
    QPointer<TestCertificate> shown;
    // The calibration window opens modally.
    OnModal<TFormCalib>([&](TFormCalib &form) {
        opened = manager.FormLook(QStringLiteral("Calib")).Form() == &form;
        // Returning early lets OnModal close the window. The flags for the certificate then stay
        // false and the expectations at the end fail, instead of the test hanging.
        if (!WaitFor([&] { return form.Model().Online(); }, 10000))
            return;
        form.FillTestValues();
        // Armed inside the work of the outer window, because the certificate opens on top of the
        // calibration window.
        OnCertificate([&](TestCertificate &certificate) {
            shown = &certificate;
            managed = manager.FormLook(QStringLiteral("Certif")).Form() == &certificate;
            certificate.SaveHtml(rig.folder.filePath(QStringLiteral("Zertifikat.htm")));
        });
        // Blocks until the certificate window has closed, so the next line can ask whether the
        // number was used.
        QTest::mouseClick(&Button(form, "ButtonPreview"), Qt::LeftButton);
        used = form.NumberUsed();
        form.ActionClose()->trigger();
    });
    // Returns after the calibration window has closed; by then the work above has set all it
    // reports.
    main->Action(QStringLiteral("Kalibrierung"))->trigger();
    EXPECT_TRUE(opened) << "the window registered as \"Calib\"";
    EXPECT_TRUE(managed) << "the certificate is the window registered as \"Certif\"";
    EXPECT_TRUE(shown.isNull()) << "destroyed after use";
    EXPECT_TRUE(used);
    // The box windows work on the main window's measurement, so they are closed before it is
    // destroyed.
    CloseBoxWindows();
    main.reset();
}

// With the production-database plug-in connected, the database names the testers and customers to
// choose from and counts the certificates (the next one proposed, not to be typed over); a closed series
// waits for its export, which hands identities, entries and pairs over as a calibration and takes the
// certificate number the database gives, before the certificate is offered.
TEST(CalibForm, TheProductionDatabaseGivesTestersCustomersAndNumbersAndTakesTheCalibration)
{
    TwoBoxRig rig;
    RecordingPlugIns plugIns;
    plugIns.Production = true;
    // Both lists come unsorted, and the first ends with a line break: the window has to sort them
    // and must not offer an empty name.
    plugIns.Texts = {{woPerson, QStringLiteral("Zoe\nAnna\n")},
                     {woKunde, QStringLiteral("Kunde B\nKunde A")}};
    // The count of 41 leads to the proposed 42, while 77 is the number the database gives on
    // export; they differ so that the test can tell which one is shown.
    plugIns.Infos = {{woAnzahl, 41}, {woNummer, 77}};
    // The plug-ins are passed in on construction, so the rig's windows are replaced by new ones.
    rig.windows = std::make_unique<TBoxWindows>(rig.options, *rig.meas, &plugIns);
    QPointer<TFormCalib> form = Open(*rig.windows);
    QStringList testers;
    for (int i = 0; i < form->ComboWorker().count(); ++i)
        testers << form->ComboWorker().itemText(i);
    EXPECT_EQ(testers, (QStringList{QStringLiteral("Anna"), QStringLiteral("Zoe")}));
    EXPECT_EQ(form->Customers(), (QStringList{QStringLiteral("Kunde A"), QStringLiteral("Kunde B")}));
    EXPECT_EQ(form->Entry(QStringLiteral("Nummer")), QStringLiteral("42"))
        << "the count of the database plus one";
    // The first row of the entries is the number, with its value in the second column.
    EXPECT_FALSE(form->ValueList().item(0, 1)->flags() & Qt::ItemIsEditable);
    QPushButton &exportDb = Button(*form, "ButtonExportDB");
    EXPECT_TRUE(exportDb.isVisible());
    EXPECT_FALSE(exportDb.isEnabled());

    ASSERT_TRUE(WaitFor([&] { return form->Model().Online(); }, 10000));
    form->ComboWorker().setCurrentText(QStringLiteral("Anna"));
    form->FillTestValues();
    // The series is complete but not yet handed over; the export moves the state on to calEnd.
    EXPECT_EQ(form->CalibState(), calDone);
    ASSERT_TRUE(WaitFor([&] { return exportDb.isEnabled(); }));
    EXPECT_FALSE(Button(*form, "ButtonPreview").isEnabled()) << "no certificate before the export";
    Keep(*form, "Calib-Datenbank");
    // Drops the calls made while the window opened, leaving those of the export.
    plugIns.Calls.clear();
    QTest::mouseClick(&exportDb, Qt::LeftButton);
    // The calibration is appended first and its number asked for afterwards, so the data sent
    // still carries the proposed 42.
    EXPECT_EQ(plugIns.Calls, (QStringList{QStringLiteral("set 4 %1 %2").arg(waAppend).arg(woKalib),
                                          QStringLiteral("info 4 %1").arg(woNummer)}));
    TIniFileX sent;
    sent.SetText(plugIns.Sent.last());
    // The default "-" marks a missing key. The sections count from 00, so eight pairs end at
    // "Messung 07" and "Messung 08" does not exist.
    const auto value = [&](const char *section, const char *key) {
        return sent.ReadString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("-"));
    };
    EXPECT_EQ(value("Calib", "CalibNo"), QStringLiteral("42"));
    EXPECT_EQ(value("Lookup", "Person"), QStringLiteral("Anna"));
    EXPECT_EQ(value("Messung 00", "Ref"), QStringLiteral("100.1"));
    EXPECT_EQ(value("Messung 07", "Meas"), QStringLiteral("1747"));
    EXPECT_EQ(value("Messung 08", "Ref"), QStringLiteral("-"));
    EXPECT_TRUE(sent.SectionExists(QStringLiteral("BoxID")));
    EXPECT_EQ(form->Entry(QStringLiteral("Nummer")), QStringLiteral("77"));
    EXPECT_EQ(form->CalibState(), calEnd);
    EXPECT_TRUE(form->NumberUsed());
    // The export is offered once for a series: its button goes off as the certificate is released.
    ASSERT_TRUE(WaitFor([&] { return Button(*form, "ButtonPreview").isEnabled() && !exportDb.isEnabled(); }));

    plugIns.Calls.clear();
    // Destroying the window ends its connection to the plug-in, with a single call.
    delete form.data();
    EXPECT_EQ(plugIns.Calls, QStringList{QStringLiteral("disconnect 4 0")});
}
