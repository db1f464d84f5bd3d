// The adjustment window against a box under test and a reference box (TwoBoxRig).
#include "app/main/Main.Dialogs.h"
#include "box/protocol/Sensor.Types.h"
#include "box/service/Sensor.Service.h"
#include "boxwindows/Adjust.FormAdj.h"
#include "boxwindows/Adjust.FormCal.h"
#include "boxwindows/BoxWindows.Forms.h"
#include "boxwindows/Config.Form.h"
#include "boxwindows/Confirm.Dialog.h"
#include "boxwindows/tests/RecordingPlugIns.h"
#include "boxwindows/tests/TwoBoxRig.h"
#include "foundation/base/PropList.h"
#include "foundation/registry/IniFilesX.h"
#include "measurement/Rule.Types.h"
#include "ui/controls/FormManager.h"
#include "ui/tests/Screenshot.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Operates the adjustment window as a user would while the rig's two boxes supply the values. Most
// tests open the window, wait until the boxes are online, set the rig's raw values or type into
// the edits, and check the window's state, edits and model. Controls are reached by object name,
// so renaming one breaks the tests that use it. Boxes and tasks work in the background, so results
// are awaited rather than read at once. The window is built on the rig's TBoxWindows and is
// therefore deleted before the rig goes. Two tests go further, to the registered window names and
// the export plug-in.
TFormAdjust *Open(TBoxWindows &windows)
{
    auto *form = TFormSensor::New<TFormAdjust>(nullptr, windows);
    form->show();
    TSensorServer::Current().FormReady(form->Model());
    return form;
}

// The cast is unchecked, so the name must belong to a push button.
QPushButton &Button(TFormAdjust &form, const QString &name)
{
    return static_cast<QPushButton &>(form.Control(name));
}

// setText also fills disabled and read-only edits and emits textChanged, but neither textEdited
// nor editingFinished.
void Type(TFormAdjust &form, const QString &name, const QString &text)
{
    form.Edit(name).setText(text);
}

// The limit itself still counts as near. NaN gives false, so a display without a value keeps a
// wait going.
bool Near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// Waits until both displays show the boxes' values and are steady.
bool Settled(TFormAdjust &form, double raw, double force)
{
    // All three conditions must hold in the same poll. The state alone could still belong to the
    // values of the point before, and matching numbers alone do not mean that the displays have
    // settled.
    return WaitFor(
        [&] {
            return Near(form.MesswertDUT().Messwert(), raw, 0.5) &&
                   Near(form.MesswertRef().Messwert(), force, 0.05) && form.State() == csStabil;
        },
        15000);
}
} // namespace

TEST(AdjustForm, EachSlotSmoothsItsOwnBoxWhileBothTickersRun)
{
    TwoBoxRig rig;
    QPointer<TFormAdjust> form = Open(*rig.windows);
    ASSERT_TRUE(WaitFor([&] { return form->AdjustModel().RefOnline() && form->Model().Online(); }, 10000));
    // The reference box delivers a raw number while its display shows a force, so the expected
    // value is converted under the standard the model uses.
    const double force = RawToForce(1600, form->AdjustModel().Richtlinie());
    ASSERT_TRUE(Settled(*form, 12000, force))
        << form->MesswertDUT().Messwert() << " " << form->MesswertRef().Messwert();
    // The box under test moves on; the reference's value must not follow it, nor the other way round.
    rig.mainRaw = 20000;
    // Only the main value is awaited. By the time it has arrived, a mix-up of the two smoothings
    // would have pulled the reference away from its old force.
    ASSERT_TRUE(WaitFor([&] { return Near(form->MesswertDUT().Messwert(), 20000, 0.5); }, 10000));
    EXPECT_TRUE(Near(form->MesswertRef().Messwert(), force, 0.05)) << form->MesswertRef().Messwert();
    rig.refRaw = 4800;
    const double force3 = RawToForce(4800, form->AdjustModel().Richtlinie());
    ASSERT_TRUE(WaitFor([&] { return Near(form->MesswertRef().Messwert(), force3, 0.05); }, 10000));
    EXPECT_TRUE(Near(form->MesswertDUT().Messwert(), 20000, 0.5)) << form->MesswertDUT().Messwert();
    delete form.data();
}

