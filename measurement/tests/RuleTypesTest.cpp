/*
 * Pins down the stored byte layout of the rule records, the table of standards, and the
 * conversions between raw box digits and physical units. The record tests encode into a byte
 * buffer, check fixed offsets and decode again, so a moved field is noticed even when both
 * directions agree with each other. Names of standards and the default standard are shared by the
 * whole process, and tests that change them put them back before they end.
 */
#include "measurement/Rule.Init.h"
#include "measurement/Rule.Types.h"

#include "foundation/base/Exceptions.h"
#include "foundation/registry/Registry.h"
#include "testsupport/TimeZoneGuard.h"

#include <QDateTime>
#include <QLocale>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Fields are packed without padding, so doubles can start at odd offsets. Reading through the byte
// pointer avoids a misaligned access and fixes the byte order as little-endian.
double F64At(const std::vector<std::uint8_t> &b, std::size_t offset)
{
    return qFromLittleEndian<double>(b.data() + offset);
}
std::int32_t I32At(const std::vector<std::uint8_t> &b, std::size_t offset)
{
    return qFromLittleEndian<std::int32_t>(b.data() + offset);
}
} // namespace

TEST(RuleRecords, PropertiesLayout)
{
    // A text begins with its length byte, followed by the characters: "Ute" gives 3 and then 'U'.
    // The common part ends before offset 384, where the part belonging to the rule class starts.
    TProp prop;
    prop.Bas.Pruefer = string64(QStringLiteral("Ute"));
    prop.Bas.Messpunkt = string64(QStringLiteral("Kante"));
    prop.Bas.Zeitpunkt = 45000.5;
    prop.Tut.Antrieb = string64(QStringLiteral("Motor"));
    prop.Tut.Messart = 3;

    std::vector<std::uint8_t> b(TProp::Size);
    prop.Encode(b.data(), rcTut);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[1], 'U');
    EXPECT_EQ(b[256], 5);
    EXPECT_EQ(F64At(b, 320), 45000.5);
    EXPECT_EQ(b[384], 5);
    EXPECT_EQ(b[385], 'M');
    // The drive text occupies 64 bytes from 384, which puts the measuring kind at 448.
    EXPECT_EQ(I32At(b, 448), 3);
    const TProp back = TProp::Decode(b.data(), rcTut);
    EXPECT_EQ(back.Tut.Antrieb.ToString(), QStringLiteral("Motor"));
    EXPECT_EQ(back.Bas.Messpunkt.ToString(), QStringLiteral("Kante"));
    EXPECT_EQ(back.Tut.Messart, 3);

    // This class has no text in its part, so its two integers follow directly at 384 and 388. The
    // buffer is reused, which means Encode has to overwrite what the door record left there.
    TProp bus;
    bus.Kom.Pruefart = 1;
    bus.Kom.Messart = -2;
    bus.Encode(b.data(), rcKom);
    EXPECT_EQ(I32At(b, 384), 1);
    EXPECT_EQ(I32At(b, 388), -2);
    EXPECT_EQ(TProp::Decode(b.data(), rcKom).Kom.Messart, -2);

    TProp rail;
    rail.Bahn.Messart = 11;
    rail.Encode(b.data(), rcBax);
    EXPECT_EQ(I32At(b, 384), 11);
    EXPECT_EQ(TProp::Decode(b.data(), rcBan).None.Messart, 11); // the same four bytes
}

TEST(RuleRecords, CorruptTextLengthIsRefused)
{
    std::vector<std::uint8_t> b(TProp::Size);
    TProp().Encode(b.data(), rcNon);
    // A 64-byte text slot has room for 63 characters after the length byte. A length of 200 would
    // reach into the following fields, so decoding must throw instead of reading on.
    b[64] = 200;
    EXPECT_THROW(TProp::Decode(b.data(), rcNon), EConvertError);
}

