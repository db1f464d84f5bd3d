// The configuration window against older boxes played by the fake box over a pseudo-terminal.
#include "box/service/Sensor.Service.h"
#include "boxwindows/Config.Form.h"
#include "boxwindows/tests/BoxMemory.h"
#include "boxwindows/tests/BoxRig.h"
#include "boxwindows/tests/RecordingPlugIns.h"
#include "ui/tests/Screenshot.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
// An older box that keeps its calibration, in the main slot.
struct OlderRig : BoxRig
{
    // Version and memory are set up before a window opens. What one window writes can then be read
    // back by a second window on the same rig, which the round trip below relies on.
    OlderRig() : BoxRig(bkOlder)
    {
        older->SetVersion(71);
        KeepCalibration(box);
    }
};

// A configuration window that has read its box.
TFormConfigBox *OpenRead(TBoxWindows &windows)
{
    // Not shown: every transferred item is a turn of the event loop, which a shown window spends painting.
    auto *form = TFormSensor::New<TFormConfigBox>(nullptr, windows);
    // The window is not shown, so the model is told by hand that its form is ready, which gets the
    // reading going.
    TSensorServer::Current().FormReady(form->Model());
    // Valid parameters alone are not enough: tasks may still be queued, and triggering a disabled
    // action does nothing, so a later Write would wait in vain.
    const bool read = WaitFor([&] {
        return form->ConfigModel().BoxParValid() && form->ConfigModel().PendingTasks() == 0 &&
               form->Action(QStringLiteral("ActionSet")).isEnabled();
    });
    EXPECT_TRUE(read);
    // The window has no parent, so the caller must delete it, and do so before the rig ends.
    return form;
}

// Writes through the window's action and waits for the transfer to end.
void Write(TFormConfigBox &form, TFakeBox &box)
{
    // Right after the trigger the task count may still be 0. Waiting for one more clock write than
    // before shows that the transfer really took place, and only then does an empty queue mean
    // that it has ended.
    const int clocks = ClockWrites(box);
    form.Action(QStringLiteral("ActionSet")).trigger();
    EXPECT_TRUE(WaitFor([&] { return ClockWrites(box) > clocks && form.ConfigModel().PendingTasks() == 0; }));
    EXPECT_TRUE(form.ConfigModel().BoxParValid());
}

// The cast is unchecked, so the name must belong to a line edit.
QLineEdit &Edit(TFormConfigBox &form, const char *name)
{
    return static_cast<QLineEdit &>(form.Control(QString::fromLatin1(name)));
}

// setText does not emit textEdited, the signal for a user's typing. A test that needs the
// dependent fields worked out has to emit it itself.
void Type(TFormConfigBox &form, const char *name, const char *text)
{
    Edit(form, name).setText(QString::fromUtf8(text));
}
} // namespace

