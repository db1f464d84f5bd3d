/*
 * Checks the box records in two directions. Field values are encoded and compared with bytes at
 * fixed offsets, and known bytes are decoded and compared with fields. The remaining tests cover
 * the lookups from identification number and protocol version to a box model, the code tables of
 * each model family, and the conversions between texts, times and records. The two helpers at the
 * top build the input. The tests share no data, but the last one changes the process-wide debug
 * flags and has to put them back.
 */
#include "box/protocol/Sensor.Types.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <class R>
std::vector<uint8_t> Encoded(const R &record)
{
    // The buffer takes its length from R::Size, so the size assertions in the tests below check
    // that constant, and the offsets they read lie inside the buffer.
    std::vector<uint8_t> bytes(R::Size);
    EncodeRecord(record, bytes);
    return bytes;
}

TId MakeId(uint16_t idNr, uint8_t vers, uint8_t revis, uint16_t sNr)
{
    TId id;
    id.IdNr = idNr;
    id.Vers = vers;
    id.Revis = revis;
    id.SNr = sNr;
    return id;
}

} // namespace

TEST(SensorTypesRecords, VersionReplyDecodesFieldByFieldLittleEndian)
{
    // Two-byte fields carry the low byte first: 0x3A, 0x01 is build 0x013A, 0xE3, 0x01 is 0x01E3 =
    // 483, and 0x0C, 0x00 is serial number 12. Encoding the decoded record must give the same 13
    // bytes again, which also covers the fields not compared one by one.
    const std::vector<uint8_t> wire = {3, 1, 2, 3, 0, 0x3A, 0x01, 0xE3, 0x01, 'B', 7, 0x0C, 0x00};
    const TBoxVersion v = DecodeRecord<TBoxVersion>(wire);
    EXPECT_EQ(v.TelMajor, 3);
    EXPECT_EQ(v.TelMinor, 1);
    EXPECT_EQ(v.SoftBuild, 0x013A);
    EXPECT_EQ(v.BoxID, MakeId(483, 'B', 7, 12));
    EXPECT_EQ(Encoded(v), wire);
}

TEST(SensorTypesRecords, StoredMeasurementHeaderHasItsFieldsAtTheirOffsets)
{
    // The fields lie without padding: ID at 0, Vol at 2, Bewertung at 4, Messtyp at 5, the eight
    // bytes of Zeitpunkt at 7, the six of Sensor at 15, CalDate at 21, then Rate, Interleave and
    // Incr from 25. A field that changes its width moves every offset after it.
    TErgebnis e;
    e.ID = {5, 2};
    e.Vol = 0x1234;
    e.Bewertung = 2;
    e.Messtyp = {6, 1};
    e.Zeitpunkt = {2024, 3, 17, 13, 45, 59, 99};
    e.Sensor = MakeId(272, 'C', 19, 354);
    e.CalDate = {2023, 12, 1};
    e.Rate = 3;
    e.Interleave = 4;
    e.Incr = 1;
    e.Offset = -2;
    e.Stiffness = 300;
    e.Auto = aTriple;
    e.CalTime = 9;
    const auto bytes = Encoded(e);
    ASSERT_EQ(bytes.size(), 34u);
    EXPECT_EQ(bytes[2], 0x34);
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes[5], 6);
    EXPECT_EQ(bytes[7], 2024 & 0xFF);
    EXPECT_EQ(bytes[15], 272 & 0xFF);
    EXPECT_EQ(bytes[21], 2023 & 0xFF);
    EXPECT_EQ(bytes[25], 3);
    // Offset is signed: -2 is 0xFFFE in two's complement, so 0xFE comes first and 0xFF second.
    EXPECT_EQ(bytes[28], 0xFE);
    EXPECT_EQ(bytes[29], 0xFF);
    EXPECT_EQ(bytes[30], 300 & 0xFF);
    EXPECT_EQ(bytes[32], aTriple);
    EXPECT_EQ(bytes[33], 9);
    EXPECT_EQ(DecodeRecord<TErgebnis>(bytes), e);
}

