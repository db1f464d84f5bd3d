/*
 * Drives the link between the program and the localisation tool over the session bus, with
 * FakeLocalTool on one side and simulated clicks and actions on the other. A click makes the link
 * describe the element and poke its record to "Live"; a record from the tool changes the element
 * it names, puts its texts into the string table and is acknowledged on "Request". The fixture
 * holds the form and counts clicks, triggers and resource updates, so a test sees both what the
 * user got and what was sent. The tool has to be started before the link, which connects while it
 * is constructed.
 */
#include "foundation/base/Global.h"
#include "foundation/base/Versions.h"
#include "remote/Local.Form.h"
#include "remote/tests/FakeLocalTool.h"
#include "testsupport/WaitFor.h"
#include "ui/tests/Screenshot.h"
#include "uicore/dialogs/Dialogs.Messages.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// The resident memory of this process.
long ResidentKiB()
{
    // Linux keeps this file for the running process. Where it cannot be opened the result is 0,
    // and the difference of two readings is then 0 too.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // From a line such as "VmRSS:    5120 kB", mid(6) cuts the label and trimmed() the blanks; the
    // first word left is 5120.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The fixture makes this the application's display name. It is the first field of the records in
// both directions, and one with another title is ignored.
const QString Title = QStringLiteral("Morvellant");
// The built-in texts are German.
const QString German = QStringLiteral("7");
// Test programs share the session bus: the tool of each carries the process's id.
const QString Service = QStringLiteral("AppLocalTool-%1").arg(QCoreApplication::applicationPid());

// A record as the tool sends it about an element of the form under test.
QStringList Record(const QString &name, const QString &capt, int captId, const QString &hint = QString(),
                   int hintId = 0, const QStringList &lines = {})
{
    // Nine fixed fields: program, language, module, name, class, caption with identifier, hint
    // with identifier. Text lines follow as pairs of text and identifier. The class is left empty,
    // since module and name are enough to find the element.
    return QStringList{Title,
                       German,
                       QStringLiteral("FormTest"),
                       name,
                       QString(),
                       capt,
                       QString::number(captId),
                       hint,
                       QString::number(hintId)} +
           lines;
}

// A record for the string table instead of an element, marked by "<App>" and "Strings". Its texts
// follow the nine fixed fields, each with its identifier: {"Kraft", 7} becomes the two lines
// "Kraft" and "7".
QStringList Strings(const QList<std::pair<QString, int>> &texts)
{
    QStringList record{Title,
                       German,
                       QStringLiteral("<App>"),
                       QStringLiteral("Strings"),
                       QString(),
                       QString(),
                       QStringLiteral("0"),
                       QString(),
                       QStringLiteral("0")};
    for (const auto &[text, id] : texts)
        record << text << QString::number(id);
    return record;
}

// The form is complete and on screen before a test makes its link, and the counters start at 0 for
// each test, since the test framework builds a new fixture every time.
class LocalFormTest : public testing::Test
{
protected:
    LocalFormTest()
    {
        QApplication::setApplicationDisplayName(Title);
        // The handler captures this, so the destructor has to unsubscribe before the fixture is
        // gone.
        Errors = TDlgMessageError::Subscribe(
            [this](QObject *, TDlgMessageError &message) { ErrorTexts << message.Value; });
        Form.setObjectName(QStringLiteral("FormTest"));
        auto *layout = new QVBoxLayout(&Form);
        Label = new QLabel(QStringLiteral("Kraft"), &Form);
        Label->setObjectName(QStringLiteral("LabelForce"));
        Label->setToolTip(QStringLiteral("Die größte Kraft"));
        // Starts without text; a test later gives it the wording of another label.
        Other = new QLabel(QString(), &Form);
        Other->setObjectName(QStringLiteral("LabelOther"));
        Button = new QPushButton(QStringLiteral("Speichern"), &Form);
        Button->setObjectName(QStringLiteral("ButtonSave"));
        QObject::connect(Button, &QPushButton::clicked, [this] { ++Clicks; });
        Action = new QAction(QStringLiteral("Öffnen"), &Form);
        Action->setObjectName(QStringLiteral("ActionOpen"));
        // The shortcut contains the very keys that hold an action back, so a test can reach that
        // case by keyboard.
        Action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
        // A shortcut works only through a widget that carries the action; being its parent is not
        // enough.
        Form.addAction(Action);
        QObject::connect(Action, &QAction::triggered, [this] { ++Triggers; });
        Tool = new QToolButton(&Form);
        Tool->setDefaultAction(Action);
        for (QWidget *widget : std::initializer_list<QWidget *>{Label, Other, Button, Tool})
            layout->addWidget(widget);
        Form.show();
        // Clicks need placed and visible widgets. A fatal assertion cannot be used in a
        // constructor, hence the expectation.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
    }
    ~LocalFormTest() override { TDlgMessageError::Unsubscribe(Errors); }

    // Connects at once, so a tool must already hold Service if the link is to find it. Tests
    // declare the link after the tool, which destroys the link first.
    std::unique_ptr<TFormLocal> NewLink()
    {
        return std::make_unique<TFormLocal>([this] { ++ResUpdates; }, Service);
    }

    // Sends record and waits until the link acknowledged it.
    static bool SendAndWait(FakeLocalTool &tool, const QStringList &record)
    {
        // Read before sending; afterwards the acknowledgement might already be in the count and
        // the wait would never end well. Exactly one more is expected, also for a record that is
        // ignored.
        const int done = tool.Done();
        tool.Send(record);
        return WaitFor([&] { return tool.Done() == done + 1; });
    }

    // Press and release go to the widget's centre and are handled before the call returns, so
    // counters can be checked right after it.
    static void Click(QWidget *widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(widget, Qt::LeftButton, modifiers);
    }

    // The number of the subscription, needed to end it.
    int Errors;
    QStringList ErrorTexts;
    // Owns the widgets and the action below, which are its children; the pointers are never
    // deleted by hand.
    QWidget Form;
    QLabel *Label;
    QLabel *Other;
    QPushButton *Button;
    QAction *Action;
    QToolButton *Tool;
    int Clicks = 0;
    int Triggers = 0;
    // Raised by the callback given to the link, once for each record it applied.
    int ResUpdates = 0;
};
} // namespace

