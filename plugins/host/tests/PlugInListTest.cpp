/*
 * Tests the plug-in host against real libraries, the fixture builds in the folder MORV_FIXTURES.
 * Most tests store a switch in the registry, let a TPlugInList add the plug-in, and compare its
 * state, the switch written back and the error messages caught by the test class. One test works
 * through TProgramPlugIns with a folder of its own, and another reads the calls back from the log
 * the fixture keeps. The last tests need no library: they cover the command target, the short
 * texts and results of the interface, and the short-cut conversion.
 */
#include "foundation/registry/Registry.h"
#include "foundation/registry/tests/TempHives.h"
#include "plugins/host/PlugIn.HostCommand.h"
#include "plugins/host/PlugIn.List.h"
#include "plugins/host/PlugIn.Program.h"
#include "testsupport/Caught.h"
#include "uicore/dialogs/Dialogs.Messages.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
// What the loader made for a library whose static constructor throws (its name, its error text, the
// half-made library's own objects) is left unreachable by the unwinding through the loader: that is the
// case under test, not a leak of the host, so the leak checker does not count what is made meanwhile.
class TLoaderLeftovers
{
public:
#if defined(__SANITIZE_ADDRESS__)
    // Constructor and destructor exist only in builds with the address sanitizer; elsewhere the
    // class is empty. Each disable needs its enable, which the object's lifetime guarantees.
    TLoaderLeftovers()
    {
        __lsan_disable();
    }
    ~TLoaderLeftovers()
    {
        __lsan_enable();
    }
#endif
};

// Parent key of the lists under test. Each plug-in has a subkey with its name, holding the switch
// as the integer "Active".
const QString ListKey = QStringLiteral("Software\\Quarnetix\\Test");

// Collects the error messages raised during a test in ErrorTexts instead of letting a test depend
// on a dialog. The subscription captures this, so the destructor ends it while the members still
// exist.
class PlugInListTest : public testing::Test
{
protected:
    PlugInListTest()
    {
        Errors = TDlgMessageError::Subscribe(
            [this](QObject *, TDlgMessageError &message) { ErrorTexts << message.Value; });
    }
    ~PlugInListTest() override { TDlgMessageError::Unsubscribe(Errors); }

    // Creates the key if needed. It has to run before Add(), which reads the switch and loads the
    // library only when it is on.
    static void SetSwitch(const QString &name, bool on)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(ListKey + QLatin1Char('\\') + name, true));
        reg.WriteInteger(QStringLiteral("Active"), on ? 1 : 0);
    }
    // The stored switch: -1 when there is none.
    static int Switch(const QString &name)
    {
        TRegistry reg;
        // A missing key and a missing value both count as no switch, so a test can tell "never
        // written" (-1) from "written as off" (0).
        if (!reg.OpenKey(ListKey + QLatin1Char('\\') + name, false) ||
            !reg.ValueExists(QStringLiteral("Active")))
            return -1;
        qint32 value = 0;
        reg.ReadInteger(QStringLiteral("Active"), value);
        return value != 0 ? 1 : 0;
    }

    // Declared first, so it is constructed before the subscription and destroyed after the other
    // members.
    TempHives Hives;
    QStringList ErrorTexts;
    // What Subscribe() returned, needed to unsubscribe again.
    int Errors = 0;
};

