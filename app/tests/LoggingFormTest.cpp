/*
 * Checks the protocol logs from both sides: the window in which a user starts and stops them, and
 * the automatic start from registry values. The first fixture registers the log windows with a
 * form manager, and its tests press the buttons and then ask the logger's factory whether a log is
 * active. The second writes the settings into temporary registry hives, runs the automatic start
 * and looks at the same factories. Factories and log files outlive a single test, so both fixtures
 * close all five logs at the end.
 */
#include "app/main/Logging.Auto.h"
#include "app/main/Logging.Form.h"
#include "app/main/Logging.Loggers.h"
#include "app/main/Main.Dialogs.h"
#include "app/main/Shell.Forms.h"
#include "app/options/Unit_Options.h"
#include "box/protocol/Sensor.LogFactory.h"
#include "foundation/base/Global.h"
#include "foundation/diagnostics/ErrorLog.h"
#include "foundation/diagnostics/ExceptionHook.h"
#include "foundation/logging/Logging.Factories.h"
#include "foundation/registry/Registry.h"
#include "foundation/registry/tests/TempHives.h"
#include "testsupport/Caught.h"
#include "ui/controls/FormManager.h"
#include "ui/tests/Screenshot.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Builds a path in the common data folder, where the tests expect the text logs.
QString CommonFile(const char *name)
{
    return QDir(CommonDataFolder()).filePath(QString::fromLatin1(name));
}

// Gives an empty array both for an empty file and for one that can't be opened, so a missing log
// shows up as a failed content check.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folder first and replaces an existing file. The bytes go out unaltered, line ends
// included, and the file is closed on return, so a logger can open it right away.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The log windows as the program registers them, and no protocol log running.
class LoggingForm : public testing::Test
{
protected:
    // The manager is given the address of mainWindow, which as a member exists before this body
    // runs.
    LoggingForm()
    {
        manager = TFormManager::Create(QStringLiteral("Main"), &mainWindow,
                                       QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
        TDialogs::RegisterDialogs(*manager);
        RegisterShellForms(*manager, options);
    }
    // Logs are closed first, since one left running would change what the windows of the next test
    // preselect. The manager is freed here, while the main window it refers to still exists.
    ~LoggingForm() override
    {
        for (TLoggerType logger : {logSensor, logFile, logDDE, logData, logRemote})
            LoggerFactory(logger).CloseLog();
        TFormManager::Free();
    }

    // The window of the registration, shown without waiting for it.
    TFormLogging *Open(const char *name)
    {
        // The cast gives null when the name leads to another kind of window, so callers check the
        // result before using it.
        auto *form = qobject_cast<TFormLogging *>(manager->FormLook(QString::fromLatin1(name)).CreateForm());
        if (form)
            form->show();
        return form;
    }

    // Declared first, hence built before the options and the window and destroyed after them.
    TempHives hives;
    TOptions options;
    QWidget mainWindow;
    TFormManager *manager = nullptr;
};

} // namespace

TEST_F(LoggingForm, EachRegistrationShowsItsLoggerAndPreselectsTheFileWithoutALog)
{
    const struct
    {
        const char *Name;
        const char *Caption;
        TLoggerType Logger;
    } cases[] = {{"SenLogger", "Sensor-Logger", logSensor},
                 {"XmlLogger", "Datei-Logger", logFile},
                 {"DdeLogger", "DDE-Logger", logDDE},
                 {"DbLogger", "Datenbank-Logger", logData},
                 {"RemLogger", "Remote-Logger", logRemote}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // QPointer turns null when the window is destroyed, which the last check of the loop
        // relies on.
        const QPointer<TFormLogging> form = Open(c.Name);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), QLatin1String(c.Caption));
        EXPECT_EQ(form->Logger(), c.Logger);
        EXPECT_TRUE(form->RadioEnableFile()->isChecked());
        EXPECT_TRUE(form->CheckBoxText()->isEnabled());
        EXPECT_TRUE(form->CheckBoxNew()->isEnabled());
        if (c.Logger == logSensor)
            Keep(*form, "LoggingForm");
        form->close();
        // No event loop runs in the test, so the deferred deletion has to be delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(form) << "the window frees itself when closed";
    }
}

// Net and Disable grey out the two boxes but don't clear them. A mark set before is therefore
// still there when the user returns to the file.
TEST_F(LoggingForm, OnlyTheFileTargetEnablesItsBoxesAndTheirMarksStay)
{
    TFormLogging *form = Open("SenLogger");
    ASSERT_TRUE(form);
    form->CheckBoxText()->click();
    ASSERT_TRUE(form->CheckBoxText()->isChecked());
    form->RadioEnableNet()->click();
    EXPECT_FALSE(form->CheckBoxText()->isEnabled());
    EXPECT_FALSE(form->CheckBoxNew()->isEnabled());
    EXPECT_TRUE(form->CheckBoxText()->isChecked());
    form->RadioDisable()->click();
    EXPECT_FALSE(form->CheckBoxText()->isEnabled());
    form->RadioEnableFile()->click();
    EXPECT_TRUE(form->CheckBoxText()->isEnabled());
    EXPECT_TRUE(form->CheckBoxText()->isChecked());
    form->close();
}

