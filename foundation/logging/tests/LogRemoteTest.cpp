#include "LogTestSupport.h"
#include "LogViewerClient.h"

#include "foundation/logging/Logging.Builders.h"
#include "foundation/logging/Logging.TetherAdapter.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A writer's log towards the remote viewer, probing on the loopback for the test's viewer.
class RemoteLog : public testing::Test
{
protected:
    RemoteLog()
    {
        TLogTethering::SetDiscovery(QHostAddress::LocalHost, viewer.DiscoveryPort());
        handler = std::make_unique<TTestHandler>(
            std::make_unique<TLogBuildRaw>(std::make_unique<TLogTetherAdapter>(QStringLiteral("Test"))));
        handler->Header.Name = QStringLiteral("QZ.Remote");
    }
    ~RemoteLog() override
    {
        handler.reset();
        TLogTethering::SetDiscovery(QHostAddress::Broadcast, TLogTethering::DefaultDiscoveryPort);
    }

    // The texts of the item records received since index from.
    QStringList ItemTexts(std::size_t from = 0) const
    {
        QStringList texts;
        for (std::size_t i = from; i < viewer.Items().size(); ++i)
            for (const TTagRecord &record :
                 ReadTagRecords(viewer.Items()[i], TLogFamilyOf<TTestLog>::Instance()))
                if (record.Tag == tagItem)
                    texts.append(record.Text);
        return texts;
    }

    bool WaitForItems(int count, std::size_t from = 0)
    {
        return WaitUntil([&] { return ItemTexts(from).size() >= count; });
    }

    TLogViewerClient viewer;
    std::unique_ptr<TTestHandler> handler;
};

} // namespace

TEST_F(RemoteLog, ViewerConnectingLateGetsHeaderThenTheWaitingItems)
{
    viewer.SetAnswering(false);
    handler->Open();
    EXPECT_TRUE(handler->Silent());
    for (int i = 0; i < 10; ++i)
        handler->AddText(tlMain, QString::number(i));
    handler->Provider().Flush();
    EXPECT_EQ(handler->Provider().LogList().Count(), 10);
    viewer.SetAnswering(true);
    ASSERT_TRUE(WaitForItems(10));
    EXPECT_EQ(viewer.WriterText(), QStringLiteral("Log-Manager.Writer"));
    ASSERT_EQ(viewer.Items().size(), 11u);
    // The header is one resource ending in tag 11; then one resource per item.
    const std::vector<TTagRecord> header = ReadTagRecords(viewer.Items()[0], handler->Family());
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header.front().Tag, tagSignature);
    EXPECT_EQ(header.back().Tag, tagData);
    for (std::size_t i = 1; i < viewer.Items().size(); ++i)
        EXPECT_EQ(ReadTagRecords(viewer.Items()[i], handler->Family()).size(), 1u);
    EXPECT_EQ(ItemTexts(), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

TEST_F(RemoteLog, ViewerCommandsSilenceAndWakeTheLog)
{
    handler->Open();
    ASSERT_TRUE(WaitUntil([&] { return viewer.Connected() && !handler->Silent(); }));
    handler->AddMessage(QStringLiteral("vorher"));
    ASSERT_TRUE(WaitForItems(1));
    viewer.SendCommand(QStringLiteral("Silent"));
    ASSERT_TRUE(WaitUntil([&] { return handler->Silent(); }));
    handler->AddMessage(QStringLiteral("a"));
    handler->AddMessage(QStringLiteral("b"));
    // The log's thread has been round once: a silent log still holds both, none went to the link.
    handler->Provider().Flush();
    EXPECT_EQ(handler->Provider().LogList().Count(), 2);
    EXPECT_EQ(ItemTexts(), QStringList{"vorher"});
    // A resource of another name is ignored; the answer to a bad command, which the writer reads after
    // it, marks that it was read.
    viewer.SendText(QStringLiteral("Other"), QStringLiteral("Noisy"));
    viewer.SendCommand(QStringLiteral("Explode"));
    ASSERT_TRUE(WaitUntil([&] { return !viewer.Errors().isEmpty(); }));
    EXPECT_TRUE(handler->Silent());
    viewer.SendCommand(QStringLiteral("Noisy"));
    ASSERT_TRUE(WaitForItems(3));
    EXPECT_EQ(ItemTexts(), (QStringList{"vorher", "a", "b"}));
    viewer.SendCommand(QStringLiteral("Disable"));
    ASSERT_TRUE(WaitUntil([&] { return !handler->Enabled(); }));
    viewer.SendCommand(QStringLiteral("Enable"));
    ASSERT_TRUE(WaitUntil([&] { return handler->Enabled(); }));
}

TEST_F(RemoteLog, BadCommandIsAnsweredWithAnErrorOnTheLink)
{
    handler->Open();
    ASSERT_TRUE(WaitUntil([&] { return viewer.Connected() && !handler->Silent(); }));
    viewer.SendCommand(QStringLiteral("Explode"));
    ASSERT_TRUE(WaitUntil([&] { return !viewer.Errors().isEmpty(); }));
    EXPECT_TRUE(viewer.Errors().first().contains(QStringLiteral("Explode")))
        << viewer.Errors().first().toStdString();
    // The link and the log go on.
    handler->AddMessage(QStringLiteral("weiter"));
    ASSERT_TRUE(WaitForItems(1));
    EXPECT_TRUE(handler->Enabled());
}

TEST_F(RemoteLog, LostViewerSilencesAndAReconnectGetsANewHeader)
{
    handler->Open();
    ASSERT_TRUE(WaitUntil([&] { return viewer.Connected() && !handler->Silent(); }));
    handler->AddMessage(QStringLiteral("eins"));
    ASSERT_TRUE(WaitForItems(1));
    viewer.SetAnswering(false);
    viewer.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return handler->Silent(); }));
    handler->AddMessage(QStringLiteral("zwei"));
    const std::size_t before = viewer.Items().size();
    viewer.SetAnswering(true);
    ASSERT_TRUE(WaitForItems(1, before));
    const std::vector<TTagRecord> header = ReadTagRecords(viewer.Items()[before], handler->Family());
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header.front().Tag, tagSignature);
    EXPECT_EQ(ItemTexts(before), QStringList{"zwei"});
}