// Whether a plug-in is taken is decided by its library: the interface version, the exports and the
// major and minor file version (release and build do not count). Whatever the library does while it is
// loaded and asked (lacks an export, names a version of nonsense, throws) refuses it with its cause and
// leaves the list going on.
TEST_F(PlugInListTest, LoadingChecksExportsAndVersion)
{
    const QString conflict = QStringLiteral(
        "Bei dem Plug-In \"%1\" ist ein Versionskonflikt aufgetreten. Es wird deshalb nicht geladen.\n");
    // Taken is whether the plug-in ends up active, Interfaces whether it then has its two objects,
    // and Cause the text after the conflict line, or nullptr when no message is expected.
    // PiNoQuery shows that the two flags differ: without QueryInterface a library is active but
    // has nothing to call.
    const struct
    {
        const char *Name;
        bool Taken;
        bool Interfaces;
        const char *Cause;
    } cases[] = {
        {"PiGood", true, true, nullptr},
        {"PiNoQuery", true, false, nullptr},
        {"PiMinor", false, false, "Die Bibliothek hat die Version 1.9.2.1, verlangt ist 1.8"},
        {"PiMajor", false, false, "Die Bibliothek hat die Version 2.8.0.1, verlangt ist 1.8"},
        {"PiGarbage", false, false,
         "Die Bibliothek hat die Version 65535.65535.65535.65535, verlangt ist 1.8"},
        {"PiNoCheck", false, false, "Die Bibliothek hat keine Funktion \"CheckPlugInVers\""},
        {"PiNoVersion", false, false, "Die Bibliothek hat keine Funktion \"GetFileVersion\""},
        {"PiThrowsOnLoad", false, false,
         "Die Bibliothek warf beim Laden eine Ausnahme: Keine Lizenz für diesen Rechner"},
        {"PiThrowsCheck", false, false, "\"CheckPlugInVers\" warf eine Ausnahme: Prüfung gescheitert"},
        {"PiThrowsForeign", false, false,
         "\"CheckPlugInVers\" warf eine Ausnahme: eine Ausnahme unbekannter Art"},
        {"PiThrowsQuery", false, false, "\"QueryInterface\" warf eine Ausnahme: Kein Objekt"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.Name);
        SetSwitch(name, true);
        // The list of texts outlives a pass, so without this a case would see the messages of the
        // one before.
        ErrorTexts.clear();
        TPlugInList list(ListKey, QStringLiteral(MORV_FIXTURES));
        // Optional, so that leak checking pauses for the one throwing library only and resumes
        // right after its Add().
        std::optional<TLoaderLeftovers> leftovers;
        if (name == QLatin1String("PiThrowsOnLoad"))
            leftovers.emplace();
        // Asks for version 1.8 under the id 3, which Exist() below looks up.
        const TPlugIn &plugIn = list.Add(name, 1, 8, 3, QStringLiteral("Test"));
        leftovers.reset();
        // The first reference is still read after this second Add(), so the test also relies on
        // entries staying in place while the list grows.
        const TPlugIn &next = list.Add(QStringLiteral("PiGood"), 1, 8, 4, QStringLiteral("Danach"));
        EXPECT_EQ(plugIn.Active(), c.Taken) << c.Name;
        EXPECT_EQ(plugIn.Cmnd() != nullptr, c.Interfaces) << c.Name;
        EXPECT_EQ(plugIn.Data() != nullptr, c.Interfaces) << c.Name;
        EXPECT_EQ(list.Exist(3), c.Taken) << c.Name;
        EXPECT_EQ(Switch(name), c.Taken ? 1 : 0) << c.Name << ": a refused plug-in is stored as off";
        // Compares the complete list: one message for a refused library, none for one that is
        // taken, and none from the plug-in added after it.
        EXPECT_EQ(ErrorTexts,
                  c.Cause ? QStringList(conflict.arg(name) + QString::fromUtf8(c.Cause)) : QStringList())
            << c.Name;
        EXPECT_TRUE(next.Active()) << c.Name << ": the list goes on with the next plug-in";
    }
}