TEST(RuleRecords, LimitsLayoutAndSharedSlots)
{
    // The flags come first as single bytes, then the common doubles from offset 4. The
    // class-specific slots begin at 60 with 8 bytes each, so FpeakM at 140 is the eleventh slot:
    // 60 + 10 * 8.
    TLimit limit;
    limit.Bas.Fauto2 = true;
    limit.Bas.Tmin = -1;
    limit.Bas.Ftrigg = 25;
    limit.Tut.FpeakM = 700;
    limit.Tut.Fdyn = 150;
    std::vector<std::uint8_t> b(TLimit::Size);
    limit.Encode(b.data());
    EXPECT_EQ(b[2], 0);
    EXPECT_EQ(b[3], 1);
    EXPECT_EQ(F64At(b, 4), -1);
    EXPECT_EQ(F64At(b, 36), 25);
    EXPECT_EQ(F64At(b, 60), 150);
    EXPECT_EQ(F64At(b, 140), 700);
    const TLimit back = TLimit::Decode(b.data());
    EXPECT_EQ(back.None.Fpeak, 150); // every variant reads the slots at its place
    EXPECT_EQ(back.Tut.FpeakM, 700);
    EXPECT_TRUE(back.Bas.Fauto2);
    // The sizes follow from the slot counts: 11 * 8 = 88 bytes for doors and 8 * 8 = 64 for rail.
    EXPECT_EQ(TLimit::VariantSize(rcTut), 88u);
    EXPECT_EQ(TLimit::VariantSize(rcBan), 64u);
}

TEST(RuleRecords, ResultLayoutPerClass)
{
    TRes res = DefaultResults(richtKein);
    res[1].None.Energy = 2.5;
    res[1].None.FeInv = true;
    res[1].Exists = true;
    // One buffer serves all three classes, and the class passed to Encode decides what the bytes
    // mean. Decode must be given the same class.
    std::vector<std::uint8_t> b(TResItem::Size);
    res[1].Encode(b.data(), rcNon);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 1);
    // The FeInv byte at 34 pushes the energy to the odd offset 35. The following double at 43 was
    // never set and must be stored as NaN, not as zero.
    EXPECT_EQ(b[34], 1);
    EXPECT_EQ(F64At(b, 35), 2.5);
    EXPECT_TRUE(std::isnan(F64At(b, 43)));

    TResItem door = DefaultResults(richtTutX)[0];
    // Only one flag is cleared, so the decoded record can show that FrVal and TtVal do not share a
    // byte.
    door.Tut.FrVal = false;
    door.Tut.Frest = 80;
    door.Encode(b.data(), rcTut);
    EXPECT_EQ(b[60], 0);
    EXPECT_EQ(F64At(b, 52), 80);
    const TResItem back = TResItem::Decode(b.data(), rcTut);
    EXPECT_FALSE(back.Tut.FrVal);
    EXPECT_TRUE(back.Tut.TtVal);
    EXPECT_EQ(back.Tut.Frest, 80);

    TResItem bus = DefaultResults(richtKom)[0];
    bus.Kom.Tp = 0.5;
    bus.Encode(b.data(), rcKom);
    EXPECT_EQ(F64At(b, 26), 0.5);
    EXPECT_EQ(TResItem::Decode(b.data(), rcKom).Kom.Tp, 0.5);
}

TEST(RuleRecords, DefaultResultsAreMissingAndWithinLimits)
{
    // A fresh entry counts as not measured, with NaN values, but its ratings are already positive.
    // Evaluation therefore only has to clear the flags of what fails.
    for (const TResItem &item : DefaultResults(richtTutX)) {
        EXPECT_TRUE(item.CalVal);
        EXPECT_FALSE(item.Exists);
        EXPECT_TRUE(item.Tut.FrVal);
        EXPECT_TRUE(std::isnan(item.Tut.Frest));
    }
    // FeInv marks a failure when true, so its harmless default is false, unlike the other flags.
    EXPECT_FALSE(DefaultResults(richtApta)[3].None.FeInv);
    EXPECT_TRUE(DefaultResults(richtBaX)[5].Bax.EnVal);
}

