// The program's questions as a user meets them: the real program on a virtual X display of its own, driven
// over its DDE topic "System", a window manager's close request and the keyboard, with no remote client
// connected when it asks. The question window "Achtung" is the one the program shows; a key answers it.
#include "measurement/Rule.Classes.h"
#include "program/tests/RemoteCalls.h"
#include "program/tests/RunningProgram.h"
#include "program/tests/SeriesTemplateFile.h"
#include "program/tests/VirtualDisplay.h"
#include "series/tests/SeriesSample.h"
#include "testsupport/WaitFor.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <future>

namespace {

const QString SeriesCaption = QStringLiteral("\"Messreihe  [Halle]\"");
const QString Question = QStringLiteral("\"Achtung\"");
// The start window bears the program's bare name and, unlike the X client's leader window, a class.
const QString StartWindow = QStringLiteral("\"Morvellant\": (\"");

QString Quoted(const QString &macro, const QString &text)
{
    return QStringLiteral("[%1(\"%2\")]").arg(macro, text);
}

// The program and its display for one test.
class TQuestionSession
{
public:
    // The program with a series template on its display and a measurement open in the main window; the
    // series window's object is changed over the automation server, whose client then ends, so that the
    // program answers its questions itself again.
    void StartWithChangedSeries()
    {
        ASSERT_FALSE(display.Name().isEmpty());
        const QString series = WriteSeriesTemplate(program.FilePath(QStringLiteral("Halle.qzrx")),
                                                   QStringLiteral("Vorlagenbemerkung"),
                                                   {QStringLiteral("Tor 1"), QStringLiteral("Tor 2")});
        measurement = SaveSample(program.FilePath(QStringLiteral("Block/m1.qzdx")),
                                 {.Block = 20, .MessNum = 1, .Standard = richtKfz1});
        instance = &program.Start({QStringLiteral("-SafeStart"), series}, display.Name());
        ASSERT_TRUE(program.WaitForService());
        ASSERT_TRUE(WaitFor([&] { return Shown(SeriesCaption); }, TRunningProgram::Patience));
        ASSERT_TRUE(program.Execute(Quoted(QStringLiteral("Open"), measurement)));
        ASSERT_TRUE(WaitFor([&] { return Shown(QStringLiteral("[m1]")); }, TRunningProgram::Patience));
        ASSERT_TRUE(WaitForRemote());
        const TRun changed = Gdbus(QStringLiteral("SetControl"), {QStringLiteral("FormSeriesExpr"),
                                                                  QStringLiteral("FramePropBas/EditObjekt"),
                                                                  QStringLiteral("<\"Halle 4\">")});
        ASSERT_EQ(changed.Code, 0) << changed.Out.toStdString();
        ASSERT_EQ(Gdbus(QStringLiteral("Release"), {}).Code, 0);
        // The start window is modal for its few seconds: a user waits for it to go before closing
        // another window, whose close button does nothing meanwhile.
        ASSERT_TRUE(WaitFor([&] { return !Shown(StartWindow); }, TRunningProgram::Patience));
    }

    bool Shown(const QString &part) const { return display.Shown(display.WindowId(part)); }

    // Waits for the question and answers it with the key.
    bool Answer(const char *key)
    {
        if (!WaitFor([&] { return Shown(Question); }, TRunningProgram::Patience))
            return false;
        return display.PressKey(display.WindowId(Question), key) &&
               WaitFor([&] { return !Shown(Question); }, TRunningProgram::Patience);
    }

    // The program ended by itself with success and left no error report.
    void ExpectCleanEnd()
    {
        ASSERT_TRUE(TRunningProgram::WaitForEnd(*instance));
        EXPECT_EQ(instance->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(instance->exitCode(), 0);
        EXPECT_FALSE(QFile::exists(TRunningProgram::ErrorReport()));
    }

    TVirtualDisplay display;
    TRunningProgram program;
    QProcess *instance = nullptr;
    QString measurement;
};

class ConfirmProgram : public testing::Test, protected TQuestionSession
{
};

} // namespace

// Closed as a window manager closes it, the changed series window asks: "Nein" (Escape)
// keeps it open, "Ja" (Return, the default button) closes it, and the program goes on.
TEST_F(ConfirmProgram, TheChangedSeriesWindowAsksBeforeItClosesAndClosesOnJa)
{
    ASSERT_NO_FATAL_FAILURE(StartWithChangedSeries());
    const unsigned long series = display.WindowId(SeriesCaption);
    for (const char *key : {"Escape", "Return"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(display.RequestClose(series));
        ASSERT_TRUE(Answer(key)) << "the question does not come or does not go";
    }
    EXPECT_TRUE(WaitFor([&] { return !display.Shown(series); }, TRunningProgram::Patience));
    EXPECT_FALSE(program.Request(QStringLiteral("Version")).isEmpty()) << "the program goes on";
    ASSERT_TRUE(program.Execute(QStringLiteral("[Exit]")));
    ExpectCleanEnd();
}

// The macro "Exit" closes the changed series window on the way: its question comes, and on "Ja" the
// program ends.
TEST_F(ConfirmProgram, ExitAsksForTheChangedSeriesAndEndsOnJa)
{
    ASSERT_NO_FATAL_FAILURE(StartWithChangedSeries());
    // The macro's answer comes once the close is over, after the question.
    auto exit = std::async(std::launch::async, [this] { return program.Execute(QStringLiteral("[Exit]")); });
    ASSERT_TRUE(Answer("Return"));
    ExpectCleanEnd();
    exit.wait();
}

// Asked to end while the question is open (a session ending, a supervisor), the program ends at once and
// in order: with success, no error report, and its history kept.
TEST(ConfirmProgramEnd, ATerminationSignalEndsTheProgramWhileAQuestionIsOpen)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TQuestionSession session;
        ASSERT_NO_FATAL_FAILURE(session.StartWithChangedSeries());
        ASSERT_TRUE(session.display.RequestClose(session.display.WindowId(SeriesCaption)));
        ASSERT_TRUE(WaitFor([&] { return session.Shown(Question); }, TRunningProgram::Patience));
        ::kill(pid_t(session.instance->processId()), signal);
        session.ExpectCleanEnd();
        EXPECT_EQ(TRunningProgram::LastFile(), session.measurement);
    }
}
