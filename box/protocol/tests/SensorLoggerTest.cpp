/*
 * Drives the static TLogger calls and compares the text that reaches the log with expected lines,
 * down to number formats. The fixture owns a TTrafficLogText, which opens the log, returns its
 * lines and gives out the handler that some tests switch, close or drop. A test makes its entries,
 * waits for a known last line or closes the log, and then reads the lines back. Logins, the mode
 * shown last and the request sent last carry over from one call to the next, so the order of calls
 * inside a test is part of what it checks.
 */
#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"
#include "box/protocol/tests/TrafficLogText.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

// An open traffic log written as text.
class TrafficLog : public testing::Test
{
protected:
    void OpenLog(const QString &name) { log.Open(name); }
    QStringList Lines() { return log.Lines(); }
    QString WaitForLine(const QString &pattern) { return log.WaitForLine(pattern); }
    QStringList LinesAfterClose(const QString &name) { return log.LinesAfterClose(name); }

    TTrafficLogText log;
    // A reference to the pointer that log gives out, not a second owner, so handler.reset() in a
    // test empties that very pointer. It is bound from log and has to stay declared after it,
    // because members are initialised in declaration order.
    std::shared_ptr<TLogHandlerSensor> &handler = log.Handler();
};

// Len is the number of bytes given, while Num and the rest of Dat stay as TSegment initialises
// them. The expected lines count on that with Num=000 and CRC=0000. The list has to fit into Dat.
TSegment Frame(TJob job, std::initializer_list<int> data, bool request = true)
{
    TSegment segment;
    segment.Job = request ? RequestLetter(job) : ReplyLetter(job);
    segment.Len = uint16_t(data.size());
    std::size_t i = 0;
    for (const int value : data)
        segment.Dat[i++] = uint8_t(value);
    return segment;
}

} // namespace

