/*
 * Drives the main window through the routes by which commands reach it: macro text, the session
 * bus, command-line switches, numeric instance messages and plug-in menu entries. ParseMacro turns
 * the text into a command with a text or a number, and SystemExecuteMacro or the DDE server
 * applies it to the window, whose file name, grid, charts and menus are then checked. The fixture
 * holds the options, a writable sample file and the list of windows that would have opened, and it
 * sets the process-wide InstanceName before a window is built. Much of the work runs from idle
 * turns, so tests wait on the event loop before they look at its results.
 */
#include "app/main/DDE.Form.h"
#include "app/main/FileList.h"
#include "app/main/Main.Form.h"
#include "app/main/Main.Macros.h"
#include "app/main/PlugIn.Menus.h"
#include "app/main/Startup.h"
#include "app/options/ActnManX.h"
#include "app/options/Unit_Options.h"
#include "app/paint/Main.Charts.h"
#include "foundation/base/Global.h"
#include "foundation/base/Lookup3.h"
#include "foundation/dde/DDE.Client.h"
#include "foundation/dde/DDE.Manager.h"
#include "foundation/diagnostics/ExceptionHook.h"
#include "foundation/registry/tests/TempHives.h"
#include "measurement/Measure.Main.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/FormManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {
// The main window of an instance whose name no other test program uses, so that its DDE service and
// the instance messages meant for it are its own on the shared session bus.
class MainShellTest : public testing::Test
{
protected:
    // Declared first, so it is constructed before the options and destroyed after them.
    TempHives hives;
    QTemporaryDir dir;
    TOptions options;
    // The initialiser uses dir, which therefore has to be declared above it. This is only a path
    // until SetUp copies the sample there.
    QString file = dir.filePath(QStringLiteral("Tuer_7.qzdx"));
    // Names in the order in which the windows were started, filled by the hooks that Started
    // installs.
    QStringList shown;

    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart: process 4711 becomes
        // "Shell4711". The name must be set before Started, because the window takes its bus name
        // from it while starting.
        InstanceName = QStringLiteral("Shell%1").arg(QCoreApplication::applicationPid());
        options.Load({QStringLiteral("Morvellant")});
        // The start window would only hold up the first show here.
        options.DisplFlags.exclude(dfShowLogo);
        // QFile::copy refuses to overwrite, which the fresh temporary folder rules out. If the
        // copy fails, the fatal assertion keeps the test body from running.
        ASSERT_TRUE(QFile::copy(QStringLiteral(MORV_SAMPLE_FILE), file));
        // The copy inherits the permissions of the sample, so a read-only sample would otherwise
        // give a file that its owner cannot write.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        // Both are globals that outlive the fixture. Tests leave 1 or 2 in the number, and the
        // next test in the same process would otherwise start with it.
        InstanceNumber = 0;
        InstanceName.clear();
    }
    // The window after its deferred start; the named windows it starts are noted in shown instead of
    // being opened.
    std::unique_ptr<TFormMain> Started(const QStringList &arguments)
    {
        // The program name comes first, as in argv, and the arguments follow it.
        auto form =
            std::make_unique<TFormMain>(options, QStringList{QStringLiteral("Morvellant")} + arguments);
        // The hooks go in after construction but before the event loop turns, because the windows
        // named by switches are started from the deferred actions. The pointer is passed by
        // reference, and setting it to null keeps the window from opening.
        for (const char *name : {"Upload", "Measure", "Series.Define", "Series.Data", "Details"})
            TFormManager::Instance()->FormLook(QString::fromLatin1(name)).OnStart = [this](TFormLook *&look) {
                shown << look->Name();
                look = nullptr;
            };
        // An empty idle queue alone does not prove that the start is over, so the DDE server must
        // exist too. EXPECT is used because ASSERT cannot leave a function that returns a value;
        // after a timeout the window is still returned.
        EXPECT_TRUE(WaitFor([&] { return form->PendingIdleActions() == 0 && form->DdeServer(); }));
        EXPECT_TRUE(WaitFor([&] { return form->PendingIdleActions() == 0; }));
        return form;
    }
    // Sends the macro text as an outside program would.
    static void Send(const TFormMain &form, const QString &macro)
    {
        // The caller is a process of its own, and the window that has to answer it lives in this
        // one. WaitFor keeps the event loop turning meanwhile; a blocking wait for gdbus would
        // hold up the very answer gdbus is waiting for.
        QProcess gdbus;
        gdbus.start(QStringLiteral("gdbus"),
                    {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                     form.DdeServer()->BusName(), QStringLiteral("--object-path"), QStringLiteral("/System"),
                     QStringLiteral("--method"), QStringLiteral("com.quarnetix.Dde.Execute"), macro});
        // A failed ASSERT leaves only this helper. The calling test is marked as failed but
        // carries on after the call.
        ASSERT_TRUE(WaitFor([&] { return gdbus.state() == QProcess::NotRunning; }, 10000));
        ASSERT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
    }
};