// A library that is there but cannot be loaded is reported with the loader's reason.
TEST_F(PlugInListTest, ALibraryThatDoesNotLoadIsReportedWithTheLoadersReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file exists under the right name but holds plain text, so the search succeeds and only
    // loading fails.
    QFile broken(dir.filePath(QStringLiteral("PiKaputt.so")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("kein Programmcode");
    // Closed first, so that the content is on disk when the list tries to load it.
    broken.close();
    SetSwitch(QStringLiteral("PiKaputt"), true);
    // The list puts the folder directly before the library name, hence the separator at the end.
    TPlugInList list(ListKey, dir.path() + QLatin1Char('/'));
    const TPlugIn &plugIn = list.Add(QStringLiteral("PiKaputt"), 1, 8, 4, QStringLiteral("Kaputt"));
    EXPECT_FALSE(plugIn.Active());
    EXPECT_EQ(Switch(QStringLiteral("PiKaputt")), 0);
    ASSERT_EQ(ErrorTexts.size(), 1);
    // A second attempt on the same file supplies the expected reason, since its wording belongs to
    // the platform's loader and cannot be written down here.
    QLibrary loader(broken.fileName());
    ASSERT_FALSE(loader.load());
    EXPECT_EQ(ErrorTexts[0],
              QStringLiteral("Die Datei \"PiKaputt\" kann nicht gefunden werden: ") + loader.errorString());
}

// A library is switched off when it cannot be loaded at all, without a cause of its own.
TEST_F(PlugInListTest, AMissingLibraryIsNotFound)
{
    SetSwitch(QStringLiteral("PiFehlt"), true);
    TPlugInList list(ListKey, QStringLiteral(MORV_FIXTURES));
    EXPECT_FALSE(list.Add(QStringLiteral("PiFehlt"), 1, 8, 3, QStringLiteral("Test")).Active());
    EXPECT_EQ(Switch(QStringLiteral("PiFehlt")), 0);
    ASSERT_EQ(ErrorTexts.size(), 1);
    // Only the start is compared; the loader's reason that follows differs between systems.
    EXPECT_TRUE(
        ErrorTexts.front().startsWith(QStringLiteral("Die Datei \"PiFehlt\" kann nicht gefunden werden")))
        << ErrorTexts.front().toStdString();
}

// A library whose static constructor threw stays half made in the process: switched on again, or added
// to another list, it is refused for the same cause without being loaded a second time.
TEST_F(PlugInListTest, ALibraryThatThrewWhileLoadedIsNotTakenWhenSwitchedOnAgain)
{
    // Lives for the whole test, because the library is asked for three times here.
    [[maybe_unused]] const TLoaderLeftovers leftovers;
    SetSwitch(QStringLiteral("PiThrowsOnLoad"), true);
    TPlugInList list(ListKey, QStringLiteral(MORV_FIXTURES));
    TPlugIn &plugIn = list.Add(QStringLiteral("PiThrowsOnLoad"), 1, 8, 3, QStringLiteral("Test"));
    ASSERT_FALSE(plugIn.Active());
    // The refusal in Add() stored the switch as off and left the plug-in inactive, so this is a
    // real change of state and a second attempt.
    plugIn.SetActive(true);
    EXPECT_FALSE(plugIn.Active());
    EXPECT_EQ(Switch(QStringLiteral("PiThrowsOnLoad")), 0);
    // The second refusal stored off again; without this the other list would not try the library
    // and no third message would come.
    SetSwitch(QStringLiteral("PiThrowsOnLoad"), true);
    TPlugInList other(ListKey, QStringLiteral(MORV_FIXTURES));
    EXPECT_FALSE(other.Add(QStringLiteral("PiThrowsOnLoad"), 1, 8, 3, QStringLiteral("Test")).Active());
    // One message each from the first Add(), from SetActive() and from the other list's Add(), all
    // with the same text.
    ASSERT_EQ(ErrorTexts.size(), 3);
    EXPECT_EQ(ErrorTexts[1], ErrorTexts[0]);
    EXPECT_EQ(ErrorTexts[2], ErrorTexts[0]);
    EXPECT_TRUE(ErrorTexts[0].endsWith(QStringLiteral("Keine Lizenz für diesen Rechner")));
}

// The program's plug-ins as its options dialog offers them, in a folder that holds the label plug-in's
// library only: the other two are not installed. Switching one of them on is refused without a message
// and without touching its stored switch (here one that another instance wrote meanwhile).
TEST_F(PlugInListTest, APlugInThatIsNotInstalledIsNotSwitchedOn)
{
    const QString key = QStringLiteral("Software\\Quarnetix\\Morvellant\\");
    QTemporaryDir folder;
    // The fixture takes the name of the first known plug-in, so the program finds exactly one of
    // its three libraries.
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORV_FIXTURES "PiGood.so"),
                            folder.filePath(QStringLiteral("Rurudov.so"))));
    // Made before the switch below is written, so the list cannot have read it; that is how the
    // test plays the other instance.
    TProgramPlugIns plugIns(folder.path() + QLatin1Char('/'), nullptr);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("QZDB"), true));
        reg.WriteInteger(QStringLiteral("Active"), 1);
    }
    QStringList installed;
    // A bool passed to arg() reads as 1 or 0, hence "Rurudov 1" for the installed plug-in.
    for (const TPlugInSwitch &plugIn : plugIns.PlugInSwitches())
        installed << QStringLiteral("%1 %2").arg(plugIn.Name).arg(plugIn.Installed);
    EXPECT_EQ(installed, (QStringList{QStringLiteral("Rurudov 1"), QStringLiteral("Ranvik 0"),
                                      QStringLiteral("QZDB 0")}));
    // Positions of Ranvik and QZDB in the list, not their ids 2 and 4.
    for (int index : {1, 2}) {
        plugIns.SetPlugInActive(index, true);
        EXPECT_FALSE(plugIns.PlugInSwitches()[index].Active) << index;
    }
    EXPECT_TRUE(ErrorTexts.isEmpty()) << ErrorTexts.join(u'\n').toStdString();
    TRegistry reg;
    // Either no key or a key without the value will do: what counts is that no switch was stored
    // for Ranvik.
    EXPECT_FALSE(reg.OpenKey(key + QStringLiteral("Ranvik"), false) &&
                 reg.ValueExists(QStringLiteral("Active")));
    ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("QZDB"), false));
    // Still the 1 written above. The default -1 would show up if the refusal had removed the
    // value.
    EXPECT_EQ(reg.GetInteger(QStringLiteral("Active"), -1), 1);
}

