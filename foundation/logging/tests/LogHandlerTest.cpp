/*
 * Drives a log handler over test types through opening, writing, filtering, silence, clearing,
 * failure and destruction, and reads the results back from a temporary folder. Items go from the
 * calling thread into the provider's list; the provider's thread takes them out, and a builder
 * turns them into lines for the file adapter. Tests therefore poll with WaitForLines, call Flush
 * or close the log before they look at the file. Two tests use TLogList alone, without a thread,
 * to pin down which items it keeps, hands out again or counts as dropped.
 */
#include "LogTestSupport.h"

#include "foundation/base/Global.h"
#include "foundation/base/Monitor.h"
#include "foundation/logging/Logging.Builders.h"
#include "foundation/logging/Logging.Files.h"
#include "foundation/logging/Logging.List.h"
#include "testsupport/FileSizeLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A text or tagged log in a temporary folder, with the handler over the tests' log types.
class TextLog : public testing::Test
{
protected:
    void TearDown() override
    {
        // The handler goes first, while its settings still stand; the time format lives in the
        // family, which all tests share, and would otherwise carry over into the next one.
        handler.reset();
        TLogFamilyOf<TTestLog>::Instance().SetTimeFormat(tfNone);
    }

    // The logs folder is not created by the fixture: opening the log has to do that.
    QString TextPath() const { return folder.filePath(QStringLiteral("logs/Test.txt")); }
    QString TagPath() const { return folder.filePath(QStringLiteral("logs/Test.dat")); }

    // Lines without prefix unless the builder's settings ask for one.
    void OpenText(bool newFile = true, TTimeFormat time = tfNone, TBuilderProps props = {{}, 2, 0})
    {
        handler = std::make_unique<TTestHandler>(
            std::make_unique<TLogBuildText>(std::make_unique<TLogTextFileAdapter>(TextPath(), newFile)));
        // Time format and builder settings are in place before Open, so the first line already
        // follows them.
        handler->SetTimeFormat(time);
        SetBuilderProps(props);
        handler->Open();
    }

    void SetBuilderProps(const TBuilderProps &props)
    {
        // A new object for each change leaves the one handed over earlier untouched. ConfigBuilder
        // comes after SetProperties, since it is the new object that the builder is to follow.
        auto properties = std::make_shared<TTestProperties>();
        properties->Builder = props;
        handler->SetProperties(properties);
        handler->ConfigBuilder();
    }

    void OpenTagged(bool newFile = true)
    {
        handler = std::make_unique<TTestHandler>(
            std::make_unique<TLogBuildRaw>(std::make_unique<TLogTagFileAdapter>(TagPath(), newFile)));
        handler->Header.Name = QStringLiteral("QZ.Test");
        handler->Header.Title = QStringLiteral("Test-Protokoll");
        handler->Open();
    }

    // The lines after the head (BOM-less title and date lines are dropped by count).
    QStringList Lines(int headLines = 1) { return ReadTextLog(TextPath()).mid(headLines); }

    // Succeeds with count or more lines, so a test that must rule out surplus lines compares the
    // whole list afterwards. The head counts as one line, the date, because these logs have
    // neither title nor description.
    bool WaitForLines(int count, int headLines = 1)
    {
        return WaitUntil([&] { return Lines(headLines).size() >= count; });
    }

    // Declared before the handler and so destroyed after it: the log has let go of its file by the
    // time the folder is deleted.
    QTemporaryDir folder;
    std::unique_ptr<TTestHandler> handler;
};

// Stands for a window's key handler: each of its events logs a line, and it notes how deep its own
// calls nest.
class TLoggingKeyHandler : public QObject
{
public:
    // Registered once for the process; a type of its own keeps the test's events apart from those
    // that Qt sends to the object.
    static inline const QEvent::Type KeyEvent = QEvent::Type(QEvent::registerEventType());

    explicit TLoggingKeyHandler(TTestHandler &log) : FLog(log) {}