TEST(AdjustForm, ThreePointsTakenWithTheButtonsAreWrittenAndReadBack)
{
    TwoBoxRig rig;
    QPointer<TFormAdjust> form = Open(*rig.windows);
    ASSERT_TRUE(WaitFor([&] { return form->AdjustModel().RefOnline() && form->Model().Online(); }, 10000));
    const TRichtlinie standard = form->AdjustModel().Richtlinie();
    EXPECT_FALSE(form->AdjustModel().Has5Points());
    // The dial gauge is typed in.
    Type(*form, QStringLiteral("EditWeg"), QStringLiteral("0"));
    // Neighbouring points are 1000 raw units apart, well above the required rise. The reference
    // values convert to 100, 200 and 300 N, on which the stiffness and position checks below rest.
    const int raws[] = {12000, 13000, 14000};
    const int forces[] = {1600, 3200, 4800};
    for (int n = 1; n <= 3; ++n) {
        rig.mainRaw = raws[n - 1];
        rig.refRaw = forces[n - 1];
        // A point may be taken only once both displays have settled on the new values. Without
        // this wait the click could meet a disabled button or take the previous point's numbers.
        ASSERT_TRUE(Settled(*form, raws[n - 1], RawToForce(int16_t(forces[n - 1]), standard))) << n;
        EXPECT_EQ(form->StatusPanel().text(), QStringLiteral("Stabil"));
        QPushButton &enter = Button(*form, QStringLiteral("Enter%1").arg(n));
        EXPECT_TRUE(enter.isEnabled());
        EXPECT_FALSE(Button(*form, QStringLiteral("Enter4")).isEnabled()) << "a three-point box";
        if (n == 1)
            Keep(*form, "Adjust-Stabil");
        QTest::mouseClick(&enter, Qt::LeftButton);
        EXPECT_EQ(form->Edit(QStringLiteral("EditRaw%1").arg(n)).text(), QString::number(raws[n - 1]));
        // Points 1 and 2 leave the window in csDone, and the third completes a three-point series
        // and leads to csReady.
        EXPECT_EQ(form->State(), n < 3 ? csDone : csReady);
        // Types the travel for the following point: 1 before the second click, 2 before the third.
        Type(*form, QStringLiteral("EditWeg"), QString::number(n));
        if (n < 3) {
            // csDone has to pass by itself before the next point, and the loop waits for that
            // instead of clicking into it.
            EXPECT_TRUE(WaitFor([&] { return form->State() != csDone; })) << "the taken state passes";
        }
    }
    EXPECT_EQ(form->StatusPanel().text(), QStringLiteral("Bereit zum Senden an die Box"));
    EXPECT_TRUE(form->IsSeriesValid());
    EXPECT_TRUE(Button(*form, QStringLiteral("ButtonSet")).isEnabled());
    // Overwrites the second position. With 100 N at 0 mm and 200 N at 2 mm the stiffness becomes
    // 100 / 2 = 50 N/mm.
    Type(*form, QStringLiteral("EditPos2"), QStringLiteral("2"));
    EXPECT_EQ(form->Edit(QStringLiteral("EditStiffness")).text(), QStringLiteral("50"))
        << "(200 N - 100 N) / (2 mm - 0 mm)";
    Keep(*form, "Adjust-Ready");
    QTest::mouseClick(&Button(*form, QStringLiteral("ButtonSet")), Qt::LeftButton);
    // Writing runs as tasks, so the final state and an empty queue are both awaited before
    // anything is read back.
    ASSERT_TRUE(
        WaitFor([&] { return form->State() == csFinish && form->AdjustModel().PendingTasks() == 0; }));
    EXPECT_EQ(form->StatusPanel().text(), QStringLiteral("Fertig"));
    Keep(*form, "Adjust-Fertig");

    // Empties the edits first, so that whatever appears after ButtonGet has come from the box and
    // is not left over from the clicks.
    QTest::mouseClick(&Button(*form, QStringLiteral("ButtonNew")), Qt::LeftButton);
    EXPECT_TRUE(form->Edit(QStringLiteral("EditRaw1")).text().isEmpty());
    QTest::mouseClick(&Button(*form, QStringLiteral("ButtonGet")), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !form->Edit(QStringLiteral("EditRaw3")).text().isEmpty(); }));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(form->Edit(QStringLiteral("EditRaw%1").arg(n)).text(), QString::number(raws[n - 1])) << n;
    EXPECT_TRUE(form->Edit(QStringLiteral("EditRaw4")).text().isEmpty());
    EXPECT_EQ(form->Edit(QStringLiteral("EditStiffness")).text(), QStringLiteral("50"));
    // The travel typed before the third click was 2, so this 4 comes from the stiffness: the third
    // point lies 300 - 100 = 200 N above the first, and 200 / 50 = 4 mm.
    EXPECT_EQ(form->Edit(QStringLiteral("EditPos3")).text(), QStringLiteral("4")) << "200 N over 50 N/mm";
    delete form.data();
}