TEST_F(LocalFormTest, OnConnectItSendsTheVersionFirstThenTakesTheToolsPresentRecord)
{
    FakeLocalTool tool(Service, Strings({{QStringLiteral("Kraft"), 7}, {QStringLiteral("Weg"), 9}}));
    ASSERT_TRUE(tool.Registered());
    const auto link = NewLink();
    EXPECT_TRUE(link->Connected());
    EXPECT_TRUE(ErrorTexts.isEmpty());
    // The version record is the only poke: taking the tool's present record causes none.
    ASSERT_EQ(tool.Live().size(), 1);
    // The version travels in ordinary fields: the caption holds the version text, the hint the
    // build number, and both identifiers are 0.
    EXPECT_EQ(tool.Live().at(0), (QStringList{Title, German, "<App>", "Version", "", GetFileVersionText(),
                                              "0", QString::number(ProgramBuild()), "0"}));
    // The present record is acknowledged just like one sent as a notice.
    EXPECT_EQ(tool.Done(), 1);
    EXPECT_EQ(link->ResStrings().Find(7), "Kraft");
    // An identifier between two known ones has an empty text.
    EXPECT_EQ(link->ResStrings().Find(8), "");
    EXPECT_EQ(link->ResStrings().Find(9), "Weg");
    // One update for the record, although it brought two strings.
    EXPECT_EQ(ResUpdates, 1);
}

