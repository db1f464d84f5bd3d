// The window base: status panels, battery gauge, error dialog, actions and the device menu.
#include "box/protocol/Sensor.Errors.h"
#include "box/service/Sensor.Service.h"
#include "boxwindows/Sensor.Form.h"
#include "boxwindows/tests/BoxRig.h"
#include "ui/controls/FormManager.h"
#include "ui/tests/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// The smallest window that can stand on TFormSensor: a label for its body and a plain TSensorModel
// for its model, so that what the tests see comes from the base. ShowWait is made public for them.
class TestBoxForm : public TFormSensor
{
public:
    explicit TestBoxForm(QWidget *owner) : TFormSensor(owner)
    {
        setWindowTitle(QStringLiteral("Box"));
        Body().addWidget(new QLabel(QStringLiteral("Inhalt"), this));
        resize(360, 160);
    }
    std::shared_ptr<TSensorModel> CreateModel() override { return TSensorModel::Make<TSensorModel>(*this); }
    using TFormSensor::ShowWait;
};

class SensorFormTest : public testing::Test
{
protected:
    // The kind is a parameter so that a derived fixture can run on another box; by default it is
    // the simulated one.
    explicit SensorFormTest(BoxRig::TKind kind = BoxRig::bkSim) : rig(kind) {}

    BoxRig rig;
    // Declared after the rig, so the box is set up before the window is built. The QPointer does
    // not own the window and turns null when the window is deleted.
    QPointer<TestBoxForm> form = TFormSensor::New<TestBoxForm>(nullptr);
};

TEST_F(SensorFormTest, BatteryGaugeFollowsTheLevel)
{
    // The rows stand in pairs on both sides of a step. The steps lie at 12, 37, 62 and 87, so the
    // level is rounded to the nearest quarter: 36 gives one square, 37 gives two. From 200 on the
    // number is no level, and the text is empty.
    const struct
    {
        uint8_t Level;
        const char16_t *Text;
    } table[] = {
        {0, u"□□□□"},   {11, u"□□□□"},  {12, u"■□□□"}, {36, u"■□□□"}, {37, u"■■□□"},
        {61, u"■■□□"},  {62, u"■■■□"},  {86, u"■■■□"}, {87, u"■■■■"}, {100, u"■■■■"},
        {150, u"■■■■"}, {199, u"■■■■"}, {200, u""},    {255, u""},
    };
    // The battery has the panel right after the name panel.
    const int panel = form->NamePanel() + 1;
    for (const auto &row : table) {
        form->ShowBattery(false, row.Level);
        EXPECT_EQ(form->PanelText(panel), QString::fromUtf16(row.Text)) << int(row.Level);
        EXPECT_TRUE(form->PanelOwnerDrawn(panel)) << int(row.Level);
        EXPECT_EQ(form->HasBattery(), row.Level < 200) << int(row.Level);
    }
    // Numbers from 101 to 199 count as a level but are cut to 100: 150 reads back as 100, in the
    // value and in the hint.
    form->ShowBattery(false, 150);
    EXPECT_EQ(form->Battery(), 100);
    EXPECT_EQ(form->PanelHint(panel), QStringLiteral("Akkuladung = 100 %"));
    form->ShowBattery(false, 255);
    EXPECT_EQ(form->PanelHint(panel), QString()) << "no level, no hint";
}

TEST_F(SensorFormTest, LowBatteryIsPlainTextAndTheHintKeepsTheLevel)
{
    const int panel = form->NamePanel() + 1;
    // The low battery flag wins over the level: 30 alone would give one square. Once the flag is
    // gone, the panel must also return to being drawn by its owner, which the second call checks
    // with 50.
    form->ShowBattery(true, 30);
    EXPECT_EQ(form->PanelText(panel), QStringLiteral("LowBat"));
    EXPECT_FALSE(form->PanelOwnerDrawn(panel));
    EXPECT_EQ(form->PanelHint(panel), QStringLiteral("Akkuladung = 30 %"));
    form->ShowBattery(false, 50);
    EXPECT_EQ(form->PanelText(panel), QStringLiteral("■■□□"));
    EXPECT_TRUE(form->PanelOwnerDrawn(panel));
}

TEST_F(SensorFormTest, PanelTextsAndHints)
{
    form->ShowWait();
    EXPECT_TRUE(form->WaitShown());
    // Even an empty text counts as a status and ends the wait notice.
    form->SetPanelText(snMain, QString());
    EXPECT_FALSE(form->WaitShown()) << "a status text hides the wait notice";
    form->SetPanelText(snRef, QStringLiteral("Referenz"));
    EXPECT_EQ(form->PanelText(1), QStringLiteral("Referenz")) << "the reference box writes panel 1";
    EXPECT_EQ(form->PanelHint(0), QStringLiteral("Status von Box"));
    EXPECT_EQ(form->PanelHint(1), QStringLiteral("Bezeichnung vom Sensor oder Port"));
    ESensor wait(errWait, uint8_t(0));
    form->ShowStatus(wait);
    EXPECT_TRUE(form->WaitShown()) << "a wait notice from the box shows the wait form";
    EXPECT_EQ(form->PanelText(0), wait.message());
}

