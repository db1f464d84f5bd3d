/*
 * Exercises the older box's driver where it bypasses the normal configuration traffic: direct
 * memory access, the firmware's event times and the battery commands. Each test first connects a
 * fake box of a given firmware build, then calls the driver and inspects the bytes the box
 * recorded. Replies are queued with Expect or ExpectWith before the call that needs them. The
 * access code comes from the user's settings, so it is in force only while a TAccessCodeSetting is
 * in scope.
 */
#include "box/drivers/tests/OlderDriverFixture.h"

#include "box/protocol/Sensor.Errors.h"
#include "box/protocol/Sensor.Logger.h"
#include "box/protocol/tests/TrafficLogText.h"

using OlderDebug = OlderDriver;
// The alias only gives these tests their suite name; the fixture stays OlderDriver. Each test runs
// twice, over the Pty link and the InProcess link.
OLDER_DRIVER_LINES(OlderDebug);

TEST_P(OlderDebug, DirectAccessIsOpenedWithTheAccessCodeOfTheSettings)
{
    Connect(60);
    const auto refused = [this](const char *expected) {
        try {
            driver->EnableDirekt();
            ADD_FAILURE() << "no error";
        } catch (const ESensor &error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(expected)))
                << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QStringLiteral("Morvellant\\OTR2"))) << "names the setting";
        }
    };
    refused("Zugangscode der Box-Firmware ist nicht eingestellt");
    {
        // Nine characters miss the required 15. The block removes this setting before the next
        // case writes its own.
        const TAccessCodeSetting setting(QStringLiteral("too short"));
        refused("muss aus 15 ASCII-Zeichen bestehen");
    }
    {
        // The length is right at 15 letters, so only the non-ASCII Ä can cause this refusal.
        const TAccessCodeSetting setting(QStringLiteral("ÄBCDEFGHIJKLMNO"));
        refused("muss aus 15 ASCII-Zeichen bestehen");
    }
    // The three refusals come before anything is sent, so the box has seen no direct access yet.
    EXPECT_TRUE(box.Requests(jobDirekt).empty());

    const TAccessCodeSetting setting(QStringLiteral("Zq7-Hx2#Lm9!pR4"));
    box.Expect(jobDirekt, QByteArray(1, char(opSchreiben)));
    driver->EnableDirekt();
    const TSegment request = box.Requests(jobDirekt).back();
    EXPECT_EQ(request.Dat[0], opSchreiben);
    const TDirekt direkt = request.Get<TDirekt>(1);
    EXPECT_EQ(direkt.Adresse, (TAdresse{dvMCU, 128, 15}));
    EXPECT_EQ(direkt.GetBytes(), QByteArray("Zq7-Hx2#Lm9!pR4"));
    // One operation byte, seven address bytes and the 15 characters of the code make 23.
    EXPECT_EQ(request.Len, 8 + 15);
}

TEST_P(OlderDebug, TheAccessCodeNeverReachesTheTrafficLog)
{
    Connect(60);
    const TTrafficLogText log;
    // 'U' is a frame marker on the wire: the raw pages carry it stuffed.
    const QByteArray code("Zq7-UU2#Lm9!pR4");
    const TAccessCodeSetting setting(QString::fromLatin1(code));
    // The box echoes the record it was given, code included.
    box.ExpectWith(jobDirekt, [](TFakeBox &peer, const TSegment &request) {
        return peer.Frame(jobDirekt,
                          QByteArray(reinterpret_cast<const char *>(request.Dat.data()), request.Len));
    });
    driver->EnableDirekt();
    TLogger::Close(QStringLiteral("Ende"));
    // Waiting for the closing line ensures the exchange before it has reached the log; the search
    // for leaks could otherwise pass on a log still being filled.
    log.WaitForLine(QStringLiteral("^End Ende$"));

    // The exchange is logged, with its address, but with the code blanked ...
    const QString blanked =
        QStringLiteral("00 80 00 00 00 0F 00 ") + QString(15, u'*').toLatin1().toHex(' ').toUpper();
    // The address reads 00 for the device, 80 00 00 00 for 128 and 0F 00 for 15, low byte first.
    // Fifteen times 2A follow, the hex form of the asterisk.
    EXPECT_TRUE(log.WaitForLine(QStringLiteral("^Transmit .* Direkt Schreiben")).contains(blanked));
    EXPECT_TRUE(log.WaitForLine(QStringLiteral("^Receive .* Direkt Schreiben")).contains(blanked));
    log.WaitForLine(QStringLiteral("^OutCount >> \\d+ Bytes <<$"));
    // ... and no piece of it shows, neither as text nor as bytes.
    const QString text = log.Lines().join('\n');
    // Offsets 0 to 11 give twelve pieces of four characters, so a partly blanked code is found
    // too. Stuffing may disguise the pieces holding a U, but seven, such as "Zq7-", have none.
    for (int at = 0; at + 4 <= code.size(); ++at) {
        const QByteArray piece = code.mid(at, 4);
        EXPECT_FALSE(text.contains(QString::fromLatin1(piece))) << piece.toStdString();
        // toHex yields lower-case digits while the log prints upper-case ones, so an exact
        // comparison would miss a leak.
        EXPECT_FALSE(text.contains(QString::fromLatin1(piece.toHex(' ')), Qt::CaseInsensitive))
            << piece.toHex(' ').toStdString();
    }
}