TEST(SensorTypesRecords, CalibrationBlockPlacesPreloadBetweenTheTwoPointGroups)
{
    // Three points of four bytes fill 0 to 11, Vorlast takes 12 and 13, NoTara 14, and the second
    // group starts at 15. Kal2[1] therefore begins at 19, and byte 22 is the high byte of 0x0506.
    TKalib k;
    k.Kal[0] = {-16, 100};
    k.Vorlast = 0x0102;
    k.NoTara = true;
    k.Kal2[1] = {0x0304, 0x0506};
    const auto bytes = Encoded(k);
    ASSERT_EQ(bytes.size(), 23u);
    EXPECT_EQ(bytes[0], 0xF0);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[12], 0x02);
    EXPECT_EQ(bytes[14], 1);
    EXPECT_EQ(bytes[19], 0x04);
    EXPECT_EQ(bytes[22], 0x05);
    EXPECT_EQ(DecodeRecord<TKalib>(bytes), k);
}

TEST(SensorTypesRecords, LiveValueAndStatusLayouts)
{
    // Force and travel are signed 16-bit values: 0xFF, 0xFF must come out as -1, not 65535. The
    // last pair, 0xE8, 0x03, is 0x03E8 = 1000.
    const std::vector<uint8_t> live = {0x10, 0x00, 0xFF, 0xFF, 2, 0xE8, 0x03};
    const TMessung m = DecodeRecord<TMessung>(live);
    EXPECT_EQ(m.Spitzenkraft(), 16);
    EXPECT_EQ(m.Spitzenweg(), -1);
    EXPECT_EQ(m.Pulsdauer, 1000);

    const std::vector<uint8_t> status = {0b101, 80, 0x34, 0x12, 7, 0};
    TStatus s = DecodeRecord<TStatus>(status);
    EXPECT_TRUE(s.Zustand.Has(zBusy));
    EXPECT_TRUE(s.Zustand.Has(zError));
    EXPECT_FALSE(s.Zustand.Has(zLowBat));
    EXPECT_EQ(s.Config, 0x1234);
    EXPECT_EQ(s.Fehler, 7);
}

TEST(SensorTypesModels, LookupsByIdentificationNumber)
{
    EXPECT_EQ(IdNrToBoxType(483), btOT3);
    EXPECT_EQ(IdNrToBoxType(510), btOTR2_2);
    EXPECT_EQ(IdNrToBoxType(4711), btNone);
    EXPECT_EQ(IdNrToBoxName(4711), QStringLiteral("???"));
    EXPECT_EQ(IdToBoxName(MakeId(510, 0, 0, 1)), QStringLiteral("OTR2-2"));
    EXPECT_TRUE(SameBoxFamily(btOT3, btSim));
    EXPECT_TRUE(SameBoxFamily(btOTR2, btOTR2_2));
    EXPECT_FALSE(SameBoxFamily(btOTR2, btOT3));
}

TEST(SensorTypesModels, ParametersPerFamily)
{
    const auto none = TSensorParam::CreateParam(btNone);
    EXPECT_EQ(none->Gain2Str(2), QStringLiteral("32"));
    // An index past the table gives a range text for the gain, while the numeric lookups fall back
    // to a usable value: rate code 7 gives 250 and increment code 9 gives 1.
    EXPECT_EQ(none->Gain2Str(4), RangeErrorStr(4));
    EXPECT_EQ(none->Rate2Val(2), 250);
    EXPECT_EQ(none->Rate2Val(7), 250);
    EXPECT_EQ(none->Incr2Str(4), QStringLiteral("1 : 16"));
    EXPECT_EQ(none->Incr2Val(3), 0.125);
    EXPECT_EQ(none->Incr2Val(9), 1);

    const auto sim = TSensorParam::CreateParam(btSim);
    EXPECT_EQ(sim->LastRate(), 10);
    EXPECT_EQ(sim->Gain2Str(7), QStringLiteral("128"));
    // The codes 0 and 10 lie ten doublings apart: 2000 / 1024 = 1.953125. The text rounds this to
    // whole hertz, hence "2 Hz" below.
    EXPECT_DOUBLE_EQ(sim->Rate2Val(0), 1.953125);
    EXPECT_DOUBLE_EQ(sim->Rate2Val(10), 2000);
    EXPECT_EQ(sim->Rate2Str(10), QStringLiteral("2000 Hz"));
    EXPECT_EQ(sim->Rate2Str(0), QStringLiteral("2 Hz"));
    EXPECT_TRUE(sim->Incr2Str(1).isEmpty());
}