TEST(ConfigForm, AConfigurationGoesFromOneBoxThroughAFileIntoAnotherUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sensor 815.ini"));
    // Declared outside the block, as the first box's parameters must outlive its rig.
    TParams first;
    {
        OlderRig rig;
        QPointer<TFormConfigBox> form = OpenRead(*rig.windows);
        // Numbers are typed with a decimal comma. 1006,3 N is no whole number of sixteenths; the
        // nearest, 16101 / 16 = 1006.3125, is still shown as 1006,3.
        const std::pair<const char *, const char *> entries[] = {
            {"EditRaw1", "0"},         {"EditForce1", "0"},     {"EditRaw2", "10000"},
            {"EditForce2", "500"},     {"EditRaw3", "20000"},   {"EditForce3", "1006,3"},
            {"EditStiffness", "25,5"}, {"EditTrigger", "12,5"}, {"EditLimit1", "150"},
            {"EditCalTime", "24"},     {"EditTimer", "300"},    {"EditSIdNr", "99"},
            {"EditSVers", "B"},        {"EditSSN", "815"},      {"EditSN", "4711"},
            {"EditPeriod", "2,5"},     {"EditRpm", "1,25"},     {"EditUses", "42"},
        };
        for (const auto &[name, text] : entries)
            Type(*form, name, text);
        static_cast<QCheckBox &>(form->Control(QStringLiteral("EditCompress"))).setChecked(true);
        static_cast<QCheckBox &>(form->Control(QStringLiteral("EditSpiOut"))).setChecked(true);
        static_cast<QComboBox &>(form->Control(QStringLiteral("EditSpiScal"))).setCurrentIndex(2);
        static_cast<QComboBox &>(form->Control(QStringLiteral("EditRate"))).setCurrentIndex(1);
        Write(*form, rig.box);
        for (int page = 0; page < form->PageControl().count(); ++page) {
            form->PageControl().setCurrentIndex(page);
            Keep(*form, ("Config-" + form->PageControl().widget(page)->objectName().toStdString()).c_str());
        }
        // Deleting the window and opening another makes the values below come from the box's
        // memory and not from controls that still hold what was typed.
        delete form.data();

        form = OpenRead(*rig.windows);
        first = form->ConfigModel().BoxParams();
        EXPECT_EQ(Edit(*form, "EditSSN").text(), QStringLiteral("815"));
        EXPECT_EQ(Edit(*form, "EditForce3").text(), QStringLiteral("1006,3"));
        EXPECT_EQ(first.Calib.Count, 3);
        EXPECT_EQ(first.SpiScal, 2);
        EXPECT_EQ(first.MeasCount, 42);
        form->SaveFile(path);
        delete form.data();
    }
    // A second box that has seen none of the entries; all it can get from the first comes through
    // the file.
    OlderRig rig;
    QPointer<TFormConfigBox> form = OpenRead(*rig.windows);
    // Counted after the window has read the box, so that only writes caused by LoadFile could
    // raise the number.
    const std::size_t writes = ConfigWrites(rig.box).size();
    form->LoadFile(path);
    EXPECT_EQ(ConfigWrites(rig.box).size(), writes) << "loading writes nothing to the box";
    EXPECT_EQ(Edit(*form, "EditUses").text(), QStringLiteral("0")) << "the count stays the box's";
    Write(*form, rig.box);
    delete form.data();

    form = OpenRead(*rig.windows);
    // Read back from the box once more. The counts do differ, 0 against 42, but that must not
    // appear in the list; the next line checks the count by itself.
    EXPECT_EQ(Differences(form->ConfigModel().BoxParams(), first), QStringList());
    EXPECT_EQ(form->ConfigModel().BoxParams().MeasCount, 0);
}

TEST(ConfigForm, LayoutAndStiffnessControlsFollowTheTechniciansEntries)
{
    OlderRig rig;
    QPointer<TFormConfigBox> form = OpenRead(*rig.windows);
    // A copy, so filling the controls from it leaves the model's own parameters as they were read.
    TParams params = form->ConfigModel().Params;
    const struct
    {
        uint16_t EpromVers;
        int Index;
        // 12340 and 0 both select the first layout and lock points 4 and 5. 12341 selects the
        // second and opens them. 12342 matches no entry, hence index -1, but still leaves the two
        // points open.
        bool Points45;
    } layouts[] = {{12340, 0, false}, {12341, 1, true}, {12342, -1, true}, {0, 0, false}};
    for (const auto &row : layouts) {
        params.EpromVers = row.EpromVers;
        form->ParamsToControls(params);
        EXPECT_EQ(static_cast<QComboBox &>(form->Control(QStringLiteral("EditEpromVers"))).currentIndex(),
                  row.Index)
            << row.EpromVers;
        EXPECT_EQ(form->Control(QStringLiteral("EditRaw4")).isEnabled(), row.Points45) << row.EpromVers;
        EXPECT_EQ(form->Control(QStringLiteral("EditForce5")).isEnabled(), row.Points45) << row.EpromVers;
    }

    // The travel at point 2 is the force difference divided by the stiffness: (600 - 100) / 50 =
    // 10 mm-style units shown as 10,000.
    Type(*form, "EditForce1", "100");
    Type(*form, "EditForce2", "600");
    // A stiffness of 0 would be the divisor here; the position then becomes 0.
    Edit(*form, "EditStiffness").setText(QStringLiteral("0"));
    emit Edit(*form, "EditStiffness").textEdited(QStringLiteral("0"));
    EXPECT_EQ(Edit(*form, "EditPos2").text(), QStringLiteral("0,000")) << "no division by zero";
    Edit(*form, "EditStiffness").setText(QStringLiteral("50"));
    emit Edit(*form, "EditStiffness").textEdited(QStringLiteral("50"));
    EXPECT_EQ(Edit(*form, "EditPos2").text(), QStringLiteral("10,000"));
    // Typing a position works the other way round and gives the stiffness. With both positions at
    // 0 there is no travel to divide by, so the old stiffness of 50 stays.
    Type(*form, "EditPos2", "0");
    emit Edit(*form, "EditPos2").textEdited(QStringLiteral("0"));
    EXPECT_EQ(Edit(*form, "EditStiffness").text(), QStringLiteral("50")) << "equal travels leave it";
    // The force difference of 500 over a travel of 5 gives a stiffness of 100.
    Type(*form, "EditPos2", "5");
    emit Edit(*form, "EditPos2").textEdited(QStringLiteral("5"));
    EXPECT_EQ(Edit(*form, "EditStiffness").text(), QStringLiteral("100,000"));

    Type(*form, "EditTrigger", "2500");
    // Starts equal to the model's parameters, while the controls by now hold other forces and
    // another stiffness.
    TParams refused = form->ConfigModel().Params;
    try {
        form->ControlsToParams(refused);
        ADD_FAILURE() << "a trigger beyond 2000 was taken";
    } catch (const ERangeError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Trigger"))) << error.message().toStdString();
    }
    // The refusal is all or nothing: the valid entries typed above must not have reached the
    // parameters either.
    EXPECT_TRUE(SameSettings(refused, form->ConfigModel().Params));
    delete form.data();
}