    int Handled = 0;
    int Depth = 0;
    int DeepestDepth = 0;
    QStringList Failures;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != KeyEvent)
            return QObject::event(event);
        ++Handled;
        // A plain call raises Depth from 0 to 1; a call that enters while another is still logging
        // would raise it to 2, and the maximum keeps that trace.
        DeepestDepth = std::max(DeepestDepth, ++Depth);
        // An exception must not travel through Qt's event delivery. Caught here, it is kept for
        // the test to report, and Depth is still lowered afterwards.
        try {
            FLog.AddMessage(QStringLiteral("Taste"));
        } catch (const Exception &error) {
            Failures.append(error.message());
        }
        --Depth;
        return true;
    }

private:
    TTestHandler &FLog;
};

} // namespace

TEST_F(TextLog, NewFileHasHeadAndPrefixedLines)
{
    OpenText(true, tfMilliSec, TBuilderProps{});
    handler->AddText(tlMain, QStringLiteral("x"));
    ASSERT_TRUE(WaitForLines(1));
    const QByteArray bytes = ReadFileBytes(TextPath());
    // Checked on the raw bytes: the UTF-8 byte order mark does not show up in the lines that
    // ReadTextLog returns.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList all = ReadTextLog(TextPath());
    ASSERT_EQ(all.size(), 2);
    // Neither title nor description: the date line only, then the line "time Main x".
    EXPECT_EQ(all[0], TLogStreamWriter::DateText(handler->Header.Date));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{3}\\.\\d{3} Main x$")).match(all[1]).hasMatch())
        << all[1].toStdString();
}

TEST_F(TextLog, LinePrefixesFollowTheBuilderSettings)
{
    // The settings are the options, the indent per level and the width of the type column. The
    // cases show how these combine with an item's type and level to form the prefix.
    struct Case
    {
        TBuilderProps props;
        // With loType alone the type appears at level 0 but not at level 1, where loTypeAll is
        // needed. At level 0 "Main" is padded to the width 8, giving four spaces before the text;
        // at level 1 it is not padded. tlNone yields no type at all.
        TTestLog type;
        // With loSpace the indent is multiplied by the level: 2 times 3 gives 6 spaces. 2 times 20
        // would give 40, but the prefix stops at 25.
        std::uint32_t level;
        QString line;
    } cases[] = {
        {{{loSpace}, 2, 0}, tlMain, 3, QStringLiteral("      x")},
        {{{loSpace}, 2, 0}, tlMain, 20, QString(25, QLatin1Char(' ')) + QStringLiteral("x")},
        {{{loType}, 2, 0}, tlMain, 1, QStringLiteral("x")},
        {{{loType, loTypeAll, loColumn}, 2, 0}, tlMain, 1, QStringLiteral("Main: x")},
        {{{loType, loSpace}, 4, 8}, tlMain, 0, QStringLiteral("Main    x")},
        {{{loType, loTypeAll, loSpace}, 4, 8}, tlMain, 1, QStringLiteral("    Main x")},
        {{{loType}, 2, 8}, tlNone, 0, QStringLiteral("x")},
    };
    OpenText();
    // The settings apply when a line is built, so each line is waited for before they change.
    int count = 0;
    for (const Case &c : cases) {
        SetBuilderProps(c.props);
        handler->AddText(c.type, QStringLiteral("x"), c.level);
        ASSERT_TRUE(WaitForLines(++count));
    }
    // Each wait above has passed, so there is at least one line per case and the indexes below are
    // in range.
    const QStringList lines = Lines();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[qsizetype(i)], cases[i].line) << "case " << i;
}

TEST_F(TextLog, ReopenedFileIsContinued)
{
    OpenText();
    handler->AddMessage(QStringLiteral("erste"));
    ASSERT_TRUE(WaitForLines(1));
    // The first log has to release the file before the second opens it, since a file that still
    // has a writer is refused.
    handler.reset();
    OpenText(false);
    handler->AddMessage(QStringLiteral("zweite"));
    // Four lines after the head: the old entry, an empty line, the mark with the date of the
    // second start and the new entry.
    ASSERT_TRUE(WaitForLines(4));
    const QStringList lines = Lines();
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("erste"), QString(),
                           QStringLiteral("Log from ") + TLogStreamWriter::DateText(handler->Header.Date),
                           QStringLiteral("zweite")}));
    // A new file starts over.
    handler.reset();
    OpenText(true);
    handler->AddMessage(QStringLiteral("dritte"));
    ASSERT_TRUE(WaitForLines(1));
    EXPECT_EQ(Lines(), QStringList{QStringLiteral("dritte")});
}

