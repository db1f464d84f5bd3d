/*
 * Drives the start window, the about box, the plug-in list and the device manager as real widgets
 * and checks what they show and when they close. The tests reach child widgets through the forms'
 * accessors or by object name, then act by showing, clicking and selecting rows. The start window
 * tests depend on timing, so they wait while events are processed, and one uses an event filter to
 * catch the first paint. The device manager asks a callback of its fixture for devices, and the
 * fixture counts those requests.
 */
#include "app/main/InfForm.h"
#include "app/main/PlugIn.Form.h"
#include "app/main/Sensor.Manager.Form.h"
#include "app/main/StartForm.h"
#include "foundation/base/Global.h"
#include "foundation/diagnostics/Language.h"
#include "testsupport/WaitFor.h"
#include "ui/tests/Screenshot.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Runs action whenever watched receives an event of the type.
class TEventProbe : public QObject
{
public:
    TEventProbe(QObject &watched, QEvent::Type type, std::function<void()> action)
        : FType(type), FAction(std::move(action))
    {
        // The filter sees each event before the watched object does. Qt drops it when the probe is
        // destroyed, so a probe on the stack ends with its test.
        watched.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == FType)
            FAction();
        // False passes the event on; returning true would swallow it, and a watched label would
        // never paint.
        return false;
    }

private:
    QEvent::Type FType;
    std::function<void()> FAction;
};

// The start window of the instance with that number.
class StartWindow : public testing::Test
{
protected:
    // The number is program-wide, so a test that sets it would otherwise change the titles in
    // later tests.
    ~StartWindow() override { InstanceNumber = 0; }
};

} // namespace

TEST_F(StartWindow, ShowsTheInstancesTitleAndTheVersion)
{
    // Set before the form is built, because the title is checked right after construction: number
    // 2 gives the suffix "-2".
    InstanceNumber = 2;
    TFormStart form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Morvellant-2"));
    EXPECT_TRUE(form.Version()->text().startsWith(QStringLiteral("Version: ")));
    // The form lives on the stack, so closing it must not delete it.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    Keep(form, "StartForm");
}

TEST_F(StartWindow, EndsOnAKeyAClickOrAfterThreeSeconds)
{
    const struct
    {
        const char *Way;
        std::function<void(TFormStart &)> End;
    } ways[] = {
        {"key", [](TFormStart &form) { QTest::keyClick(&form, Qt::Key_Space); }},
        {"click",
         [](TFormStart &form) {
             QTest::mouseClick(form.findChild<QLabel *>(QStringLiteral("Image")), Qt::LeftButton);
         }},
        {"timer", [](TFormStart &) {}},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Way);
        // On the heap because the window deletes itself; the QPointer turns null when that
        // happens, so every later access checks it first.
        QPointer<TFormStart> form = new TFormStart;
        form->show();
        EXPECT_EQ(form->Timer()->interval(), 3000);
        way.End(*form);
        // Five seconds leave two spare beyond the 3000 ms timer.
        ASSERT_TRUE(WaitFor([&] { return !form || !form->isVisible(); }, 5000));
        EXPECT_TRUE(!form || form->result() == QDialog::Accepted);
        // The deletion after a close is only posted; sending it here makes the next check
        // independent of when an event loop would deliver it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(form) << "the window frees itself when closed";
    }
}