TEST_P(OlderDebug, MemoryIsReadWrittenAndProcessedDirectly)
{
    Connect(60);
    TDirekt written;
    written.Adresse = {dvRAM, 0x2010, 4};
    written.SetBytes(QByteArray::fromHex("deadbeef"), 0);
    box.Expect(jobDirekt, QByteArray(1, char(opSchreiben)));
    driver->SetDirect(written);
    TSegment request = box.Requests(jobDirekt).back();
    EXPECT_EQ(request.Len, 8 + 4);
    EXPECT_EQ(request.Get<TDirekt>(1).GetBytes(), QByteArray::fromHex("deadbeef"));

    TDirekt stored;
    stored.Adresse = {dvRAM, 0x2010, 3};
    stored.SetBytes(QByteArray::fromHex("010203"), 0);
    // The box returns three of the four bytes asked for: 1 + 7 + 3 = 11 bytes in all.
    box.Expect(jobDirekt, DirektReply(opLesen, stored, 3));
    const TDirekt read = driver->GetDirect(written.Adresse);
    request = box.Requests(jobDirekt).back();
    EXPECT_EQ(request.Dat[0], opLesen);
    EXPECT_EQ(request.Len, 8) << "a read sends the address only";
    EXPECT_EQ(request.Get<TAdresse>(1), written.Adresse);
    // The result carries the address from the reply, with length 3, not the requested one with
    // length 4.
    EXPECT_EQ(read.Adresse, stored.Adresse);
    EXPECT_EQ(read.GetBytes(), QByteArray::fromHex("010203"));
    EXPECT_EQ(read.Data[3], 0) << "memory the box did not send is empty";

    // The count is compared because the earlier write and read are still recorded. No reply is
    // queued, as this call must send nothing.
    const std::size_t before = box.Requests(jobDirekt).size();
    driver->ProcDirect(written, opSchreiben);
    EXPECT_EQ(box.Requests(jobDirekt).size(), before) << "the plain operations have their own calls";
    TDirekt check;
    check.Adresse = {dvROM, 0, 256};
    // The second byte is the outcome: 01 lets the call return, while 00 below makes it throw
    // errNotOk.
    box.Expect(jobDirekt, QByteArray::fromHex("0701"));
    driver->ProcDirect(check, opPruefen);
    request = box.Requests(jobDirekt).back();
    EXPECT_EQ(request.Dat[0], opPruefen);
    EXPECT_EQ(request.Get<TAdresse>(1), check.Adresse);
    box.Expect(jobDirekt, QByteArray::fromHex("0700"));
    try {
        driver->ProcDirect(check, opPruefen);
        FAIL() << "a failed check is no success";
    } catch (const ESensor &error) {
        EXPECT_EQ(error.Error(), errNotOk);
    }
}

TEST_P(OlderDebug, EventTimesOfTheFirmware)
{
    Connect(60);
    box.Expect(jobDirekt, QByteArray(1, char(opSetzen)));
    driver->SetTimesEnable(true, 2);
    box.Expect(jobDirekt, QByteArray(1, char(opSetzen)));
    driver->SetTimesEnable(false, 2);
    std::vector<TSegment> requests = box.Requests(jobDirekt);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Len, 3);
    EXPECT_EQ(requests[0].Dat[1], dvTimes);
    // Enabling with 2 sends 3; disabling with the same 2 sends 0.
    EXPECT_EQ(requests[0].Dat[2], 3);
    EXPECT_EQ(requests[1].Dat[2], 0);

    const TEventTime event{123456, {evKeyboard, 4, 1, 2}};
    // The reply repeats the operation and dvTimes ahead of the record; the request carries the
    // entry's index as its third byte.
    box.Expect(jobDirekt, QByteArray(1, char(opLesen)) + char(dvTimes) + RecordBytes(event));
    EXPECT_EQ(driver->GetEventTimes(7), event);
    EXPECT_EQ(box.Requests(jobDirekt).back().Dat[2], 7);
    box.Expect(jobDirekt, QByteArray(1, char(opLesen)) + char(dvTimes) + RecordBytes(event).left(4));
    EXPECT_FALSE(driver->GetEventTimes(8).has_value()) << "a short reply holds no entry";

    box.Expect(jobDirekt, QByteArray(1, char(opLoeschen)));
    driver->ClearEventTimes();
    const TSegment clear = box.Requests(jobDirekt).back();
    EXPECT_EQ(clear.Len, 2);
    EXPECT_EQ(clear.Dat[0], opLoeschen);
    EXPECT_EQ(clear.Dat[1], dvTimes);
}

TEST_P(OlderDebug, BatteryCommandsNeedBuild62)
{
    Connect(61);
    // Connecting already causes traffic, so the mark is taken afterwards.
    int mark = Mark();
    driver->SetBatteryCharge(true);
    driver->SetDmsLoad(true);
    driver->Battery();
    EXPECT_TRUE(RequestsSince(mark).empty());

    // The build changes without a reconnect, so the driver has to consult comm.Version at the time
    // of each call.
    comm.Version.SoftBuild = 62;
    mark = Mark();
    driver->SetBatteryCharge(true);
    driver->SetDmsLoad(false);
    driver->Battery();
    const std::vector<TSegment> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].Len, 2);
    // A switch travels as two bytes, the command and then 1 or 0; cmBattery below goes alone.
    EXPECT_EQ(sent[0].Get<TAuftrag>(), (TAuftrag{cmCharge, 1}));
    EXPECT_EQ(sent[1].Len, 2);
    EXPECT_EQ(sent[1].Get<TAuftrag>(), (TAuftrag{cmDmsSupply, 0}));
    EXPECT_EQ(sent[2].Len, 1);
    EXPECT_EQ(sent[2].Dat[0], cmBattery);
}
