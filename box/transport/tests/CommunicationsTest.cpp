/*
 * Runs the low-level serial port class against a pseudo-terminal, with the test holding the master
 * end. It measures how reads end by timeout, by a gap between bytes or by an end byte, and checks
 * which operating system error comes out for a busy, lost or missing port. The remaining tests
 * need no open port: they check which parameter fields are accepted and how settings pass through
 * temporary registry hives from one object to the next.
 */
#include "PtyPair.h"

#include "box/protocol/Sensor.Errors.h"
#include "box/transport/Communications.h"
#include "foundation/registry/tests/HiveDump.h"
#include "foundation/registry/tests/TempHives.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <tuple>

namespace {
// The port name is empty, so SetPort has to come before Open. The parity value 2 stands for even
// parity.
const TCommParam BoxParam{QString(), 38400, 8, 0, 2, 1};
// Times are in milliseconds. The first is the gap between bytes that ends a burst, the third how
// long a read waits when nothing arrives.
const TCommTimeouts Timeouts{5, 0, 32, 0, 32};

// Tuples compare as a whole, so one expectation covers the full parameter set.
std::tuple<QString, int, int, int, int, int> Fields(const TCommParam &param)
{
    return {param.Port, param.BaudRate, param.DataBits, param.StopBits, param.Parity, param.CheckParity};
}

// Exceptions of other types pass through to the test framework. If nothing is raised, the test is
// marked failed and an error with code 0 is returned, so the caller can go on.
EOSError CaughtOsError(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EOSError &e) {
        return e;
    }
    ADD_FAILURE() << "no EOSError raised";
    return EOSError(0, QString());
}
} // namespace

class CommOverPty : public testing::Test
{
protected:
    void SetUp() override
    {
        comm.SetPort(pty.SlavePath());
        comm.Open();
    }
    PtyPair pty;
    TComm comm{BoxParam, Timeouts};
};

TEST_F(CommOverPty, OpensWithEvenParityAndModemLinesOnAPty)
{
    EXPECT_TRUE(comm.IsOpen());
    EXPECT_TRUE(comm.IsPty());
    // A pseudo-terminal has no modem lines, yet these calls must succeed on it.
    EXPECT_NO_THROW(comm.PulseRTS());
    EXPECT_NO_THROW(comm.SetRTS(rtsDisable));
}

TEST_F(CommOverPty, WritesAndReadsWholeBursts)
{
    comm.Write("\xAA\x05\x42", 3);
    EXPECT_EQ(pty.ReadMaster(3, 1000), QByteArray("\xAA\x05\x42"));
    pty.WriteMaster(QByteArray(60, 'x'));
    char page[100];
    int got = 0;
    QElapsedTimer timer;
    timer.start();
    // A burst may arrive in pieces, so each read appends to the last and is offered only the space
    // left in the buffer.
    while (got < 60 && timer.elapsed() < 2000)
        got += comm.Read(page + got, static_cast<int>(sizeof page) - got);
    EXPECT_EQ(got, 60);
}

TEST_F(CommOverPty, ReadWithoutBytesReturnsNothingWithinItsTimeout)
{
    char page[100];
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(comm.Read(page, sizeof page), 0);
    // The lower bound sits just under the 32 ms timeout; the upper one leaves room for a busy
    // machine.
    EXPECT_GE(timer.elapsed(), 30);
    EXPECT_LT(timer.elapsed(), 500);
}

TEST_F(CommOverPty, ReadEndsAtOnceWithAMessageEndButWaitsForTheGapOtherwise)
{
    char page[100];
    QElapsedTimer timer;
    // The burst ends with the end byte: no waiting for the long interval.
    comm.SetTimeOuts({5000, 0, 10000, 0, 0});
    pty.WriteMaster(QByteArray("ab\x55", 3));
    timer.start();
    EXPECT_EQ(comm.Read(page, sizeof page, 0x55), 3);
    // The gap is set to 5 s, so finishing within 2.5 s shows that the end byte ended the read.
    EXPECT_LT(timer.elapsed(), 2500);
    // The end byte inside the burst, or no end byte asked for: the read waits for the gap.
    comm.SetTimeOuts({300, 0, 10000, 0, 0});
    for (const int end : {0x55, -1}) {
        // The literal is split because "\x55ab" would be read as one long hex escape.
        pty.WriteMaster(QByteArray("\x55") + "ab");
        timer.restart();
        EXPECT_EQ(comm.Read(page, sizeof page, end), 3) << end;
        EXPECT_GE(timer.elapsed(), 300) << end;
    }
}

