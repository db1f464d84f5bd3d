// The program's parts put together as main puts them together, in this process, so that the windows
// can be watched: with the simulated box asked for every box window opens by its command in the main window
// and works with it. The test makes nothing the program must make itself.
#include "program/tests/ProgramWindows.h"
#include "app/main/DDE.Form.h"
#include "app/main/InfForm.h"
#include "app/main/PlugIn.Form.h"
#include "app/main/Sensor.Manager.Form.h"
#include "app/options/Unit_Options.h"
#include "box/transport/Sensor.DeviceNotify.h"
#include "box/transport/Sensor.Report.h"
#include "database/Data.Main.h"
#include "foundation/base/Global.h"
#include "foundation/logging/Logging.Factories.h"
#include "foundation/registry/Registry.h"
#include "serieswindows/Series.Form.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"
#include "ui/tests/Screenshot.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The program with the label plug-in switched on; the library lies beside the test as beside the program.
class ProgramWithLabelPlugIn : public ProgramWindows
{
protected:
    ProgramWithLabelPlugIn()
        : ProgramWindows([] {
              TRegistry reg;
              ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant\\Rurudov"), true));
              reg.WriteInteger(QStringLiteral("Active"), 1);
          })
    {}
};

} // namespace

// The label plug-in's menu entry is an action of the main window in "Extras" whose number folds plug-in
// number and tag (2000 + 100 x 1 + 0); it opens the plug-in's option dialog inside the program.
TEST_F(ProgramWithLabelPlugIn, ItsMenuEntryOpensItsDialogInsideTheProgram)
{
    QAction *action = program->Form().findChild<QAction *>(QStringLiteral("PlugIn2100"));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), QStringLiteral("Rurudov Optionen"));
    EXPECT_TRUE(action->isVisible());
    const QList<QObject *> clients = action->associatedObjects();
    EXPECT_TRUE(std::any_of(clients.begin(), clients.end(), [](QObject *client) {
        auto *menu = qobject_cast<QMenu *>(client);
        return menu && menu->title().remove(QLatin1Char('&')) == QStringLiteral("Extras");
    })) << "in the Extras menu";
    QString opened;
    QTimer::singleShot(0, [&] {
        QWidget *form = nullptr;
        WaitFor([&] { return (form = QApplication::activeModalWidget()) != nullptr; }, 60000);
        if (!form)
            return;
        opened = form->objectName() + QLatin1Char(' ') + form->windowTitle();
        if (auto *cancel = form->findChild<QPushButton *>(QStringLiteral("ButtonCancel")))
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
    action->trigger();
    EXPECT_EQ(opened, QStringLiteral("TRurudovDlg Rurudov Optionen"));
    EXPECT_EQ(TFormManager::Instance()->TryFindLook(QStringLiteral("TRurudovDlg")), nullptr);
}

namespace {

int RurudovSwitch()
{
    TRegistry reg(KEY_READ);
    return reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant\\Rurudov"), false)
               ? reg.GetInteger(QStringLiteral("Active"), -1)
               : -1;
}

} // namespace

// The about box's button shows the list of the program's plug-ins, each with its number, name and
// version: the label plug-in's read from its library (1.8.0.31, shown without its release 0), the
// others', which do not exist, unknown.
TEST_F(ProgramWithLabelPlugIn, TheAboutBoxListsThePlugInsWithTheirVersions)
{
    QStringList rows;
    InModal("FormInfo", [&](QWidget &info) {
        InModal("FormPlugIn", [&](QWidget &list) {
            const QTableWidget &grid = *static_cast<TFormPlugIn &>(list).StringGrid();
            for (int row = 0; row < grid.rowCount(); ++row)
                rows << QStringLiteral("%1|%2|%3")
                            .arg(grid.item(row, 0)->text(), grid.item(row, 1)->text(),
                                 grid.item(row, 2)->text());
            Keep(list, "PlugInList");
            list.close();
        });
        QTest::mouseClick(static_cast<TFormInfo &>(info).ButtonPlugIns(), Qt::LeftButton);
        info.close();
    });
    program->Form().Action(QStringLiteral("Info"))->trigger();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Nr.|Plug-In|Version"), QStringLiteral(" 1|Rurudov|1.8.31"),
                                 QStringLiteral(" 2|Ranvik|n.a."), QStringLiteral(" 3|QZDB|n.a.")}));
}

// The options dialog's plug-in page switches the label plug-in off and on again: its switch in the
// registry follows, and its menu entry leaves the main window and comes back.
TEST_F(ProgramWithLabelPlugIn, TheOptionsDialogSwitchesThePlugInAndItsMenuEntry)
{
    const auto entry = [&] { return program->Form().findChild<QAction *>(QStringLiteral("PlugIn2100")); };
    ASSERT_TRUE(entry());
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        QString line;
        InModal("FormOptions", [&](QWidget &dialog) {
            auto &pages = *dialog.findChild<QTabWidget *>(QStringLiteral("PageControl"));
            pages.setCurrentWidget(dialog.findChild<QWidget *>(QStringLiteral("TabSheetPlugIns")));
            auto &list = *dialog.findChild<QListWidget *>(QStringLiteral("CheckListBoxPlugIn"));
            line = list.item(0)->text();
            list.setFocus();
            list.setCurrentRow(0);
            QTest::keyClick(&list, Qt::Key_Space);
            Keep(dialog, "OptionsPlugIns");
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("ButtonOk")), Qt::LeftButton);
        });
        program->Form().Action(QStringLiteral("Optionen"))->trigger();
        EXPECT_EQ(line, QStringLiteral("Rurudov-Daten importieren"));
        EXPECT_EQ(RurudovSwitch(), on ? 1 : 0);
        EXPECT_EQ(entry() != nullptr, on);
    }
}