TEST_F(LocalFormTest, WithoutTheToolItSaysSoAndStillDescribesClicks)
{
    const auto link = NewLink();
    EXPECT_FALSE(link->Connected());
    EXPECT_EQ(ErrorTexts, QStringList{"Keine Verbindung mit dem Lokalisierungs-Tool herstellbar"});
    Click(Label);
    // The record is built without a connection too: Current holds its fields and DdeOut its lines,
    // where index 5 is the caption.
    EXPECT_EQ(link->Current().Name, "LabelForce");
    EXPECT_EQ(link->DdeOut().at(5), "Kraft");
}

TEST_F(LocalFormTest, EveryLeftClickIsDescribedAndShiftWithCtrlSwallowsIt)
{
    FakeLocalTool tool(Service);
    const auto link = NewLink();
    // Both identifiers are 0 because these texts are the program's own and did not come from the
    // tool.
    const QStringList button{Title,       German, "FormTest", "ButtonSave", "QPushButton",
                             "Speichern", "0",    "",         "0"};
    Click(Button);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(tool.Live().last(), button);
    // Shift alone describes the button and lets the click through; only both keys together hold it
    // back.
    Click(Button, Qt::ShiftModifier);
    EXPECT_EQ(Clicks, 2);
    Click(Button, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Clicks, 2) << "the click is swallowed";
    // The version record and three clicks: the swallowed click was described as well.
    EXPECT_EQ(tool.Live().size(), 4);
    EXPECT_EQ(tool.Live().last(), button);

    // A label does nothing when clicked, yet it is described, with its tooltip as the hint.
    Click(Label);
    EXPECT_EQ(tool.Live().last(), (QStringList{Title, German, "FormTest", "LabelForce", "QLabel", "Kraft",
                                               "0", "Die größte Kraft", "0"}));
}

TEST_F(LocalFormTest, AnActionCarriedOutIsDescribedAndShiftWithCtrlHoldsItBack)
{
    FakeLocalTool tool(Service);
    const auto link = NewLink();
    // The hint equals the caption because a QAction without a tooltip of its own returns its text.
    const QStringList action{Title,    German, "FormTest", "ActionOpen", "QAction",
                             "Öffnen", "0",    "Öffnen",   "0"};
    // No click is involved here: carrying out the action is enough to describe it.
    Action->trigger();
    EXPECT_EQ(Triggers, 1);
    EXPECT_EQ(tool.Live().last(), action);

    Click(Tool, Qt::ShiftModifier | Qt::ControlModifier);
    // Ctrl+Shift+O is the action's own shortcut, so it is held back whenever it is used while the
    // link exists.
    QTest::keyClick(&Form, Qt::Key_O, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Triggers, 1);
    // Version record, trigger, click and key: the click on the tool button gives one record, not
    // one for the button and one for its action.
    EXPECT_EQ(tool.Live().size(), 4);
    EXPECT_EQ(tool.Live().last(), action);
    Click(Tool);
    EXPECT_EQ(Triggers, 2);
}

TEST_F(LocalFormTest, TheToolsRecordForTheClickedElementIsAppliedAndItsIdentifiersSentLater)
{
    FakeLocalTool tool(Service);
    const auto link = NewLink();
    Click(Label);
    // The label is the element clicked last, and the record names it.
    ASSERT_TRUE(SendAndWait(tool, Record("LabelForce", "Force", 12, "Largest force", 13)));
    EXPECT_EQ(Label->text(), "Force");
    EXPECT_EQ(Label->toolTip(), "Largest force");
    EXPECT_EQ(ResUpdates, 1);

    // The label now shows the table's own strings, so the link finds their identifiers: caption 12
    // and hint 13.
    Click(Label);
    EXPECT_EQ(tool.Live().last().mid(5, 4), (QStringList{"Force", "12", "Largest force", "13"}));
    // The same wording that came another way is no resource text.
    Other->setText(QString::fromUtf8("Force"));
    Click(Other);
    EXPECT_EQ(tool.Live().last().mid(5, 2), (QStringList{"Force", "0"}));
}

