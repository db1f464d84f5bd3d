/*
 * Checks how Validate turns the results of a rule into a rating in Valid and a failure text. The
 * tests write results and box data straight into Res and Sen instead of evaluating a curve, then
 * call Validate and read the outcome. A rating needs a present box; without one Valid stays
 * fUndef. Calibration is judged apart from the forces: an outdated one clears CalVal and brings
 * its own text, but leaves Valid at fGood.
 */
#include "measurement/tests/RuleEvalSupport.h"

#include "box/protocol/Sensor.Types.h"
#include "testsupport/TimeZoneGuard.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

const QDateTime MeasuredAt(QDate(2025, 6, 15), QTime(10, 0));

// Box slot 1 present, measured at MeasuredAt, calibrated daysBefore days earlier with the interval.
void PresentBox(TRule &rule, int slot, int daysBefore, int months = 12)
{
    // Slots count from 0 and result rows from 1, so slot 1 is rated in Res[2]. Res[0] stands for
    // the whole measurement and loses its CalVal together with the row.
    TSenItem &s = rule.Sen[static_cast<std::size_t>(slot)];
    s.Info.Present = true;
    DateTimeToZeit(MeasuredAt, s.Ergebnis.Zeitpunkt);
    // A negative daysBefore puts the calibration after the measurement: -2 gives 17 June for a
    // measurement on 15 June.
    DateToDatum(MeasuredAt.date().addDays(-daysBefore), s.Ergebnis.CalDate);
    s.Ergebnis.CalTime = static_cast<std::uint8_t>(months);
}

PRule Rated(TRichtlinie standard, void (*fill)(TRule &))
{
    PRule rule = TRule::CreateRule(standard);
    rule->LoadDefLimits();
    // Calibrated 30 days before with an interval of 12 months, so the calibration text cannot mix
    // into the text a case expects. The results go in after the defaults, as a fill may replace a
    // limit too.
    PresentBox(*rule, 0, 30);
    fill(*rule);
    rule->Validate();
    return rule;
}

QString FailText(const TRule &rule)
{
    QString text;
    rule.GetFailText(text);
    return text;
}

const QString Calibration = "Messung(en) mit zu alter oder ungültiger Kalibrierung.";
const QString Peak = "Die maximal zulässige Spitzenkraft wurde überschritten.";
const QString Effective = "Die maximal zulässige Effektivkraft wurde überschritten.";
const QString Static = "Die maximal zulässige statische Kraft wurde überschritten.";
const QString Energy = "Die maximal zulässige Energie wurde überschritten";

} // namespace

TEST(Validation, CalibrationOfThePresentBoxes)
{
    // Twelve months back from 15 June 2025 is 15 June 2024. 364 days give 16 June 2024, still
    // inside the interval, and 366 give 14 June, outside it. An interval of 0 months means no
    // expiry, so even 5000 days pass.
    const struct
    {
        const char *name;
        int daysBefore;
        int months;
        bool valid;
    } cases[] = {
        {"364 days", 364, 12, true},
        {"366 days", 366, 12, false},
        {"after the measurement", -2, 12, false},
        {"no interval", 5000, 0, true},
    };
    for (const auto &c : cases) {
        PRule rule = TRule::CreateRule(richtKfz1);
        rule->LoadDefLimits();
        PresentBox(*rule, 1, c.daysBefore, c.months);
        rule->Validate();
        EXPECT_EQ(rule->Res[2].CalVal, c.valid) << c.name;
        EXPECT_EQ(rule->Res[0].CalVal, c.valid) << c.name;
        EXPECT_TRUE(rule->Res[2].Exists) << c.name;
        EXPECT_EQ(rule->Valid, fGood) << c.name;
        EXPECT_EQ(FailText(*rule), c.valid ? QString() : Calibration) << c.name;
    }
    PRule broken = TRule::CreateRule(richtKfz1);
    PresentBox(*broken, 0, 30);
    // The interval of 12 months stays set; an empty calibration date alone makes the calibration
    // invalid.
    broken->Sen[0].Ergebnis.CalDate = TDatum{};
    broken->Validate();
    EXPECT_FALSE(broken->Res[1].CalVal);
}

// The measuring day and the calibration day are counted alike: a box calibrated on the day it measures
// is valid, also just after midnight in a zone whose offset differs from the one it had in 1899.
TEST(Validation, CalibratedOnTheDayOfTheMeasurement)
{
    const TimeZoneGuard zone("Europe/Berlin");
    // In Berlin 00:30 on 1 July is 22:30 UTC on 30 June. Were one of the two days counted in UTC,
    // the box would seem calibrated after its measurement, which is invalid.
    for (const QTime at : {QTime(0, 30), QTime(23, 30)}) {
        PRule rule = TRule::CreateRule(richtKfz1);
        rule->LoadDefLimits();
        TSenItem &s = rule->Sen[0];
        s.Info.Present = true;
        DateTimeToZeit(QDateTime(QDate(2026, 7, 1), at), s.Ergebnis.Zeitpunkt);
        DateToDatum(QDate(2026, 7, 1), s.Ergebnis.CalDate);
        s.Ergebnis.CalTime = 12;
        rule->Validate();
        EXPECT_TRUE(rule->Res[1].CalVal) << at.toString().toStdString();
        EXPECT_TRUE(rule->Res[0].CalVal) << at.toString().toStdString();
    }
}

TEST(Validation, MeasurementWithoutBoxStaysUnrated)
{
    for (TRichtlinie standard : {richtKein, richtKfz1, richtKom, richtTutX, richtAufz, richtBahn, richtBaX}) {
        PRule rule = TRule::CreateRule(standard);
        rule->LoadDefLimits();
        rule->CalcAverage();
        rule->Validate();
        EXPECT_EQ(rule->Valid, fUndef) << standard;
        EXPECT_TRUE(rule->Res[0].Exists) << standard;
    }
}

