// The debugger window against an older box played by the fake box over a pseudo-terminal, driven by
// clicks and keys: memory dump, processes, multiplication checks, the curve-transfer test, the
// calibration spline, the results list and the table of contents; and the window's pure rules.
#include "app/main/Main.Dialogs.h"
#include "box/drivers/Sensor.Spline.h"
#include "box/protocol/Compression.h"
#include "box/service/Sensor.Service.h"
#include "box/simulation/Sensor.Mess.h"
#include "foundation/registry/Registry.h"
#include "servicetools/Debugger.Form.h"
#include "servicetools/Debugger.Mult.h"
#include "servicetools/ServiceTools.h"
#include "servicetools/tests/DebugRig.h"
#include "servicetools/tests/TocEntries.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/Edits.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/FormTypes.h"
#include "ui/controls/HexDump.h"
#include "ui/mvc/MVC.ListAdapter.Vcl.h"
#include "ui/tests/Screenshot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// Texts in failure messages as text.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {
// Spline points, coefficients and the tare in the firmware's data memory.
constexpr std::uint32_t PointsAddress = 0x0100;
// Must match the address of C in the symbol list that the DebugWindow fixture writes, since the
// window goes by that list and the test by this constant. Four points of four bytes end at 0x0110,
// and a set of coefficients takes eight bytes, so up to four sets fit before FTara at 0x0140.
constexpr std::uint32_t CoeffsAddress = 0x0120;
constexpr std::uint32_t TaraAddress = 0x0140;

TEST(MultReferenceTest, ResultsOfTheFirmwaresRoutines)
{
    // The code chooses the width, the sign and the scaling. 70000 is 0x11170, so a 16-bit factor
    // keeps 4464, and 300 cut to a byte is 44. Code 12 then divides 196416 by 256 and drops the
    // fraction, giving 767.
    const struct
    {
        int code;
        std::uint32_t factor1;
        std::uint16_t factor2;
        std::int32_t expected;
    } cases[] = {
        {10, 0x1234, 0x0310, 0x34 * 0x10},
        {11, 70000, 300, 4464 * 44},
        {12, 70000, 300, 4464 * 44 / 256},
        {13, 0x12345, 0xFFFF, 0x2345 * 0xFFFF},
        {17, 0xFFFFFFFF, 2, -2}, // 64 bits cut to their low 32
        {19, 0x00020000, 0x8000, 0x10000},
        {20, 0xFF, 0xFE, 2}, // -1 x -2
        {21, 0xFFFF, 3, -3},
        {22, std::uint32_t(-65536), 3, -3},
        {22, std::uint32_t(-65535), 1, 0}, // -65535 / 65536 toward zero
        {25, 0x8000, 0x0002, -1},          // -32768 x 2 / 65536
    };
    for (const auto &c : cases)
        EXPECT_EQ(MultReference(c.code, c.factor1, c.factor2), c.expected) << c.code << " " << c.factor1;
    EXPECT_THROW(MultReference(23, 1, 1), EMorvellant) << "23 and 24 are no routines of the page";
    // Codes 10 to 25 are sixteen numbers; without 23 and 24 fourteen remain.
    ASSERT_EQ(MultFunctions().size(), 14u);
    EXPECT_EQ(MultFunctions().back().Code, 25);
}

TEST(DebugFormRules, EventTimesAndCoefficientTolerance)
{
    TEventTime time;
    // 614.4 ticks make a millisecond, so 614 ticks are 0.99935 ms, shown as 0.999 after rounding
    // to three places.
    time.Time = 614;
    time.Event = {evCommand, 0x6A, 0x01, 0x02};
    const QStringList texts = TFormDebug::EventTimeTexts(time);
    ASSERT_EQ(texts.size(), 4);
    // Read with the default locale, because the text carries that locale's decimal sign.
    EXPECT_NEAR(QLocale().toDouble(texts[0]), 0.999, 1e-9) << texts[0].toStdString();
    EXPECT_EQ(texts[1], "Command");
    EXPECT_EQ(texts[2], "Measure 0x6a");
    EXPECT_EQ(texts[3], "0x01, 0x02, (258)");

    const TIntCoeffs box{{100, 200, 300, 400}, {-5, 0, 5, 10}};
    TIntCoeffs own = box;
    EXPECT_TRUE(TFormDebug::SameCoefficients(box, own));
    own[1].d = 12;
    EXPECT_TRUE(TFormDebug::SameCoefficients(box, own)) << "2 apart still agree";
    own[1].d = 13;
    EXPECT_FALSE(TFormDebug::SameCoefficients(box, own)) << "3 apart do not";
    // A different number of sets is a difference in itself, even where the sets present agree.
    EXPECT_FALSE(TFormDebug::SameCoefficients(box, {box.front()})) << "a missing set";
}