TEST(Standards, TableNamesClassesAndKeys)
{
    EXPECT_EQ(StandardName(richtKein), QStringLiteral("Benutzerdefiniert"));
    EXPECT_EQ(StandardName(richtKom), QStringLiteral("§ 35 e Abs.5 StVZO"));
    // A standard can have a rule class and still no name, so an empty name does not mean an
    // unknown standard.
    EXPECT_EQ(StandardName(richtGap3), QString());
    EXPECT_EQ(StandardRuleClass(richtGap3), rcGap);
    EXPECT_EQ(StandardRuleClass(richtBaX4), rcBax);
    EXPECT_EQ(StandardChartStyle(richtAuf5), cs1Only);
    // A value beyond the table gets the placeholder name instead of an access outside the array.
    EXPECT_EQ(StandardName(static_cast<TRichtlinie>(36)), QStringLiteral("<unbekannt>"));
    EXPECT_EQ(GetStandardRegKey(richtKom2), QStringLiteral("Software\\Quarnetix\\Morvellant\\KomX"));
    EXPECT_EQ(GetStandardRegKey(richtKomX), QStringLiteral("Software\\Quarnetix\\Morvellant\\Kom2"));
    // Settings keys are not unique to a standard: these two share one, so changing settings under
    // one key affects both.
    EXPECT_EQ(GetStandardRegKey(richtVDV), GetStandardRegKey(richtBahn));
    EXPECT_EQ(GetStandardRegKey(richtGap1), QStringLiteral("Software\\Quarnetix\\Morvellant"));
}

TEST(Standards, FromName)
{
    // The name may stand anywhere in the text and in any case. "EN 81-20" also contains "EN 81-2",
    // so the shorter name must not win merely because it matches too.
    const struct
    {
        const char *text;
        TRichtlinie standard;
    } cases[] = {
        {"EN 81-20", richtAuf4},  {"EN 81-2", richtAuf5},  {"EN 14752:2015 (600N)", richtBaX},
        {"ECE R107", richtKom2},  {"en 12453", richtTutX}, {"Prüfung nach DIN 18650-1", richtTutG},
        {"EN 14752-DB", richtDB},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StandardFromName(QString::fromUtf8(c.text)), c.standard) << c.text;
    EXPECT_EQ(StandardFromName(QStringLiteral("Hausnorm 7")), richtKein);
    // An unrecognised text gives the current default, which is global and must be set back for the
    // tests that follow.
    SetDefaultStandard(richtTutX);
    EXPECT_EQ(StandardFromName(QStringLiteral("Hausnorm 7")), richtTutX);
    SetDefaultStandard(richtKein);
    // Normalising drops the leading R as well as blanks, hyphens, slashes and dots, so different
    // spellings of a name compare equal.
    EXPECT_EQ(NormalizeStandardName(QStringLiteral("R-21 a/b.c")), QStringLiteral("21abc"));
}

TEST(Standards, RenamedStandardIsFoundAndListedByItsNewName)
{
    // Renaming changes the shared table, so the search and the list both see the new name until
    // the old one is restored at the end.
    SetStandardName(richtKom, QStringLiteral("Busnorm"));
    EXPECT_EQ(StandardFromName(QStringLiteral("nach Busnorm")), richtKom);
    TIdentStrings list;
    FillStandardList(list, richtKom, true);
    EXPECT_TRUE(list.Strings().contains(QStringLiteral("Busnorm")));
    SetStandardName(richtKom, QStringLiteral("§ 35 e Abs.5 StVZO"));
}

TEST(Standards, StoredNamesReplaceTheTableAtStart)
{
    {
        // The inner block closes the registry key before the names are read from it.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarnetix\\Morvellant"), true));
        reg.WriteString(QStringLiteral("Law00"), QStringLiteral("Eigene Norm"));
        reg.WriteInteger(QStringLiteral("Law06"), 7); // not a text: the name stays
        reg.WriteString(QStringLiteral("Law35"), QStringLiteral("keine Norm"));
    }
    // The name is changed and then set back, which leaves the original text stored and lets the
    // later read confirm it.
    SetStandardName(richtTutX, QStringLiteral("Tornorm"));
    SetStandardName(richtTutX, QStringLiteral("EN 12453")); // stored again under Law02
    ReadLawTexts();
    EXPECT_EQ(StandardName(richtKein), QStringLiteral("Eigene Norm"));
    EXPECT_EQ(StandardName(richtKfz1), QStringLiteral("2000-4-EG"));
    EXPECT_EQ(StandardName(richtTutX), QStringLiteral("EN 12453"));
    // Law35 supplies the name for values outside the table, so 40 shows the text stored there.
    EXPECT_EQ(StandardName(static_cast<TRichtlinie>(40)), QStringLiteral("keine Norm"));
    // Setting the names again restores both the table and the stored texts that this test
    // replaced.
    SetStandardName(richtKein, QStringLiteral("Benutzerdefiniert"));
    SetStandardName(richtNil, QStringLiteral("<unbekannt>"));
}

