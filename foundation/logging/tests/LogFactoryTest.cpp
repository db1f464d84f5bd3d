/*
 * Runs the file, DDE, data and remote log factories against real files in the common data folder
 * and against a viewer client on the local host. A test starts a log with CreateLog, takes the
 * installed handler from the matching handler variable, writes through it and reads the output
 * back. The factories are single instances that outlive a test, so the fixture clears the files
 * before a test and closes the logs after it. Lines are written by the log's own thread, so a test
 * polls for them or closes the log before it reads.
 */
#include "LogTestSupport.h"
#include "LogViewerClient.h"

#include "foundation/base/Global.h"
#include "foundation/logging/Logging.Adapters.h"
#include "foundation/logging/Logging.Factories.h"
#include "foundation/logging/Logging.Tethering.h"
#include "foundation/xml/SaxLog.h"
#include "testsupport/Caught.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString CommonFile(const QString &name)
{
    return QDir(CommonDataFolder()).filePath(name);
}

// Each test starts without logs and without the log files of earlier tests.
class LogFactory : public testing::Test
{
protected:
    LogFactory()
    {
        QDir().mkpath(CommonDataFolder());
        // A file that is not there makes remove return false, which is ignored: the aim is just
        // that none is left.
        for (const char *name : {"DDE.txt", "File.txt", "Data.dat"})
            QFile::remove(CommonFile(QString::fromLatin1(name)));
    }
    // Runs after a failed ASSERT too, which leaves the test body before its own CloseLog.
    // Factories whose log is already closed, or was never started, are closed again here.
    ~LogFactory() override
    {
        for (TLogFactory *factory : Factories())
            factory->CloseLog();
    }

    static std::vector<TLogFactory *> Factories()
    {
        // The order counts: the test of the logger names compares its expected list with this one
        // position by position.
        return {&TLogFactoryFile::Instance(), &TLogFactoryDDE::Instance(), &TLogFactoryData::Instance(),
                &TLogFactoryRemote::Instance()};
    }
};

// Waits until the text log holds a line that contains text.
bool WaitForLogLine(const QString &path, const QString &text)
{
    // Rereads the whole file at each poll, since the awaited line may be written at any moment
    // after the call that queued it.
    return WaitUntil([&] {
        const QStringList lines = ReadTextLog(path);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString &line) { return line.contains(text); });
    });
}

} // namespace

TEST_F(LogFactory, EachProtocolHasItsLoggerName)
{
    const QStringList expected{QStringLiteral("Datei-Logger"), QStringLiteral("DDE-Logger"),
                               QStringLiteral("Datenbank-Logger"), QStringLiteral("Remote-Logger")};
    QStringList names;
    for (TLogFactory *factory : Factories())
        names << factory->HandlerName();
    EXPECT_EQ(names, expected);
}

TEST_F(LogFactory, ATextLogStartsWithItsHeaderAndShowsTheRenamedTypes)
{
    TLogFactoryDDE &factory = TLogFactoryDDE::Instance();
    EXPECT_FALSE(factory.ActiveLog());
    factory.CreateLog(targTextFile, true);
    EXPECT_TRUE(factory.ActiveLog());
    EXPECT_EQ(factory.LoggerName(), QStringLiteral("QZ.DDE"));
    const auto handler = DdeLog::TLogVar::Handler();
    ASSERT_TRUE(handler);
    EXPECT_TRUE(handler->Enabled());
    handler->AddText(DdeLog::ltMacro, QStringLiteral("[Open(\"Tür.qzdx\")]"));
    const QString path = CommonFile(QStringLiteral("DDE.txt"));
    ASSERT_TRUE(WaitForLogLine(path, QStringLiteral("Tür.qzdx")));
    const QStringList lines = ReadTextLog(path);
    // Two title lines, at least one more head line and the entry itself make four; the check also
    // keeps the indexing below within the list.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("DDE-Protokoll"));
    EXPECT_EQ(lines[1], QStringLiteral("Morvellant DDE Kommunikation"));
    // The log shows no type column; the renamed types reach a viewer through the name table.
    EXPECT_EQ(lines.last(), QStringLiteral("[Open(\"Tür.qzdx\")]"));
    EXPECT_EQ(TLogNames<DdeLog::TLogType>::AsString(DdeLog::ltMacro), QStringLiteral("==>"));

    factory.CloseLog();
    EXPECT_FALSE(factory.ActiveLog());
    EXPECT_FALSE(DdeLog::TLogVar::Handler());
    // Closing without a running log has to do nothing, because the fixture closes all four
    // factories whatever a test has started.
    factory.CloseLog();
    EXPECT_FALSE(factory.ActiveLog());
}