// Follows one plug-in from never loaded through on to off, checking the version text and the
// stored switch at each step.
TEST_F(PlugInListTest, VersionTextAndSwitch)
{
    TPlugInList list(ListKey, QStringLiteral(MORV_FIXTURES));
    // No switch is stored yet, so the plug-in is added inactive and its library is left alone.
    TPlugIn &plugIn = list.Add(QStringLiteral("PiGood"), 1, 8, 1, QStringLiteral("Gut"));
    EXPECT_EQ(plugIn.Version(), QStringLiteral("n.a.")) << "never loaded";
    // It is off already, so no value appears in the registry and Switch() still says -1.
    plugIn.SetActive(false);
    EXPECT_EQ(Switch(QStringLiteral("PiGood")), -1) << "the same state writes nothing";
    plugIn.SetActive(true);
    EXPECT_TRUE(plugIn.Active());
    EXPECT_EQ(Switch(QStringLiteral("PiGood")), 1);
    EXPECT_EQ(plugIn.Version(), QStringLiteral("1.8.40")) << "release 0: major, minor and build";
    EXPECT_EQ(plugIn.FileVersion(), (TVersion{1, 8, 0, 40}));
    plugIn.SetActive(false);
    EXPECT_EQ(Switch(QStringLiteral("PiGood")), 0);
    EXPECT_EQ(plugIn.Cmnd(), nullptr);
    EXPECT_FALSE(list.Exist(1));

    // The same library is refused in the loading test, where 1.8 is required; here its 1.9
    // matches.
    SetSwitch(QStringLiteral("PiMinor"), true);
    TPlugIn &minor = list.Add(QStringLiteral("PiMinor"), 1, 9, 2, QStringLiteral("Neuer"));
    EXPECT_TRUE(minor.Active()) << "required 1.9, found 1.9.2.1";
    EXPECT_EQ(minor.Version(), QStringLiteral("1.9.2.1")) << "release not 0: all four";
}

// With three plug-ins the first has bit 2, the second bit 1 and the third bit 0: on, off, off is
// binary 100, or 4. Adding a further plug-in would therefore shift the bits of those before it.
TEST_F(PlugInListTest, ActivationsHaveTheFirstPlugInInTheHighestBit)
{
    const struct
    {
        bool First, Second, Third;
        std::uint32_t Mask;
    } cases[] = {
        {true, false, false, 4}, {false, false, true, 1}, {true, true, true, 7}, {false, false, false, 0}};
    for (const auto &c : cases) {
        // Each pass writes all three switches, also the ones that are off, because the values of
        // the pass before are still stored.
        SetSwitch(QStringLiteral("PiGood"), c.First);
        SetSwitch(QStringLiteral("PiNoQuery"), c.Second);
        SetSwitch(QStringLiteral("PiMinor"), c.Third);
        TPlugInList list(ListKey, QStringLiteral(MORV_FIXTURES));
        list.Add(QStringLiteral("PiGood"), 1, 8, 1, QString());
        list.Add(QStringLiteral("PiNoQuery"), 1, 8, 2, QString());
        list.Add(QStringLiteral("PiMinor"), 1, 9, 3, QString());
        EXPECT_EQ(list.Activations(), c.Mask);
    }
}