// The program's start keeps the main thread busy after it made the start window, longer than the
// window's time: the three seconds count from when its picture is drawn, so a user sees it all the same.
TEST_F(StartWindow, StaysItsTimeFromWhenItsPictureIsFirstDrawn)
{
    QPointer<TFormStart> form = new TFormStart;
    form->show();
    // Sleeping processes no events, so a 3000 ms timer started by the show would already be
    // overdue by 500 ms when events run again.
    QThread::msleep(3500);
    QElapsedTimer drawn;
    bool painted = false;
    TEventProbe probe(*form->findChild<QLabel *>(QStringLiteral("Image")), QEvent::Paint, [&] {
        // Only the first paint starts the clock; a repaint would restart it and shorten the
        // measured time.
        if (!painted)
            drawn.start();
        painted = true;
    });
    ASSERT_TRUE(WaitFor([&] { return painted || !form; }));
    // By now at least 4500 ms have passed since the show, so a window that counted from there
    // would be gone.
    QTest::qWait(1000);
    EXPECT_TRUE(form && form->isVisible()) << "the window went before its picture stood its time";
    ASSERT_TRUE(WaitFor([&] { return !form || !form->isVisible(); }, 5000));
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(drawn.elapsed(), 2800);
}

TEST(AboutBox, ShowsVersionAndTheLanguageOfItsTexts)
{
    TFormInfo form;
    EXPECT_TRUE(form.Version()->text().startsWith(QStringLiteral("Version: ")));
    // The built-in texts are German.
    ASSERT_EQ(ProgramLanguage().CurrentLocale(), 0u);
    EXPECT_EQ(form.Lcid()->text(), QStringLiteral("Lcid: 7"));
    // Without the history page its button is not offered.
    ASSERT_FALSE(QFileInfo::exists(TFormInfo::HistoryPage()));
    // A child only counts as visible once its window is shown, so the check for the hidden button
    // means something only after this.
    form.show();
    EXPECT_FALSE(form.ButtonHistory()->isVisible());
    Keep(form, "InfoForm");

    // Where the page lies beside the program, the button is there to open it.
    QFile page(TFormInfo::HistoryPage());
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // Removes the page even when an assertion leaves the test early; a leftover would break the
    // check above that no page exists on the next run.
    const auto removed = qScopeGuard([&page] { page.remove(); });
    page.write("<html><body>Historie</body></html>");
    page.close();
    TFormInfo withPage;
    withPage.show();
    EXPECT_TRUE(withPage.ButtonHistory()->isVisible());
}

TEST(PlugInList, EveryPlugInHasItsRowWithItsNumberInTwoCharacters)
{
    const struct
    {
        int Count;
    } cases[] = {{3}, {7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Count);
        QList<TPlugInSwitch> plugIns;
        // Numbers start at 1, so three plug-ins get the versions 1.01 to 1.03.
        for (int i = 1; i <= c.Count; ++i)
            plugIns.append({QStringLiteral("Plug-In %1").arg(i), QString(), QStringLiteral("1.0%1").arg(i)});
        TFormPlugIn form(plugIns);
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        const QTableWidget &grid = *form.StringGrid();
        // Row 0 holds the headings, so 3 plug-ins need 4 rows, and plug-in n stands in row n.
        ASSERT_EQ(grid.rowCount(), c.Count + 1);
        EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("Nr."));
        EXPECT_EQ(grid.item(0, 1)->text(), QStringLiteral("Plug-In"));
        EXPECT_EQ(grid.item(0, 2)->text(), QStringLiteral("Version"));
        EXPECT_EQ(grid.item(1, 0)->text(), QStringLiteral(" 1"));
        EXPECT_EQ(grid.item(3, 0)->text(), QStringLiteral(" 3"));
        EXPECT_EQ(grid.item(c.Count, 1)->text(), QStringLiteral("Plug-In %1").arg(c.Count));
        // Every row is visible without scrolling.
        form.show();
        // The rectangle is in viewport coordinates, hence the comparison with the viewport and not
        // with the grid.
        const QRect last = grid.visualItemRect(grid.item(c.Count, 2));
        EXPECT_TRUE(grid.viewport()->rect().contains(last))
            << last.bottom() << " " << grid.viewport()->height();
        if (c.Count == 7)
            Keep(form, "PlugInForm");
    }
}