TEST_F(TextLog, FilteredItemsWaitUntilTheFilterWidens)
{
    OpenText();
    // An empty set lets no type through.
    handler->SetLogTypes({});
    for (int i = 0; i < 5; ++i)
        handler->AddText(tlMain, QString::number(i));
    // After the flush the provider has been over all five items, so the missing lines are the
    // filter's doing and not a matter of timing.
    handler->Provider().Flush();
    EXPECT_TRUE(Lines().isEmpty());
    EXPECT_EQ(handler->Provider().LogList().Count(), 5);
    handler->SetLogTypes({tlMain});
    ASSERT_TRUE(WaitForLines(5));
    EXPECT_EQ(Lines(), (QStringList{"0", "1", "2", "3", "4"}));
    // Polled, because the list is cleaned up after the lines are written and may still hold them
    // when the file already shows all five.
    EXPECT_TRUE(WaitUntil([&] { return handler->Provider().LogList().Count() == 0; }));
}

TEST_F(TextLog, SilentLogCollectsUntilWoken)
{
    OpenText();
    handler->Command(lcSilent);
    handler->AddMessage(QStringLiteral("a"));
    handler->AddMessage(QStringLiteral("b"));
    handler->AddMessage(QStringLiteral("c"));
    // Even a flush must not write while the log is silent; the items stay in the list until
    // lcNoisy.
    handler->Provider().Flush();
    EXPECT_TRUE(Lines().isEmpty());
    handler->Command(lcNoisy);
    ASSERT_TRUE(WaitForLines(3));
    EXPECT_EQ(Lines(), (QStringList{"a", "b", "c"}));
}

TEST_F(TextLog, DetailsMergeIntoTheirLineOrVanishWithIt)
{
    OpenText(true, tfNone, {{loType}, 2, 0});
    handler->SetLogTypes({tlMain, tlDetail});
    // Details of a line that passes: merged into it.
    handler->AddDetailFmt(tlDetail, tlMain, QStringLiteral("Len=%d"), {4});
    // A line is added after its details: the builder holds them until a line of their parent type
    // arrives and then appends them, here as "Main frame Len=4".
    handler->AddText(tlMain, QStringLiteral("frame"));
    // A detail whose own type is filtered out is dropped with its details; the line stays.
    handler->AddDetailFmt(tlDetail, tlOther, QStringLiteral("lost"), {});
    // The first type is the detail's own, the second that of the entry it belongs to. This one is
    // of type tlOther, which the filter stops, and it takes "lost" with it, as that was a detail
    // of tlOther.
    handler->AddDetailFmt(tlOther, tlMain, QStringLiteral("gone"), {});
    handler->AddDetailFmt(tlDetail, tlMain, QStringLiteral("kept"), {});
    handler->AddText(tlMain, QStringLiteral("next"));
    // Details pending when a line is filtered out go with it.
    handler->AddDetailFmt(tlDetail, tlMain, QStringLiteral("orphan"), {});
    handler->AddText(tlOther, QStringLiteral("hidden"));
    // This line has the type that "orphan" was waiting for, yet it must come out bare: the detail
    // already went with the hidden line.
    handler->AddText(tlMain, QStringLiteral("last"));
    handler->AddSection(QStringLiteral("Teil"), true);
    handler->AddSection(QStringLiteral("Teil"), false);
    // Three entries, then an empty line in front of the section and its begin and end lines make
    // six.
    ASSERT_TRUE(WaitForLines(6));
    EXPECT_EQ(Lines(), (QStringList{"Main frame Len=4", "Main next kept", "Main last", "",
                                    "--- Begin --- Teil", "---- End ---- Teil"}));
}