TEST_F(LogFactory, AStartedLogReplacesTheRunningOneAndATaggedFileIsContinued)
{
    TLogFactoryData &factory = TLogFactoryData::Instance();
    const QString path = CommonFile(QStringLiteral("Data.dat"));
    factory.CreateLog(targLogFile, false);
    DataLog::TLogVar::Handler()->AddText(ltdConnect, QStringLiteral("erster Start"));
    // A weak pointer watches the first log without owning it; a shared one would keep it, and its
    // open file, alive through the second start.
    const std::weak_ptr<DataLog::TLogHandlerData> first = DataLog::TLogVar::Handler();
    // The second start frees the first log, which closes the file before the new log continues it.
    factory.CreateLog(targLogFile, false);
    EXPECT_TRUE(first.expired());
    DataLog::TLogVar::Handler()->AddText(ltdConnect, QStringLiteral("zweiter Start"));
    // The log writes what is still queued before it goes, so the file can be read right away
    // without polling.
    factory.CloseLog();
    const std::vector<TTagRecord> records =
        ReadTagRecords(ReadFileBytes(path), TLogFamilyOf<TLogTypeDB>::Instance());
    // Texts and marks are gathered apart, so the entries and the number of file heads are checked
    // independently; records with other tags are ignored.
    QStringList texts;
    std::vector<int> tags;
    for (const TTagRecord &record : records) {
        if (record.Tag == tagItem)
            texts << record.Text;
        if (record.Tag == tagSignature || record.Tag == tagSysMsg)
            tags.push_back(record.Tag);
    }
    EXPECT_EQ(texts, QStringList({QStringLiteral("erster Start"), QStringLiteral("zweiter Start")}));
    // One head, then the mark of the continued log.
    EXPECT_EQ(tags, (std::vector<int>{tagSignature, tagSysMsg}));
}

TEST_F(LogFactory, ALogThatCannotOpenLeavesNoActiveLog)
{
    // A folder in place of the file: the handler is installed, then its file cannot be opened.
    ASSERT_TRUE(QDir().mkpath(CommonFile(QStringLiteral("DDE.txt"))));
    TLogFactoryDDE &factory = TLogFactoryDDE::Instance();
    Caught<EWriteError>([&] { factory.CreateLog(targTextFile, true); });
    // The exception leaves CreateLog after the handler was installed, so the factory has to take
    // it out again; otherwise callers would find a handler without an open file.
    EXPECT_FALSE(factory.ActiveLog());
    EXPECT_FALSE(DdeLog::TLogVar::Handler());
    // The fixture's QFile::remove deletes files but not folders, so a folder left here would keep
    // later tests from opening DDE.txt.
    QDir(CommonFile(QStringLiteral("DDE.txt"))).removeRecursively();
}

