// Recorded steps, the recorder's list and the scripts written of it; an exported Python script runs
// against the automation server of this process and repeats what it recorded.
#include "remote/Recorder.List.h"
#include "remote/Recorder.Script.h"
#include "remote/Remote.Bus.h"
#include "testsupport/WaitFor.h"
#include "ui/controls/ControlList.h"
#include "ui/mvc/MVC.ListAction.Vcl.h"
#include "uicore/dialogs/Dialogs.Types.h"
#include "uicore/dialogs/Messaging.Messages.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Checks recorded steps from their creation to their replay. Steps are built from TProps and
// compared by the texts they show, then put into a TRecorder that runs either bound to a visible
// TControlList or on its own. The same steps are then run in order by TRemoteExecution, or turned
// by ScriptLines and SaveScript into Python, PowerShell or AutoIt text. The last test closes the
// circle: a saved script runs as a separate process and calls back into a TRemoteServer here, so
// this thread has to keep handling events until that process ends.
TProps Props(const QString &form, const QString &name, const QVariant &value = QVariant(),
             QObject *comp = nullptr)
{
    TProps props;
    props.Form = form;
    props.Name = name;
    props.Value = value;
    props.Comp = comp;
    return props;
}

TEST(RecordItem, CommandTextsAndDescriptionsByKind)
{
    QLineEdit edit;
    // The step takes its class name from the live object passed as Comp; the steps below without
    // one give an empty class name. Caption and hint are joined to "Kunde: Name des Kunden".
    TProps control = Props(QStringLiteral("Main"), QStringLiteral("EditKunde"), QStringLiteral("K1"), &edit);
    control.Capt = QStringLiteral("Kunde");
    control.Hint = QStringLiteral("Name des Kunden");
    // Form stays empty because an entry is addressed by the two names given to CreateEntry. With
    // "A", "E", name F and index 3 the text becomes "A.E.F[3]", followed by ":= 7" when set and
    // "-> 7" when read.
    TProps entry = Props(QString(), QStringLiteral("F"), 7);
    entry.Index = 3;
    // The property is part of the name and is also given as Prop. The text shows the name as it
    // stands, while the description "ist möglich" appears although neither caption nor hint is
    // set.
    TProps enabled = Props(QStringLiteral("Main"), QStringLiteral("Check1.Enabled"), true);
    enabled.Prop = ptEnabled;
    // Two names, so that the shortened text shows: the first one is written out and " ..." stands
    // for the rest.
    TProps files = Props(QStringLiteral("Main"), QStringLiteral("FileOpen"),
                         QStringList{QStringLiteral("/a.qzdx"), QStringLiteral("/b.qzdx")});
    files.Dialog = QStringLiteral("OpenDialog");

    // One row for each kind of step, with set and get apart where both exist. Fields a kind
    // doesn't fill are expected as empty strings, so a text that slips into the wrong field fails
    // too.
    const struct
    {
        TRecordItem Item;
        QString Title, Info, ClassName, Descr;
    } rows[] = {
        {TRecordItem::CreateAction(Props(QStringLiteral("Main"), QStringLiteral("FileProps"))),
         QStringLiteral("ExecAction"), QStringLiteral("Main.FileProps"), QString(), QString()},
        {TRecordItem::CreateControl(accSet, control), QStringLiteral("SetControl"),
         QStringLiteral("Main.EditKunde := K1"), QStringLiteral("QLineEdit"),
         QStringLiteral("Kunde: Name des Kunden")},
        {TRecordItem::CreateControl(accGet, enabled), QStringLiteral("GetControl"),
         QStringLiteral("Main.Check1.Enabled -> true"), QString(), QStringLiteral("ist möglich")},
        {TRecordItem::CreateEntry(accSet, entry, QStringLiteral("E"), QStringLiteral("A")),
         QStringLiteral("SetEntry"), QStringLiteral("A.E.F[3] := 7"), QString(), QString()},
        {TRecordItem::CreateEntry(accGet, entry, QStringLiteral("E"), QStringLiteral("A")),
         QStringLiteral("GetEntry"), QStringLiteral("A.E.F[3] -> 7"), QString(), QString()},
        {TRecordItem::CreateFile(true, files), QStringLiteral("OpenFile"),
         QStringLiteral("Main.FileOpen, OpenDialog := /a.qzdx ..."), QString(), QString()},
        {TRecordItem::CreateCloseForm(Props(QStringLiteral("Props"), QStringLiteral("Cancel"))),
         QStringLiteral("CloseForm"), QStringLiteral("Props := Cancel"), QString(), QString()},
        {TRecordItem::CreateCloseDialog(mrNo, QStringLiteral("Speichern?"),
                                        QStringLiteral("TDlgMessageConfirm")),
         QStringLiteral("CloseDialog"), QStringLiteral("TDlgMessageConfirm := No"),
         QStringLiteral("TDlgMessageConfirm"), QStringLiteral("Speichern?")},
        {TRecordItem::CreateComment(QStringLiteral("Erst öffnen"), TLineType::ltFence),
         QStringLiteral("Comment"), QStringLiteral("Erst öffnen"), QString(), QString(77, QLatin1Char('#'))},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.Item.Title(), row.Title);
        // The image goes by the same name as the title, so a changed title also changes which
        // image is asked for.
        EXPECT_EQ(row.Item.Image(), row.Title);
        EXPECT_EQ(row.Item.Info(), row.Info) << row.Title.toStdString();
        EXPECT_EQ(row.Item.MsgClassName(), row.ClassName) << row.Title.toStdString();
        EXPECT_EQ(row.Item.Descr(), row.Descr) << row.Title.toStdString();
    }
    // A comment's line type decides its description: nothing for ltNone, otherwise 77 equal
    // characters, "-" for single, "=" for double and "#" for the fence in the table above.
    EXPECT_EQ(TRecordItem::SeparatorLine(TLineType::ltNone), QString());
    EXPECT_EQ(TRecordItem::SeparatorLine(TLineType::ltSingle), QString(77, QLatin1Char('-')));
    EXPECT_EQ(TRecordItem::SeparatorLine(TLineType::ltDouble), QString(77, QLatin1Char('=')));
}