// Answers the message boxes the window shows while it lives and keeps the last one's text. A timer
// reaches a box wherever it opens: inside a click, or in a later tick of the box, whose dialog runs its
// own event loop under any wait of the test.
class DialogReader
{
public:
    DialogReader()
    {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // No message box is open yet; the timer simply looks again 20 ms later.
            if (!box)
                return;
            // Read before accept closes the box. The informative text is preferred when there is
            // one; otherwise the main text is the message.
            Text = box->informativeText().isEmpty() ? box->text() : box->informativeText();
            box->accept();
        });
        m_poll.start();
    }

    // Keeps the last message until the test clears it, so a test that expects the same text twice
    // has to empty it in between.
    QString Text;

private:
    QTimer m_poll;
};

// Holds what the tests of the window share: the fake box with its memory, a temporary firmware
// folder with symbols, and helpers that find controls by object name. A test first prepares the
// box's answers, then calls Open, then works through clicks and keys and waits for the result,
// because the box answers while events are processed.
class DebugWindow : public testing::Test
{
protected:
    DebugWindow()
    {
        // The firmware's symbol list: the data the spline page and the tare read.
        QDir(embedded.firmware.path()).mkpath(QStringLiteral("Output"));
        // Written in the constructor, so the file is in place before a window looks for symbols.
        QFile list(embedded.firmware.filePath(QStringLiteral("Output/Target.sym")));
        EXPECT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("0100 P\n0120 C\n0140 FTara\n0142 End\n");
        list.close();
        // The answer is built anew for each request from usedSlots, so a test may set the slots
        // after construction, as long as it does so before the load. Slot n carries the number n +
        // 1; slots not listed keep the default entry.
        rig.rig.box.StandingWith(jobBelegung, [this](TFakeBox &peer, const TSegment &) {
            TBelegung table;
            for (const int slot : usedSlots)
                table.Items[std::size_t(slot)] = {{uint8_t(slot + 1), 0}, 100};
            return peer.Frame(jobBelegung, RecordBytes(table));
        });
    }
    // Runs before the members are destroyed, so no window is left using the rig or the symbols.
    ~DebugWindow() override { CloseBoxWindows(); }