TEST(SensorTypesTexts, IdentityTexts)
{
    const TId id = MakeId(272, 'C', 19, 354);
    EXPECT_EQ(IdToStr(id, true), QStringLiteral("0272.0354.C-19"));
    EXPECT_EQ(IdToStr(id, false), QStringLiteral("0272.0354.C"));
    // A version letter of 0 or '#' counts as absent, so its dot disappears as well.
    EXPECT_EQ(IdToStr(MakeId(272, 0, 19, 354), true), QStringLiteral("0272.0354-19"));
    EXPECT_EQ(IdToStr(MakeId(272, '#', 19, 354), false), QStringLiteral("0272.0354"));
    EXPECT_EQ(IdLegend(id, true), QStringLiteral("Identifikator.Seriennummer.Änderungsindex-Lebenslauf"));
    EXPECT_EQ(IdLegend(MakeId(1, 0, 0, 1), false), QStringLiteral("Identifikator.Seriennummer"));
}

TEST(SensorTypesTexts, ReadingIdentitiesFromFixedColumns)
{
    struct Case
    {
        const char *text;
        TId expected;
    };
    // The start values differ from every expected part, so a part missing from the text shows up
    // as the old 'X' or 99. "483.12" misses the fixed columns and must leave the whole identity
    // alone.
    const TId start = MakeId(1, 'X', 99, 2);
    const Case cases[] = {
        {"0483.0012", MakeId(483, 'X', 99, 12)},    {"483.12", start},
        {"0483.0012.B-7", MakeId(483, 'B', 7, 12)}, {"0483.0012-7", MakeId(483, 'X', 7, 12)},
        {"0483.0012.B", MakeId(483, 'B', 99, 12)},
    };
    for (const Case &c : cases) {
        TId id = start;
        StrToId(QString::fromLatin1(c.text), id);
        EXPECT_EQ(id, c.expected) << c.text;
    }
    TId id = start;
    EXPECT_THROW(StrToId(QStringLiteral("04x3.0012"), id), EConvertError);
    // 999 does not fit the one-byte Revis. The number and serial before it are valid, yet the
    // identity must stay as it was: nothing is stored until the whole text has been read.
    EXPECT_THROW(StrToId(QStringLiteral("0483.0012-999"), id), ERangeError);
    EXPECT_EQ(id, start);
}