TEST_F(LocalFormTest, RecordsForOtherElementsGoByModuleAndName)
{
    FakeLocalTool tool(Service);
    const auto link = NewLink();
    // Nothing was clicked before, so the button can be found only by "FormTest" and "ButtonSave".
    ASSERT_TRUE(SendAndWait(tool, Record("ButtonSave", "Save", 4)));
    EXPECT_EQ(Button->text(), "Save");
    ASSERT_TRUE(SendAndWait(tool, Record("ActionOpen", "Open", 5, "Opens a file", 6)));
    EXPECT_EQ(Action->text(), "Open");
    EXPECT_EQ(Action->toolTip(), "Opens a file");
    // Hints go into the string table like captions.
    EXPECT_EQ(link->ResStrings().Find(6), "Opens a file");
}

TEST_F(LocalFormTest, RecordsItCannotUseAreAcknowledgedAndIgnored)
{
    FakeLocalTool tool(Service);
    const auto link = NewLink();
    // Makes the label the current element, so that a record wrongly accepted would show in its
    // text.
    Click(Label);
    QStringList otherLanguage = Record("LabelForce", "Force", 12);
    otherLanguage[1] = QStringLiteral("9");
    QStringList otherProgram = Record("LabelForce", "Force", 12);
    otherProgram[0] = QStringLiteral("Velmora");
    QStringList otherModule = Record("LabelForce", "Force", 12);
    otherModule[2] = QStringLiteral("FormNone");
    // In turn: wrong language, wrong program, unknown module, unknown name, a record that ends
    // before the name, and one whose last line has "x" as its identifier. That last one is dropped
    // whole, although its caption and hint are readable.
    const QStringList cases[] = {otherLanguage,
                                 otherProgram,
                                 otherModule,
                                 Record("LabelNone", "Force", 12),
                                 Record("LabelForce", "Force", 12).mid(0, 3),
                                 Record("LabelForce", "Force", 12, "Hinweis", 99, {"Zeile", "x"})};
    for (const QStringList &record : cases) {
        SCOPED_TRACE(record.join(QLatin1Char('|')).toStdString());
        // The acknowledgement comes even for a record that is ignored.
        ASSERT_TRUE(SendAndWait(tool, record));
        EXPECT_EQ(Label->text(), "Kraft");
        // A refused record leaves no trace in the string table either.
        EXPECT_EQ(link->ResStrings().Find(12), "");
    }
    EXPECT_EQ(ResUpdates, 0);
}