TEST_F(TextLog, PendingDetailsOutliveNeitherAResetNorAClear)
{
    OpenText(true, tfNone, {{loType}, 2, 0});
    handler->AddDetailFmt(tlDetail, tlMain, QStringLiteral("Len=%d"), {4});
    // The detail waits in the builder for its line while the filter is set again.
    handler->Provider().Flush();
    // Setting even the same filter again resets the list. The waiting detail must come through
    // that exactly once, neither lost nor doubled.
    handler->SetLogTypes(handler->LogTypes());
    handler->AddText(tlMain, QStringLiteral("frame"));
    ASSERT_TRUE(WaitForLines(1));
    EXPECT_EQ(Lines(), QStringList{"Main frame Len=4"});

    handler->AddDetailFmt(tlDetail, tlMain, QStringLiteral("alt"), {});
    // Brings the detail out of the list and into the builder, so that Clear has to empty the
    // builder as well.
    handler->Provider().Flush();
    handler->Clear();
    handler->AddText(tlMain, QStringLiteral("neu"));
    ASSERT_TRUE(WaitForLines(1));
    EXPECT_EQ(Lines(), QStringList{"Main neu"});
}

TEST(LogList, CleanDropsWhatWasHandedOutAndKeepsTheRest)
{
    TLogList list;
    const auto item = [](const char *text) {
        return std::make_shared<TLogText>(LogKind(tlMain), QString::fromUtf8(text), 0);
    };
    // Kept in a variable so that the end of the test can check for this very item and not just for
    // an equal text.
    const TLogItemPtr late = item("spät");
    list.Add(item("eins"));
    list.Add(item("zwei"));
    // Two calls hand out "eins" and "zwei", which makes them the items that Clean may drop; of
    // three items one remains.
    list.Next();
    list.Next();
    // An item that came after the drain's last Next, before it cleaned up.
    list.Add(late);
    list.Clean();
    EXPECT_EQ(list.Count(), 1);
    // A reset (a changed filter) builds the waiting item, not the written ones again.
    list.Reset();
    EXPECT_EQ(list.Next(), late);
    // The end of the list is reported as null, also when the remaining item has been handed out
    // but not yet cleaned away.
    EXPECT_EQ(list.Next(), nullptr);
}

TEST_F(TextLog, ExceptionsAreLoggedWithTheirInnerMessages)
{
    OpenText();
    // The chain is built from the inside out, because an exception takes its inner one at
    // construction.
    std::exception_ptr innermost = std::make_exception_ptr(Exception(QStringLiteral("Datei fehlt")));
    std::exception_ptr inner =
        std::make_exception_ptr(EMorvellant(QStringLiteral("Laden fehlgeschlagen"), innermost));
    handler->AddException(EMorvellant(QStringLiteral("Messung nicht geöffnet"), inner));
    ASSERT_TRUE(WaitForLines(3));
    EXPECT_EQ(Lines(), (QStringList{"========== Error: Messung nicht geöffnet", "Laden fehlgeschlagen",
                                    "Datei fehlt"}));
    // Three lines but one error: the inner messages belong to the same entry and are not counted
    // again.
    EXPECT_EQ(handler->ErrorCount(), 1);
}

TEST_F(TextLog, FullQueueDropsTheOldestAndSaysSo)
{
    OpenText();
    handler->Provider().LogList().SetCapacity(4);
    // While the log is silent nothing is taken out, so the numbers are exact: of ten items the
    // list keeps 6 to 9 and drops the six older ones.
    handler->SetSilent(true);
    for (int i = 0; i < 10; ++i)
        handler->AddMessage(QString::number(i));
    EXPECT_EQ(handler->Provider().LogList().Count(), 4);
    EXPECT_EQ(handler->DroppedCount(), 6u);
    handler->SetSilent(false);
    // The four items kept, an empty line and the notice about the dropped ones.
    ASSERT_TRUE(WaitForLines(6));
    const QStringList lines = Lines();
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"6", "7", "8", "9", ""}));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("6 Log-Einträge verworfen")))
        << lines.join('|').toStdString();

    // With every item filtered out the queue stays bounded as well, and a line that passes later is
    // still written.
    handler->SetLogTypes({});
    for (int i = 0; i < 50; ++i)
        handler->AddText(tlMain, QString::number(i));
    EXPECT_LE(handler->Provider().LogList().Count(), 4);
    handler->AddMessage(QStringLiteral("durch"));
    // Looks for the line itself and not for a number of lines, as notices about dropped items may
    // stand in between.
    ASSERT_TRUE(WaitUntil([&] { return Lines().contains(QStringLiteral("durch")); }));
}