// Reduces the list to its texts in row order, so that one comparison covers the number of steps,
// their content and their order.
QStringList Infos(const TRecorder &recorder)
{
    QStringList infos;
    for (const TRecordItem *item : recorder.Items())
        infos << item->Info();
    return infos;
}

TRecordItem Action(const char *name)
{
    return TRecordItem::CreateAction(Props(QStringLiteral("Main"), QString::fromLatin1(name)));
}

// The recorder's list in a control list, as the recorder window shows it; the user edits it through the
// list's operations.
struct RecorderList : testing::Test
{
    // The item panel gets its labels, named CtrlTitle and CtrlInfo, before Bind, so the recorder
    // finds a complete row template. Checks in a constructor must be EXPECT, as the fatal ASSERT
    // macros return from the function and don't compile here.
    RecorderList()
    {
        auto *panel = list.ItemPanel();
        auto *layout = new QVBoxLayout(panel);
        for (const char *name : {"CtrlTitle", "CtrlInfo"}) {
            auto *label = new QLabel(panel);
            label->setObjectName(QString::fromLatin1(name));
            layout->addWidget(label);
        }
        panel->resize(300, 40);
        list.resize(320, 400);
        recorder.Bind(list);
        list.show();
        // The mouse clicks of the tests need a window that is really laid out, since they aim at
        // row rectangles in the viewport.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    // Selects the row as a user's click does and runs the list's operation of that name.
    void Operate(int row, const char *operation)
    {
        // The click comes first because the operation is triggered without a row and works on the
        // selection. The row has to lie within the visible part of the list.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.ItemRect(row).center());
        QAction *action = TPopupActions::FindAction(&list, QString::fromLatin1(operation));
        // A failed ASSERT leaves just this helper; the calling test goes on and fails at its next
        // comparison.
        ASSERT_NE(action, nullptr) << operation;
        ASSERT_TRUE(action->isEnabled()) << operation;
        action->trigger();
    }

    // Declared before the list, so it is destroyed after it: the bound view goes while its
    // recorder still exists.
    TRecorder recorder;
    TControlList list;
};

TEST_F(RecorderList, DialogAnswersGoBeforeTheLastActionAndReplaceTakesTheLastRow)
{
    recorder.Insert(TRecordItem::CreateCloseDialog(mrOk, QString(), QStringLiteral("A")));
    EXPECT_EQ(Infos(recorder), QStringList{QStringLiteral("A := Ok")})
        << "an empty list takes it as first step";
    recorder.Add(Action("FileProps"));
    // Answers are put directly before FileProps, the last added action, and keep their own order:
    // B goes in front of it, then C between B and it. A dialog is answered while its action still
    // runs, yet a replay needs the answer ready beforehand.
    recorder.Insert(TRecordItem::CreateCloseDialog(mrYes, QString(), QStringLiteral("B")));
    recorder.Insert(TRecordItem::CreateCloseDialog(mrNo, QString(), QStringLiteral("C")));
    EXPECT_EQ(Infos(recorder), (QStringList{QStringLiteral("A := Ok"), QStringLiteral("B := Yes"),
                                            QStringLiteral("C := No"), QStringLiteral("Main.FileProps")}));
    // Insert leaves the last step alone, otherwise C would land before B instead of behind it.
    EXPECT_EQ(recorder.LastItem()->Info(), QStringLiteral("Main.FileProps"));
    EXPECT_EQ(list.ItemCount(), 4);

    // From A, B, C, FileProps the first move gives A, B, FileProps, C and the second A, FileProps,
    // B, C. Replace then exchanges C, the row at the end, and not FileProps, which was added last.
    Operate(3, "MvcListMoveUp");
    Operate(2, "MvcListMoveUp");
    recorder.Replace(Action("FileSave"));
    EXPECT_EQ(Infos(recorder), (QStringList{QStringLiteral("A := Ok"), QStringLiteral("Main.FileProps"),
                                            QStringLiteral("B := Yes"), QStringLiteral("Main.FileSave")}))
        << "the last row goes, whatever was moved there";
    EXPECT_EQ(list.ItemIndex(), 3) << "the new step is shown selected";
    // Removing row 0 takes out "A := Ok", not the last step, and still LastItem is null
    // afterwards: any code that uses it after a removal has to allow for that.
    recorder.Delete(0);
    EXPECT_EQ(recorder.LastItem(), nullptr);
    EXPECT_EQ(recorder.Count(), 3);
    EXPECT_EQ(list.ItemCount(), 3);
}

// The list offers exactly the recorder's operations; an inserted row is a comment asked for over the
// dialog bus, and a removal makes the recorder forget its last step.
TEST_F(RecorderList, TheUsersOperationsInsertCommentsAndRemoveSteps)
{
    recorder.Add(Action("FileOpen"));
    recorder.Add(Action("FileProps"));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.ItemRect(1).center());
    for (const char *offered : {"MvcListInsert", "MvcListRemove", "MvcListAppend", "MvcListErase",
                                "MvcListMoveUp", "MvcListMoveDn", "MvcListSaveAs"})
        EXPECT_NE(TPopupActions::FindAction(&list, QString::fromLatin1(offered)), nullptr) << offered;
    for (const char *refused : {"MvcListDelete", "MvcListReplace", "MvcListRename", "MvcListEnable"})
        EXPECT_EQ(TPopupActions::FindAction(&list, QString::fromLatin1(refused)), nullptr) << refused;

