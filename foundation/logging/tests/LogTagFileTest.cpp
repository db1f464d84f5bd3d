/*
 * Writes a log to a file in a temporary folder and reads the bytes back as tagged records, to pin
 * their order and content. Open builds the log, with the raw builder feeding the file adapter, and
 * has the header written. Items reach the file later, from the log's own thread, so the tests wait
 * with WaitForItems before they look at them through Records.
 */
#include "LogTestSupport.h"

#include "foundation/logging/Logging.Builders.h"
#include "foundation/logging/Logging.Files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TaggedLog : public testing::Test
{
protected:
    // The log has to let go of its file before the temporary folder is removed.
    void TearDown() override { handler.reset(); }

    QString Path() const { return folder.filePath(QStringLiteral("Test.dat")); }

    // Name, title and properties are set before handler->Open, because the header is written
    // there. With newFile false an existing file is continued.
    void Open(bool newFile, std::shared_ptr<ILogProperties> properties = nullptr)
    {
        handler = std::make_unique<TTestHandler>(
            std::make_unique<TLogBuildRaw>(std::make_unique<TLogTagFileAdapter>(Path(), newFile)));
        handler->Header.Name = QStringLiteral("QZ.Test");
        handler->Header.Title = QStringLiteral("Test-Protokoll");
        handler->SetProperties(std::move(properties));
        handler->Open();
    }

    std::vector<TTagRecord> Records() { return ReadTagRecords(ReadFileBytes(Path()), handler->Family()); }

    // Waits until the file holds count item or text records.
    bool WaitForItems(std::size_t count)
    {
        // The file is read again from its start on each try, while the log still has it open.
        // Header records and marks are not counted.
        return WaitUntil([&] {
            std::size_t items = 0;
            for (const TTagRecord &record : Records())
                items += record.Tag == tagItem || record.Tag == tagText;
            return items >= count;
        });
    }

    QTemporaryDir folder;
    std::unique_ptr<TTestHandler> handler;
};

std::vector<int> Tags(const std::vector<TTagRecord> &records)
{
    std::vector<int> tags;
    for (const TTagRecord &record : records)
        tags.push_back(record.Tag);
    return tags;
}

} // namespace

TEST_F(TaggedLog, NewFileHasHeaderThenEveryItemUnfiltered)
{
    Open(true);
    // The raw builder writes what a text log's filter would reject.
    handler->SetLogTypes({});
    handler->AddText(tlMain, QStringLiteral("eins"), 2);
    handler->AddDetailFmt(tlDetail, tlMain, QStringLiteral("Len=%.4u"), {12});
    // Too long for a record: cut, and the log goes on.
    handler->AddText(tlOther, QString(300, QLatin1Char('y')));
    handler->AddMessage(QStringLiteral("danach"));
    ASSERT_TRUE(WaitForItems(4));
    const QByteArray bytes = ReadFileBytes(Path());
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("03544c4607"))) << bytes.left(8).toHex().toStdString();
    const std::vector<TTagRecord> records = Records();
    // Six header records, then the four items in the order they were logged.
    EXPECT_EQ(Tags(records), (std::vector<int>{tagSignature, tagName, tagTimeFormat, tagTypeName, tagTitle,
                                               tagBegin, tagItem, tagItem, tagItem, tagItem}));
    EXPECT_EQ(records[1].Text, QStringLiteral("QZ.Test"));
    EXPECT_EQ(records[3].Text, QStringLiteral("TTestLog"));
    EXPECT_EQ(records[4].Text, QStringLiteral("Test-Protokoll"));
    EXPECT_EQ(records[6].Text, QStringLiteral("eins"));
    EXPECT_EQ(records[6].Item->Level(), 2u);
    EXPECT_EQ(records[6].Item->TypeNumb(), int(tlMain));
    EXPECT_EQ(records[7].Text, QStringLiteral("Len=0012"));
    EXPECT_EQ(records[7].Item->RefNumb(), int(tlMain));
    EXPECT_EQ(records[8].Text, QString(255, QLatin1Char('y')));
    EXPECT_EQ(records[9].Text, QStringLiteral("danach"));
    // Cutting an overlong text does not count as a failure of the log.
    EXPECT_FALSE(handler->Provider().Failed());
}

TEST_F(TaggedLog, ReopenedFileGetsAContinuationMarkOnly)
{
    Open(false);
    handler->AddMessage(QStringLiteral("eins"));
    ASSERT_TRUE(WaitForItems(1));
    // The first log must be gone before Open is called again: the assignment there builds the new
    // log before it destroys the old one, which would still hold the file.
    handler.reset();
    Open(false);
    handler->AddMessage(QStringLiteral("zwei"));
    ASSERT_TRUE(WaitForItems(2));
    const std::vector<TTagRecord> records = Records();
    // Six header records and eins from the first run, then the mark and zwei. The first run wrote
    // a full header although it did not ask for a new file, since there was none yet.
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(records[7].Tag, tagSysMsg);
    EXPECT_EQ(records[7].Text,
              QStringLiteral("Log from ") + TLogStreamWriter::DateText(handler->Header.Date));
    EXPECT_EQ(records[8].Text, QStringLiteral("zwei"));
}

TEST_F(TaggedLog, PropertiesTravelInTheHeader)
{
    auto properties = std::make_shared<TTestProperties>();
    properties->View = {{vtTree, 300, {voErrors}, 9}, QStringLiteral("Mono")};
    properties->Builder = {{loTimer, loType, loColumn, loSpace}, 4, 8};
    properties->Manager = mtSections;
    properties->Agents.SwitchAgent = {QStringLiteral("Umfang"), 14, {{3, 28, true}}};
    properties->Agents.SwitchTypes = {1, 2};
    properties->Agents.FlagAgent = {QStringLiteral("Abschnitte"), 3, {}};
    Open(true, properties);
    // No wait is needed here, as the header is in the file once Open returns.
    const std::vector<TTagRecord> records = Records();
    EXPECT_EQ(Tags(records),
              (std::vector<int>{tagSignature, tagName, tagProperties, tagTimeFormat, tagTitle, tagBegin}));
    // 300 is written low byte first as 2c01, and the 04 before the font name is its length. 27 is
    // 16 + 8 + 2 + 1, one bit for each of the four builder options set above.
    const QByteArray raw = records[2].Raw;
    // View block, font name, builder settings (options byte 27), handler type.
    EXPECT_EQ(raw.left(15).toHex(), QByteArray("01002c01020904") + QByteArray("4d6f6e6f") + "1b040800");
    // At the end: manager type, switch agent with one 12-byte sub-key, switch types, flag agent.
    const QByteArray agents = QByteArray::fromHex("02") + "\x06Umfang" + QByteArray::fromHex("0e00000001") +
                              QByteArray::fromHex("030000001c00000001000000") +
                              QByteArray::fromHex("020100000002000000") +
                              "\x0a"
                              "Abschnitte" +
                              QByteArray::fromHex("0300000000");
    // Numbers take four bytes here, low byte first: 14 is 0e000000, and the 01 behind it counts
    // the sub-keys. The numbers 3, 28 and true fill the twelve bytes of that sub-key. The length
    // \x0a is a literal of its own because A and b are hex digits and would be read as part of the
    // escape.
    EXPECT_TRUE(raw.endsWith(agents)) << raw.toHex().toStdString();
}