// Closes the next error dialog and answers its text.
void ReadDialog(QString &text)
{
    // The timer fires only when an event loop runs, and that is the one of the message box itself.
    // ReadDialog must therefore be called before ShowError, and the text it refers to must live
    // until the box is closed. Accepting the box lets ShowError return.
    QTimer::singleShot(0, [&text] {
        ASSERT_TRUE(WaitFor([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        text = box->informativeText();
        box->accept();
    });
}

TEST_F(SensorFormTest, ABoxErrorGetsTheLeadTextAndAFullStop)
{
    QString shown;
    ReadDialog(shown);
    // This text comes without a full stop and gets one. The second error already ends with a full
    // stop and keeps just that one.
    form->ShowError(std::make_exception_ptr(ESensor(QStringLiteral("Keine Antwort"))));
    EXPECT_EQ(shown,
              QStringLiteral("Bei der Kommunikation mit dem Sensor ist ein Fehler aufgetreten.\rUrsache: "
                             "Keine Antwort."));
    ReadDialog(shown);
    form->ShowError(std::make_exception_ptr(EMorvellant(QStringLiteral("Datei fehlt."))));
    EXPECT_EQ(shown, QStringLiteral("Datei fehlt.")) << "another error comes without the lead text";
}

TEST_F(SensorFormTest, ConnectShowsTheSensorNameAndHidesTheShutdownOfABoxWithoutIt)
{
    form->show();
    // The name arrives only after the window has been shown and the box has been asked, so it is
    // waited for. It is cut to 10 characters to fit the panel.
    ASSERT_TRUE(WaitFor([&] { return !form->PanelText(form->NamePanel()).isEmpty(); }));
    EXPECT_LE(form->PanelText(form->NamePanel()).size(), 10);
    EXPECT_TRUE(WaitFor([&] { return !form->ActionOff()->isVisible(); }))
        << "the simulated box cannot switch itself off";
    Keep(*form, "BoxForm");
}

// The same window over an older box played by the rig, whose standing answers a test can take
// away.
class SensorFormOlder : public SensorFormTest
{
protected:
    SensorFormOlder() : SensorFormTest(BoxRig::bkOlder) {}
};

TEST_F(SensorFormOlder, ABoxThatNeverAnswersShowsThePortName)
{
    // Taken away before the window is shown, since showing it starts the talk with the box. With
    // no version and no status the panel falls back to the device name of the port, cut to 10
    // characters.
    rig.box.RemoveStanding(jobVersion);
    rig.box.RemoveStanding(jobStatus);
    form->show();
    ASSERT_TRUE(WaitFor([&] { return !form->PanelText(form->NamePanel()).isEmpty(); }));
    EXPECT_EQ(form->PanelText(form->NamePanel()), TSensorServer::Current().DeviceName(snMain).left(10));
    EXPECT_EQ(form->PanelText(form->NamePanel() + 1), QString()) << "no battery level known";
}

// Two ports with an older box each: the device menu lists both, checks the one in use and moves the
// window to the one clicked, which the slot then opens.
TEST(DeviceMenuTest, TheClickedDeviceIsTheOneOpenedAfterTheRestart)
{
    // The second argument gives the rig a spare line with a box of its own, the other entry of the
    // menu.
    BoxRig rig(BoxRig::bkOlder, true);
    QMainWindow main;
    main.setObjectName(QStringLiteral("MainForm"));
    TFormManager *manager = TFormManager::Create(
        QStringLiteral("Main"), &main, QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
    // The look outlives the single window: after a restart look.Form() gives the new one, so
    // comparing it with the first window shows whether a restart took place.
    TFormLook &look =
        manager->AddForm(QStringLiteral("TestBox"), TFormLook::TFormClass([](QWidget *owner) -> QWidget * {
                             return TFormSensor::New<TestBoxForm>(owner);
                         }),
                         false);
    manager->ShowForm(QStringLiteral("TestBox"), QString());
    QPointer<TestBoxForm> first = dynamic_cast<TestBoxForm *>(look.Form());
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitFor([&] { return first->DeviceIdent() == rig.line->SlavePath(); }));

    QMenu &menu = first->DeviceMenu();
    ASSERT_EQ(menu.actions().size(), 2);
    QAction *current = nullptr;
    QAction *other = nullptr;
    // Sorts the entries by their check mark. With two entries both pointers are set only if
    // exactly one is checked, which the assertion below relies on.
    for (QAction *item : menu.actions())
        (item->isChecked() ? current : other) = item;
    ASSERT_TRUE(current && other);
    EXPECT_EQ(current->data().toString(), rig.line->SlavePath());
    current->trigger();
    // Gives a restart that was merely queued the chance to happen, so that the comparison would
    // notice it.
    QCoreApplication::processEvents();
    EXPECT_EQ(look.Form(), first.data()) << "the checked device restarts nothing";

    other->trigger();
    ASSERT_TRUE(WaitFor([&] {
        auto *now = dynamic_cast<TestBoxForm *>(look.Form());
        // A new window alone is not enough: it must also have opened the spare line. Until then
        // the ident differs and the wait goes on.
        return now && now != first && now->DeviceIdent() == rig.spareLine->SlavePath();
    })) << "the window reopened on the clicked device";
    // Freed while the main window and the rig it works with still exist; both are locals of this
    // test.
    TFormManager::Free();
}
} // namespace