// An argument fills either Text or Number. A quoted one goes to Text and leaves Number at 0, even
// if it holds digits; a bare integer goes to Number, with blanks around it allowed; a bare word
// fills neither.
TEST(MacroTest, ParsesCommandAndArgumentOfTheFirstLine)
{
    const struct
    {
        QStringList lines;
        // A lone quote ends the text, so "a"b" yields a. A doubled one stands for itself and keeps
        // reading: in the last row the )] after the doubled quote still belongs to the text, which
        // ends only at the final quote.
        const char *command, *text;
        int number;
    } cases[] = {
        {{QStringLiteral("[Open(\"/tmp/a b.qzdx\")]")}, "Open", "/tmp/a b.qzdx", 0},
        {{QStringLiteral("[ Recalc ]")}, "Recalc", "", 0},
        {{QStringLiteral("[Chart(3)]")}, "Chart", "", 3},
        {{QStringLiteral("[Chart( 4 )]")}, "Chart", "", 4},
        {{QStringLiteral("[Chart(\"3\")]")}, "Chart", "3", 0},
        {{QStringLiteral("[Chart(drei)]")}, "Chart", "", 0},
        {{QStringLiteral("[Chart]")}, "Chart", "", 0},
        {{QStringLiteral("[Save] \"x.qzdx\"")}, "Save", "", 0},
        {{QStringLiteral("[New]"), QStringLiteral("[Exit]")}, "New", "", 0},
        // A double quote inside the argument is written twice.
        {{QStringLiteral("[Open(\"/tmp/T\"\"A\"\".qzd\")]")}, "Open", "/tmp/T\"A\".qzd", 0},
        {{QStringLiteral("[Open(\"\"\"\")]")}, "Open", "\"", 0},
        {{QStringLiteral("[Open(\"\")]")}, "Open", "", 0},
        {{QStringLiteral("[Open(\"a\"b\")]")}, "Open", "a", 0},
        {{QStringLiteral("[Open(\"x\"\")].qzdx\")]")}, "Open", "x\")].qzdx", 0},
    };
    for (const auto &c : cases) {
        const std::optional<TMacro> macro = ParseMacro(c.lines);
        // Fatal, because the lines below dereference the optional, which must not be empty.
        ASSERT_TRUE(macro) << c.lines.join('|').toStdString();
        EXPECT_EQ(macro->Command, QLatin1String(c.command)) << c.lines.join('|').toStdString();
        EXPECT_EQ(macro->Text, QLatin1String(c.text)) << c.lines.join('|').toStdString();
        EXPECT_EQ(macro->Number, c.number) << c.lines.join('|').toStdString();
    }
    // Both brackets are required, and an empty list of lines gives no macro either.
    for (const QStringList &ignored :
         {QStringList{}, QStringList{QStringLiteral("Recalc")}, QStringList{QStringLiteral("[Recalc")},
          QStringList{QStringLiteral("Recalc]")}})
        EXPECT_FALSE(ParseMacro(ignored)) << ignored.join('|').toStdString();
}