    void Open()
    {
        form = TFormSensor::New<TFormDebug>(nullptr, rig.rig.options, embedded.symbols);
        // Posted, not sent: the window receives it once events are processed, after it has been
        // shown. The event queue owns and deletes it.
        QCoreApplication::postEvent(form, new TStartNotice(QString()));
        form->show();
        form->activateWindow();
        // Keys go to the focused control of the active window, so the tests that type need this to
        // hold.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        // The dump action is enabled when the connection is ready, which makes it the sign to wait
        // for.
        ASSERT_TRUE(WaitFor([&] { return Action("ActionDump")->isEnabled(); }, 20000)) << "the box is ready";
        // The column layout comes from the symbols; Entry needs it to encode, so it can be used
        // only after Open.
        columns = TocColumns(embedded.Entry());
    }
    template <class T = QWidget>
    T *Find(const char *name) const
    {
        T *found = form->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAction *Action(const char *name) const { return Find<QAction>(name); }
    QString Text(const char *name) const { return Find<QLineEdit>(name)->text(); }
    // A real click, which a disabled button ignores. Triggering the action through Action bypasses
    // the button.
    void Click(const char *name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }
    void Page(const char *name) { Find<QTabWidget>("Pages")->setCurrentWidget(Find(name)); }
    void Type(const char *name, const QString &text)
    {
        auto *edit = Find<QLineEdit>(name);
        edit->setFocus();
        // The typed text replaces the old content instead of being inserted into it. Keys, not
        // setText, so the control's own handling of input runs.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void Entry(int slot, const TFields &fields)
    {
        // Entries lie one after another from TocAddress, each EntrySize long, so slot 1 starts
        // EntrySize bytes after slot 0.
        rig.ram.Poke(dvRAM, TocAddress + uint32_t(slot) * EntrySize, EntryBytes(columns, fields));
    }
    static QString Cell(QTreeView *view, int row, int column)
    {
        return view->model()->index(row, column).data().toString();
    }
    // Looks a column up by its caption, since the position depends on the firmware's symbols. With
    // equal captions the first one counts; a missing one fails the test and gives column 0.
    static int Column(QTreeView *view, const QString &caption)
    {
        for (int column = 0; column < view->model()->columnCount(); ++column)
            if (view->model()->headerData(column, Qt::Horizontal).toString() == caption)
                return column;
        ADD_FAILURE() << caption.toStdString();
        return 0;
    }
    // Counts from the start of the fixture, so a test with several steps compares running totals.
    int Requests(TJob job) { return int(rig.rig.box.Requests(job).size()); }
    // Opens the window and loads a table of contents with one used slot; answers its list.
    QTreeView *LoadOneEntry()
    {
        usedSlots = {0};
        Open();
        // Comes after Open, which provides the columns, and before the click that makes the window
        // read the memory.
        Entry(0, Stored(DataStart, 100, 0));
        Page("TocPage");
        Click("TocLoad");
        auto *view = Find<QTreeView>("ListViewToc");
        EXPECT_TRUE(WaitFor([&] { return view->model() && view->model()->rowCount() == 1; }));
        return view;
    }

    DebugRig rig;
    EmbeddedSymbols embedded;
    std::vector<int> usedSlots;
    std::vector<TTocColumn> columns;
    // Becomes null by itself when the window is deleted.
    QPointer<TFormDebug> form;
};
} // namespace

TEST_F(DebugWindow, TheWindowOpensByItsRegisteredName)
{
    QWidget mainWindow;
    TFormManager *manager = TFormManager::Create(
        QStringLiteral("Main"), &mainWindow, QStringLiteral("Software\\Quarnetix\\Morvellant\\Windows\\"));
    // Frees the manager on every way out of the test, including a failed ASSERT. Declared after
    // mainWindow, so it runs while that widget still exists.
    const struct Free
    {
        ~Free() { TFormManager::Free(); }
    } free;
    TDialogs::RegisterDialogs(*manager);
    RegisterServiceForms(*manager, rig.rig.options);
    manager->ShowForm(QStringLiteral("Debug"), QString());
    QPointer<QWidget> shown = manager->FormLook(QStringLiteral("Debug")).Form();
    ASSERT_TRUE(shown);
    auto *debug = qobject_cast<TFormDebug *>(shown.data());
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->windowTitle(), "Debug");
    EXPECT_TRUE(WaitFor([&] { return debug->DebugModel().Online(); })) << "a box window of the main box";
    shown->close();
    // The window is deleted after close has returned, so the null pointer has to be awaited.
    EXPECT_TRUE(WaitFor([&shown] { return shown.isNull(); }));
}

TEST_F(DebugWindow, ActionsFollowTheBoxAndTheLoadedTable)
{
    Open();
    const char *const boxActions[] = {
        "ActionDump",      "ActionProc",      "ActionCycle",       "ActionCycleEn",  "ActionTimesEn",
        "ActionTimesRead", "ActionProcReset", "ActionProcInitMem", "ActionProcTest", "ActionSplineRead",
        "ActionBeleg",     "ActionTocLoad",   "ActionDnldNow",     "ActionDnldTest"};
    for (const char *name : boxActions)
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
    // This action depends on a loaded table as well as on the connection, which is why it is not
    // in the list above.
    EXPECT_FALSE(Action("ActionTocSave")->isEnabled()) << "nothing read, nothing to save";
    EXPECT_FALSE(Action("ActionTocRecover")->isEnabled());
    auto *mode = Find<QComboBox>("TocMode");
    EXPECT_GT(mode->count(), 1) << "the box's sequences";
    EXPECT_EQ(mode->currentData().toInt(), int(form->DebugModel().Reihung()));
    EXPECT_TRUE(Find<QPushButton>("DumpNow")->isEnabled()) << "the button follows its action";

    ISensor &sensor = TSensorServer::Current().Sensor(snMain);
    // Reports the loss of the connection to the window directly; the fake box itself keeps
    // running, so the next report can bring the actions back without a new start.
    form->SensorConnected(sensor, false);
    for (const char *name : boxActions)
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    EXPECT_FALSE(Find<QPushButton>("DumpNow")->isEnabled());
    EXPECT_TRUE(Action("ActionDnldOpen")->isEnabled()) << "choosing a file needs no box";
    form->SensorConnected(sensor, true);
    EXPECT_TRUE(Action("ActionDump")->isEnabled());
}