TEST_F(LogFactory, TheConfigurationDescribesTheViewerPanels)
{
    // One row of expected settings for each factory. Properties is a function and not a pointer,
    // because the handler it asks does not exist until the loop has called CreateLog.
    struct TCase
    {
        TLogFactory *Factory;
        std::function<ILogProperties *()> Properties;
        TViewProps View;
        TBuilderProps Builder;
        TManagerType Manager;
        std::uint32_t InitKeys;
        std::size_t SwitchTypes;
    };
    // The handler variables return pointers to different handler classes; wrapping the call brings
    // them all down to ILogProperties, so one table can hold them.
    const auto props = [](auto var) { return [var] { return var()->Properties(); }; };
    const TCase cases[] = {
        {&TLogFactoryRemote::Instance(),
         props(&RemoteLog::TLogVar::Handler),
         {{vtMemo, 80, {}, 8}, QStringLiteral("Segoe UI")},
         {{loTimer, loType, loColumn, loSpace}, 4, 8},
         mtStandard,
         2,
         0},
        {&TLogFactoryData::Instance(),
         props(&DataLog::TLogVar::Handler),
         {{vtMemo, 80, {}, 8}, QStringLiteral("Segoe UI")},
         {{loTimer, loType, loColumn, loSpace, loPara}, 4, 0},
         mtStandard,
         3,
         0},
        {&TLogFactoryFile::Instance(),
         props(&TLogVarFile::Handler),
         {{vtTree, 90, {}, 8}, QStringLiteral("Segoe UI")},
         {{loType, loColumn}, 2, 0},
         mtSwitches,
         0,
         5},
        {&TLogFactoryDDE::Instance(),
         props(&DdeLog::TLogVar::Handler),
         {{vtMemo, 80, {}, 10}, QStringLiteral("Courier New")},
         {{}, 2, 0},
         mtSwitches,
         0,
         5},
    };
    for (const TCase &c : cases) {
        // Adds the logger's name to a failure message, as the checks below are the same lines for
        // all four rows.
        SCOPED_TRACE(c.Factory->HandlerName().toStdString());
        c.Factory->CreateLog(targLogFile, true);
        // A plain pointer into the running log: it is used up to CloseLog at the end of this pass
        // and not beyond.
        const ILogProperties *properties = c.Properties();
        ASSERT_TRUE(properties);
        const TViewProps view = properties->GetViewProps();
        EXPECT_EQ(view.Block.ViewType, c.View.Block.ViewType);
        EXPECT_EQ(view.Block.PanelWidth, c.View.Block.PanelWidth);
        EXPECT_EQ(view.Block.Options, c.View.Block.Options);
        EXPECT_EQ(view.Block.FontSize, c.View.Block.FontSize);
        EXPECT_EQ(view.FontName, c.View.FontName);
        const TBuilderProps builder = properties->GetBuilderProps();
        EXPECT_EQ(builder.Options, c.Builder.Options);
        EXPECT_EQ(builder.Indent, c.Builder.Indent);
        EXPECT_EQ(builder.TypeLen, c.Builder.TypeLen);
        TAgentProps agents;
        // Returns the manager type and fills agents in the same call, so the checks of agents have
        // to follow it.
        EXPECT_EQ(properties->GetAgentProps(agents), c.Manager);
        EXPECT_EQ(agents.SwitchAgent.InitKeys, c.InitKeys);
        EXPECT_TRUE(agents.SwitchAgent.SubKeys.empty());
        EXPECT_EQ(agents.SwitchTypes.size(), c.SwitchTypes);
        // The stream callback goes together with the switch types: set for the file and DDE logs
        // with their 5 types, unset for the remote and data logs with 0.
        EXPECT_EQ(bool(agents.OnToStream), c.SwitchTypes > 0);
        c.Factory->CloseLog();
    }
}

TEST_F(LogFactory, TheFileLogIsTheBindingsLogAndStartingAgainAddsNoTexts)
{
    TLogFactoryFile &factory = TLogFactoryFile::Instance();
    EXPECT_FALSE(TSaxLogger::Active());
    factory.CreateLog(targTextFile, true);
    const auto extras = TLogNames<TLogSwitch>::List().Extras().size();
    EXPECT_EQ(extras, 8);
    // The name list is shared and outlives the log, so a second start must find its texts already
    // there: the count stays at 8 and does not become 16.
    factory.CreateLog(targTextFile, true);
    EXPECT_EQ(TLogNames<TLogSwitch>::List().Extras().size(), extras);
    ASSERT_TRUE(TSaxLogger::Active());
    // Written through the XML logger and not through the handler, which shows that the file log
    // has become the one the bindings write to.
    TSaxLogger::LogDocument(ssLoad, QStringLiteral("Messung.qzdx"));
    EXPECT_TRUE(
        WaitForLogLine(CommonFile(QStringLiteral("File.txt")), QStringLiteral("Document: Messung.qzdx")));
    factory.CloseLog();
    EXPECT_FALSE(TSaxLogger::Active());
}

TEST_F(LogFactory, TheRemoteControlsLogGoesToAViewerAndCatchesExceptions)
{
    TLogViewerClient viewer;
    // Set before CreateLog, so that the network log looks for its viewer at the port of this
    // test's client.
    TLogTethering::SetDiscovery(QHostAddress::LocalHost, viewer.DiscoveryPort());
    TLogFactoryRemote &factory = TLogFactoryRemote::Instance();
    factory.CreateLog(targNetwork, true);
    const auto handler = RemoteLog::TLogVar::Handler();
    ASSERT_TRUE(handler);
    EXPECT_TRUE(handler->CatchException());
    handler->AddText(RemoteLog::lrApp, QStringLiteral("Remote initialize"));
    // The entry crosses a socket, so the received items are decoded again at each poll, with the
    // handler's family to interpret the types, until the text turns up.
    const bool received = WaitUntil([&] {
        for (const QByteArray &item : viewer.Items())
            for (const TTagRecord &record : ReadTagRecords(item, handler->Family()))
                if (record.Tag == tagItem && record.Text == QStringLiteral("Remote initialize"))
                    return true;
        return false;
    });
    EXPECT_TRUE(received);
    factory.CloseLog();
    // The discovery target is static and would otherwise still point later logs to this test's
    // viewer, which goes with the test.
    TLogTethering::SetDiscovery(QHostAddress(), TLogTethering::DefaultDiscoveryPort);
}