    // Read by the handler at the time of each message, so the test can switch the answer between
    // two operations without subscribing again.
    std::optional<bool> confirm;
    // Stands in for the comment dialog by filling in text and line type and setting Confirmed. The
    // text is filled in even when cancelled, which shows that Confirmed alone decides. The handler
    // refers to a local variable and therefore has to be unsubscribed before the test ends.
    const int subscription = TDlgMessageRecEdit::Subscribe([&](QObject *, TDlgMessageRecEdit &message) {
        message.Edit = {QStringLiteral("Dann die Eigenschaften"), TLineType::ltDouble};
        message.Confirmed = confirm.value_or(false);
    });
    confirm = false;
    Operate(1, "MvcListInsert");
    EXPECT_EQ(recorder.Count(), 2) << "a cancelled comment inserts nothing";
    confirm = true;
    // The comment takes the selected row 1 and pushes FileProps down to row 2.
    Operate(1, "MvcListInsert");
    TDlgMessageRecEdit::Unsubscribe(subscription);
    EXPECT_EQ(Infos(recorder),
              (QStringList{QStringLiteral("Main.FileOpen"), QStringLiteral("Dann die Eigenschaften"),
                           QStringLiteral("Main.FileProps")}));
    const TRecordItem &comment = *recorder.Items()[1];
    EXPECT_EQ(comment.RecordType(), rtComment);
    EXPECT_EQ(comment.Descr(), QString(77, QLatin1Char('=')));
    EXPECT_EQ(recorder.LastItem()->Info(), QStringLiteral("Main.FileProps")) << "still the last step";