TEST(Standards, SortedListWithTheUserDefinedStandardFirst)
{
    TIdentStrings list;
    // The return value is the position of the requested standard in the sorted list, not its enum
    // value.
    const int index = FillStandardList(list, richtDB, true);
    ASSERT_EQ(list.Count(), 29);
    EXPECT_EQ(list.GetId(0), richtKein);
    EXPECT_EQ(list.Strings()[index], QStringLiteral("EN 14752-DB"));
    EXPECT_EQ(list.GetId(index), richtDB);
    // Item 0 is the user-defined standard, placed first regardless of the alphabet, so the
    // comparison starts with items 1 and 2.
    for (int i = 2; i < list.Count(); ++i)
        EXPECT_LE(QString::localeAwareCompare(list.Strings()[i - 1].toLower(), list.Strings()[i].toLower()),
                  0);
    TIdentStrings chosen;
    StandardsToIdentStrings(richtKom, chosen);
    EXPECT_EQ(chosen.Strings(), list.Strings());
    AllStandardsToIdentStrings(chosen);
    EXPECT_EQ(chosen.Strings(), list.Strings());
    EXPECT_EQ(chosen.GetId(index), richtDB);
    // A standard that is not in the list gives -1, so callers must check before using the result
    // as an index.
    EXPECT_EQ(FillStandardList(list, richtNil, true), -1);
    // With false the list holds just the requested standard, and the earlier contents are
    // replaced.
    EXPECT_EQ(FillStandardList(list, richtDB, false), 0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetId(0), richtDB);
}

TEST(Standards, DefaultLimits)
{
    // Common and class-specific limits come from the same row, so one call fills both parts of the
    // record.
    const TLimit tut = DefaultLimits(richtTutG);
    EXPECT_EQ(tut.Bas.Tmin, -1);
    EXPECT_EQ(tut.Bas.Fmax2, 1000);
    EXPECT_EQ(tut.Tut.Ttot, 5.25);
    EXPECT_EQ(tut.Tut.FpeakM, 700);
    const TLimit db = DefaultLimits(richtDB);
    EXPECT_EQ(db.Bahn.Feff6, 300);
    EXPECT_EQ(db.Slots.V8, 0); // beyond the rail part
    EXPECT_EQ(DefaultLimits(richtAuf3).Aufz.Energy, 7.5);
    EXPECT_EQ(DefaultLimits(richtApta).None.Feff, 45);
    // Standards without a row take the user-defined standard's row.
    for (TRichtlinie standard : {richtNil, richtGap2}) {
        // The fallback keeps these standards usable with real limits instead of leaving the record
        // at zero.
        const TLimit limit = DefaultLimits(standard);
        EXPECT_EQ(limit.Bas.Fmax, 300);
        EXPECT_EQ(limit.None.Fpeak, 250);
    }
}

TEST(Units, OfAStandard)
{
    // Force and length units are chosen separately, and the captions and symbols below are built
    // from them.
    EXPECT_EQ(StandardForceUnit(richtApta), puPoundForce);
    EXPECT_EQ(StandardLengthUnit(richtAuf3), puInch);
    EXPECT_EQ(StandardLengthUnit(richtAufz), puMeter);
    EXPECT_EQ(DistanceUnitSymbol(richtKein), QStringLiteral("mm"));
    EXPECT_EQ(DistanceUnitSymbol(richtApta), QStringLiteral("in"));
    EXPECT_EQ(StiffnessUnitSymbol(richtAuf3), QStringLiteral("lbf/in"));
    EXPECT_EQ(ForceValueCaption(richtAuf3), QStringLiteral("Kraftmesswert in lbf"));
    EXPECT_EQ(DistanceDigits(richtKein), 2);
    EXPECT_EQ(DistanceDigits(richtApta), 3);
}