TEST_F(DebugWindow, TheMemoryDumpShowsTheBytesOfTheChosenDevice)
{
    Open();
    // Seventeen bytes fill one row of sixteen and start a second, whose address is 0x1234 + 0x10 =
    // 0x1244.
    const QByteArray bytes = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f10");
    rig.ram.Poke(dvRAM, 0x1234, bytes);
    Find<QComboBox>("DumpDevice")->setCurrentIndex(1);
    Type("DumpAddr", QStringLiteral("1234"));
    Type("DumpLen", QStringLiteral("17"));
    Click("DumpNow");
    auto *dump = Find<THexDump>("HexDump");
    ASSERT_TRUE(WaitFor([&] { return dump->Data() == bytes; }));
    EXPECT_EQ(dump->Address(), 0x1234);
    EXPECT_EQ(dump->AddrDigits(), 5) << "RAM addresses have five digits";
    EXPECT_EQ(Find<THexEdit>("DumpAddr")->Digits(), 5);
    EXPECT_EQ(dump->AddressText(1), "01244:");
    Keep(*form, "Debugger-Speicherauszug");

    // Taken before the refused dump, so that a single read sent to the box would show.
    const int reads = rig.ram.Reads();
    // One more than the largest dump allowed.
    Type("DumpLen", QStringLiteral("1025"));
    // Has to exist before the click: the message box keeps the click from returning until someone
    // accepts it.
    DialogReader dialog;
    Click("DumpNow");
    EXPECT_EQ(dialog.Text, "Dumps mit mehr als 1024 Bytes sind noch nicht implementiert.");
    EXPECT_EQ(rig.ram.Reads(), reads) << "the box is not asked";

    Page("Times");
    Type("DumpLen", QStringLiteral("4"));
    // A task still waiting would not show in the number of reads, so the queue is compared too.
    const int pending = form->DebugModel().PendingTasks();
    Action("ActionDump")->trigger();
    EXPECT_EQ(form->DebugModel().PendingTasks(), pending);
    EXPECT_EQ(rig.ram.Reads(), reads) << "only while the memory page is shown";
}

TEST_F(DebugWindow, ProcessesShowTheirOutcomeAndTheBoxsExecutionTime)
{
    rig.rig.older->SetParam(17, 2, 6144, 4); // ten milliseconds of the firmware's clock
    Open();
    Page("ProcPage");
    Click("ProcReset");
    ASSERT_TRUE(WaitFor([&] { return Text("ProcResult") == "Reset: OK"; }))
        << Text("ProcResult").toStdString();
    // 6144 ticks at 614.4 per millisecond. This text is read with the C locale, so it must have a
    // decimal point.
    EXPECT_NEAR(QLocale::c().toDouble(Text("ProcTime")), 10.0, 1e-3);
    // Green marks a process that ended with OK; switching off below gives no such result and must
    // not stay green from the one before.
    EXPECT_EQ(Find<QLineEdit>("ProcResult")->palette().color(QPalette::Base), QColor(0, 0xFF, 0));
    // The ready command must be among those the box received; its place in the order does not
    // matter.
    const auto commands = rig.rig.older->Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), cmReady), commands.end());

    Click("ProcErase");
    ASSERT_TRUE(WaitFor([&] { return Text("ProcResult") == QStringLiteral("Löschen: OK"); }));
    Click("ProcShutdown");
    ASSERT_TRUE(WaitFor([&] { return Text("ProcResult") == "Abschalten"; }))
        << Text("ProcResult").toStdString();
    EXPECT_EQ(Text("ProcTime"), "0") << "a box switched off is not asked for its time";
    EXPECT_NE(Find<QLineEdit>("ProcResult")->palette().color(QPalette::Base), QColor(0, 0xFF, 0));
    Keep(*form, "Debugger-Aktionen");
}