    // FileProps is still in the list, but the recorder no longer knows it as its last step.
    Operate(0, "MvcListRemove");
    EXPECT_EQ(recorder.Count(), 2);
    EXPECT_EQ(recorder.LastItem(), nullptr);
    recorder.Add(Action("FileSave"));
    // Erase clears all three rows, whichever is selected; Remove above took just the selected one.
    Operate(0, "MvcListErase");
    EXPECT_EQ(recorder.Count(), 0);
    EXPECT_EQ(recorder.LastItem(), nullptr);
    EXPECT_EQ(list.ItemCount(), 0);
}

// The last step is the one added most recently, not the one in the bottom row: FileNew, put at row
// 0 after FileOpen, is the last step.
TEST(Recorder, WithoutAViewTheListStillKeepsItsSteps)
{
    TRecorder recorder;
    recorder.Add(Action("FileOpen"));
    recorder.AddAt(0, Action("FileNew"));
    EXPECT_EQ(Infos(recorder),
              (QStringList{QStringLiteral("Main.FileNew"), QStringLiteral("Main.FileOpen")}));
    EXPECT_EQ(recorder.LastItem()->Info(), QStringLiteral("Main.FileNew"));
}

TEST(Recorder, ReplayRunsTheStepsInOrderAndStopsAtAWindowThatIsNotOpen)
{
    // The window is found by its object name and needn't be shown for that.
    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    auto *edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("Edit1"));
    const TRecordItem comment = TRecordItem::CreateComment(QStringLiteral("Anfang"), TLineType::ltNone);
    const TRecordItem set = TRecordItem::CreateControl(
        accSet, Props(QStringLiteral("Form1"), QStringLiteral("Edit1"), QStringLiteral("1")));
    const TRecordItem missing = TRecordItem::CreateControl(
        accSet, Props(QStringLiteral("Form2"), QStringLiteral("Edit1"), QStringLiteral("2")));
    const TRecordItem after = TRecordItem::CreateControl(
        accSet, Props(QStringLiteral("Form1"), QStringLiteral("Edit1"), QStringLiteral("3")));

    // The replay is given pointers, so the steps have to live until it has reported its end; here
    // they are locals declared before it.
    TRemoteExecution replay({&comment, &set, &missing, &after}, [] { return 0; });
    QStringList notified;
    // Tells three states apart: no value while the replay runs, an empty text after success, and
    // the message after a failure. The wait below depends on the first.
    std::optional<QString> error;
    replay.Execute([&](const TRecordItem &item) { notified << item.Info(); },
                   [&](std::exception_ptr failure) {
                       // The failure arrives as an exception_ptr, and its text can be reached only
                       // by throwing it again. A null pointer means success.
                       try {
                           if (failure)
                               std::rethrow_exception(failure);
                           error = QString();
                       } catch (const Exception &e) {
                           error = e.message();
                       }
                   });
    ASSERT_TRUE(WaitFor([&] { return error.has_value(); }));
    EXPECT_EQ(*error, QStringLiteral("Form \"Form2\" not found"));
    // A step is announced before it runs, so the failing "Form2.Edit1 := 2" is in the list, while
    // the step after it is not.
    EXPECT_EQ(notified, (QStringList{QStringLiteral("Anfang"), QStringLiteral("Form1.Edit1 := 1"),
                                     QStringLiteral("Form2.Edit1 := 2")}));
    // The value "1" shows that the step before the failure took effect and is not undone, and that
    // "3" was not written.
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
}