// Items the filter passed over wait for a changed filter; a full queue that drops them says so.
TEST_F(TextLog, FilteredItemsThatAFullQueueDropsAreCounted)
{
    OpenText();
    handler->Provider().LogList().SetCapacity(4);
    handler->SetLogTypes({});
    for (int i = 0; i < 4; ++i)
        handler->AddText(tlMain, QString::number(i));
    // Makes sure that the first four have been passed over by the filter, and not merely queued,
    // before the log falls silent.
    handler->Provider().Flush();
    // Silent, so that no drain says anything before all six are dropped.
    handler->SetSilent(true);
    // Items 4 to 7 push out 0 to 3, which were passed over, and 8 and 9 push out 4 and 5, which
    // were never handed out: six in all.
    for (int i = 4; i < 10; ++i)
        handler->AddText(tlMain, QString::number(i));
    EXPECT_EQ(handler->DroppedCount(), 6u);
    // The filter is widened while the log is still silent, so that on waking the four items left
    // pass at once, ahead of the notice.
    handler->SetLogTypes({tlMain});
    handler->SetSilent(false);
    ASSERT_TRUE(WaitForLines(6));
    const QStringList lines = Lines();
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"6", "7", "8", "9", ""}));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("6 Log-Einträge verworfen")))
        << lines.join('|').toStdString();
}

TEST(LogList, AFullQueueCountsWhatItDropsUnwritten)
{
    TLogList list(3);
    const auto item = [](const char *text) {
        return std::make_shared<TLogText>(LogKind(tlMain), QString::fromUtf8(text), 0);
    };
    list.Add(item("geschrieben"));
    list.Add(item("übergangen"));
    list.Add(item("wartend"));
    // Puts the three items into three states: the first is handed out and stands as written, the
    // second is handed out and passed over, the third still waits.
    list.Next();
    list.PassedOver(*list.Next());
    // Written, passed over, never handed out: the first goes uncounted.
    list.Add(item("d"));
    EXPECT_EQ(list.DroppedCount(), 0u);
    // Pushes out "übergangen", which was handed out but not written, so the count becomes 1. "f"
    // then pushes out "wartend" and makes it 2.
    list.Add(item("e"));
    EXPECT_EQ(list.DroppedCount(), 1u);
    list.Add(item("f"));
    EXPECT_EQ(list.DroppedCount(), 2u);
    // Handed out, dropped, and only then passed over by the builder: counted all the same.
    const TLogItemPtr handedOut = list.Next();
    // Pushes out "d" while it is handed out. Whether it gets written is still open, so the count
    // stays at 2 until PassedOver settles it.
    list.Add(item("g"));
    EXPECT_EQ(list.DroppedCount(), 2u);
    list.PassedOver(*handedOut);
    EXPECT_EQ(list.DroppedCount(), 3u);
    // A reset hands every item out again: what was passed over before is no longer.
    list.PassedOver(*list.Next());
    list.Reset();
    // Hands out "e" a second time, now without passing it over. When "h" pushes it out it stands
    // as written, and the count stays at 3.
    list.Next();
    list.Add(item("h"));
    EXPECT_EQ(list.DroppedCount(), 3u);
    // Reading the count this way also sets it back, so that a notice does not report the same
    // losses twice.
    EXPECT_EQ(list.TakeDropped(), 3u);
    EXPECT_EQ(list.TakeDropped(), 0u);
}