TEST_F(ProgramWithTheSimulatedBox, EveryBoxWindowOpensByItsCommandWithTheSimulatedBox)
{
    const struct
    {
        const char *action;
        const char *form;
    } windows[] = {
        {"Messen", "Measure"},     {"Konfiguration", "Config"}, {"Justierung", "Adjust"},
        {"Kalibrierung", "Calib"}, {"SensorWatch", "Watch"},    {"SensorDebug", "Debug"},
    };
    for (const auto &window : windows) {
        SCOPED_TRACE(window.action);
        EXPECT_TRUE(OpensByItsAction(QString::fromLatin1(window.action), QString::fromLatin1(window.form)));
    }
}

// The device manager window opens from its command over the system's devices, as the transport layer
// reports them, and hears the system's device changes.
TEST_F(ProgramWindows, TheDeviceWindowListsTheSystemsDevicesAndHearsTheirChanges)
{
    program->Form().Action(QStringLiteral("DeviceMan"))->trigger();
    auto *form = qobject_cast<TFormDeviceManager *>(
        TFormManager::Instance()->FormLook(QStringLiteral("DevMan")).Form());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    form->RadioGroupDevice()->button(devCOM)->click();
    TDeviceReport report;
    report.Report(devCOM);
    ASSERT_EQ(form->ControlListDevice()->count(), int(report.List().size()));
    for (std::size_t i = 0; i < report.List().size(); ++i)
        EXPECT_EQ(form->Devices()[i]->Name, report.List()[i]->Name);
    EXPECT_NE(form->findChild<TDeviceNotify *>(), nullptr);
    form->close();
}

// The database log shows the statements run on the result database's connection itself (its data sets
// report to the log on their own): the program hands the log the connection when the database connects.
TEST_F(ProgramWindows, TheDatabaseLogShowsTheStatementsOnTheResultDatabasesConnection)
{
    TConnectInfo info;
    info.ConnectType = {adoProvSQLite, dbSQLite};
    info.Source = CommonDataFolder() + QStringLiteral("Protokoll.sqlite");
    TDataMain::CreateDataBase(info);
    TLogFactoryData::Instance().CreateLog(targTextFile, true);
    DataLog::TLogVar::Handler()->SetLogTypes(TLogNames<TLogTypeDB>::AllSet());
    GetDataBuild().Open(info, QString());
    GetDataBuild().Connection().Execute(QStringLiteral("CREATE TABLE Protokoll (Nr INTEGER)"));
    const QString path = QDir(CommonDataFolder()).filePath(QStringLiteral("Data.txt"));
    QString log;
    WaitFor([&] {
        QFile file(path);
        log = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        return log.contains(QStringLiteral("CREATE TABLE Protokoll (Nr INTEGER)"));
    });
    GetDataBuild().Close();
    TLogFactoryData::Instance().CloseLog();
    // The open stored the connection: the program's later tests start without a result database.
    QFile::remove(TDataConnect::UdlFileName());
    QFile::remove(info.Source);
    EXPECT_TRUE(log.contains(QStringLiteral("CREATE TABLE Protokoll (Nr INTEGER)"))) << log.toStdString();
    EXPECT_EQ(AdoLogConnection(), nullptr);
}

// The database windows open from the main window's commands; without a result database the console
// shows why and opens nothing.
TEST_F(ProgramWindows, TheDatabaseWindowsOpenByTheirCommands)
{
    for (const auto &[action, name] :
         {std::pair{"Connect", "Connect"}, std::pair{"Creation", "Creation"}, std::pair{"Reply", "Reply"}}) {
        bool opened = false;
        QTimer::singleShot(0, [&opened, name = QString::fromLatin1(name)] {
            QWidget *form = nullptr;
            opened = WaitFor([&] {
                form = TFormManager::Instance()->FormLook(name).Form();
                return form && form->isVisible();
            });
            if (form)
                form->close();
        });
        program->Form().Action(QString::fromLatin1(action))->trigger();
        EXPECT_TRUE(WaitFor([&] { return opened; })) << action;
        QWidget *form = TFormManager::Instance()->FormLook(QString::fromLatin1(name)).Form();
        EXPECT_TRUE(!form || !form->isVisible()) << action;
    }
    QStringList shown;
    QTimer::singleShot(0, [&shown] {
        WaitFor([] { return QApplication::activeModalWidget() != nullptr; });
        if (QWidget *box = QApplication::activeModalWidget()) {
            shown << box->windowTitle();
            box->close();
        }
    });
    program->Form().Action(QStringLiteral("Console"))->trigger();
    EXPECT_EQ(TFormManager::Instance()->FormLook(QStringLiteral("Console")).Form(), nullptr);
    EXPECT_EQ(shown.size(), 1);
}