// Two-byte values are read low byte first: the clock's 0xE8, 0x07 is 0x07E8 = 2024, and the
// stream's 0xFF, 0xFF is the signed value -1. Parameter data stays in wire order as hex, so 0x34,
// 0x12 is shown as [34 12].
TEST_F(TrafficLog, FrameDetailsFollowTheJob)
{
    struct Case
    {
        TSegment segment;
        bool sent;
        QString line;
    } cases[] = {
        {Frame(jobAuftrag, {cmNewMeas}), true,
         QStringLiteral("Transmit Num=000, Job=I, Pos=00, Len=0001, CRC=0000 Auftrag NewMeas")},
        {Frame(jobAuftrag, {cmTara, 5, 0}), true,
         QStringLiteral("Transmit Num=000, Job=I, Pos=00, Len=0003, CRC=0000 Auftrag Tara (5)")},
        {Frame(jobLoeschen, {loeReihe, 4}), true,
         QStringLiteral("Transmit Num=000, Job=H, Pos=00, Len=0002, CRC=0000 Löschen Reihe Ix=4")},
        {Frame(jobUhr, {opSetzen, 0xE8, 0x07, 3, 9, 14, 5, 7, 42}), true,
         QStringLiteral("Transmit Num=000, Job=L, Pos=00, Len=0009, CRC=0000 Uhr Setzen Clock = 2024.03.09 "
                        "14:05:07.042")},
        {Frame(jobKonfig, {opLesen, 9, 2, 0x34, 0x12}), true,
         QStringLiteral(
             "Transmit Num=000, Job=K, Pos=00, Len=0005, CRC=0000 Konfig Lesen Parameter (9.2) [34 12]")},
        {Frame(jobStream, {1, 0, 2, 0, 0xFF, 0xFF, 0x10, 0x00}, false), false,
         QStringLiteral(
             "Receive Num=000, Job=v, Pos=07, Len=0008, CRC=0000 Stream Nr=1 Av=2 Len=2 [-1 16] {5ms}")},
    };
    for (const Case &c : cases) {
        // Position 7 and duration 5 appear in the received line as Pos=07 and {5ms}; a sent line
        // has Pos=00 and no duration.
        if (c.sent)
            TLogger::Output(c.segment);
        else
            TLogger::Input(c.segment, 7, 5);
    }
    // A frame announcing more than a record holds has no checksum to show.
    TSegment overlong = Frame(jobVerlauf, {}, false);
    overlong.Len = 1031;
    TLogger::Input(overlong, 0, 1);
    // The overlong frame is logged last, so once its line is there the lines of the cases stand
    // before it and can be compared by index.
    const QString last = WaitForLine(QStringLiteral("Len=1031"));
    EXPECT_TRUE(last.contains(QStringLiteral("CRC=??  "))) << last.toStdString();
    const QStringList lines = Lines();
    ASSERT_GE(lines.size(), qsizetype(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[qsizetype(i)], cases[i].line);
}

// The same reply bytes are sent back for each request kind, so differences in the text come from
// the request logged just before. A measured value of 160 is shown as 10.0 in sixteenths or as
// plain 160. The raw value -32 becomes -2.0 for maMaximum and stays -32 elsewhere, and a pulse
// duration of 1500 becomes 1.5.
TEST_F(TrafficLog, LiveValueRepliesAreReadAsTheirRequestAsked)
{
    TMessung value;
    value.Messwert = 160;
    value.Rohwert = -32;
    value.Bewertung = 1;
    value.Pulsdauer = 1500;
    const QByteArray reply = RecordBytes(value);
    const std::pair<TMessAnf, QString> cases[] = {
        {maKraft, QStringLiteral(" 10.0 <-32>")},
        {maDirekt, QStringLiteral(" 10.0 <-32>")},
        {maWeg, QStringLiteral(" 160 <-32>")},
        {maErgebnis, QStringLiteral(" 10.0; -32; 1.5; 1")},
        {maWege, QStringLiteral(" 160; -32")},
        {maMaximum, QStringLiteral(" 10.0; -2.0")},
        {maKeine, QString()},
    };
    for (const auto &[request, text] : cases) {
        // The request has to be logged before its reply, since the reply itself does not say which
        // kind of value was asked for.
        TLogger::Output(Frame(jobMessung, {request}));
        TSegment answer = Frame(jobMessung, {}, false);
        answer.Len = uint16_t(reply.size());
        std::copy(reply.begin(), reply.end(), answer.Dat.begin());
        TLogger::Input(answer, 0, 3);
    }
    TLogger::Close(QStringLiteral("Ende"));
    WaitForLine(QStringLiteral("^End Ende$"));
    QStringList values;
    for (const QString &line : Lines())
        if (line.startsWith(QStringLiteral("Receive")))
            values.append(line.section(QStringLiteral("Messung"), 1).chopped(6));
    ASSERT_EQ(values.size(), qsizetype(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(values[qsizetype(i)], cases[i].second) << "request " << int(cases[i].first);
}

// The four Mode calls give three lines: the direct repeat for snMain is dropped, while the same
// mode for snRef gets its own line. The debug text is dropped before the login and written after
// it, whereas errors need no login. Closing adds the count of the two errors, and the logout of a
// name that never logged in leaves no trace.
TEST_F(TrafficLog, ModesErrorsAndLoginsAreLoggedOnce)
{
    TLogger::Logout(QStringLiteral("niemand"), 0);
    TLogger::Mode(smReady, snMain);
    TLogger::Mode(smReady, snMain);
    TLogger::Mode(smReady, snRef);
    TLogger::Fabricate(btOTR2);
    TLogger::Mode(smReady, snMain);
    TLogger::Error(ESensor(errWrong, 'x'));
    TLogger::Error(QStringLiteral("Main-Thread führt Operation an Box aus"));
    TLogger::Text(ltDebug, QStringLiteral("ohne Anmeldung"));
    TLogger::Login(QStringLiteral("Fenster"), ltDebug, 1);
    TLogger::Text(ltDebug, QStringLiteral("angemeldet"));
    TLogger::Logout(QStringLiteral("Fenster"), 1);
    TLogger::Close(QStringLiteral("Ende"));
    const QStringList lines = LinesAfterClose(QStringLiteral("Ende"));
    const QString wrong = ESensor(errWrong, 'x').message();
    EXPECT_EQ(
        lines,
        (QStringList{QStringLiteral("Mode -------- %1 --------").arg(ModusCaption(smReady)),
                     QStringLiteral("Mode -------- %1 --------").arg(ModusCaption(smReady)),
                     QStringLiteral("Create OTR2"),
                     QStringLiteral("Mode -------- %1 --------").arg(ModusCaption(smReady)),
                     QStringLiteral("========== Error: %1 (Job=Null)").arg(wrong),
                     QStringLiteral("========== Error: Main-Thread führt Operation an Box aus (Job=Null)"),
                     QStringLiteral("Login (Fenster, Debug, 1)"), QStringLiteral("angemeldet"),
                     QStringLiteral("Logout (Fenster, Debug, 1)"), QStringLiteral("| 2 Fehler"),
                     QStringLiteral("End Ende"), QString()}))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(handler->LoginTypes().IsEmpty());
}

// The logout made while the log is disabled writes no line but still removes the login. If it did
// not, the debug text after enabling would be written, because its kind would still count as
// logged in.
TEST_F(TrafficLog, ALoginOutlastingADisabledLogIsLoggedOutAllTheSame)
{
    TLogger::Login(QStringLiteral("Fenster"), ltDebug, 1);
    // A viewer's "Disable" between a login and its logout.
    handler->SetEnable(false);
    TLogger::Logout(QStringLiteral("Fenster"), 1);
    handler->SetEnable(true);
    EXPECT_TRUE(handler->LoginTypes().IsEmpty());
    TLogger::Text(ltDebug, QStringLiteral("nach der Abmeldung"));
    TLogger::Logout(QStringLiteral("niemand"), 0);
    TLogger::Close(QStringLiteral("Ende"));
    EXPECT_EQ(LinesAfterClose(QStringLiteral("Ende")),
              (QStringList{QStringLiteral("Login (Fenster, Debug, 1)"), QStringLiteral("| 0 Fehler"),
                           QStringLiteral("End Ende"), QString()}));
}

TEST_F(TrafficLog, ANewLogShowsTheModeAgain)
{
    TLogger::Mode(smReady, snMain);
    // Makes sure the first log has received its mode line before the second one is opened.
    WaitForLine(QStringLiteral("^Mode "));
    OpenLog(QStringLiteral("Zweites.txt"));
    // The same mode and sensor as before would be dropped as a repeat within one log, so the line
    // shows that opening a log forgets the mode shown last.
    TLogger::Mode(smReady, snMain);
    TLogger::Close(QStringLiteral("Ende"));
    WaitForLine(QStringLiteral("^End Ende$"));
    EXPECT_EQ(Lines().first(), QStringLiteral("Mode -------- %1 --------").arg(ModusCaption(smReady)));
}

// Logout gets a name and a number but no kind, so the kind in its line has to come from the
// matching login. A kind shared between the threads would sooner or later give a line such as
// Ticker with Config.
TEST_F(TrafficLog, LoginsOfSeveralThreadsKeepTheirOwnKinds)
{
    const auto worker = [](QString name, TLoginType kind, TModus mode) {
        for (int i = 0; i < 200; ++i) {
            TLogger::Login(name, kind, 0);
            TLogger::Mode(mode, snMain);
            TLogger::Logout(name, 0);
        }
    };
    std::thread ticker(worker, QStringLiteral("Ticker"), ltTicker, smReady);
    std::thread window(worker, QStringLiteral("Fenster"), ltConfig, smMeasure);
    // Both threads have to end before Close, so that their logouts stand before the end line.
    ticker.join();
    window.join();
    TLogger::Close(QStringLiteral("Ende"));
    WaitForLine(QStringLiteral("^End Ende$"));
    int logouts = 0;
    for (const QString &line : Lines()) {
        if (!line.startsWith(QStringLiteral("Logout")))
            continue;
        ++logouts;
        EXPECT_TRUE(line == QStringLiteral("Logout (Ticker, Ticker, 0)") ||
                    line == QStringLiteral("Logout (Fenster, Config, 0)"))
            << line.toStdString();
    }
    // Two threads with 200 rounds each; a lost or doubled logout changes the sum.
    EXPECT_EQ(logouts, 400);
    EXPECT_TRUE(handler->LoginTypes().IsEmpty());
}

// Goes through two states, a closed handler and no handler at all. In both, the calls have to
// return quietly and leave the three lines written earlier as they are.
TEST_F(TrafficLog, NothingHappensWithoutAnOpenLog)
{
    TLogger::Message(QStringLiteral("vorher"));
    TLogger::MessageFmt(QStringLiteral("Baudrate = %d"), {115200});
    TLogger::Transfer(QStringLiteral(">> %s %d <<"), {"Add", 3});
    // The transfer entry is the last of the three, so its arrival means that closing the handler
    // cannot cut off an expected line.
    WaitForLine(QStringLiteral("^Transfer "));
    handler->Close();
    TLogger::Message(QStringLiteral("geschlossen"));
    TLogger::MessageFmt(QStringLiteral("%d"), {1});
    TLogger::SetHandler(nullptr);
    TLogger::Login(QStringLiteral("x"), ltNormal, 0);
    TLogger::Output(Frame(jobStatus, {}));
    TLogger::Write(std::array<uint8_t, 100>{}, 5);
    TLogger::Error(QStringLiteral("x"));
    TLogger::Ticker();
    handler.reset();
    EXPECT_EQ(Lines(), (QStringList{"vorher", "Baudrate = 115200", "Transfer >> Add 3 <<"}));
}