TEST_F(TextLog, LinesQueuedBeforeCloseAreWritten)
{
    OpenText();
    for (int i = 0; i < 200; ++i)
        handler->AddMessage(QString::number(i));
    // Close returns after the queue has been written, so the file is read without waiting.
    handler->Close();
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 200);
    EXPECT_EQ(lines.last(), QStringLiteral("199"));
}

TEST_F(TextLog, ClosedOutputDropsLaterItems)
{
    OpenText();
    handler->AddMessage(QStringLiteral("offen"));
    ASSERT_TRUE(WaitForLines(1));
    handler->Close();
    EXPECT_FALSE(handler->Enabled());
    handler->AddMessage(QStringLiteral("zu"));
    handler->Provider().Flush();
    EXPECT_EQ(Lines(), QStringList{"offen"});
    // An item that arrives after Close is dropped quietly; the provider must not take it for a
    // failed write, or the log could not be opened again below.
    EXPECT_FALSE(handler->Provider().Failed());
    // Opening again continues the same file.
    handler->Open();
    handler->AddMessage(QStringLiteral("wieder"));
    ASSERT_TRUE(WaitUntil([&] { return Lines().contains(QStringLiteral("wieder")); }));
}

TEST_F(TextLog, BuildErrorIsTheLastLineAndEndsTheThread)
{
    OpenText();
    // The format asks for an integer and gets a text. The mismatch comes to light when the
    // provider builds the line, so this call itself returns normally.
    handler->AddTextFmt(tlMain, QStringLiteral("%d"), {QStringLiteral("kein Integer")});
    handler->AddMessage(QStringLiteral("danach"));
    ASSERT_TRUE(WaitUntil([&] { return handler->Provider().Failed(); }));
    ASSERT_TRUE(WaitForLines(2));
    const QStringList lines = Lines();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("XXXXX ========== Logging Error: Format")))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("End of Log"));
    // Exactly two lines: "danach" was queued behind the faulty item, and the provider has stopped
    // before reaching it.
    EXPECT_EQ(lines.size(), 2);
}

TEST_F(TextLog, ClearStartsTheFileAnewAndResetsCounters)
{
    OpenText();
    handler->AddItem(std::make_unique<TLogError>(TTestHandler::Kind(tlMain), QStringLiteral("alt"), 0));
    ASSERT_TRUE(WaitForLines(1));
    EXPECT_EQ(handler->ErrorCount(), 1);
    // Empties the file and the error count together; the next line comes directly after a new
    // head.
    handler->Clear();
    EXPECT_EQ(handler->ErrorCount(), 0);
    handler->AddMessage(QStringLiteral("neu"));
    ASSERT_TRUE(WaitForLines(1));
    EXPECT_EQ(Lines(), QStringList{"neu"});
}

TEST_F(TextLog, ALogThatGoesLeavesTheFormatsOfTheLogThatReplacedIt)
{
    const TDumpFormat bracketed{QStringLiteral("["), QStringLiteral(" "), QStringLiteral("]"), dumpHex};
    OpenText();
    handler->Family().AddDumpFormats({bracketed});
    // The new log is set up before the old one goes.
    TTestHandler successor(std::make_unique<TLogBuildText>(
        std::make_unique<TLogTextFileAdapter>(folder.filePath(QStringLiteral("logs/Neu.txt")), true)));
    // Both handlers share one family, so the formats registered here are the same ones that the
    // outgoing log used. Its destruction must not remove them from under the successor.
    successor.Family().AddDumpFormats({bracketed});
    handler.reset();
    EXPECT_EQ(successor.Family().DumpFormat(1).Prefix, QStringLiteral("["));
}

TEST_F(TextLog, QueuedItemsAreWrittenWhenTheHandlerGoes)
{
    OpenText();
    handler->SetSilent(true);
    handler->AddMessage(QStringLiteral("spät"));
    // No lcNoisy comes before the end, so destroying the handler has to write out what a silent
    // log has collected.
    handler.reset();
    EXPECT_EQ(Lines(), QStringList{"spät"});
}

