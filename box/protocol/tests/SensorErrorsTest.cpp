/*
 * Fixes the texts and the classification of ESensor, the exception for failures of the box and its
 * serial link. The constructor's argument types choose the meaning: an error code with a letter,
 * number or name, a bare status byte, a TFehler pair, or a TStatusInfo with details. Tests build
 * an error each way and compare its message, its Error() code and the predicates that callers base
 * retries and dialogs on. Message texts are compared in full, so a changed wording fails here.
 */
#include "box/protocol/Sensor.Errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TStatusInfo StatusInfo(uint8_t code, std::array<uint8_t, 4> info)
{
    TStatusInfo s;
    s.Fehler = code;
    s.Info = info;
    return s;
}

// Stands in for the error of the serial layer. The number in its text shows whether ESensor passed
// the text on or put its own wording in place.
std::shared_ptr<const Exception> OsError(int code)
{
    return std::make_shared<EOSError>(code, QStringLiteral("Systemfehler %1").arg(code));
}

} // namespace

TEST(SensorErrorsMessages, FrameAndBoxErrors)
{
    EXPECT_EQ(ESensor(errUndefJob, 'A').message(), QStringLiteral("Frame fehlerhaft: Ungültiger Job \"A\""));
    EXPECT_EQ(ESensor(errCommLen).message(), QStringLiteral("Frame fehlerhaft: Anzahl oder Länge falsch"));
    EXPECT_EQ(ESensor(uint8_t{2}).message(), QStringLiteral("Sensor-Box meldet Fehler: Checksumme falsch"));
    // A bare byte is a status reported by the box. The low code 2 gives errBox, whereas 0x7E gives
    // errOT3.
    EXPECT_EQ(ESensor(uint8_t{2}).Error(), errBox);
    EXPECT_EQ(ESensor(TFehler{0xAB, 7}).message(), QStringLiteral("Sensor meldet Fehler E:AB, 7"));
    EXPECT_EQ(ESensor(errSubst, uint8_t{0x0A}).message(), QStringLiteral("Substitution fehlerhaft (0a)"));
    EXPECT_EQ(ESensor(errNoPort, QStringLiteral("/dev/ttyUSB0")).message(),
              QStringLiteral("Port \"/dev/ttyUSB0\" nicht verfügbar"));
    // A letter that belongs to a job is shown as the job's name, 'b' as "Version"; the unknown 'z'
    // in the next check stays a letter.
    EXPECT_EQ(ESensor(errWrong, 'b').message(), QStringLiteral("Unerwarteter Job \"Version\""));
    EXPECT_EQ(ESensor(errJob, 'z').message(), QStringLiteral("Unbekannter Job z"));
    EXPECT_EQ(ESensor(errNumb, uint8_t{17}).message(), QStringLiteral("Unerwartete Satznummer 17"));
    EXPECT_EQ(ESensor(errNoSens, uint8_t{0}).message(), QStringLiteral("OT3 meldet: Kein Sensor"));
    // A value outside the known errors still yields a text with its number instead of failing.
    EXPECT_EQ(ESensor(static_cast<TError>(40), uint8_t{0}).message(), QStringLiteral("Bereichsfehler [40]"));
}

TEST(SensorErrorsMessages, OlderModelStatusErrors)
{
    struct Case
    {
        TStatusInfo info;
        const char *text;
    };
    // The code decides how the four info bytes are read. For 40h and 42h they are one number, low
    // byte first: 2C 01 00 00 is 0x012C = 300, and 01 00 01 00 is 0x00010001 = 65537. 30h and 60h
    // print single bytes in hex, 88h prints one in decimal, and 99h shows the code alone.
    const Case cases[] = {
        {StatusInfo(0x40, {0x2C, 0x01, 0, 0}), "OTR2 meldet E:40h n=300"},
        {StatusInfo(0x42, {0x01, 0x00, 0x01, 0x00}), "OTR2 meldet E:42h n=65537"},
        {StatusInfo(0x30, {0x1F, 0, 0, 0}), "OTR2 meldet E:30h C:1fh"},
        {StatusInfo(0x88, {12, 0, 0, 0}), "OTR2 meldet E:88h C:12"},
        {StatusInfo(0x60, {0xA0, 0x0B, 0, 0}), "OTR2 meldet E:60h C:a0 B:0b"},
        {StatusInfo(0x20, {}), "Sensor verloren"},
        {StatusInfo(0x99, {}), "OTR2 meldet E:99h"},
    };
    for (const Case &c : cases) {
        const ESensor e(c.info);
        EXPECT_EQ(e.Error(), errOTR2);
        EXPECT_EQ(e.message(), QString::fromUtf8(c.text));
    }
    // The low code 2 remains a box error even when it comes with status details.
    EXPECT_EQ(ESensor(StatusInfo(2, {})).Error(), errBox);
}