namespace {

std::unique_ptr<TDeviceItem> Device(TDeviceType type, const char *name, const char *description,
                                    QList<QPair<QString, QString>> details)
{
    auto device = std::make_unique<TDeviceItem>();
    device->DevType = type;
    // The texts are decoded as UTF-8 because the descriptions contain umlauts and ß.
    device->Name = QString::fromUtf8(name);
    device->Description = QString::fromUtf8(description);
    device->Details = std::move(details);
    return device;
}

// A system with two USB devices and one serial port, which counts its reports.
class DeviceWindow : public testing::Test
{
protected:
    DeviceWindow()
        : form(nullptr, [this](TDeviceType type) {
              ++reports;
              // Stays empty for every type other than devUSB and devCOM, which gives the tests a
              // kind without devices.
              std::vector<std::unique_ptr<TDeviceItem>> devices;
              if (type == devUSB) {
                  devices.push_back(Device(devUSB, "Messbox OT3", "Schließkraft-Messgerät, USB-Seriell",
                                           {{QStringLiteral("Hersteller"), QStringLiteral("Quarnetix")},
                                            {QStringLiteral("Seriennummer"), QStringLiteral("QZ-4711")}}));
                  devices.push_back(Device(devUSB, "USB-Hub", "Generic USB Hub", {}));
              } else if (type == devCOM) {
                  devices.push_back(Device(devCOM, "ttyS0", "Serielle Schnittstelle", {}));
              }
              return devices;
          })
    {}

    // Declared before the form so that it is initialised first; the form's callback increments it.
    int reports = 0;
    TFormDeviceManager form;
};

} // namespace

TEST_F(DeviceWindow, ShowingReportsTheFirstKindAndSelectsTheFirstDevice)
{
    // Building the window asks for no devices; the first request comes with the show.
    EXPECT_EQ(reports, 0);
    form.show();
    EXPECT_EQ(reports, 1);
    ASSERT_EQ(form.ControlListDevice()->count(), 2);
    EXPECT_EQ(form.ControlListDevice()->currentRow(), 0);
    auto *tile = form.ControlListDevice()->itemWidget(form.ControlListDevice()->item(0));
    EXPECT_EQ(tile->findChild<QLabel *>(QStringLiteral("LabelTitle"))->text(), QStringLiteral("Messbox OT3"));
    ASSERT_EQ(form.ListView()->topLevelItemCount(), 2);
    EXPECT_EQ(form.ListView()->topLevelItem(1)->text(0), QStringLiteral("Seriennummer"));
    EXPECT_EQ(form.ListView()->topLevelItem(1)->text(1), QStringLiteral("QZ-4711"));
    Keep(form, "DeviceManagerForm");

    // The second device has no details, so the list must be emptied and not keep those of the
    // first.
    form.ControlListDevice()->setCurrentRow(1);
    EXPECT_EQ(form.ListView()->topLevelItemCount(), 0);
}

TEST_F(DeviceWindow, AnotherKindOrAnEmptyOneIsReportedAnew)
{
    form.show();
    // The buttons' ids in the group are the device type values.
    form.RadioGroupDevice()->button(devCOM)->click();
    ASSERT_EQ(form.ControlListDevice()->count(), 1);
    form.RadioGroupDevice()->button(devBLE)->click();
    EXPECT_EQ(form.ControlListDevice()->count(), 0);
    EXPECT_EQ(form.ListView()->topLevelItemCount(), 0);
    form.ButtonRefresh()->click();
    // One request each for the show, the two changes of kind and the refresh: 1 + 2 + 1 = 4.
    EXPECT_EQ(reports, 4);
}

TEST_F(DeviceWindow, ADeviceChangeRefreshesOnlyAVisibleWindow)
{
    form.DeviceChanged();
    EXPECT_EQ(reports, 0);
    form.show();
    form.DeviceChanged();
    // The show made the first request and the change the second; the change before the show added
    // none.
    EXPECT_EQ(reports, 2);
    form.hide();
    form.DeviceChanged();
    EXPECT_EQ(reports, 2);
}