TEST(Validation, RatingsAndTextsPerFamily)
{
    // The numbers lean on the default limits that Rated loads. A peak equal to the limit passes
    // for the vehicle (100 against 100) but fails for rail (300 against 300). Rail rates the
    // effective force in row 1 and not in row 2, so the same 160 fails in one and passes in the
    // other. The first apta case enters no result at all and still fails, because a missing
    // effective force counts as a failure there.
    const struct
    {
        const char *name;
        TRichtlinie standard;
        void (*fill)(TRule &);
        TValid valid;
        QString text;
    } cases[] = {
        {"vehicle at its limit", richtKfz1, [](TRule &r) { r.Res[0].None.Fmax = 100; }, fGood, ""},
        {"vehicle above", richtKfz1, [](TRule &r) { r.Res[0].None.Fmax = 100.5; }, fBad, Peak},
        {"rail at its limit", richtBahn, [](TRule &r) { r.Res[0].Bahn.Fmax = 300; }, fBad, Peak},
        {"rail first row", richtBahn, [](TRule &r) { r.Res[1].Bahn.Feff = 160; }, fBad, Effective},
        {"rail later row", richtBahn, [](TRule &r) { r.Res[2].Bahn.Feff = 160; }, fGood, ""},
        {"bus intermediate test", richtKom,
         [](TRule &r) {
             // Test kind 1 leaves the effective force unrated; the same 500 fails in the general
             // test below.
             r.Prop.Kom.Pruefart = 1;
             r.Res[0].Kom.Feff = 500;
         },
         fGood, ""},
        {"bus general test", richtKom, [](TRule &r) { r.Res[0].Kom.Feff = 500; }, fBad, Effective},
        {"door peak and static", richtTutX,
         [](TRule &r) {
             r.Res[0].Tut.Fmax = 5000;
             // Both values are too high, yet one text is expected: the peak is reported before the
             // static force.
             r.Res[0].Tut.Fstat = 500;
         },
         fBad, Peak},
        {"door static", richtTutX, [](TRule &r) { r.Res[0].Tut.Fstat = 500; }, fBad, Static},
        {"door residual not rated", richtTutX, [](TRule &r) { r.Res[0].Tut.Frest = 500; }, fGood, ""},
        {"door total time", richtTutH,
         [](TRule &r) {
             r.SetMeasKind(1);
             r.Res[0].Tut.Ttot = 50;
         },
         fBad, "Die maximal zulässige Impulsdauer wurde überschritten."},
        {"door kind 0 static not rated", richtTutH,
         [](TRule &r) {
             r.SetMeasKind(0);
             r.Res[0].Tut.Fstat = 500;
         },
         fGood, ""},
        {"door dynamic time", richtTutF, [](TRule &r) { r.Res[0].Tut.Tdyn = 5; }, fBad,
         "Die maximal zulässige dynamische Dauer wurde überschritten."},
        {"door static not rated", richtTutF, [](TRule &r) { r.Res[0].Tut.Fstat = 500; }, fGood, ""},
        {"door residual", richtTutF, [](TRule &r) { r.Res[0].Tut.Frest = 500; }, fBad,
         "Die maximal zulässige Restklemmkraft wurde überschritten."},
        {"lift static", richtAufz,
         [](TRule &r) {
             // Lift results are rated from row 1, not from Res[0]. The energy of 5 stays below the
             // 12 that fails in the next case, leaving the static force as the cause.
             r.Res[1].Aufz.Energy = 5;
             r.Res[1].Aufz.Fstat = 160;
         },
         fBad, Static},
        {"lift energy", richtAufz, [](TRule &r) { r.Res[1].Aufz.Energy = 12; }, fBad, Energy},
        {"rail 2015 energy", richtBaX, [](TRule &r) { r.Res[0].Bax.Energy = 20; }, fBad, Energy},
        {"rail 2015 pulse", richtBaX, [](TRule &r) { r.Res[0].Bax.Tp = 1; }, fBad,
         "Die maximal zulässige Impulsdauer wurde überschritten."},
        {"user-defined effective", richtKein,
         [](TRule &r) {
             r.Limit.None.Feff = 100;
             r.Res[0].None.Feff = 150;
         },
         fBad, Effective},
        {"apta without effective force", richtApta, [](TRule &) {}, fBad, Effective},
        {"apta effective within", richtApta, [](TRule &r) { r.Res[0].None.Feff = 40; }, fGood, ""},
    };
    for (const auto &c : cases) {
        const PRule rule = Rated(c.standard, c.fill);
        EXPECT_EQ(rule->Valid, c.valid) << c.name;
        EXPECT_EQ(FailText(*rule), c.text) << c.name;
        EXPECT_EQ(rule->Fehlermeldung(), c.text) << c.name;
    }
}

TEST(Validation, NaNLimitsNeverFail)
{
    // With the default limit a static force of 500 fails this standard, as the case "door static"
    // shows. A limit that is not set must let the same value pass and leave its FsVal flag true as
    // well.
    const PRule rule = Rated(richtTutX, [](TRule &r) {
        r.Limit.Tut.Fstat = NoValue;
        r.Limit.Tut.Ttot = NoValue;
        r.Res[0].Tut.Fstat = 500;
        r.Res[0].Tut.Ttot = 50;
    });
    EXPECT_EQ(rule->Valid, fGood);
    EXPECT_TRUE(rule->Res[0].Tut.FsVal);
}