TEST(SensorTypesTexts, VersionAndIndexTexts)
{
    TBoxVersion v;
    StrToSoftVersion(QStringLiteral("2.3.0.58"), v);
    EXPECT_EQ(SoftVersionToStr(v), QStringLiteral("2.3.0.58"));
    // Three parts instead of four are ignored without an exception, and the version read before
    // stays.
    StrToSoftVersion(QStringLiteral("4.5.6"), v);
    EXPECT_EQ(SoftVersionToStr(v), QStringLiteral("2.3.0.58"));
    StrToProtVersion(QStringLiteral("3.1"), v);
    EXPECT_EQ(ProtVersionToStr(v), QStringLiteral("3.1"));

    // A second index of 0 is left out of the text, and a text without a dot reads back as 0.
    EXPECT_EQ(MessIndexToStr({5, 0}), QStringLiteral("5"));
    EXPECT_EQ(MessIndexToStr({5, 2}), QStringLiteral("5.2"));
    EXPECT_EQ(StrToMessIndex(QStringLiteral("5.2")), (TMessIndex{5, 2}));
    EXPECT_EQ(StrToMessIndex(QStringLiteral("7")), (TMessIndex{7, 0}));
    EXPECT_THROW(StrToMessIndex(QStringLiteral("a")), EConvertError);

    EXPECT_EQ(VersToChar('b'), QLatin1Char('b'));
    EXPECT_EQ(VersToChar(0), QLatin1Char('-'));
    EXPECT_EQ(StrToVers(QString()), 0);
    // The euro sign is U+20AC, too large for the single byte that holds a version letter.
    EXPECT_THROW(StrToVers(QStringLiteral("€")), ERangeError);
}

TEST(SensorTypesTimes, BoxClockConvertsBothWays)
{
    QDateTime dt;
    ASSERT_TRUE(ZeitToDateTime({2024, 2, 29, 23, 59, 58, 12}, dt));
    // The last field of the box time counts hundredths of a second, so 12 becomes 120 ms.
    EXPECT_EQ(dt.time().msec(), 120);
    TZeit back;
    DateTimeToZeit(dt, back);
    EXPECT_EQ(back, (TZeit{2024, 2, 29, 23, 59, 58, 12}));

    // 2023 is no leap year, so 29 February is refused, unlike the same day of 2024 above.
    EXPECT_FALSE(ZeitToDateTime({2023, 2, 29, 0, 0, 0, 0}, dt));
    EXPECT_EQ(ZeitToStr({2023, 13, 1, 0, 0, 0, 0}, true), QStringLiteral("<ungültig>"));
    EXPECT_EQ(DatumToStr({0, 0, 0}, false), QStringLiteral("<ungültig>"));
    QDate d;
    EXPECT_TRUE(DatumToDate({2020, 1, 31}, d));
    EXPECT_EQ(d, QDate(2020, 1, 31));
}

TEST(SensorTypesTexts, ModeCaptions)
{
    EXPECT_EQ(ModusCaption(smAuto), QStringLiteral("Schwelle (Auto)"));
    // smRefresh is a mode without a caption of its own; a number outside the table gets the range
    // text with its value instead.
    EXPECT_EQ(ModusCaption(smRefresh), QStringLiteral("Unbekannt"));
    EXPECT_EQ(ModusCaption(static_cast<TModus>(16)), QStringLiteral("Bereichsfehler [16]"));
}

TEST(SensorTypesTexts, EnumerationTextsWithoutPrefix)
{
    EXPECT_EQ(ModusToStr(smReady), QStringLiteral("Ready"));
    EXPECT_EQ(ModusToStr(static_cast<TModus>(20)), QStringLiteral("Bereichsfehler [20]"));
    EXPECT_EQ(EnumText<TAutoStrings>(aQuint), QStringLiteral("Quint"));
    EXPECT_EQ(EnumText<TRateStrings>(ra250), QStringLiteral("250"));
}

TEST(SensorTypesModels, ModelByProtocolVersion)
{
    TBoxVersion v;
    v.TelMajor = 2;
    EXPECT_EQ(VersionBoxType(v), btOTR2);
    v.TelMajor = 3;
    EXPECT_EQ(VersionBoxType(v), btOT3);
    v.TelMajor = 4;
    EXPECT_EQ(VersionBoxType(v), btNone);
    // Version 4 has no model until the simulation flag is set. The old flags are restored at the
    // end, since later tests in the same process would otherwise see btSim; a failed EXPECT does
    // not stop the test before that.
    const TDebugFlags before = DebugFlags();
    SetDebugFlags(TDebugFlags{debugSensorSimulation});
    EXPECT_EQ(VersionBoxType(v), btSim);
    SetDebugFlags(before);
}