TEST_F(LoggingForm, ARunningLogIsOfferedToBeStoppedAndOkStopsIt)
{
    // Started before the window opens, because the window looks for a running log when it chooses
    // its preselection: with one running it offers Disable instead of the file.
    TLogFactoryDDE::Instance().CreateLog(targLogFile, true);
    const QPointer<TFormLogging> form = Open("DdeLogger");
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->RadioDisable()->isChecked());
    EXPECT_FALSE(form->CheckBoxText()->isEnabled());
    EXPECT_FALSE(form->CheckBoxNew()->isEnabled());
    Keep(*form, "LoggingFormRunning");
    form->ButtonOk()->click();
    EXPECT_FALSE(TLogFactoryDDE::Instance().ActiveLog());
    // After OK the window may be freed already or only hidden; both count as closed.
    EXPECT_TRUE(!form || !form->isVisible());
}

TEST_F(LoggingForm, OkWithTheTextFileContinuesTheProtocolsTextLog)
{
    const QString path = CommonFile("DDE.txt");
    // The byte order mark is a literal of its own because a hex escape takes in every hex digit
    // that follows; joined to the text, the D's of DDE would become part of the last byte.
    const QByteArray before("\xEF\xBB\xBF"
                            "DDE-Protokoll\r\nfrüher\r\n");
    WriteFile(path, before);
    TFormLogging *form = Open("DdeLogger");
    ASSERT_TRUE(form);
    form->CheckBoxText()->setChecked(true);
    // With this box cleared the existing file is continued; with it set a new one would be
    // started.
    form->CheckBoxNew()->setChecked(false);
    form->ButtonOk()->click();
    ASSERT_TRUE(TLogFactoryDDE::Instance().ActiveLog());
    DdeLog::TLogVar::Handler()->AddText(DdeLog::ltCall, QStringLiteral("weiter"));
    // Closed before the file is read, so the text just added is in it.
    TLogFactoryDDE::Instance().CloseLog();
    const QByteArray after = FileBytes(path);
    // The whole old content must still stand at the front, which shows that the new text was
    // appended.
    EXPECT_TRUE(after.startsWith(before)) << after.toStdString();
    EXPECT_TRUE(after.endsWith("weiter\r\n")) << after.toStdString();
}

// First a start that works, then one that can't. The failure has to reach the application's
// exception handler exactly once and leave the window open, so the user can choose something else.
TEST_F(LoggingForm, OkWithTheNetworkAsksForANewStartAndAFailureKeepsTheWindowOpen)
{
    TFormLogging *form = Open("RemLogger");
    ASSERT_TRUE(form);
    form->RadioEnableNet()->click();
    form->ButtonOk()->click();
    EXPECT_TRUE(TLogFactoryRemote::Instance().ActiveLog());
    TLogFactoryRemote::Instance().CloseLog();

    // A folder in place of the log file: the start fails, is reported, and the window stays.
    ASSERT_TRUE(QDir().mkpath(CommonFile("Data.txt")));
    form = Open("DbLogger");
    ASSERT_TRUE(form);
    form->CheckBoxText()->setChecked(true);
    form->CheckBoxNew()->setChecked(true);
    int reported = 0;
    // The handler is global and the replacement counts in a local variable, so the previous one is
    // put back straight after the click.
    const TExceptionHandler previous = ApplicationExceptionHandler();
    SetApplicationExceptionHandler([&](const std::exception_ptr &) { ++reported; });
    form->ButtonOk()->click();
    SetApplicationExceptionHandler(previous);
    EXPECT_EQ(reported, 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(TLogFactoryData::Instance().ActiveLog());
    form->close();
    // The common data folder outlasts the test, and a folder left under this name would block
    // later text logs.
    QDir(CommonFile("Data.txt")).removeRecursively();
}

// The window is used without the manager and given its command directly. An unknown name throws an
// error that quotes it, while an empty command falls back to the sensor log.
TEST_F(LoggingForm, ACommandThatNamesNoProtocolIsAnError)
{
    TFormLogging form;
    const EEnumError error = Caught<EEnumError>([&] { form.FormShow(QStringLiteral("Disk")); });
    EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("Disk")));
    form.FormShow(QString());
    EXPECT_EQ(form.Logger(), logSensor);
}