TEST(Units, RawConversions)
{
    // One newton is 16 raw digits and one millimetre 256. For pound-force the same 16 digits are
    // converted afterwards, giving 0.2248.
    EXPECT_DOUBLE_EQ(RawToForce(16, richtKein), 1.0);
    EXPECT_DOUBLE_EQ(RawToForce(16, richtApta), 0.22480894309971047);
    EXPECT_DOUBLE_EQ(RawToDistance(256, richtKein), 1.0);
    // 256 digits are 0.001 m, and dividing by 0.0254 gives about 0.0394 inches.
    EXPECT_DOUBLE_EQ(RawToDistance(256, richtAuf3), 256 / 256000.0 / 0.0254);
    EXPECT_DOUBLE_EQ(RawToStiffness(16, richtKein), 1.0);
    // The spring rate is per metre, not per millimetre: 1 N/mm becomes 1000 N/m.
    EXPECT_DOUBLE_EQ(RawToSpringRate(16, richtKein), 1000.0);
    EXPECT_DOUBLE_EQ(RawToSpringRate(1, richtApta), 0.3568841971707904);
    // Energy is in foot-pounds here while distances are in inches, so the rate is multiplied by
    // 12: 2 lbf/in are 24 lbf/ft. The metric standard needs no such step.
    EXPECT_DOUBLE_EQ(EnergySpringRate(richtAuf3, 2.0), 24.0);
    EXPECT_DOUBLE_EQ(EnergySpringRate(richtAufz, 2.0), 2.0);

    EXPECT_EQ(ForceToRaw(richtKein, 1.0), 16);
    EXPECT_EQ(ForceToRaw(richtKein, 0.03125), 0); // half a digit rounds to even
    EXPECT_EQ(ForceToRaw(richtKein, NaN), 0);
    // 2047.9375 * 16 is 32767, the largest signed 16-bit value. 2048 would give 32768 and must
    // throw rather than wrap to a negative force.
    EXPECT_EQ(ForceToRaw(richtKein, 2047.9375), 32767);
    EXPECT_THROW(ForceToRaw(richtKein, 2048.0), ERangeError);
    EXPECT_EQ(ForceToRaw(richtApta, 0.22480894309971047), 16);
    EXPECT_EQ(DistanceToRaw(richtKein, 1.0), 256);
    EXPECT_EQ(DistanceToRaw(richtKein, NaN), 0);
    EXPECT_THROW(DistanceToRaw(richtKein, 200.0), ERangeError);
    EXPECT_EQ(StiffnessToRaw(richtKein, 2.0), 32);
    // A missing stiffness is refused, whereas a missing force or distance above becomes 0.
    EXPECT_THROW(StiffnessToRaw(richtKein, NaN), EInvalidOp);
}

TEST(Texts, RatingsAndTimes)
{
    EXPECT_EQ(ValidText(fBad, false), QStringLiteral("n.i.O."));
    EXPECT_EQ(ValidText(fGood, true), QStringLiteral("i.O."));
    EXPECT_EQ(ValidText(fUndef, false), QStringLiteral("keine"));
    // The second argument selects the form of the text. An undefined rating is a word in one form
    // and empty in the other.
    EXPECT_EQ(ValidText(fUndef, true), QString());
    EXPECT_EQ(DateTimeText(0), QStringLiteral("<unbekannt>"));
    EXPECT_EQ(DateTimeText(NaN), QStringLiteral("<unbekannt>"));
    // Days on the local calendar, whatever the zone's offset was in 1899.
    const TimeZoneGuard zone("Europe/Berlin");
    // 30 / 1440 of a day is half past midnight, close enough to the day boundary that a wrong zone
    // offset could shift the date.
    EXPECT_EQ(DateTimeText(45429 + 30 / 1440.0),
              QLocale().toString(QDateTime(QDate(2024, 5, 17), QTime(0, 30)), QLocale::ShortFormat));
}