// Identifiers that no resource string of the program can have: refused with a log line each, taking
// no memory, and the records' usable parts still arrive.
TEST_F(LocalFormTest, IdentifiersOutsideTheProgramsStringsAreRefusedAndLogged)
{
    // Static because a message handler is a plain function and its lambda can capture nothing;
    // cleared since the list outlives the test.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
            // Messages of other categories are dropped, so the count below covers the link's own
            // lines.
            if (QLatin1String(context.category).startsWith(QLatin1String("morv.remote")))
                logged << text;
        });
    // Restores the handler also when a fatal assertion leaves the test early.
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    const long residentBefore = ResidentKiB();

    FakeLocalTool tool(Service);
    const auto link = NewLink();
    // One identifier below the range, the highest int, and a usable 9 after them: a refusal must
    // not end the reading of the record.
    ASSERT_TRUE(SendAndWait(tool, Strings({{QStringLiteral("minus zwei"), -2},
                                           {QStringLiteral("ganz oben"), 2147483647},
                                           {QStringLiteral("Weg"), 9}})));
    // The caption's identifier is refused while the hint's, the highest allowed, is taken from the
    // same record.
    ASSERT_TRUE(SendAndWait(tool, Record("LabelForce", "Force", 100000000, "Largest force", 65535)));
    // One above the highest: the first identifier past the range.
    ASSERT_TRUE(SendAndWait(tool, Record("ButtonSave", "Save", 65536)));

    EXPECT_EQ(link->ResStrings().Find(9), "Weg");
    for (const int id : {-2, 2147483647, 100000000, 65536})
        EXPECT_EQ(link->ResStrings().Find(id), "") << id;
    EXPECT_EQ(Label->text(), "Force") << "the element shows the record's text all the same";
    EXPECT_EQ(Button->text(), "Save");
    EXPECT_EQ(link->ResStrings().Find(65535), "Largest force") << "the highest identifier is the program's";
    // The third record counts as well, though its only identifier other than 0 was refused.
    EXPECT_EQ(ResUpdates, 3);
    // One line for each refused identifier. The 0 of the button's hint means no identifier and is
    // not logged.
    ASSERT_EQ(logged.size(), 4) << logged.join(u'|').toStdString();
    for (const int id : {-2, 2147483647, 100000000, 65536})
        EXPECT_TRUE(logged.join(u'|').contains(QStringLiteral("%1 des Lokalisierungs-Tools").arg(id))) << id;
    // A table without gaps up to 100000000 would need 800 MB even at 8 bytes an entry, far beyond
    // this limit.
    EXPECT_LT(ResidentKiB() - residentBefore, 100 * 1024) << "memory stays with the strings given";

    Click(Label);
    EXPECT_EQ(tool.Live().last().mid(5, 4), (QStringList{"Force", "0", "Largest force", "65535"}))
        << "a refused identifier is not sent back";
}

TEST_F(LocalFormTest, ANewTextForAnIdentifierReachesAnElementThatShowsItsOldText)
{
    FakeLocalTool tool(Service);
    const auto link = NewLink();
    // Puts the text under 7 and onto the label, which was not clicked.
    ASSERT_TRUE(SendAndWait(tool, Record("LabelForce", "Kraft (alt)", 7)));
    ASSERT_TRUE(SendAndWait(tool, Strings({{QStringLiteral("Kraft (neu)"), 7}})));
    EXPECT_EQ(ResUpdates, 2);
    // The string record changes the table alone; the label keeps what it shows until it is
    // clicked.
    EXPECT_EQ(Label->text(), "Kraft (alt)");

    // The table still knows the label's former string as 7. The click therefore finds the newer
    // wording, sends it and puts it on the label.
    Click(Label);
    EXPECT_EQ(tool.Live().last().mid(5, 2), (QStringList{"Kraft (neu)", "7"}));
    EXPECT_EQ(Label->text(), "Kraft (neu)");
}

TEST_F(LocalFormTest, AVersionThatDoesNotMatchClosesTheLink)
{
    FakeLocalTool tool(Service);
    const auto link = NewLink();
    const auto version = [](const QString &vers, int build) {
        return QStringList{Title, German, "<App>", "Version", "", vers, "0", QString::number(build), "0"};
    };
    // An equal version is acknowledged like other records and leaves the link open.
    ASSERT_TRUE(SendAndWait(tool, version(GetFileVersionText(), ProgramBuild())));
    EXPECT_TRUE(link->Connected());
    EXPECT_TRUE(ErrorTexts.isEmpty());

    // A build one higher is enough for a conflict. The test waits for the link to close, not for
    // an acknowledgement.
    tool.Send(version(GetFileVersionText(), ProgramBuild() + 1));
    ASSERT_TRUE(WaitFor([&] { return !link->Connected(); }));
    EXPECT_EQ(ErrorTexts,
              QStringList{"Versionskonflikt mit der Datei vom Lokalisierungs-Tool aufgetreten. Es droht "
                          "Datenverlusst. Die Verbindung wird deshalb getrennt."});
    // Taken after the link closed: the click below is still described but must add no poke.
    const qsizetype sent = tool.Live().size();
    Click(Label);
    EXPECT_EQ(link->Current().Name, "LabelForce");
    EXPECT_EQ(tool.Live().size(), sent);
}