TEST(ConfigForm, TheQuestionBeforeAWriteFollowsTheSensorData)
{
    const struct
    {
        TRomStatus Status;
        bool Write;
        // Only the beginning of the question; an empty text means that no question is expected.
        const char *Start;
    } rows[] = {
        {rsValid, true, ""},
        {rsDirty, true, "Vor dem Konfigurieren muss der Sensor neu initialisiert werden."},
        {rsToOld, true, "Die Sensor-Daten sind zu alt"},
        {rsToNew, true, "Die Version der Sensor-Daten sind neuer als die der OTR2."},
        {rsEmpty, true, "Vor dem Konfigurieren muss der Sensor initialisiert werden."},
        {rsUndef, false, ""},
        {rsInval, false, ""},
        {rsEnded, false, ""},
    };
    for (const auto &row : rows) {
        // Preset to the opposite of the expected answer, so the check fails if the function leaves
        // the variable alone.
        bool write = !row.Write;
        const QString question = TFormConfigBox::SensorDataQuestion(row.Status, write);
        EXPECT_EQ(write, row.Write) << int(row.Status);
        // strlen counts bytes and left counts characters. The two agree because these beginnings
        // are plain ASCII; one with an umlaut would need another measure.
        EXPECT_EQ(question.left(int(strlen(row.Start))), QString::fromUtf8(row.Start));
        EXPECT_EQ(question.isEmpty(), *row.Start == 0);
        // Only sensor data of an older or newer version brings the warning that calibration and
        // settings will be lost.
        EXPECT_EQ(question.endsWith(QStringLiteral("Kalibrierdaten und Einstellungen verloren.")),
                  row.Status == rsToOld || row.Status == rsToNew);
    }
}

namespace {
// Builds the text the recorder is expected to note for one request, so the tests can compare whole
// call lists, order included.
QString Set(TWhatAction action, TWhatObject what)
{
    return QStringLiteral("set %1 %2 %3").arg(ProductionPlugIn).arg(action).arg(what);
}
} // namespace