namespace {

// The automatic logging's setting in the user hive.
class AutoLog : public testing::Test
{
protected:
    // Removes the sensor log of an earlier test, as some tests here continue the file or judge it
    // by its content.
    AutoLog()
    {
        QDir().mkpath(CommonDataFolder());
        QFile::remove(CommonFile("Sensor.txt"));
    }
    ~AutoLog() override
    {
        for (TLoggerType logger : {logSensor, logFile, logDDE, logData, logRemote})
            LoggerFactory(logger).CloseLog();
        // Drops the error log that a test may have installed, so it doesn't collect errors of
        // later tests.
        SetGlobalErrorLog(nullptr);
    }
    // A null string leaves its value out of the registry, which is how a missing setting is
    // tested. An empty string isn't null and would be written.
    static void Set(const QString &logger, const QString &target, int newFile, int automatic)
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(TAutoLog::RegistryKey(), true));
        if (!logger.isNull())
            registry.WriteString(QStringLiteral("Logger"), logger);
        if (!target.isNull())
            registry.WriteString(QStringLiteral("Target"), target);
        registry.WriteInteger(QStringLiteral("NewFile"), newFile);
        registry.WriteInteger(QStringLiteral("Auto"), automatic);
    }

    TempHives hives;
};

} // namespace

// With NewFile 0 and Auto 1 the old text must remain and the new run's heading must appear after
// the start.
TEST_F(AutoLog, TheBoxTrafficTextLogIsContinuedFromTheStart)
{
    WriteFile(CommonFile("Sensor.txt"), QByteArray("\xEF\xBB\xBF"
                                                   "Sensor-Protokoll\r\nvom letzten Lauf\r\n"));
    Set(QStringLiteral("Sensor"), QStringLiteral("TextFile"), 0, 1);
    TAutoLog::Execute();
    ASSERT_TRUE(TLogFactorySensor::Instance().ActiveLog());
    EXPECT_FALSE(TLogger::Handler()->Silent());
    TLogFactorySensor::Instance().CloseLog();
    const QString text = QString::fromUtf8(FileBytes(CommonFile("Sensor.txt")));
    EXPECT_TRUE(text.contains(QStringLiteral("vom letzten Lauf"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Log from"))) << text.toStdString();
}

// Shows how the settings are read: missing names give the sensor log over the network, upper and
// lower case and surrounding blanks don't matter, and Auto 0 starts nothing whatever the names
// say.
TEST_F(AutoLog, WhichLogStartsAndWhere)
{
    const struct
    {
        const char *Logger; // nullptr: the value is missing
        const char *Target;
        int Auto;
        TLoggerType Started;
        bool Any;
        bool Network;
    } cases[] = {
        {nullptr, nullptr, 1, logSensor, true, true},   {"sensor", "textfile", 1, logSensor, true, false},
        {" DDE ", "LogFile", 1, logDDE, true, false},   {"remote", "Network", 1, logRemote, true, true},
        {"Data", "TextFile", 0, logData, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Logger ? c.Logger : "(missing)");
        {
            // The key is deleted because Set doesn't touch a value it is given as null, so one
            // from an earlier round would remain. The block closes this registry object before Set
            // opens its own.
            TRegistry registry;
            registry.DeleteKey(TAutoLog::RegistryKey());
        }
        Set(c.Logger ? QString::fromLatin1(c.Logger) : QString(),
            c.Target ? QString::fromLatin1(c.Target) : QString(), 1, c.Auto);
        TAutoLog::Execute();
        for (TLoggerType logger : {logSensor, logFile, logDDE, logData, logRemote}) {
            // All five loggers are asked, so a wrong log started beside the right one is noticed
            // too.
            const bool expected = c.Any && logger == c.Started;
            EXPECT_EQ(LoggerFactory(logger).ActiveLog(), expected) << int(logger);
        }
        // A log towards the viewer stays silent until a viewer connects.
        if (c.Any && c.Started == logSensor) {
            EXPECT_EQ(TLogger::Handler()->Silent(), c.Network);
        }
        // Each round has to begin with no log running, or the next check would see this round's
        // log.
        for (TLoggerType logger : {logSensor, logFile, logDDE, logData, logRemote})
            LoggerFactory(logger).CloseLog();
    }
}

TEST_F(AutoLog, NoKeyStartsNothing)
{
    TAutoLog::Execute();
    EXPECT_FALSE(TLogFactorySensor::Instance().ActiveLog());
}

TEST_F(AutoLog, ABadNameIsReportedAndNoLogStarts)
{
    // A separate error log in a known file, since the automatic start reports its failure there
    // and doesn't throw.
    SetGlobalErrorLog(
        std::make_unique<TErrorLog>(QStringLiteral("AutoLogTest"), CommonFile("AutoLog-Error.log"), 5));
    // The logger's name is valid and only the target is not, so the text Disk in the report points
    // to the target.
    Set(QStringLiteral("Sensor"), QStringLiteral("Disk"), 0, 1);
    TAutoLog::Execute();
    EXPECT_FALSE(TLogFactorySensor::Instance().ActiveLog());
    const QString report = QString::fromUtf8(FileBytes(CommonFile("AutoLog-Error.log")));
    EXPECT_TRUE(report.contains(QStringLiteral("Disk"))) << report.toStdString();
}