TEST(AdjustForm, ASeriesIsValidOnlyWithRisingPointsAndMarksWhatDoesNotRise)
{
    TwoBoxRig rig;
    QPointer<TFormAdjust> form = Open(*rig.windows);
    // CanSet is awaited as well, because the cases expect ButtonSet to follow the validity of the
    // series alone.
    ASSERT_TRUE(WaitFor([&] { return form->Model().Online() && form->AdjustModel().CanSet(); }, 10000));
    struct Case
    {
        const char *what;
        QStringList raws, forces;
        bool valid;
        const char *red;
    };
    // A raw rise of exactly 500 is valid here, whereas the live display asks for more than 500
    // before it offers a next point. In the third row the force rises by 104.9 - 100 = 4.9 N, just
    // under 5. Rows with a gap or a text that is no number are invalid too, but mark nothing red,
    // since red is kept for a value that does not rise enough.
    const Case cases[] = {
        {"three rising points", {"1000", "1500", "2000"}, {"0", "100", "200"}, true, nullptr},
        {"a raw rise of 499", {"1000", "1499", "2000"}, {"0", "100", "200"}, false, "EditRaw2"},
        {"a force rise under 5 N", {"1000", "1500", "2000"}, {"0", "100", "104,9"}, false, "EditForce3"},
        {"point 3 without its force", {"1000", "1500", "2000"}, {"0", "100", ""}, false, nullptr},
        {"a force that is no number", {"1000", "1500", "2000"}, {"0", "x", "200"}, false, nullptr},
        {"five rising points",
         {"1000", "1500", "2000", "2500", "3000"},
         {"0", "100", "200", "300", "400"},
         true,
         nullptr},
        {"point 5 without point 4",
         {"1000", "1500", "2000", "", "3000"},
         {"0", "100", "200", "", "400"},
         false,
         nullptr},
        {"point 4 with a raw value only",
         {"1000", "1500", "2000", "2500"},
         {"0", "100", "200"},
         false,
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mouseClick(&Button(*form, QStringLiteral("ButtonNew")), Qt::LeftButton);
        for (int n = 1; n <= 5; ++n) {
            // value() returns an empty string beyond the end of the list, so rows with only three
            // entries leave points 4 and 5 empty.
            Type(*form, QStringLiteral("EditRaw%1").arg(n), c.raws.value(n - 1));
            Type(*form, QStringLiteral("EditForce%1").arg(n), c.forces.value(n - 1));
        }
        EXPECT_EQ(form->IsSeriesValid(), c.valid);
        EXPECT_EQ(Button(*form, QStringLiteral("ButtonSet")).isEnabled(), c.valid);
        // Starts at point 2, because the first point has no predecessor to rise from.
        for (int n = 2; n <= 5; ++n)
            for (const char *kind : {"EditRaw", "EditForce"}) {
                const QString name = QString::fromLatin1(kind) + QString::number(n);
                // Checks both directions: the named edit must be red and every other one must not.
                // With no name given, none may be red.
                EXPECT_EQ(TFormAdjust::IsRed(form->Edit(name)), c.red && name == QLatin1String(c.red))
                    << name.toStdString();
            }
        if (c.red && QLatin1String(c.red) == QLatin1String("EditRaw2"))
            Keep(*form, "Adjust-Invalid");
    }
    delete form.data();
}

TEST(AdjustForm, TestIdentitiesFillOnlyWhatABoxLacksAndTheReferenceJoinsTheCertificateData)
{
    TwoBoxRig rig;
    QPointer<TFormAdjust> form = Open(*rig.windows);
    ASSERT_TRUE(WaitFor([&] { return form->AdjustModel().RefOnline() && form->Model().Online(); }, 10000));
    TAdjustModel &model = form->AdjustModel();
    ASSERT_EQ(model.SensorID(snMain).IdNr, 0) << "the fake box has no sensor identity";
    model.FillTestIDs();
    EXPECT_EQ(model.SensorID(snMain).IdNr, 258);
    EXPECT_EQ(model.SensorID(snMain).SNr, 412);
    EXPECT_EQ(model.Version().BoxID.IdNr, 272);
    EXPECT_EQ(model.Stiffness(), 65.0);
    TPropList list;
    model.FillPropList(list);
    EXPECT_EQ(list.Value(QStringLiteral("Sensor")), IdToStr(model.SensorID(snMain), false));
    // The "Cal." entries describe the reference box and are expected because it was online before
    // the list was filled.
    EXPECT_NE(list.Find(QStringLiteral("Cal.Sensor")), nullptr) << "the reference box measures";
    EXPECT_NE(list.Find(QStringLiteral("Cal.Otr2")), nullptr);

    // What is set stays.
    model.SetStiffness(25.0);
    // Setting the stiffness leaves a task behind, which has to finish before the second fill can
    // show what it keeps.
    ASSERT_TRUE(WaitFor([&] { return model.PendingTasks() == 0; }));
    // The first call put 65 into a model without a stiffness. Now 25 is set, and a fill that did
    // not look first would bring 65 back.
    model.FillTestIDs();
    EXPECT_EQ(model.Stiffness(), 25.0);
    EXPECT_EQ(model.SensorID(snMain).SNr, 412);
    delete form.data();
}

// The automation server reaches a window's action by its name: where a window's own action shared the name
// of an inherited one, it reached the inherited one, which does nothing, and a calibration closed over it
// never offered its certificate.
TEST(AdjustForm, TheProgramsWindowNamesBuildTheirWindowsInWhichANameReachesOneAction)
{
    BoxRig rig(BoxRig::bkOlder);
    QWidget mainWindow;
    TFormManager *manager = TFormManager::Create(
        QStringLiteral("Main"), &mainWindow, QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
    TDialogs::RegisterDialogs(*manager);
    RegisterBoxForms(*manager, *rig.windows);
    // Builds a window by its registered name without a parent, so the returned pointer is its sole
    // owner. In the casts below it is a temporary, and each window is gone before the next is
    // built.
    const auto build = [&](const char *name) {
        return std::unique_ptr<QWidget>(manager->FormLook(QString::fromLatin1(name)).FormClass(nullptr));
    };
    EXPECT_NE(qobject_cast<TFormAdjust *>(build("Adjust").get()), nullptr);
    EXPECT_NE(qobject_cast<TFormConfigBox *>(build("Config").get()), nullptr);
    // The lookup goes by this exact spelling, so the registration and this name have to change
    // together.
    EXPECT_NE(qobject_cast<TFormConfirm *>(build("Comfirm").get()), nullptr);
    EXPECT_NE(qobject_cast<TFormCalib *>(build("Calib").get()), nullptr);
    for (const char *name : {"Measure", "Upload", "Upload.One", "Config", "Adjust", "Calib"}) {
        SCOPED_TRACE(name);
        const std::unique_ptr<QWidget> window = build(name);
        QStringList names;
        // findChildren searches the whole tree below the window, so actions created by base
        // classes are found next to the window's own.
        for (const QAction *action : window->findChildren<QAction *>())
            names << action->objectName();
        // Actions without a name cannot be reached by name, and several of them would otherwise
        // count as one name used repeatedly.
        names.removeAll(QString());
        QStringList twice;
        // as_const keeps the loop from detaching the shared list. A name used three times is still
        // reported once.
        for (const QString &action : std::as_const(names))
            if (names.count(action) > 1 && !twice.contains(action))
                twice << action;
        EXPECT_TRUE(twice.isEmpty()) << twice.join(QStringLiteral(", ")).toStdString();
    }
    // The manager was given the main window and the rig's windows, so it is freed while both still
    // exist.
    TFormManager::Free();
}

// With the production-database plug-in connected the window offers the export of a valid series: the
// box's identities and every filled edit under "Sensor", named without "Edit", go to the plug-in as an
// adjustment; closing disconnects it. Without the plug-in there is no export.
TEST(AdjustForm, AValidSeriesIsExportedToTheProductionDatabase)
{
    for (const bool production : {true, false}) {
        SCOPED_TRACE(production);
        TwoBoxRig rig;
        RecordingPlugIns plugIns;
        plugIns.Production = production;
        // Replaces the rig's windows with ones that know the plug-in. This has to happen before
        // Open, because the form is built on them.
        rig.windows = std::make_unique<TBoxWindows>(rig.options, *rig.meas, &plugIns);
        QPointer<TFormAdjust> form = Open(*rig.windows);
        ASSERT_TRUE(
            WaitFor([&] { return form->AdjustModel().RefOnline() && form->Model().Online(); }, 10000));
        QPushButton &button = Button(*form, QStringLiteral("ButtonExport"));
        EXPECT_EQ(button.isVisible(), production);
        // The first three calls form one closed look at the number of entries while the window is
        // being built. The fourth connects again and stays open until the window closes.
        EXPECT_EQ(plugIns.Calls,
                  production
                      ? (QStringList{QStringLiteral("connect 4 0"), QStringLiteral("info 4 %1").arg(woAnzahl),
                                     QStringLiteral("disconnect 4 0"), QStringLiteral("connect 4 0")})
                      : QStringList())
            << "a look at the count when the window is made, then connected while it is open";
        // Without the plug-in, closing must not send a disconnect either, and the rest of the test
        // does not apply.
        if (!production) {
            delete form.data();
            EXPECT_TRUE(plugIns.Calls.isEmpty());
            continue;
        }
        EXPECT_FALSE(button.isEnabled()) << "no series yet";
        const std::pair<const char *, const char *> points[] = {{"EditRaw1", "1000"}, {"EditForce1", "0"},
                                                                {"EditRaw2", "5000"}, {"EditForce2", "100"},
                                                                {"EditRaw3", "9000"}, {"EditForce3", "200"}};
        for (const auto &[name, text] : points)
            Type(*form, QString::fromLatin1(name), QString::fromLatin1(text));
        // The action may be enabled later than the series becomes valid, so both are awaited. A
        // click on a button still disabled would send nothing.
        ASSERT_TRUE(WaitFor([&] { return form->IsSeriesValid() && form->ActionExport().isEnabled(); }));
        Keep(*form, "Adjust-Export");
        // Clears the record so that the comparison sees only the calls this click causes. The same
        // is done again before closing.
        plugIns.Calls.clear();
        QTest::mouseClick(&button, Qt::LeftButton);
        ASSERT_EQ(plugIns.Calls, QStringList{QStringLiteral("set 4 %1 %2").arg(waAppend).arg(woJustage)});
        TIniFileX sent;
        // The plug-in receives the data as ini text, which is parsed here to look up single keys.
        // EditRaw2, for example, must arrive as Raw2 = 5000 in the section "Sensor".
        sent.SetText(plugIns.Sent.last());
        EXPECT_EQ(sent.ReadString(QStringLiteral("Sensor"), QStringLiteral("Raw2"), QString()),
                  QStringLiteral("5000"));
        EXPECT_EQ(sent.ReadString(QStringLiteral("Sensor"), QStringLiteral("Force3"), QString()),
                  QStringLiteral("200"));
        EXPECT_FALSE(sent.ValueExists(QStringLiteral("Sensor"), QStringLiteral("Raw4")))
            << "empty edits are left out";
        EXPECT_FALSE(sent.ValueExists(QStringLiteral("Sensor"), QStringLiteral("Soll")));
        EXPECT_TRUE(sent.SectionExists(QStringLiteral("BoxID")));
        EXPECT_TRUE(sent.SectionExists(QStringLiteral("SensorID")));
        plugIns.Calls.clear();
        // Deleting the window stands for closing it and must release the connection that has been
        // open since it was shown.
        delete form.data();
        EXPECT_EQ(plugIns.Calls, QStringList{QStringLiteral("disconnect 4 0")});
    }
}