// Any text without a line break comes back whole from its quoted argument.
TEST(MacroTest, AQuotedArgumentReadsBackAsItWasWritten)
{
    // A text of one double quote needs four of them in the macro: the outer pair and the doubled
    // one between. The fourth text contains the closing sequence of a macro itself. The null
    // string is expected back as an empty text, which QString compares as equal.
    for (const QString &text : {QStringLiteral("/tmp/Tür \"A\".qzd"), QStringLiteral("\""),
                                QStringLiteral("\"\"\""), QStringLiteral("a\\b, (c) [d] \")]"), QString()}) {
        const std::optional<TMacro> macro = ParseMacro({QStringLiteral("[SaveAs(%1)]").arg(MacroText(text))});
        ASSERT_TRUE(macro) << text.toStdString();
        EXPECT_EQ(macro->Command, QStringLiteral("SaveAs")) << text.toStdString();
        EXPECT_EQ(macro->Text, text);
    }
}

// A macro sent over the bus by another program opens the file; of two lines only the first runs, so
// the window stays open.
TEST_F(MainShellTest, MacroOverTheBusOpensTheFileAndOnlyTheFirstLineRuns)
{
    const auto form = Started({});
    // Without a registered name the call from outside would have no receiver.
    ASSERT_TRUE(form->DdeServer()->Registered());
    form->show();
    // The path is put between the quotes as it is, which relies on it holding no double quote.
    Send(*form, QStringLiteral("[Open(\"%1\")]\n[Exit]").arg(file));
    // The sender has its answer before the file is opened, so the return of Send does not mean
    // that the file is loaded.
    ASSERT_TRUE(WaitFor([&] { return form->Meas().MeasFile().WorkFileName() == file; }));
    EXPECT_TRUE(form->isVisible()) << "the second line does not run";
    EXPECT_EQ(form->FileHistory()->Last(), file);
}

TEST_F(MainShellTest, RecalcRunsWithBlanksInsideTheBracketsButNotInOtherLetterCase)
{
    const auto form = Started({file});
    ASSERT_EQ(form->StringGrid()->rowCount(), 7);
    // Emptying the grid by hand serves as a marker: the seven rows of the sample can only come
    // back if the command really ran.
    form->StringGrid()->setRowCount(0);
    SystemExecuteMacro(*form, {QStringLiteral("[recalc]")});
    EXPECT_EQ(form->StringGrid()->rowCount(), 0) << "commands are compared exactly";
    SystemExecuteMacro(*form, {QStringLiteral("[ Recalc ]")});
    EXPECT_EQ(form->StringGrid()->rowCount(), 7);
}

TEST_F(MainShellTest, ChartShowsOneOfTheSixChartsAndIgnoresOtherNumbers)
{
    const auto form = Started({file});
    SystemExecuteMacro(*form, {QStringLiteral("[Chart(3)]")});
    // The number counts only while a single chart is shown, so both parts of the state are
    // compared.
    const auto single = [&](int number) {
        return !form->ChartManager().State().IsMulti && form->ChartManager().State().Number == number;
    };
    EXPECT_TRUE(single(3));
    // 7, 0 and -1 lie outside 1 to 6. The quoted "5" arrives as text with the number 0, and a
    // missing argument gives 0 as well, so these two are ignored like [Chart(0)]. Chart 3 has to
    // stay each time.
    for (const char *macro : {"[Chart(7)]", "[Chart(0)]", "[Chart(-1)]", "[Chart(\"5\")]", "[Chart]"}) {
        SystemExecuteMacro(*form, {QString::fromLatin1(macro)});
        EXPECT_TRUE(single(3)) << macro;
    }
}