TEST_F(TextLog, ProviderThreadIsNamed)
{
    OpenText();
    EXPECT_EQ(handler->Provider().objectName(), QStringLiteral("Log-Builder: TLogProvider"));
}

TEST_F(TextLog, FileThatCannotBeOpenedRaisesNamingIt)
{
    // A plain file takes the name of the logs folder, so the folder cannot be created and the log
    // file inside it cannot be opened.
    QFile blocker(folder.filePath(QStringLiteral("logs")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        OpenText();
        FAIL() << "no exception";
    } catch (const EWriteError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Test.txt"))) << error.message().toStdString();
    }
}

TEST_F(TextLog, RefusedWriteIsReportedNamingTheFile)
{
    OpenText();
    // The receiver belongs to the test's thread, so a signal emitted by the provider's thread is
    // queued to it, and failure is written and read on one thread.
    QObject receiver;
    QString failure;
    QObject::connect(&handler->Provider(), &TLogProvider::LogFailed, &receiver,
                     [&](const QString &text) { failure = text; });
    {
        // The hundred lines of 100 characters come to more than 10000 bytes, well beyond the limit
        // of 4096, so a write is bound to be refused. The limit ends with this block.
        const TFileSizeLimit limit(4096);
        for (int i = 0; i < 100; ++i)
            handler->AddMessage(QString(100, QLatin1Char('x')));
        ASSERT_TRUE(WaitUntil([&] { return handler->Provider().Failed(); }));
    }
    // Waited for separately: Failed() may already be true while the queued signal has not been
    // delivered yet.
    ASSERT_TRUE(WaitUntil([&] { return !failure.isEmpty(); }));
    EXPECT_TRUE(failure.contains(QStringLiteral("Test.txt"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(TFileSizeLimit::Reason())) << failure.toStdString();
}

TEST_F(TextLog, SecondWriterOfTheSameFileIsRefused)
{
    OpenText();
    handler->AddMessage(QStringLiteral("erste"));
    ASSERT_TRUE(WaitForLines(1));
    // Neither continuing the file nor starting it anew takes it from the writer that has it.
    for (const bool newFile : {false, true}) {
        TTestHandler second(
            std::make_unique<TLogBuildText>(std::make_unique<TLogTextFileAdapter>(TextPath(), newFile)));
        EXPECT_THROW(second.Open(), EWriteError) << "new file " << newFile;
    }
    // The first writer must go on as if nothing had happened. That "erste" is still there also
    // shows that the refused start with a new file did not empty it.
    handler->AddMessage(QStringLiteral("zweite"));
    ASSERT_TRUE(WaitForLines(2));
    EXPECT_EQ(Lines(), (QStringList{"erste", "zweite"}));
}

// A log that catches exceptions stands in front of the application's handler, which still runs
// first, and puts it back when it stops catching or goes.
TEST_F(TextLog, CaughtExceptionsAreLoggedAfterTheApplicationHandler)
{
    int shown = 0;
    // Installed before the log starts catching, so that the log finds it in place and passes
    // exceptions on to it.
    SetApplicationExceptionHandler([&](const std::exception_ptr &) { ++shown; });
    OpenText();
    handler->SetCatchException(true);
    HandleApplicationException(std::make_exception_ptr(EMorvellant(QStringLiteral("Tür klemmt"))));
    // An int carries no message, so for this line just the error prefix is checked.
    HandleApplicationException(std::make_exception_ptr(42));
    ASSERT_TRUE(WaitForLines(2));
    const QStringList lines = Lines();
    EXPECT_EQ(lines[0], QStringLiteral("========== Error: Tür klemmt"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("========== Error: "))) << lines[1].toStdString();
    EXPECT_EQ(shown, 2);

    handler->SetCatchException(false);
    HandleApplicationException(std::make_exception_ptr(EMorvellant(QStringLiteral("nicht im Log"))));
    EXPECT_EQ(shown, 3);
    handler->SetCatchException(true);
    // The handler goes while it is still catching and has to put the application's handler back
    // itself; otherwise the next exception would reach a destroyed object.
    handler.reset();
    HandleApplicationException(std::make_exception_ptr(EMorvellant(QStringLiteral("nach dem Log"))));
    EXPECT_EQ(shown, 4);
    // Still the two lines from the start: the exceptions raised after catching ended were shown
    // but not logged.
    EXPECT_EQ(ReadTextLog(TextPath()).mid(1).size(), 2);
    // The handler refers to the local variable shown, so it has to be removed before the test
    // returns.
    SetApplicationExceptionHandler({});
}

TEST_F(TextLog, ListLockThatCannotBeHadRaises)
{
    OpenText();
    // Silence keeps the item in the list; without an item the export would have nothing to call
    // back for and would not hold the lock.
    handler->SetSilent(true);
    handler->AddMessage(QStringLiteral("eins"));
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    // The export holds the list while it calls back.
    std::thread holder([&] {
        handler->ExportLogList([&](TLogItem &) {
            holding = true;
            while (!release)
                QThread::msleep(5);
        });
    });
    ASSERT_TRUE(WaitUntil([&] { return bool(holding); }));
    try {
        handler->AddMessage(QStringLiteral("zwei"));
        // Records the failure without leaving the test, because the holder thread still has to be
        // released and joined below.
        ADD_FAILURE() << "no exception";
    } catch (const Exception &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Lock-Error at Log-List"));
    }
    // Comes before join, since the holder loops inside the callback until it sees this flag.
    release = true;
    holder.join();
    // The item that met the locked list was not added, so "eins" is the one that remains.
    EXPECT_EQ(handler->Provider().LogList().Count(), 1);
}

// A key handler logs while another thread holds the log's queue and waits for the main thread. The
// main thread's wait for the queue runs that thread's call, and not the next key event, which would
// enter the handler again inside itself.
TEST_F(TextLog, AKeyHandlerThatLogsIsNotEnteredAgainWhileTheLogIsBusy)
{
    OpenText();
    handler->SetSilent(true);
    handler->AddMessage(QStringLiteral("eins"));
    TLoggingKeyHandler keys(*handler);
    // Both events are queued beforehand, so the second is waiting to be delivered while the
    // handler is still busy with the first.
    QCoreApplication::postEvent(&keys, new QEvent(TLoggingKeyHandler::KeyEvent));
    QCoreApplication::postEvent(&keys, new QEvent(TLoggingKeyHandler::KeyEvent));
    std::atomic<bool> holding{false};
    bool ranInsideTheHandler = false;
    std::thread holder([&] {
        handler->ExportLogList([&](TLogItem &) {
            holding = true;
            // Closes the circle: this thread keeps the list locked until the main thread has run
            // the call, while the main thread waits for the list. Depth above 0 proves that the
            // call ran from within the key handler.
            RunOnMainThread([&] { ranInsideTheHandler = keys.Depth > 0; });
        });
    });
    // Waits without handling events. If the holder's call ran here, before the key handler is
    // entered, it would find Depth at 0 and the test would miss its case.
    while (!holding)
        std::this_thread::yield();
    // Delivers just this object's key events, and on this thread, so the handler's attempt to log
    // is what meets the locked list.
    QCoreApplication::sendPostedEvents(&keys, TLoggingKeyHandler::KeyEvent);
    holder.join();
    EXPECT_EQ(keys.Handled, 2);
    // Both events were handled, one after the other; a nested delivery would have left 2 here.
    EXPECT_EQ(keys.DeepestDepth, 1);
    EXPECT_TRUE(keys.Failures.isEmpty()) << keys.Failures.join('|').toStdString();
    EXPECT_TRUE(ranInsideTheHandler) << "the holder's call ran while the handler waited";
    // Silent until now, so that the provider's thread could not empty the list before the holder
    // got hold of an item.
    handler->SetSilent(false);
    ASSERT_TRUE(WaitForLines(3));
    EXPECT_EQ(Lines(), (QStringList{"eins", "Taste", "Taste"}));
}