TEST(SensorErrorsMessages, NewerModelStatusErrors)
{
    EXPECT_EQ(ESensor(uint8_t{0x21}).message(), QStringLiteral("OT3 meldet Fehler in Messmodul (0x21)"));
    EXPECT_EQ(ESensor(uint8_t{0x22}).message(), QStringLiteral("OT3 meldet Sensor fehlt"));
    EXPECT_EQ(ESensor(uint8_t{0x33}).message(),
              QStringLiteral("OT3 meldet Fehler in Bluetooth Kommunikation (0x33)"));
    EXPECT_EQ(ESensor(uint8_t{0x63}).message(), QStringLiteral("OT3 meldet Batterie leer"));
    EXPECT_EQ(ESensor(uint8_t{0x7E}).message(), QStringLiteral("OT3 meldet Fehler 0x7E"));
    EXPECT_EQ(ESensor(uint8_t{0x7E}).Error(), errOT3);
}

TEST(SensorErrorsOsErrors, SerialLayerErrorsDecideAboutALostLink)
{
    // EBUSY and EIO count as a lost link, ENOENT does not. EBUSY and ENOENT get a wording of their
    // own, while EIO passes on the text of the inner error.
    const ESensor busy(errComm, uint8_t{0}, OsError(EBUSY));
    EXPECT_TRUE(busy.ComLost());
    EXPECT_TRUE(busy.NoConnect());
    EXPECT_EQ(busy.message(), QStringLiteral("COM-Fehler (belegt)"));

    const ESensor lost(errComm, uint8_t{0}, OsError(EIO));
    EXPECT_TRUE(lost.ComLost());
    EXPECT_EQ(lost.message(), QStringLiteral("COM-Fehler (Systemfehler %1)").arg(EIO));

    const ESensor missing(errComm, uint8_t{0}, OsError(ENOENT));
    EXPECT_FALSE(missing.ComLost());
    EXPECT_EQ(missing.message(), QStringLiteral("COM-Fehler (nicht vorhanden)"));

    const ESensor noPort(errNoPort, QStringLiteral("ttyS4"), OsError(ENOENT));
    EXPECT_FALSE(noPort.ComLost());
    EXPECT_TRUE(noPort.NoConnect());
    EXPECT_EQ(noPort.message(), QStringLiteral("Port \"ttyS4\" nicht verfügbar (nicht vorhanden)"));
}

TEST(SensorErrorsPredicates, RetryDialogAndJobRules)
{
    // A box that does not answer, or a lost sensor (status 0x20), is not worth another try; errors
    // in a single exchange, such as a bad checksum or record number, are.
    EXPECT_FALSE(ESensor(errNoResp, uint8_t{0}).CanRetry());
    EXPECT_FALSE(ESensor(StatusInfo(0x20, {})).CanRetry());
    EXPECT_TRUE(ESensor(errCRC, uint8_t{0}).CanRetry());
    EXPECT_TRUE(ESensor(errNumb, uint8_t{3}).CanRetry());
    EXPECT_TRUE(ESensor(uint8_t{2}).CanRetry());
    EXPECT_TRUE(ESensor(errNoResp, uint8_t{0}).NoResponse());
    EXPECT_TRUE(ESensor(errWaste, uint8_t{0}).NoResponse());
    EXPECT_TRUE(ESensor(errNoise, uint8_t{0}).HasDialog());
    EXPECT_TRUE(ESensor(errVers, uint8_t{0}).Fatal());
    EXPECT_TRUE(ESensor(errMiss, 'c').HasJobInMsg());
    EXPECT_TRUE(ESensor(uint8_t{0x99}).IsBoxError());
    EXPECT_FALSE(ESensor(TFehler{1, 2}).IsBoxError());
    EXPECT_TRUE(ESensor(errWait, uint8_t{0}).IsWait());

    ESensor e(errCRC, uint8_t{0});
    e.SetJob(jobKalib);
    // The first known job wins, so code further out cannot overwrite the job set where the error
    // arose.
    e.SetJob(jobStatus);
    EXPECT_EQ(e.Job(), jobKalib);
    // 'x' names no job, so the job starts as jobUnbekannt. That counts as not yet set, which is
    // why jobUhr is still accepted below.
    ESensor u(errLen, 'x');
    EXPECT_EQ(u.Job(), jobUnbekannt);
    u.SetJob(jobUnbekannt);
    EXPECT_EQ(u.Job(), jobUnbekannt);
    u.SetJob(jobUhr);
    EXPECT_EQ(u.Job(), jobUhr);
    EXPECT_EQ(ESensor(errWrong, 'I').Job(), jobAuftrag);
}