const QString Dir = QStringLiteral("Main");

TEST(Script, EveryLanguageWritesItsHeaderCallsAndQuotedArguments)
{
    TProps entry = Props(QString(), QStringLiteral("F"), QStringLiteral("7"));
    // The index is written as a bare number and the value as a quoted string, giving 3, "7" in the
    // call.
    entry.Index = 3;
    TProps files = Props(Dir, QStringLiteral("FileOpen"),
                         QStringList{QStringLiteral("C:\\a.txt"), QStringLiteral("C:\\b c.txt")});
    files.Dialog = QStringLiteral("OpenDialog");
    const TRecordItem setEntry =
        TRecordItem::CreateEntry(accSet, entry, QStringLiteral("E"), QStringLiteral("A"));
    const TRecordItem open = TRecordItem::CreateFile(true, files);
    TProps read = Props(Dir, QStringLiteral("Edit1"));
    // A line break in a caption would end the comment and leave "Zeile 2" as code, so the second
    // line needs a comment sign of its own.
    read.Capt = QStringLiteral("Zeile 1\nZeile 2");
    const TRecordItem get = TRecordItem::CreateControl(accGet, read);
    const std::vector<const TRecordItem *> items{&setEntry, &open, &get};

    const QStringList python = ScriptLines(items, ftPy);
    ASSERT_GE(python.size(), 8);
    EXPECT_EQ(python[0], QStringLiteral("# Script for Morvellant Automation"));
    EXPECT_EQ(python[1], QStringLiteral("# ") + QString(32, QLatin1Char('-')));
    EXPECT_TRUE(python.contains(QStringLiteral("Morvellant.SetEntry(\"A\", \"E\", \"F\", 3, \"7\")")));
    // Searches for a whole line, including the blank after its last comma: the call is broken
    // there and the file names follow on lines of their own.
    const qsizetype call =
        python.indexOf(QStringLiteral("Morvellant.OpenFile(\"Main\", \"FileOpen\", \"OpenDialog\", "));
    ASSERT_GT(call, 0);
    // Several files are passed as one string joined by "|". The bar stays with the name before it,
    // and raw literals keep the backslashes single.
    EXPECT_EQ(python[call + 1], QStringLiteral("    r\"C:\\a.txt|\""));
    EXPECT_EQ(python[call + 2], QStringLiteral("  + r\"C:\\b c.txt\")"));
    EXPECT_TRUE(python.contains(QStringLiteral("# Zeile 2"))) << "every description line is a comment";
    EXPECT_EQ(python.last(), QStringLiteral("Value = Morvellant.GetControl(\"Main\", \"Edit1\")"));

    const QStringList shell = ScriptLines(items, ftPs1);
    EXPECT_EQ(shell[2], QStringLiteral("$guid = \"{E8AAC5C3-0E46-434D-9891-493331D815D9}\""));
    EXPECT_TRUE(shell.contains(QStringLiteral("$Morvellant.SetEntry(\"A\", \"E\", \"F\", 3, \"7\")")));
    // PowerShell carries an expression on when the line ends in "+", so the sign stands behind the
    // first name here, while the Python text puts it before the second.
    EXPECT_TRUE(shell.contains(QStringLiteral("  \"C:\\a.txt|\" +")));
    EXPECT_EQ(shell.last(), QStringLiteral("$Value = $Morvellant.GetControl(\"Main\", \"Edit1\")"));

    const QStringList autoIt = ScriptLines(items, ftAu3);
    EXPECT_EQ(autoIt[0], QStringLiteral("; Script for Morvellant Automation"));
    EXPECT_EQ(autoIt[2], QStringLiteral("#include <Morvellant.au3>"));
    // AutoIt gets the whole call on one line, with both names in one literal.
    EXPECT_TRUE(autoIt.contains(QStringLiteral(
        "$Morvellant.OpenFile(\"Main\", \"FileOpen\", \"OpenDialog\", \"C:\\a.txt|C:\\b c.txt\")")));

    // Characters that act in a language's literals are escaped by its rules.
    const QString nasty = QStringLiteral("a \"b\" $c `d` \\e\\");
    // Python escapes quotes and backslashes with a backslash; the final one matters most, as it
    // would otherwise swallow the closing quote.
    EXPECT_EQ(QuotePython(nasty), QStringLiteral("\"a \\\"b\\\" $c `d` \\\\e\\\\\""));
    // PowerShell puts a backtick before quotes, "$" and the backtick itself, since "$c" would be
    // replaced by a variable. Backslashes are ordinary there.
    EXPECT_EQ(QuotePowerShell(nasty), QStringLiteral("\"a `\"b`\" `$c ``d`` \\e\\\""));
    // AutoIt doubles the quotes and leaves everything else as it is.
    EXPECT_EQ(QuoteAutoIt(nasty), QStringLiteral("\"a \"\"b\"\" $c `d` \\e\\\""));
    // The quote in the name rules out the raw form, so an ordinary literal with doubled
    // backslashes is written instead. The text starts with its own line break.
    EXPECT_EQ(FilesToPython(QStringLiteral("C:\\x\"y.txt")), QStringLiteral("\r\n    \"C:\\\\x\\\"y.txt\""))
        << "a name a raw string cannot hold";
}