TEST_F(MainShellTest, MacrosSaveExportAndShowWindows)
{
    const auto form = Started({file});
    const QString copy = dir.filePath(QStringLiteral("Kopie.qzdx"));
    SystemExecuteMacro(*form, {QStringLiteral("[SaveAs(\"%1\")]").arg(copy)});
    // Saving under another name also makes the copy the open file.
    EXPECT_EQ(form->Meas().MeasFile().WorkFileName(), copy);
    EXPECT_TRUE(QFile::exists(copy));
    const QString text = dir.filePath(QStringLiteral("Tuer.txt"));
    SystemExecuteMacro(*form, {QStringLiteral("[ExportText(\"%1\")]").arg(text)});
    EXPECT_GT(QFileInfo(text).size(), 0);
    // A failing command does not reach the macro's client.
    EXPECT_NO_THROW(SystemExecuteMacro(
        *form, {QStringLiteral("[ExportText(\"%1\")]").arg(dir.filePath(QStringLiteral("fehlt/Tuer.txt")))}));
    SystemExecuteMacro(*form, {QStringLiteral("[Details]")});
    SystemExecuteMacro(*form, {QStringLiteral("[Measure]")});
    // Has to be checked before the event loop turns again. "Details" is started within the macro
    // call, while "Measure" is only queued and reaches the list during the wait below.
    EXPECT_THAT(shown, ElementsAre("Details")) << "the measuring window waits for an idle turn";
    ASSERT_TRUE(WaitFor([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.last(), QStringLiteral("Measure"));
    SystemExecuteMacro(*form, {QStringLiteral("[New]")});
    EXPECT_TRUE(form->Meas().MeasFile().WorkFileName().isEmpty());
}

// A file that another start hands over and that does not load is shown by this instance as its own open
// shows it, with the cause; the client has its answer before that.
TEST_F(MainShellTest, FileOfAnotherStartThatDoesNotLoadIsShownHere)
{
    const auto form = Started({file});
    QStringList reported;
    const TExceptionHandler former = ApplicationExceptionHandler();
    SetApplicationExceptionHandler([&reported](const std::exception_ptr &error) {
        reported << ExceptionDialogTexts(QString(), error).Message;
    });
    // The handler writes to a local list, so it must be gone before that list is. The guard is
    // declared after the list and thus runs first, also when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([&] { SetApplicationExceptionHandler(former); });
    // Empty content means that the file is not created at all. A null cause leaves the reason
    // unchecked, so for the missing file just its name must appear in the message.
    const struct
    {
        const char *name;
        QByteArray content;
        const char *cause;
    } cases[] = {
        {"Defekt.qzdx", "<?xml version=\"1.0\"?>\n<QZDX>\n  <Overview>\n</QZDX>\n", "Zeile 4"},
        {"Fehlt.qzdx", QByteArray(), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reported.clear();
        const QString handed = dir.filePath(QString::fromLatin1(c.name));
        if (!c.content.isEmpty()) {
            // The file object ends with this block, which writes out and closes the file before
            // the macro names it.
            QFile damaged(handed);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write(c.content);
        }
        Send(*form, QStringLiteral("[Open(\"%1\")]").arg(handed));
        ASSERT_TRUE(WaitFor([&] { return !reported.isEmpty(); }));
        // One failed open must give exactly one message.
        ASSERT_EQ(reported.size(), 1);
        EXPECT_THAT(reported.first().toStdString(), testing::HasSubstr(c.name));
        if (c.cause) {
            EXPECT_THAT(reported.first().toStdString(), testing::HasSubstr(c.cause));
        }
        EXPECT_EQ(form->Meas().MeasFile().WorkFileName(), file) << "the open file stays";
    }
}

// Which windows the switches open, and whether the file argument is opened.
TEST_F(MainShellTest, SwitchesOpenTheFirstWindowOfTheirRank)
{
    // The switches form two groups that work independently: -L goes before -M, and -D before -R.
    // One window of each group can open, so -M with -D opens two. Either prefix and either letter
    // case is accepted. The file argument is opened alongside -r but not alongside /m.
    const struct
    {
        QStringList arguments;
        QStringList windows;
        bool opened;
    } cases[] = {
        {{QStringLiteral("-L"), QStringLiteral("-M")}, {QStringLiteral("Upload")}, false},
        {{QStringLiteral("/m"), file}, {QStringLiteral("Measure")}, false},
        {{QStringLiteral("-D"), QStringLiteral("-R")}, {QStringLiteral("Series.Define")}, false},
        {{file, QStringLiteral("-r")}, {QStringLiteral("Series.Data")}, true},
        {{QStringLiteral("-M"), QStringLiteral("-D")},
         {QStringLiteral("Measure"), QStringLiteral("Series.Define")},
         false},
        {{file}, {}, true},
    };
    for (const auto &c : cases) {
        // The list belongs to the fixture and would carry the windows of the row before into this
        // one.
        shown.clear();
        // Local to the loop body, so each window is gone before the next is built under the same
        // instance name.
        const auto form = Started(c.arguments);
        EXPECT_EQ(shown, c.windows) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(form->Meas().MeasFile().WorkFileName() == file, c.opened)
            << c.arguments.join(' ').toStdString();
    }
}

// "Local" starts the localisation link, in its debug mode with "Debug"; the link gets the window's
// refresh of the whole view.
TEST_F(MainShellTest, LocalSwitchStartsTheLocalisationLink)
{
    const struct
    {
        QStringList arguments;
        int calls;
        bool debug;
    } cases[] = {
        {{QStringLiteral("-local")}, 1, false},
        {{QStringLiteral("/Debug"), QStringLiteral("-LOCAL")}, 1, true},
        {{QStringLiteral("-Debug")}, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Built here and not by Started, because the link has to be set before the event loop
        // turns and runs the deferred start.
        auto form =
            std::make_unique<TFormMain>(options, QStringList{QStringLiteral("Morvellant")} + c.arguments);
        int calls = 0;
        bool debug = false;
        form->SetLocalizer([&](bool withDebug, std::function<void()> onResUpdate) {
            ++calls;
            debug = withDebug;
            // Called back at once, within the start, so the window must already be able to refresh
            // at this point.
            onResUpdate();
        });
        ASSERT_TRUE(WaitFor([&] { return form->PendingIdleActions() == 0 && form->DdeServer(); }));
        ASSERT_TRUE(WaitFor([&] { return form->PendingIdleActions() == 0; }));
        // The count shows that the link starts once at most. "Debug" alone does not start it, and
        // debug then keeps its initial false. Neither the order nor the letter case of the
        // switches matters.
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(debug, c.debug);
    }
}

TEST_F(MainShellTest, OpenSwitchRunsTheOpenDialogAndIgnoresTheFileArgument)
{
    // The dialog holds up the deferred start until it is closed. Started would wait for that start
    // with nobody to close the dialog, so the timer below is set up before the first wait.
    auto form = std::make_unique<TFormMain>(
        options, QStringList{QStringLiteral("Morvellant"), QStringLiteral("-O"), file});
    bool asked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (form->OpenDialog().isVisible()) {
            asked = true;
            form->OpenDialog().reject();
        }
    });
    poll.start(10);
    ASSERT_TRUE(WaitFor([&] { return asked && form->PendingIdleActions() == 0; }, 15000));
    // The dialog was rejected and the file argument was passed over, so nothing is open.
    EXPECT_TRUE(form->Meas().MeasFile().WorkFileName().isEmpty());
}

TEST_F(MainShellTest, InstanceMessagesNumberTheInstanceTakeTheUploadNumberAndBringItToTheFront)
{
    const auto form = Started({});
    // The fixture's name is taken away so that the window is told apart by its number, as the
    // title below shows.
    InstanceName.clear();
    // The value 2 makes this instance number 1, not 2.
    EXPECT_EQ(form->HandleAppMessage(2, 2), 0);
    EXPECT_EQ(InstanceNumber, 1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Morvellant-1"));
    // Differs from the stored number, so a message without effect cannot pass the check.
    const qint32 number = options.UpLoadNr() + 10;
    EXPECT_EQ(form->HandleAppMessage(3, number), 0);
    EXPECT_EQ(options.UpLoadNr(), number);
    // Codes that the window does not handle give -1, handled ones 0.
    EXPECT_EQ(form->HandleAppMessage(9, 1), -1);
    EXPECT_EQ(form->HandleAppMessage(1, 1), -1);

    form->showMinimized();
    // The result is 0 although nothing happens: it tells that the code is known, not that the
    // message was meant for this instance.
    EXPECT_EQ(form->HandleAppMessage(4, InstanceNameHash(QStringLiteral("Anderer"))), 0);
    EXPECT_TRUE(form->isMinimized()) << "meant for another instance";
    EXPECT_EQ(form->HandleAppMessage(4, 0), 0);
    EXPECT_FALSE(form->isMinimized()) << "value 0 means every instance";
}

// Code 4 from another connection to the session bus, as another instance sends it, with the hash of
// this instance's name.
TEST_F(MainShellTest, BringToFrontArrivesOverTheBus)
{
    const auto form = Started({});
    form->showMinimized();
    const QString name = QStringLiteral("peer");
    {
        // The block ends the life of this handle before disconnectFromBus, since Qt keeps a
        // connection open as long as a QDBusConnection object still refers to it.
        QDBusConnection peer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        // A signal without a destination reaches each instance that listens. The hash in the
        // second argument picks the one that is meant.
        QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/Morvellant"),
                                                          QStringLiteral("com.quarnetix.Morvellant"),
                                                          QStringLiteral("AppMessage"));
        message << 4 << InstanceNameHash(InstanceName);
        ASSERT_TRUE(peer.send(message));
    }
    EXPECT_TRUE(WaitFor([&] { return !form->isMinimized(); }, 10000));
    QDBusConnection::disconnectFromBus(name);
}

// The deferred start makes the DDE items with their first values; a command without a measuring window
// is refused in "Error", which a watching client hears of.
TEST_F(MainShellTest, DdeItemsAnswerFromTheStartAndCommandsNeedTheMeasuringWindow)
{
    const auto form = Started({});
    const QString service = ProgramServiceName();
    ASSERT_TRUE(form->FormDDE());
    // The topic is written in capitals here and as "System" below; both reach the same server, so
    // its letter case does not matter.
    TDdeClientConv client(service, QStringLiteral("SYSTEM"));
    QStringList errors;
    TDdeClientItem &errorItem = client.Item(QStringLiteral("Error"));
    errorItem.OnChange = [&] { errors << errorItem.Text(); };
    ASSERT_TRUE(client.OpenLink());
    // Opening the link may already report the current value. The list is emptied so that it holds
    // just what changes from here on.
    errors.clear();
    const struct
    {
        const char *Item;
        QString Text;
    } first[] = {{"Version", ProgramVersionText()},
                 {"Measuring", QString()},
                 {"MeasState", QStringLiteral("Close")},
                 {"ObjectName", QString()},
                 {"SerialNumber", QString()},
                 {"Force", QString()},
                 {"Saved", QStringLiteral("F")},
                 {"Error", QString()}};
    for (const auto &row : first) {
        QString text, error;
        EXPECT_TRUE(DdeRequest(service, QStringLiteral("System"), QLatin1String(row.Item), text, &error))
            << row.Item << ": " << error.toStdString();
        EXPECT_EQ(text, row.Text) << row.Item;
    }
    // Success here means only that the value was delivered. The refusal itself shows in the
    // "Error" item.
    ASSERT_TRUE(
        DdePoke(service, QStringLiteral("System"), QStringLiteral("Measuring"), QStringLiteral("Start")));
    // The item in the window has changed by the time the poke returns, whereas the watching client
    // hears of it through the event loop and needs the wait.
    EXPECT_EQ(form->FormDDE()->Error.Text(), QStringLiteral("Messfenster fehlt"));
    EXPECT_TRUE(WaitFor([&] { return errors == QStringList{QStringLiteral("Messfenster fehlt")}; }))
        << errors.join(u'|').toStdString();
}

// A second instance without a name of its own answers under the service name with its number.
TEST_F(MainShellTest, SecondInstanceServesUnderItsNumber)
{
    // Both globals are set before Started, since the bus name is formed from them during the
    // start: with no name and the number 2 it ends in "-2".
    InstanceName.clear();
    InstanceNumber = 2;
    const auto form = Started({});
    ASSERT_TRUE(form->DdeServer()->Registered());
    EXPECT_EQ(form->DdeServer()->BusName(), QStringLiteral("com.quarnetix.Morvellant-2"));
    QString state;
    // Clients use the short service name, which leads to the full bus name checked above.
    EXPECT_TRUE(DdeRequest(QStringLiteral("Morvellant-2"), QStringLiteral("System"),
                           QStringLiteral("MeasState"), state));
    EXPECT_EQ(state, QStringLiteral("Close"));
}

// A plug-in host that records what the window asks of it.
class PlugInHost : public IPlugInMenuHost
{
public:
    QList<TPlugInState> states;
    // Keyed by plug-in id; the position in the list is the index that GetMenu is asked for.
    QMap<int, QList<TPlugInMenuItem>> menus;
    // Pairs of plug-in id and the plug-in's own tag, in the order of the calls.
    QList<std::pair<int, int>> handled, updated;

    QList<TPlugInState> PlugInStates() const override { return states; }
    bool GetMenu(int id, int index, TPlugInMenuItem &item) const override
    {
        // An unknown id gives an empty list and thus false at index 0. False is the sign that the
        // entries have ended, and item is then left untouched.
        const QList<TPlugInMenuItem> entries = menus.value(id);
        if (index >= entries.size())
            return false;
        item = entries.at(index);
        return true;
    }
    void HandleMenu(int id, int tag) override { handled.append({id, tag}); }
    void UpdateMenu(int id, int tag) override { updated.append({id, tag}); }
    void SwitchLanguage(quint32) override {}
};

QMenu *MenuOf(const TFormMain &form, int tag)
{
    // The tag must belong to an entry of the menu bar that has a menu, because the result is used
    // without a check.
    return FindClientByTag({form.menuBar()}, tag).Action->menu();
}

QStringList Captions(const QMenu *menu)
{
    QStringList captions;
    // Separators become "-", so that comparisons also cover where they stand.
    for (const QAction *action : menu->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

TEST_F(MainShellTest, PlugInEntriesBecomeTaggedActionsThatCallBackTheirPlugIn)
{
    const auto form = Started({});
    PlugInHost host;
    // Plug-in 2 is active and plug-in 3 is not.
    host.states = {{2, true}, {3, false}};
    TPlugInMenuItem label;
    // Menu 1 leads to the menu with tag 600 and menu 2 to the one with tag 300, while no menu
    // belongs to 9.
    label.Menu = 1;
    label.Caption = QStringLiteral("Etikett");
    label.Tag = 5;
    TPlugInMenuItem again = label;
    again.Caption = QStringLiteral("Etikett drucken");
    TPlugInMenuItem xml;
    xml.Menu = 2;
    xml.Caption = QStringLiteral("XML-Export");
    xml.Tag = 7;
    TPlugInMenuItem nowhere;
    nowhere.Menu = 9;
    nowhere.Caption = QStringLiteral("Ohne Menü");
    nowhere.Tag = 8;
    host.menus[2] = {label, again, xml, nowhere};
    host.menus[3] = {label};
    form->SetPlugInHost(&host);
    form->UpdatePlugInMenus();

    QMenu *extras = MenuOf(*form, 600);
    const QStringList before = Captions(extras);
    // The names follow 2000 + 100 * plug-in id + tag: plug-in 2 with tag 5 gives 2205, and the
    // same entry of plug-in 3 would give 2305.
    QAction *action = form->findChild<QAction *>(QStringLiteral("PlugIn2205"));
    ASSERT_TRUE(action);
    EXPECT_EQ(ActionTag(action), 2205);
    EXPECT_EQ(action->text(), QStringLiteral("Etikett drucken"))
        << "the second entry of a tag takes its action";
    EXPECT_EQ(before.mid(before.size() - 2),
              (QStringList{QStringLiteral("-"), QStringLiteral("Etikett drucken")}));
    EXPECT_EQ(Captions(MenuOf(*form, 300)).last(), QStringLiteral("XML-Export"));
    // An entry whose menu does not exist still gets its action, but the action appears in no menu.
    ASSERT_TRUE(form->findChild<QAction *>(QStringLiteral("PlugIn2208")));
    EXPECT_FALSE(ActionHasClients(form->findChild<QAction *>(QStringLiteral("PlugIn2208"))));
    EXPECT_FALSE(form->findChild<QAction *>(QStringLiteral("PlugIn2305"))) << "an inactive plug-in has none";

    action->trigger();
    // The plug-in gets back its own id and tag, 2 and 5, not the combined 2205.
    EXPECT_THAT(host.handled, ElementsAre(std::pair(2, 5)));
    // Emitted by hand in place of opening the menu. Only the entry in this menu is asked to
    // update; the export entry with tag 7 sits in another one.
    emit extras->aboutToShow();
    EXPECT_THAT(host.updated, ElementsAre(std::pair(2, 5)));

    form->UpdatePlugInMenus();
    EXPECT_EQ(Captions(extras), before) << "a second update adds nothing";

    // Switching the plug-in off must take away its actions as well as their menu entries.
    host.states = {{2, false}};
    form->UpdatePlugInMenus();
    for (const QAction *left : form->actions())
        EXPECT_FALSE(IsPlugInAction(left)) << left->objectName().toStdString();
    EXPECT_EQ(Captions(extras).filter(QStringLiteral("Etikett")), QStringList{});
}
} // namespace