// The calls into an active plug-in, what comes back, and the same calls without an active plug-in.
TEST_F(PlugInListTest, CallsReachTheActivePlugInOnly)
{
    SetSwitch(QStringLiteral("PiGood"), true);
    THostCommand host;
    TPlugInList list(ListKey, QStringLiteral(MORV_FIXTURES));
    list.SetHost(&host);
    TPlugIn &plugIn = list.Add(QStringLiteral("PiGood"), 1, 8, 1, QString());
    // Has no stored switch and so stays inactive; it serves as id 2 further down.
    list.Add(QStringLiteral("PiNoQuery"), 1, 8, 2, QString());

    TExtMenuItem item;
    // Values unlike the presets on purpose: the plug-in fills in only the caption for index 0, so
    // the checks below prove that GetMenu() resets the item first.
    item.Menu = 9;
    item.ImageIndex = 3;
    item.Visible = false;
    ASSERT_TRUE(plugIn.GetMenu(0, item));
    EXPECT_EQ(item.Caption.ToString(), QStringLiteral("Nur die Beschriftung"));
    EXPECT_EQ(item.Menu, 1) << "the host's presets stay";
    EXPECT_EQ(item.Hint.Length, 0);
    EXPECT_EQ(item.ImageIndex, -1);
    EXPECT_EQ(item.ShortCut, 0);
    EXPECT_EQ(item.Tag, 0);
    EXPECT_TRUE(item.Visible);
    EXPECT_TRUE(item.Enabled);
    ASSERT_TRUE(plugIn.GetMenu(1, item));
    // The fixture assigns 300 characters, of which a short text keeps 255.
    EXPECT_EQ(item.Caption.Length, 255);
    EXPECT_EQ(item.Caption.ToString(), QString(255, QLatin1Char('x')));
    // The fixture has items 0 and 1 only; false is how a caller learns that there are no more.
    EXPECT_FALSE(plugIn.GetMenu(2, item));

    // The fixture accepts mode 0 alone, so both answers are seen to come from the plug-in.
    EXPECT_TRUE(list.Connect(1, 0));
    EXPECT_FALSE(list.Connect(1, 1));
    EXPECT_EQ(list.GetInfo(1, woAnzahl), 3);
    EXPECT_EQ(list.GetData(1, woKunde), QStringLiteral("Kunde"));
    // The form without an action must reach the plug-in as waAppend, which the log below confirms.
    EXPECT_TRUE(list.SetData(1, woKunde, QStringLiteral("angehängt")));
    EXPECT_TRUE(list.SetData(1, waQuery, woBox, QStringLiteral("gefragt")));
    list.HandleMenu(1, 4);
    // There is no separate call for this in the plug-in: it arrives as the event piUpdate with the
    // tag as its info.
    list.UpdateMenu(1, 6);
    list.HandleEvent(piBoxState, 0x0203);
    list.Disconnect(1, 0);
    list.SwitchLanguage(1033);
    // For woPerson the fixture returns its log, so both the arguments and the order of the calls
    // are compared. The queries for menus, numbers and texts leave no line in it. The info 0x0203
    // appears in decimal as 515.
    EXPECT_EQ(list.GetData(1, woPerson).split(QLatin1Char('\n')),
              QStringList({"connect 0", "connect 1",
                           QStringLiteral("set %1 %2 angehängt").arg(woKunde).arg(waAppend),
                           QStringLiteral("set %1 %2 gefragt").arg(woBox).arg(waQuery), "menu 4",
                           QStringLiteral("event %1 6").arg(piUpdate),
                           QStringLiteral("event %1 515").arg(piBoxState), "disconnect 0", "lang 1033"}));

    // A failure inside the plug-in comes back as the host's own error.
    const auto error = Caught<EPlugInError>([&] { list.GetInfo(1, woNummer); });
    EXPECT_EQ(error.message(), QStringLiteral("Keine Nummer im Plug-In"));

    // Unknown, inactive or without interfaces: nothing is called.
    for (const int id : {2, 3}) {
        EXPECT_FALSE(list.Connect(id, 0));
        EXPECT_EQ(list.GetInfo(id, woAnzahl), 0);
        EXPECT_EQ(list.GetData(id, woKunde), QString());
        EXPECT_FALSE(list.SetData(id, woKunde, QStringLiteral("x")));
        list.HandleMenu(id, 0);
        list.Disconnect(id, 0);
    }
    // Shows that the same id stops answering once its plug-in is switched off, although it stays
    // in the list.
    plugIn.SetActive(false);
    EXPECT_FALSE(list.Connect(1, 0));
    EXPECT_EQ(list.GetData(1, woKunde), QString());
}