TEST(Script, SavedAsUtf8WithByteOrderMarkAndCrLfAndNothingForAnotherKind)
{
    QTemporaryDir dir;
    const TRecordItem step = Action("FileSave");
    const std::vector<const TRecordItem *> items{&step};
    const QString py = dir.filePath(QStringLiteral("s.py"));
    ASSERT_TRUE(SaveScript(items, py, ftPy));
    QFile file(py);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF# Script"));
    EXPECT_TRUE(bytes.endsWith("Morvellant.ExecAction(\"Main\", \"FileSave\")\r\n"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count("\n"));

    const QString txt = dir.filePath(QStringLiteral("s.txt"));
    // An unsupported kind is answered with false and leaves no file behind, whereas a path that
    // can't be written throws, as the missing folder below shows.
    EXPECT_FALSE(SaveScript(items, txt, ftTxt));
    EXPECT_FALSE(QFile::exists(txt));
    EXPECT_ANY_THROW(SaveScript(items, dir.filePath(QStringLiteral("kein/Ordner/s.py")), ftPy));
}

// A window whose edit the exported script writes and reads.
TEST(Script, AnExportedPythonScriptRepeatsTheStepsWithTheirCharacters)
{
    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    auto *edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("Edit1"));
    // The process number keeps the bus names of test runs going on at the same time apart.
    const QString service = QStringLiteral("MorvTest%1").arg(QCoreApplication::applicationPid());
    TRemoteServer server(service, [] { return 0; });
    ASSERT_TRUE(server.Registered());

    // Mixes an umlaut with quotes, a dollar sign, backslashes and backticks, so that file
    // encoding, quoting and the way over the bus are all tested by one value.
    const QString value = QStringLiteral("Tür \"7\" kostet $5 in C:\\Pfad\\ `x`");
    const TRecordItem set =
        TRecordItem::CreateControl(accSet, Props(QStringLiteral("Form1"), QStringLiteral("Edit1"), value));
    const TRecordItem get =
        TRecordItem::CreateControl(accGet, Props(QStringLiteral("Form1"), QStringLiteral("Edit1")));
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("s.py"));
    ASSERT_TRUE(SaveScript({&set, &get}, script, ftPy));
    QFile file(script);
    // The exported script ends by storing the result in Value; the added line prints it so that
    // this process can read it. Closing the file writes it out before Python opens it.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("print(Value)\r\n");
    file.close();

    QProcess python;
    // Built on the system environment, because the script still needs the session bus address and
    // search paths; the added variable names the server of this process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MORVELLANT_REMOTE"), RemoteBusName(service));
    python.setProcessEnvironment(environment);
    python.start(QStringLiteral(MORV_PYTHON3), {script});
    // The script's calls are served by this thread, so a blocking wait for the process would leave
    // them unanswered until the limit ran out.
    ASSERT_TRUE(WaitFor([&] { return python.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(edit->text(), value);
    // Trimming takes off the line end added by print; the value itself has no blanks at either end
    // that could get lost.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), value);
}

} // namespace