TEST(TupleArray, PutReplacesOneCoordinate)
{
    TTupleArray tuples;
    tuples.push_back({1, 2});
    // Each call leaves the other coordinate alone: {1, 2} becomes {5, 2} and then {5, 6}.
    tuples.PutX(0, 5);
    tuples.PutY(0, 6);
    EXPECT_EQ(tuples[0], (TTuple{5, 6}));
    // Index 1 equals the size and is already out of range, and negative indexes are refused as
    // well.
    EXPECT_THROW(tuples.PutX(1, 0), ERangeError);
    EXPECT_THROW(tuples.PutY(-1, 0), ERangeError);
}

TEST(RuleRecords, BoxInformationLayout)
{
    TSenItem item;
    item.Info.Present = true;
    item.Info.BlockNr = -3;
    item.Info.UploadTime = 44000.25;
    item.Info.Version.SoftBuild = 0x1234;
    item.Info.Instance = 7;
    item.Ergebnis.CalTime = 12;
    item.Ergebnis.Stiffness = -5;
    item.Resultat.Values[15] = 0x0102;
    // The buffer starts with 0xEE so that a byte Encode fails to write is not mistaken for a zero.
    std::vector<std::uint8_t> b(TSenItem::Size, 0xEE);
    item.Encode(b.data());
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(I32At(b, 2), -3);
    EXPECT_EQ(F64At(b, 6), 44000.25);
    EXPECT_EQ(b[14 + 5], 0x34); // SoftBuild inside the 13-byte version
    EXPECT_EQ(b[28], 7);
    EXPECT_EQ(b[29 + 33], 12); // CalTime, last byte of the box header
    EXPECT_EQ(b[63], 0);
    // The result values start at 64 with two bytes each, so value 15 lies at 64 + 15 * 2 = 94, low
    // byte first.
    EXPECT_EQ(b[94], 0x02);
    EXPECT_EQ(b[95], 0x01);
    EXPECT_EQ(TSenItem::Decode(b.data()), item);
}

TEST(RuleRecords, SensorCountFollowsTheLastPresentSlot)
{
    TSen sen{};
    EXPECT_EQ(SensorCount(sen), 0);
    // Empty slots before the last present one are counted: with only slot 2 present the count is
    // 3, so it can serve as a loop bound.
    sen[2].Info.Present = true;
    EXPECT_EQ(SensorCount(sen), 3);
    ClearSensors(sen);
    EXPECT_EQ(SensorCount(sen), 0);
}

TEST(BoxLimits, ConvertInBothDirections)
{
    TGrenzen grenzen{25, 50, 100, 150.03125, 2047.9375};
    TLimits limits;
    // The conversion uses 16 digits per newton: 25 N give 400, and 150.03125 N give 2400.5, which
    // rounds to the even 2400.
    grenzen.ToLimits(richtKein, limits);
    EXPECT_EQ(limits.Schwellwert, 400);
    EXPECT_EQ(limits.Grenze2, 2400); // 2400.5 digits round to even
    EXPECT_EQ(limits.Grenze3, 32767);
    TGrenzen back;
    back.FromLimits(limits, richtKein);
    EXPECT_EQ(back.Grenze1, 100);
    // The range is checked in both directions, so a stored value above 32767 is refused although
    // the field itself can hold it.
    limits.Grenze1 = 40000;
    EXPECT_THROW(back.FromLimits(limits, richtKein), ERangeError);
    grenzen.Grenze3 = 2048;
    EXPECT_THROW(grenzen.ToLimits(richtKein, limits), ERangeError);

    TZeiten zeiten{5, 0.5, 1, NaN};
    TTimes times;
    EXPECT_THROW(zeiten.ToTimes(times, 500), EInvalidOp);
    // Times are stored as sample counts: 5 s at 500 samples per second are 2500, and 0.001 s is
    // 0.5 samples.
    zeiten.Pulsdauer = 0.001;
    zeiten.ToTimes(times, 500);
    EXPECT_EQ(times.Dauer, 2500);
    EXPECT_EQ(times.Pulsdauer, 0); // half a sample rounds to even
    TZeiten fromBox;
    fromBox.FromTimes(times, 500);
    EXPECT_EQ(fromBox.Vorlauf, 0.5);
    // Going back to seconds divides by the sample rate, so a rate of 0 must raise an error instead
    // of giving infinite times.
    EXPECT_THROW(fromBox.FromTimes(times, 0), EZeroDivide);
}