TEST_F(DebugWindow, TheMultiplicationPageComparesTheBoxWithTheReference)
{
    Open();
    Page("MultPage");
    // What the box's routine answers for 70000 x 300: five more than it should.
    const std::uint32_t answer = 4464 * 44 + 5;
    QByteArray bytes;
    // The routine's answer lies in memory with its low byte first.
    for (int i = 0; i < 4; ++i)
        bytes.append(char(answer >> (8 * i)));
    // The routine's code serves as the device and the first factor as the address, so the box's
    // answer is placed where the window will read it.
    rig.ram.Poke(TSeDevice(11), 70000, bytes);
    // The list starts with code 10, so index 1 is code 11, the device filled above.
    Find<QComboBox>("MultFunct")->setCurrentIndex(1);
    Type("MultEdit1", QStringLiteral("70000"));
    EXPECT_EQ(Text("MultEdit1Hex"), "00011170") << "the twins mirror each other";
    // Typing in the hex twin must reach the decimal one: 0x12C is 300.
    Type("MultEdit2Hex", QStringLiteral("12C"));
    EXPECT_EQ(Find<TNumEdit>("MultEdit2")->Value(), 300);
    // The reference is computed by the program and is there at once, while the box's answer below
    // has to be awaited. 196416 is 0x2FF40.
    EXPECT_EQ(Text("MultResult"), QString::number(4464 * 44));
    EXPECT_EQ(Text("MultResHex"), "0002FF40");
    ASSERT_TRUE(WaitFor([&] { return Text("MultOutput") == QString::number(answer); }));
    // The box's answer minus the reference: 196421 - 196416.
    EXPECT_EQ(Text("MultError"), "5");
    EXPECT_EQ(Text("MultErrHex"), "00000005");
    Keep(*form, "Debugger-Multiplizieren");

    Find<QComboBox>("MultFunct")->setCurrentText("MulDiv2_LxI");
    // -65536 x 3 / 65536 is -3. The hex field shows a negative result as a 32-bit two's
    // complement.
    Type("MultEdit1", QStringLiteral("-65536"));
    Type("MultEdit2", QStringLiteral("3"));
    EXPECT_EQ(Text("MultResult"), "-3");
    EXPECT_EQ(Text("MultResHex"), "FFFFFFFD");
}

TEST_F(DebugWindow, TheTransferTestNeedsACurveRunsItsStepsAndStopsAtTheFirstDifference)
{
    Open();
    // Standing answers for sending and deleting, so a transfer can run to its end whenever a test
    // step starts one.
    rig.rig.box.Standing(JobMessdaten, QByteArray(1, char(dnBegin)));
    rig.rig.box.Standing(jobLoeschen, {});
    Page("DnLdPage");
    const QString missing = embedded.firmware.filePath(QStringLiteral("fehlt.xml"));
    Type("DnldFile", missing);
    const QString expected =
        QStringLiteral("Die Verlaufsdatei \"%1\" gibt es nicht.").arg(QDir::toNativeSeparators(missing));
    DialogReader dialog;
    Click("DnldNow");
    EXPECT_EQ(dialog.Text, expected);
    // Both clicks bring the same message; without this the second comparison would pass on the
    // first one's text.
    dialog.Text.clear();
    Click("DnldTest");
    EXPECT_EQ(dialog.Text, expected);
    EXPECT_EQ(form->TestStep(), TFormDebug::tsNone) << "a test without a curve is over";
    EXPECT_EQ(Requests(JobMessdaten), 0) << "nothing goes into the box";
    {
        TRegistry reg(KEY_READ);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant\\Debug"), false));
        EXPECT_EQ(reg.GetString(QStringLiteral("Download"), QString()), missing) << "the file is remembered";
    }

    // The box gives back the curve it was sent, compressed or not.
    const QString curve = embedded.firmware.filePath(QStringLiteral("Verlauf.xml"));
    QFile file(curve);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<Verlauf><Kraft Newton="1"><Rampe Länge="30" Beginn="0" Ende="290"/></Kraft></Verlauf>)");
    file.close();
    // The expected samples are calculated from the same file and at the box's rate, as the window
    // does, so a correct transfer matches exactly.
    TSensorMess mess;
    mess.LoadFromFile(curve);
    mess.CalcSignals(form->DebugModel().Rate());
    const TSamples force = mess.RKraft();
    rig.rig.older->SetParam(1, 2, 5, 1);
    TErgebnis ergebnis;
    ergebnis.ID.Ident = 5;
    // The result tells how many samples the curve has; it must fit the samples delivered below.
    ergebnis.Vol = uint16_t(force.size());
    rig.rig.box.Standing(jobErgebnis, RecordBytes(ergebnis));
    // Uncompressed the box keeps sixteenths, compressed whole newtons.
    const auto answer = [this](const TSamples &sixteenths, const TSamples &newtons) {
        // The codec follows the request, and with it the unit: sixteenths go out uncoded, whole
        // newtons packed. The samples are captured by value, so a later change needs a new call of
        // answer.
        rig.rig.box.StandingWith(jobKomprim, [sixteenths, newtons](TFakeBox &peer, const TSegment &request) {
            const TCodec codec = request.Get<TKompAnf>().Komprimiert ? cd2To8Bit : cdNone;
            const TSamples &samples = codec == cdNone ? sixteenths : newtons;
            return peer.Frame(jobKomprim, QByteArray(1, char(codec)) + TCompress(codec, samples).Encode());
        });
    };
    // A copy that can be changed later without touching the calculated curve.
    TSamples sixteenths = mess.Kraft();
    answer(sixteenths, force);
    const auto downloads = [this] {
        int count = 0;
        for (const TSegment &request : rig.rig.box.Requests(JobMessdaten))
            count += request.Get<TMessdaten>().Download == dnBegin;
        return count;
    };
    Type("DnldFile", curve);
    Click("DnldTest");
    // The second click comes while the first test is still running and must be ignored.
    Click("DnldTest");
    ASSERT_TRUE(WaitFor([&] { return form->TestStep() == TFormDebug::tsNone; }, 20000));
    auto *memo = Find<QPlainTextEdit>("DnldMemo");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Test 1: Datenübertragung      \t=> alles identisch\n"
                                                  "Test 2: Komprimierung intern  \t=> alles identisch\n"
                                                  "Test 3: komprimiert abrufen   \t=> alles identisch\n"
                                                  "Test 4: komprimiert speichern \t=> alles identisch"));
    EXPECT_EQ(downloads(), 2) << "the second click started no second test";
    EXPECT_EQ(Requests(jobKomprim), 3);
    EXPECT_EQ(Requests(jobLoeschen), 2);
    Keep(*form, "Debugger-Download");

    // One sixteenth of a newton in the last sample: the smallest difference, at the place where a
    // comparison that stops too early would miss it.
    sixteenths.back() += 1;
    answer(sixteenths, force);
    Click("DnldTest");
    ASSERT_TRUE(WaitFor([&] { return form->TestStep() == TFormDebug::tsNone; }, 20000));
    EXPECT_EQ(memo->toPlainText(),
              QStringLiteral("Test 1: Datenübertragung      \t=> Daten von Kraft nicht identisch"));
    // The first step costs one retrieval and one download, so the totals rise from 3 to 4 and from
    // 2 to 3 and no further.
    EXPECT_EQ(Requests(jobKomprim), 4) << "the first difference ends the test";
    EXPECT_EQ(downloads(), 3);
}