// With the production-database plug-in on, its page asks the database, when the user opens it, whether
// it knows the box and the sensor of the configuration; the buttons offer to add what it does not know
// and to update what it knows. Adding the sensor hands the configuration over and asks again; closing
// the window disconnects the plug-in.
TEST(ConfigForm, TheDatabasePageAddsOrUpdatesBoxAndSensorThroughThePlugIn)
{
    OlderRig rig;
    RecordingPlugIns plugIns;
    plugIns.Production = true;
    bool sensorKnown = false;
    // Plays a database that knows the box from the start and the sensor once it has been added. It
    // answers true only to a query for something known; the append itself gets false, and the
    // window is still expected to ask again.
    plugIns.Answer = [&](TWhatAction action, TWhatObject what) {
        if (action == waAppend && what == woSensor)
            sensorKnown = true;
        return action == waQuery && (what == woBox || sensorKnown);
    };
    // The window set is made anew with the plug-ins before the form is opened, because the form
    // gets them through it.
    rig.windows = std::make_unique<TBoxWindows>(rig.options, *rig.meas, &plugIns);
    QPointer<TFormConfigBox> form = OpenRead(*rig.windows);
    form->show();
    QTabWidget &pages = form->PageControl();
    const int database = pages.indexOf(form->findChild<QWidget *>(QStringLiteral("TabSheetDatenbank")));
    ASSERT_TRUE(pages.isTabVisible(database));
    EXPECT_TRUE(plugIns.Calls.isEmpty()) << "nothing is asked before the page is chosen";

    // A real click on the tab, as a user would make it, which is why this window has to be shown.
    QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(database).center());
    ASSERT_EQ(pages.currentIndex(), database);
    EXPECT_EQ(plugIns.Calls,
              (QStringList{QStringLiteral("connect 4 0"), Set(waQuery, woBox), Set(waQuery, woSensor)}));
    // Both queries carry the configuration as text. The assertion protects the indexing below.
    ASSERT_EQ(plugIns.Sent.size(), 2);
    EXPECT_TRUE(plugIns.Sent[0].contains(QStringLiteral("[SensorID]"))) << plugIns.Sent[0].toStdString();
    EXPECT_TRUE(plugIns.Sent[0].contains(QStringLiteral("RuleStr="))) << plugIns.Sent[0].toStdString();
    const auto enabled = [&](const char *button) {
        return form->findChild<QPushButton *>(QString::fromLatin1(button))->isEnabled();
    };
    // The box is known and can only be updated; the sensor is unknown and can only be added.
    EXPECT_FALSE(enabled("ButtonNewBox"));
    EXPECT_TRUE(enabled("ButtonUpdBox"));
    EXPECT_TRUE(enabled("ButtonNewSensor"));
    EXPECT_FALSE(enabled("ButtonUpdSensor"));
    Keep(*form, "Config-TabSheetDatenbank");

    // Cleared so that the next list holds just what the click causes: the append, then a new
    // connection and both queries.
    plugIns.Calls.clear();
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("ButtonNewSensor")), Qt::LeftButton);
    EXPECT_EQ(plugIns.Calls, (QStringList{Set(waAppend, woSensor), QStringLiteral("connect 4 0"),
                                          Set(waQuery, woBox), Set(waQuery, woSensor)}));
    EXPECT_FALSE(enabled("ButtonNewSensor"));
    EXPECT_TRUE(enabled("ButtonUpdSensor"));

    plugIns.Calls.clear();
    form->close();
    // Checked before the window is deleted, so the disconnect must come from closing and not from
    // the destructor.
    EXPECT_EQ(plugIns.Calls, QStringList{QStringLiteral("disconnect 4 0")});
    delete form.data();
}

// Without the plug-in the page stays hidden and nothing is asked.
TEST(ConfigForm, WithoutTheProductionDatabaseItsPageIsHidden)
{
    OlderRig rig;
    RecordingPlugIns plugIns;
    rig.windows = std::make_unique<TBoxWindows>(rig.options, *rig.meas, &plugIns);
    QPointer<TFormConfigBox> form = OpenRead(*rig.windows);
    QTabWidget &pages = form->PageControl();
    EXPECT_FALSE(
        pages.isTabVisible(pages.indexOf(form->findChild<QWidget *>(QStringLiteral("TabSheetDatenbank")))));
    // Closed and deleted before the check, so that a disconnect without an earlier connect would
    // be noticed too.
    form->close();
    delete form.data();
    EXPECT_TRUE(plugIns.Calls.isEmpty());
}

namespace {
// The texts of a list's items, one after the other.
std::string Items(const QComboBox &combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items.join(u'|').toStdString();
}

// Joins the texts for the codes 0 to last, the last one included, in the same form as Items. Equal
// strings therefore mean that a list's index is the code itself.
std::string Codes(int last, const std::function<QString(uint8_t)> &text)
{
    QStringList codes;
    for (int code = 0; code <= last; ++code)
        codes << text(uint8_t(code));
    return codes.join(u'|').toStdString();
}
} // namespace