// DDE clients see the measuring window open with its box's mode and, once the user closed it with its
// close button, closed.
TEST_F(ProgramWithTheSimulatedBox, TheMeasuringWindowReportsToDdeClientsThatItClosed)
{
    TFormDDE *dde = program->Form().FormDDE();
    ASSERT_TRUE(dde);
    ASSERT_EQ(dde->MeasState.Text(), QStringLiteral("Close"));
    QString open;
    // The window may run modal: it is watched and closed from inside its own loop.
    QTimer::singleShot(0, [&] {
        QWidget *form = nullptr;
        WaitFor(
            [&] {
                form = TFormManager::Instance()->FormLook(QStringLiteral("Measure")).Form();
                return form && form->isVisible() && dde->MeasState.Text() == QStringLiteral("Ready");
            },
            60000);
        open = dde->MeasState.Text();
        if (auto *close = form ? form->findChild<QPushButton *>(QStringLiteral("ButtonClose")) : nullptr)
            QTest::mouseClick(close, Qt::LeftButton);
    });
    program->Form().Action(QStringLiteral("Messen"))->trigger();
    EXPECT_TRUE(
        WaitFor([&] { return !open.isEmpty() && dde->MeasState.Text() == QStringLiteral("Close"); }, 60000))
        << dde->MeasState.Text().toStdString();
    EXPECT_EQ(open, QStringLiteral("Ready"));
    EXPECT_TRUE(
        WaitFor([&] { return !TFormManager::Instance()->FormLook(QStringLiteral("Measure")).Form(); }));
}

// The series window opens from the main window's file menu, and a series template dropped on the main
// window opens in it instead of the main view.
TEST_F(ProgramWindows, TheSeriesWindowOpensByItsCommandAndForADroppedTemplate)
{
    const QString series = QStringLiteral("Series.Data");
    const auto seriesWindow = [&series]() -> QWidget * {
        QWidget *form = TFormManager::Instance()->FormLook(series).Form();
        return form && form->isVisible() ? form : nullptr;
    };
    QAction *command = program->Form().Action(QStringLiteral("Series"));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), QStringLiteral("&Messreihe"));
    command->trigger();
    ASSERT_TRUE(WaitFor([&] { return seriesWindow() != nullptr; }, 60000));
    EXPECT_EQ(seriesWindow()->windowTitle(), QStringLiteral("Messreihe"));
    Keep(*seriesWindow(), "ProgramSeries");
    seriesWindow()->close();
    ASSERT_TRUE(WaitFor([&] { return !TFormManager::Instance()->FormLook(series).Form(); }, 60000));

    // A template not yet on disk is a new one under that name.
    QTemporaryDir dir;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("Halle 3.qzrx")))});
    QWidget &main = program->Form();
    QDragEnterEvent enter(main.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&main, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(main.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&main, &drop);
    ASSERT_TRUE(
        WaitFor([&] { return seriesWindow() && seriesWindow()->windowTitle().contains(u'['); }, 60000));
    EXPECT_EQ(seriesWindow()->windowTitle(), QStringLiteral("Messreihe  [Halle 3]"));
    seriesWindow()->close();
    EXPECT_TRUE(WaitFor([&] { return !TFormManager::Instance()->FormLook(series).Form(); }, 60000));
}

namespace {
// The program whose box port names no box that is present, with the older model remembered from an earlier
// run: the main box is an older one until a box answers.
class ProgramWithAnOlderBox : public ProgramWindows
{
protected:
    ProgramWithAnOlderBox()
        : ProgramWindows([](TOptions &options) {
              options.Port = QStringLiteral("/dev/ttyQZ9");
              options.SensType = btOTR2;
          })
    {}
};

// Whether the series window that the main window's command opens offers the upload.
bool SeriesOffersUpload(TProgram &program)
{
    const QString series = QStringLiteral("Series.Data");
    program.Form().Action(QStringLiteral("Series"))->trigger();
    TFormSeries *form = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
            form = qobject_cast<TFormSeries *>(TFormManager::Instance()->FormLook(series).Form());
            return form && form->isVisible();
        },
        60000));
    if (!form)
        return false;
    const bool offered = form->Action(QStringLiteral("ActionUpload"))->isVisible();
    form->close();
    EXPECT_TRUE(WaitFor([&] { return !TFormManager::Instance()->FormLook(series).Form(); }, 60000));
    return offered;
}
} // namespace

// The series window offers the upload while the main box keeps measurements: the older box does, the
// simulated box does not.
TEST_F(ProgramWithTheSimulatedBox, TheSeriesWindowOffersNoUploadFromTheSimulatedBox)
{
    EXPECT_FALSE(SeriesOffersUpload(*program));
}

TEST_F(ProgramWithAnOlderBox, TheSeriesWindowOffersTheUploadOfTheOlderBox)
{
    EXPECT_TRUE(SeriesOffersUpload(*program));
}