TEST_F(DebugWindow, TheSplinePageComparesTheBoxsCoefficientsWithItsOwn)
{
    rig.rig.older->SetParam(6, 1, 4, 1); // four support points
    const TDataPoints points{{0, 0}, {4000, 1000}, {8000, 2100}, {12000, 3300}};
    // The expected coefficients come from the driver's own spline class, so equal coefficients in
    // the box's memory must be reported as equal.
    TOTR2Spline2 spline;
    spline.SetDataPoints(points);
    spline.CalcSpline();
    // Sixteen bits, high byte first. The conversion to unsigned keeps the pattern of negative
    // coefficients, so -1 becomes FF FF.
    const auto big = [](int value) {
        return QByteArray(1, char(uint16_t(value) >> 8)) + char(uint16_t(value) & 0xFF);
    };
    QByteArray pointBytes;
    for (const TDataPoint &point : points)
        pointBytes += big(int(point.x)) + big(int(point.y));
    // Sets follow each other without gaps, in the order a, b, c, d.
    const auto coefficientBytes = [&big](const TIntCoeffs &sets) {
        QByteArray bytes;
        for (const TIntCoeff &set : sets)
            bytes += big(set.a) + big(set.b) + big(set.c) + big(set.d);
        return bytes;
    };
    rig.ram.Poke(dvMCU, PointsAddress, pointBytes);
    rig.ram.Poke(dvMCU, CoeffsAddress, coefficientBytes(spline.IntCoefficients()));
    Open();
    Page("SplinePage");
    Click("SplineRead");
    ASSERT_TRUE(WaitFor([&] { return !Text("SplineResult").isEmpty(); })) << "the box answers";
    EXPECT_EQ(Text("SplineResult"), "Spline Berechnung gleich");
    auto *grid = Find<QTableWidget>("SplineGrid");
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->item(3, 0)->text(), "12000");
    EXPECT_EQ(grid->item(0, 2)->text(), QString::number(spline.IntCoefficients()[0].a));
    // Column 2 holds a from the box and column 6 the calculated a, so the two can be compared in
    // one row.
    EXPECT_EQ(grid->item(0, 6)->text(), grid->item(0, 2)->text()) << "the program's own beside the box's";
    Keep(*form, "Debugger-Spline");

    TIntCoeffs changed = spline.IntCoefficients();
    // One step beyond the tolerance of 2 that SameCoefficients allows.
    changed[1].c += 3;
    rig.ram.Poke(dvMCU, CoeffsAddress, coefficientBytes(changed));
    Click("SplineRead");
    // Waits for the text itself, since a field that is merely not empty could still show the first
    // result.
    ASSERT_TRUE(WaitFor([&] { return Text("SplineResult") == "Spline Berechnung nicht gleich"; }))
        << Text("SplineResult").toStdString();
    EXPECT_EQ(Find<QLineEdit>("SplineResult")->palette().color(QPalette::Base), QColor(Qt::red));
}