// "Config" makes the window that fits the main box: the older box gets the window with the clock and the
// encoder, the newer and the simulated box the Bluetooth window, whose files keep the Bluetooth name.
// Either's lists offer the codes of the driver of its box.
TEST(ConfigForm, TheWindowFitsTheMainBox)
{
    const struct
    {
        const char *Name;
        BoxRig::TKind Kind;
        bool Bluetooth;
        const char *Title;
        // One more than the driver's last code, as codes start at 0: the older model ends at 3 and
        // so has 4 rates.
        int Rates;
    } cases[] = {
        {"older", BoxRig::bkOlder, false, "Sensor / OTR2 - Konfiguration", 4},
        {"newer", BoxRig::bkNewer, true, "Sensor / OT3 - Konfiguration", 11},
        {"simulated", BoxRig::bkSim, true, "Sensor / OT3 - Konfiguration", 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        BoxRig rig(c.Kind);
        // Set only for the older box; the other kinds have no such version to give.
        if (rig.older)
            rig.older->SetVersion(71);
        KeepCalibration(rig.box);
        // OpenRead cannot be used here, as it picks the window class itself, and that choice is
        // what is being tested. The cast gives null if some other kind of window was made.
        QPointer<TFormConfigBox> form = qobject_cast<TFormConfigBox *>(NewConfigForm(nullptr, *rig.windows));
        ASSERT_TRUE(form);
        TSensorServer::Current().FormReady(form->Model());
        // Unlike OpenRead, this does not wait for the write action, since nothing is written to
        // the box here.
        ASSERT_TRUE(WaitFor(
            [&] { return form->ConfigModel().BoxParValid() && form->ConfigModel().PendingTasks() == 0; }));
        EXPECT_EQ(qobject_cast<TFormConfigBox2 *>(form.data()) != nullptr, c.Bluetooth);
        EXPECT_EQ(form->windowTitle().toStdString(), c.Title);
        EXPECT_EQ(form->findChild<QWidget *>(QStringLiteral("TabSheetBlue")) != nullptr, c.Bluetooth);
        // isHidden tells whether a control was hidden on purpose. isVisible would be false for all
        // of them, as the window itself is not shown. For the action below isVisible is its own
        // property and does not depend on the window.
        for (const char *name : {"EditMux", "EditIncr", "EditRpm", "EditInterleave", "ButtonUhr"})
            EXPECT_EQ(form->Control(QString::fromLatin1(name)).isHidden(), c.Bluetooth) << name;
        EXPECT_EQ(form->Action(QStringLiteral("ActionSetTime")).isVisible(), !c.Bluetooth);
        // The fake newer box's times, at the sample rate it was not given, lie beyond the window's range: the
        // technician's times make the file.
        for (const char *time : {"EditPeriod", "EditForeRun", "EditIdleRun", "EditPulse"})
            Type(*form, time, "1");
        EXPECT_EQ(form->ConfigText().contains(QStringLiteral("[Blue]")), c.Bluetooth);

        const TSensorParam &driver = TSensorServer::Current().Sensor(snMain).GetParam();
        const auto &rates = static_cast<QComboBox &>(form->Control(QStringLiteral("EditRate")));
        // The literal count backs up the comparison below, where both sides depend on the same
        // driver and could be short together.
        EXPECT_EQ(rates.count(), c.Rates);
        EXPECT_EQ(Items(rates),
                  Codes(driver.LastRate(), [&](uint8_t code) { return driver.Rate2Str(code); }));
        EXPECT_EQ(Items(static_cast<QComboBox &>(form->Control(QStringLiteral("EditGain")))),
                  Codes(driver.LastGain(), [&](uint8_t code) { return driver.Gain2Str(code); }));
        EXPECT_EQ(Items(static_cast<QComboBox &>(form->Control(QStringLiteral("EditIncr")))),
                  Codes(driver.LastIncr(), [&](uint8_t code) { return driver.Incr2Str(code); }));
        if (c.Bluetooth) {
            form->PageControl().setCurrentWidget(
                form->findChild<QWidget *>(QStringLiteral("TabSheetSensor")));
            Keep(*form, (std::string("Config-fits-") + c.Name).c_str());
        }
        // The window goes before this pass's rig, whose window set and box it works with.
        delete form.data();
    }
}
