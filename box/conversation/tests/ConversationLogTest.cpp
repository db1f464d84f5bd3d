/*
 * Runs a login, a configuration read and a logout against the scripted box over a pseudo-terminal,
 * then checks the text of the traffic log. The box supplies the version and the parameter bytes,
 * and the symbol table turns the latter into a name and a value. The same table records the
 * firmware build it is told.
 */
#include "box/conversation/Sensor.Comm.h"
#include "box/conversation/fake/FakeBox.h"
#include "box/conversation/fake/FakeBoxPty.h"
#include "box/protocol/Sensor.Symbols.h"
#include "box/protocol/tests/TrafficLogText.h"

#include <gtest/gtest.h>

namespace {

// The firmware debugger's symbol table as far as the traffic log asks it.
class TTestSymbols : public ISymbolLookup
{
public:
    void SetBuild(uint16_t build) override { Build = build; }
    std::optional<TSymbolView> FindConfig(int address, bool conf3) override
    {
        if (conf3 || address != 0x070000)
            return std::nullopt;
        return TSymbolView{QStringLiteral("Schwelle"), 2, [](const QByteArray &bytes) {
                               // The low byte comes first: 3C 00 gives 60, the value expected in
                               // the log.
                               return QString::number(std::uint8_t(bytes[0]) | (std::uint8_t(bytes[1]) << 8));
                           }};
    }
    uint16_t Build = 0;
};

// The traffic log of a conversation with the fake box over a pseudo-terminal, written as text.
class TrafficLog : public testing::Test
{
protected:
    QString WaitForLine(const QString &pattern) { return log.WaitForLine(pattern); }

    TTrafficLogText log;
};

} // namespace

TEST_F(TrafficLog, ConversationOverPtyIsLoggedFrameByFrame)
{
    TTestSymbols symbols;
    TFakeBox box;
    TFakeBoxPty line(box);
    TFakeBoxPtyDevice device{line};
    // The slot is filled before comm is built and emptied only after Close, since the device is a
    // local object.
    SlotDevice[snMain] = &device;
    TSensorComm comm{snMain, true, &symbols};

    TBoxVersion version;
    version.TelMajor = 2;
    version.TelMinor = 1;
    version.SoftMajor = 3;
    version.SoftBuild = 77;
    version.BoxID.IdNr = 272;
    version.BoxID.SNr = 4711;
    // Queued before Open and Ticker, so that the version request of the login finds its answer.
    box.Expect(jobVersion, RecordBytes(version));
    comm.Open();
    comm.Ticker();
    ASSERT_TRUE(comm.Online());
    // A configuration read of a parameter the symbols know: its name and value instead of numbers.
    box.Expect(jobKonfig, QByteArray::fromHex("0107003c00"));
    TSegment konfig;
    konfig.Dat[1] = 7;
    comm.Conversation(konfig, jobKonfig, opLesen, -1);
    comm.Close();
    SlotDevice[snMain] = nullptr;

    WaitForLine(QStringLiteral("^Open .+"));
    WaitForLine(QStringLiteral("^Login \\(Comm, Normal, 0\\)$"));
    // Checksum of 00 'B' 00 00 is 66.
    WaitForLine(QStringLiteral("^Transmit Num=000, Job=B, Pos=00, Len=0000, CRC=0066 Version$"));
    WaitForLine(
        QStringLiteral("^Receive Num=000, Job=b, Pos=\\d\\d, Len=0013, CRC=\\d{4} Version Box: .+, Prot: "
                       ".+, Sensor: .+ \\{\\d+ms\\}$"));
    WaitForLine(QStringLiteral("^Logout \\(Comm, Normal, 0\\)$"));
    WaitForLine(QStringLiteral("^Transmit Num=001, Job=K, .* Konfig Lesen Schwelle$"));
    // The time differs from run to run, so any number of milliseconds matches.
    WaitForLine(QStringLiteral("^Receive Num=001, Job=k, .* Konfig Lesen Schwelle = 60 \\{\\d+ms\\}$"));
    // The version request as raw bytes: between start AA and end 55 stand number 00, letter 42
    // ('B'), length 00 00 and checksum 42 00, low byte first, which is 66.
    WaitForLine(QStringLiteral("^Output \\[AA 00 42 00 00 42 00 55\\]$"));
    WaitForLine(QStringLiteral("^Close .+"));
    // The build comes from the SoftBuild field of the scripted version reply.
    EXPECT_EQ(symbols.Build, 77);
}