TEST_F(DebugWindow, TheResultsListShowsWhatTheBoxStoredReadOnly)
{
    // Slot 1 is left out, so row 1 of the list must be slot 2.
    usedSlots = {0, 2};
    rig.rig.box.StandingWith(jobErgebnis, [](TFakeBox &peer, const TSegment &request) {
        TErgebnis ergebnis;
        // Derived from the requested slot: slot 2 answers with number 3 and 100 + 2 = 102, which
        // shows that each row belongs to its own request.
        ergebnis.ID = {uint8_t(request.Dat[0] + 1), 0};
        ergebnis.Vol = uint16_t(100 + request.Dat[0]);
        ergebnis.Bewertung = fGood;
        ergebnis.Rate = ra500;
        return peer.Frame(jobErgebnis, RecordBytes(ergebnis));
    });
    Open();
    Page("BelegPage");
    Click("BelegLoad");
    auto *view = Find<QTreeView>("ListViewBeleg");
    ASSERT_TRUE(WaitFor([&] { return view->model() && view->model()->rowCount() == 2; }));
    EXPECT_TRUE(WaitFor([&] { return Action("ActionBeleg")->isEnabled(); }))
        << "enabled again after the load";
    ASSERT_EQ(view->model()->columnCount(), 13);
    EXPECT_EQ(Cell(view, 1, Column(view, "Id")), "3");
    EXPECT_EQ(Cell(view, 1, Column(view, "Vol")), "102");
    EXPECT_EQ(Cell(view, 0, Column(view, "Bew")), "iO");
    EXPECT_EQ(Cell(view, 0, Column(view, "Rate")), "500");
    Keep(*form, "Debugger-Belegung");

    const QRect cell = view->visualRect(view->model()->index(0, Column(view, "Vol")));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // Gives an editor that opens after the click the chance to appear before its absence is
    // checked.
    QCoreApplication::processEvents();
    auto *adapter = dynamic_cast<TListViewAdapter *>(form->DebugModel().BelegAgent()->Adapter());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->Editor(), nullptr) << "the box's results are not edited";

    Click("BelegLoad");
    ASSERT_TRUE(WaitFor([&] { return Action("ActionBeleg")->isEnabled(); }));
    EXPECT_EQ(view->model()->rowCount(), 2) << "a second load replaces the rows";
}