TEST_F(LocalFormTest, WhenTheToolEndsTheLinkStaysClosed)
{
    FakeLocalTool tool(Service);
    const auto link = NewLink();
    tool.Quit();
    ASSERT_TRUE(WaitFor([&] { return !link->Connected(); }));
    Click(Button);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(link->Current().Name, "ButtonSave");
    // A tool that ends in the ordinary way brings no message, unlike one that is missing at the
    // start or hangs.
    EXPECT_TRUE(ErrorTexts.isEmpty());
}

// A tool that hangs does not hold the program: the clicks go on as before, their records wait in the
// queue, and once the tool left one unanswered the link closes and says so.
TEST_F(LocalFormTest, AToolThatHangsDoesNotStallClicksAndTheLinkClosesWithWordOfIt)
{
    FakeLocalTool tool(Service);
    ASSERT_TRUE(tool.Registered());
    const auto link = NewLink();
    ASSERT_TRUE(link->Connected());
    // Waits until the version record has arrived, so that the first click is what meets the
    // hanging tool.
    ASSERT_EQ(tool.Live().size(), 1);
    tool.Hang();
    for (int i = 0; i < 3; ++i)
        Click(Button);
    EXPECT_EQ(Clicks, 3);
    // A click that waited for the tool would have found it unanswering and closed the link.
    EXPECT_TRUE(link->Connected()) << "three clicks never wait for the tool";
    // The wait runs the event loop, where the link notices that the answer is overdue.
    ASSERT_TRUE(WaitFor([&] { return !link->Connected(); }, 5000));
    EXPECT_EQ(ErrorTexts,
              QStringList{"Das Lokalisierungs-Tool antwortet nicht. Die Verbindung wird getrennt."});
    // The version record and the first click; the other two clicks were still queued and never
    // reached the tool.
    EXPECT_EQ(tool.Live().size(), 2) << "the records behind the unanswered one are dropped";
    Click(Label);
    EXPECT_EQ(link->Current().Name, "LabelForce") << "clicks are still described";
}

TEST_F(LocalFormTest, LocalizeMakesTheWindowOnceAndShowsItOnlyForDebug)
{
    // The one test with the tool's own service name.
    FakeLocalTool tool(TFormLocal::ToolService);
    // Without debug the link works unseen, and its fields are not filled by a click.
    TFormLocal::Localize(false, [this] { ++ResUpdates; });
    TFormLocal *link = TFormLocal::Instance();
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->isVisible());
    Click(Label);
    EXPECT_TRUE(link->findChild<QLineEdit *>(QStringLiteral("EditCaption"))->text().isEmpty());

    // The second call keeps the window but replaces the callback; the step of 10 tells the two
    // apart.
    TFormLocal::Localize(true, [this] { ResUpdates += 10; });
    EXPECT_EQ(TFormLocal::Instance(), link);
    // The record comes over the bus: on a loaded machine after a few turns of the loop.
    EXPECT_TRUE(WaitFor([&] { return tool.Live().size() == 2; })) << "one version record";
    // The version record and the click on the label: a second connection would have added another
    // version record.
    EXPECT_EQ(tool.Live().size(), 2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(link));
    EXPECT_EQ(link->windowTitle(), "Lokalisierung");
    Label->setToolTip(QStringLiteral("Die größte Kraft\nin Newton"));
    Click(Label);
    EXPECT_EQ(link->findChild<QLineEdit *>(QStringLiteral("EditCaption"))->text(), "Kraft");
    tool.Send(Strings({{QStringLiteral("Kraft"), 1}}));
    // Exactly 10 shows that the new callback ran once and the old one, which adds 1, not at all.
    ASSERT_TRUE(WaitFor([&] { return ResUpdates == 10; }));
    Keep(*link, "Lokalisierung");
    // The callback holds this fixture, so the window must not outlive the test. Deleting it also
    // clears Instance.
    delete link;
    EXPECT_EQ(TFormLocal::Instance(), nullptr);
}