// A command reports success only if a target is set, the command is one that is passed on, and the
// target answers with something other than 0.
TEST(HostCommand, CommandsGoToTheMeasuringWindowWhileOneIsOpen)
{
    THostCommand host;
    EXPECT_FALSE(host.ExecCmd(cmdStartMeas, 1).Value) << "no window";
    std::vector<std::pair<int, int>> received;
    int answer = 1;
    // The target captures answer by reference, so changing it later changes what the window
    // replies.
    host.SetCommandTarget([&](int command, int info) {
        received.emplace_back(command, info);
        return answer;
    });
    EXPECT_TRUE(host.ExecCmd(cmdStartMeas, 42).Value);
    EXPECT_TRUE(host.ExecCmd(cmdSaveMeas, 42).Value);
    EXPECT_FALSE(host.ExecCmd(cmdNothing, 42).Value);
    answer = 0;
    EXPECT_FALSE(host.ExecCmd(cmdStartMeas, 7).Value) << "the window refused";
    // Three entries for four calls: cmdNothing did not reach the window, and saving arrived with
    // info 0 although 42 was given. The refused command is listed because the window did receive
    // it.
    EXPECT_EQ(received, (std::vector<std::pair<int, int>>{{1, 42}, {2, 0}, {1, 7}}));
    // An empty target stands for the closed window, and commands fail again as at the start.
    host.SetCommandTarget({});
    EXPECT_FALSE(host.ExecCmd(cmdSaveMeas, 0).Value);
}

TEST(PlugInTypes, ShortTextsAndResults)
{
    TShortString text;
    text.Assign(QStringLiteral("Größe €"));
    EXPECT_EQ(text.Length, 7);
    // One byte per character, with the euro sign as 0x80 as in Windows-1252. The literal is split
    // because the "e" would otherwise be read as a further hex digit of the escape before it.
    EXPECT_EQ(QByteArray(text.Text, text.Length), QByteArray("Gr\xf6\xdf"
                                                             "e \x80"));
    EXPECT_EQ(text.ToString(), QStringLiteral("Größe €"));
    // 254 letters and two umlauts make 256 characters, one too many, so the last one is cut off
    // and the text ends in "aÄ".
    text.Assign(QString(254, QLatin1Char('a')) + QStringLiteral("ÄÖ"));
    EXPECT_EQ(text.Length, 255);
    EXPECT_EQ(text.ToString().right(2), QStringLiteral("aÄ"));
    text.Assign(QStringLiteral("kurz"));
    // Reads two bytes past the new length to see that the longer text before it was cleared.
    EXPECT_EQ(QByteArray(text.Text, 6), QByteArray("kurz\0\0", 6)) << "no rest of the longer text";

    // PlugInCall() turns an exception into a status carrying its text, so none crosses the border
    // between library and program; PlugInCheck() below makes an exception of it again.
    const TPiStatus failed = PlugInCall([] { throw std::runtime_error("fremd"); });
    EXPECT_TRUE(failed.Failed);
    EXPECT_EQ(failed.Error, QStringLiteral("fremd"));
    // A thrown int has no text to pass on, so only the failure itself is checked.
    const TPiStatus odd = PlugInCall([] { throw 5; });
    EXPECT_TRUE(odd.Failed);
    EXPECT_EQ(PlugInValue(PlugInCall([] { return 8; })), 8);
    EXPECT_EQ(Caught<EPlugInError>([&] { PlugInCheck(failed); }).message(), QStringLiteral("fremd"));
}

// The high bits are the modifiers and the rest is the key code: 0x2000 and 0x8000 with 0x71 give
// Shift+Alt+F2. A code without a matching key gives an empty sequence even with a modifier set.
TEST(PlugInShortCut, KeyCodesWithShiftBits)
{
    EXPECT_EQ(PlugInShortCut(0), QKeySequence());
    EXPECT_EQ(PlugInShortCut(0x4000 | 'R'), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(PlugInShortCut(0x2000 | 0x8000 | 0x71), QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_F2));
    EXPECT_EQ(PlugInShortCut(0x2E), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(PlugInShortCut(0x4000 | 0x01), QKeySequence()) << "a mouse button is no key";
}
} // namespace
