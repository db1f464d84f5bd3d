// The debugger's symbol table in the box traffic log: the table the program hands to the box service
// learns the build of each logged version reply and names the configuration parameters of the frames.
#include "box/conversation/Sensor.Comm.h"
#include "box/conversation/fake/FakeBox.h"
#include "box/conversation/fake/FakeBoxPty.h"
#include "box/protocol/tests/TrafficLogText.h"
#include "servicetools/Debugger.TrafficSymbols.h"
#include "servicetools/tests/DebugRig.h"

#include <gtest/gtest.h>

TEST(TrafficSymbols, TheLogNamesAParameterOfTheEmbeddedDescriptionAndTheReplyLoadsItsBuild)
{
    EmbeddedSymbols embedded;
    TTrafficSymbols traffic(embedded.symbols);
    TTrafficLogText log;
    TFakeBox box;
    TBoxVersion version;
    version.SoftBuild = 71;
    version.TelMajor = 2;
    version.TelMinor = 1;
    box.Expect(jobVersion, RecordBytes(version));
    TFakeBoxPty line(box);
    TFakeBoxPtyDevice device{line};
    SlotDevice[snMain] = &device;
    TSensorComm comm{snMain, true, &traffic};
    comm.Open();
    comm.Ticker();
    ASSERT_TRUE(comm.Online());
    // Parameter 0, component 0 is the measuring type, a byte.
    box.Expect(jobKonfig, QByteArray::fromHex("0100000500"));
    TSegment konfig;
    comm.Conversation(konfig, jobKonfig, opLesen, -1);
    comm.Close();
    SlotDevice[snMain] = nullptr;

    log.WaitForLine(QStringLiteral("^Transmit Num=001, Job=K, .* Konfig Lesen Messtyp$"));
    log.WaitForLine(QStringLiteral("^Receive Num=001, Job=k, .* Konfig Lesen Messtyp = 5 \\{\\d+ms\\}$"));
    EXPECT_EQ(embedded.symbols.Build(), 71u);
}

TEST(TrafficSymbols, AnAddressWithoutASymbolStaysUnnamed)
{
    EmbeddedSymbols embedded;
    TTrafficSymbols traffic(embedded.symbols);
    traffic.SetBuild(71);
    ASSERT_TRUE(traffic.FindConfig(2 * 65536, false));
    EXPECT_EQ(traffic.FindConfig(2 * 65536, false)->Name, QStringLiteral("Richtlinie"));
    EXPECT_FALSE(traffic.FindConfig(250 * 65536, false));
    EXPECT_FALSE(traffic.FindConfig(-1, false));
}