TEST_F(DebugWindow, TheTableOfContentsIsEditedRepairedAndWrittenBack)
{
    usedSlots = {0, 1};
    Open();
    Entry(0, Stored(DataStart, 100, 0));
    TFields damaged = Stored(DataStart + 400, 40, 0);
    // An entry without a number is what the repair looks for; its other fields stay plausible.
    damaged["Id.Num"] = 0;
    Entry(1, damaged);
    Page("TocPage");
    Click("TocLoad");
    auto *view = Find<QTreeView>("ListViewToc");
    ASSERT_TRUE(WaitFor([&] { return view->model() && view->model()->rowCount() == 2; }));
    // Rows can appear before the load is over; the save action becomes available after it.
    ASSERT_TRUE(WaitFor([&] { return Action("ActionTocSave")->isEnabled(); }));
    EXPECT_EQ(view->model()->columnCount(), 39);
    const int num = Column(view, "Num");
    const int length1 = Column(view, "Length1");
    EXPECT_EQ(Cell(view, 0, num), "1");
    EXPECT_EQ(Cell(view, 1, num), "0");
    EXPECT_EQ(Cell(view, 0, Column(view, "Length0")), "100");
    Keep(*form, "Debugger-TOC");

    // One field edited in place goes back alone, at its place in its entry.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, length1)).center());
    auto *adapter = dynamic_cast<TListViewAdapter *>(form->DebugModel().TocAgent()->Adapter());
    ASSERT_NE(adapter, nullptr);
    // Keys typed before the editor has the focus would go to the list instead.
    ASSERT_TRUE(WaitFor([&] { return adapter->Editor() && adapter->Editor()->hasFocus(); }));
    auto *editor = qobject_cast<QLineEdit *>(adapter->Editor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // 258 is 0x0102, so its two bytes differ and a wrong byte order in the box's memory would
    // show.
    QTest::keyClicks(editor, "258");
    QTest::keyClick(editor, Qt::Key_Return);
    // Taken before saving, to prove that the neighbouring entry is not written along with the
    // edited field.
    const QByteArray second = rig.ram.Peek(dvRAM, TocAddress + EntrySize, EntrySize);
    Click("TocSave");
    ASSERT_TRUE(
        WaitFor([&] { return rig.ram.Peek(dvRAM, TocAddress + 30, 2) == QByteArray::fromHex("0102"); }));
    EXPECT_EQ(rig.ram.Peek(dvRAM, TocAddress + EntrySize, EntrySize), second);

    // The repair numbers the entry without an index and shows it.
    Click("TocRecover");
    EXPECT_EQ(Text("TocCount"), "1");
    // Slot 1 gets the number 2, matching the allocation table, where slot n carries n + 1.
    EXPECT_EQ(Cell(view, 1, num), "2");
    EXPECT_EQ(view->model()->index(1, num).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red))
        << "a repaired table shows itself changed";
    // The button follows its action, so enabling the action by hand lets the next click through at
    // once.
    Action("ActionTocSave")->setEnabled(true);
    Click("TocSave");
    // The number is the first byte of an entry, so the repaired 2 appears right at the start of
    // slot 1.
    ASSERT_TRUE(
        WaitFor([&] { return rig.ram.Peek(dvRAM, TocAddress + EntrySize, 1) == QByteArray::fromHex("02"); }));
}

// A load that the box breaks off is shown; the table read before stays, and load, save and repair are
// offered again.
TEST_F(DebugWindow, AFailedLoadOfTheTableGivesTheActionsBack)
{
    QTreeView *view = LoadOneEntry();
    ASSERT_TRUE(WaitFor([&] { return Action("ActionTocSave")->isEnabled(); }));

    // Set after a complete first load, so there is a table that the failed one could have
    // destroyed.
    rig.ram.Refuse(dvRAM, true);
    DialogReader dialog;
    Click("TocLoad");
    ASSERT_TRUE(WaitFor([&] { return !dialog.Text.isEmpty(); }, 20000)) << "the failure is shown";
    EXPECT_TRUE(dialog.Text.contains(QStringLiteral("E:04")))
        << "the box's refusal: " << dialog.Text.toStdString();
    rig.ram.Refuse(dvRAM, false);
    for (const char *action : {"ActionTocLoad", "ActionTocSave", "ActionTocRecover"})
        EXPECT_TRUE(WaitFor([&] { return Action(action)->isEnabled(); })) << action;
    EXPECT_EQ(view->model()->rowCount(), 1) << "the table read before stays";
    EXPECT_EQ(Cell(view, 0, Column(view, "Length0")), "100");
    Click("TocRecover");
    // The repair works on the table that was kept; its one entry has a number, so nothing is
    // counted as repaired.
    EXPECT_EQ(Text("TocCount"), "0");
}

TEST_F(DebugWindow, ANewFirmwareBuildBringsNewTableColumns)
{
    QTreeView *view = LoadOneEntry();
    embedded.symbols.SetBuild(72);
    // The row of the first load can appear before that load has finished; a click on the disabled
    // button would be lost.
    ASSERT_TRUE(WaitFor([&] { return Action("ActionTocLoad")->isEnabled(); }));
    Click("TocLoad");
    ASSERT_TRUE(WaitFor([&] { return Action("ActionTocSave")->isEnabled(); }));
    EXPECT_EQ(view->model()->rowCount(), 1);
    // The value must still be found after the columns have been built again for the new build.
    EXPECT_EQ(Cell(view, 0, Column(view, "Length0")), "100");
}