TEST_F(CommOverPty, PortIsNotShared)
{
    TComm second(BoxParam, Timeouts);
    second.SetPort(pty.SlavePath());
    // The fixture already holds this port open, so the second open must be refused as busy.
    EXPECT_TRUE(CaughtOsError([&] { second.Open(); }).IsBusy());
}

TEST_F(CommOverPty, ClosedOtherEndIsALostPort)
{
    pty.CloseMaster();
    char page[100];
    EXPECT_TRUE(CaughtOsError([&] {
                    for (int i = 0; i < 100; ++i)
                        comm.Read(page, sizeof page);
                }).IsLost());
}

TEST(Comm, MissingPortIsReportedAsMissing)
{
    QTemporaryDir dir;
    TComm comm(BoxParam, Timeouts);
    comm.SetPort(dir.filePath("ttyUSB9"));
    EXPECT_TRUE(CaughtOsError([&] { comm.Open(); }).IsMissing());
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(CaughtOsError([&] { comm.Write("x", 1); }).ErrorCode(), EBADF);
}

TEST(Comm, SetParameterTakesOnlyValidFields)
{
    struct Case
    {
        TCommParam given;
        TCommParam expected;
    };
    const TCommParam start{"/dev/ttyS0", 9600, 8, 0, 0, 0};
    // Fields are judged one by one. In the first row the empty port, 9 data bits and parity 5 are
    // refused while 19200 baud and stop bits 2 are taken; CheckParity stays 0 although 1 is given.
    // The last row changes nothing.
    const Case cases[] = {
        {{"", 19200, 9, 2, 5, 1}, {"/dev/ttyS0", 19200, 8, 2, 0, 0}},
        {{"/dev/ttyS1", 0, 7, 3, 2, 0}, {"/dev/ttyS1", 9600, 7, 0, 2, 0}},
        {{"", -1, 3, -1, -1, 0}, start},
    };
    for (const Case &c : cases) {
        TComm comm(start);
        comm.SetParameter(c.given);
        const TCommParam &p = comm.Parameter();
        EXPECT_EQ(p.Port, c.expected.Port);
        EXPECT_EQ(p.BaudRate, c.expected.BaudRate);
        EXPECT_EQ(p.DataBits, c.expected.DataBits);
        EXPECT_EQ(p.StopBits, c.expected.StopBits);
        EXPECT_EQ(p.Parity, c.expected.Parity);
        EXPECT_EQ(p.CheckParity, c.expected.CheckParity);
    }
}

TEST(CommSettings, KeptUnderTheRegistryKeyOnlyWhenOneIsGiven)
{
    TempHives hives;
    const QString key = QStringLiteral("Software\\Quarnetix\\Morvellant\\Scanner");
    {
        TComm plain(BoxParam);
        plain.SetPort(QStringLiteral("/dev/ttyUSB1"));
        // Without a key, even a changed port leaves the hive empty.
        EXPECT_TRUE(DumpHive(HKEY_CURRENT_USER).isEmpty());
    }
    {
        TComm comm(BoxParam, HKEY_CURRENT_USER, key);
        // Nothing stored yet: the stored settings' defaults stand, the rest comes from the caller.
        EXPECT_EQ(Fields(comm.Parameter()), Fields({"COM1", 9600, 8, 1, 0, 1}));
        comm.SetPort(QStringLiteral("/dev/ttyUSB3"));
        // Out of range: 9 data bits and parity 7 keep the current values.
        comm.SetParameter(TCommParam{QString(), 19200, 9, 2, 7, 0});
    }
    // The first object is gone by now, so these values can only come from the registry.
    // CheckParity is 1 as in BoxParam, although 0 was passed above.
    TComm again(BoxParam, HKEY_CURRENT_USER, key);
    EXPECT_EQ(Fields(again.Parameter()), Fields({"/dev/ttyUSB3", 19200, 8, 2, 0, 1}));
}