// Between the viewer going and the handler falling silent, items drained meanwhile wait for the next
// viewer instead of going nowhere.
TEST_F(RemoteLog, ItemsDrainedWhileTheViewerIsGoneWaitForTheNextOne)
{
    handler->Open();
    ASSERT_TRUE(WaitUntil([&] { return viewer.Connected() && !handler->Silent(); }));
    viewer.SetAnswering(false);
    viewer.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return handler->Silent(); }));
    handler->SetSilent(false);
    handler->AddMessage(QStringLiteral("zwei"));
    handler->AddMessage(QStringLiteral("drei"));
    handler->Provider().Flush();
    EXPECT_EQ(handler->Provider().LogList().Count(), 2);
    const std::size_t before = viewer.Items().size();
    viewer.SetAnswering(true);
    ASSERT_TRUE(WaitForItems(2, before));
    EXPECT_EQ(ItemTexts(before), (QStringList{"zwei", "drei"}));
}

TEST_F(RemoteLog, ViewerThatStopsReadingIsDroppedBeforeTheBacklogGrowsWithoutBound)
{
    handler->Open();
    ASSERT_TRUE(WaitUntil([&] { return viewer.Connected() && !handler->Silent(); }));
    // From here on the viewer reads nothing: this thread runs no events until the writer gives up.
    const QByteArray block(60000, 'x');
    const qint64 blocks = 3 * TLogTethering::MaxBacklogBytes / block.size();
    for (qint64 i = 0; i < blocks; ++i)
        handler->AddItem(std::make_unique<TLogDump>(TTestHandler::Kind(tlMain), block, 0, 0));
    QElapsedTimer timer;
    timer.start();
    while (!handler->Silent() && timer.elapsed() < 20000)
        QThread::msleep(10);
    EXPECT_TRUE(handler->Silent());
    EXPECT_FALSE(handler->Provider().Failed());
}

TEST_F(RemoteLog, LinesLoggedBeforeTheLogGoesReachTheViewer)
{
    handler->Open();
    ASSERT_TRUE(WaitUntil([&] { return viewer.Connected() && !handler->Silent(); }));
    // Silent, so that the items wait for the final drain of the log that goes.
    handler->SetSilent(true);
    for (int i = 0; i < 20; ++i)
        handler->AddMessage(QString::number(i));
    handler.reset();
    EXPECT_TRUE(WaitForItems(20)) << ItemTexts().size() << " of 20";
}

TEST_F(RemoteLog, ClearTellsTheViewer)
{
    handler->Open();
    ASSERT_TRUE(WaitUntil([&] { return viewer.Connected() && !handler->Silent(); }));
    handler->Clear();
    ASSERT_TRUE(WaitUntil([&] {
        for (const QByteArray &item : viewer.Items())
            if (item == QByteArray(1, char(tagClear)))
                return true;
        return false;
    }));
}
