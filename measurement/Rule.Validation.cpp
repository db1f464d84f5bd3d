// Ratings of the results against the limits of the standard, the calibration of the boxes and the
// sentence that explains a bad rating.

#include "foundation/xml/SaxDates.h"
#include "measurement/Rule.Classes.h"
#include "measurement/Rule.Evaluation.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Rule.Classes", text);
}

QString PeakText()
{
    return tr("Die maximal zulässige Spitzenkraft wurde überschritten.");
}
QString EffectiveText()
{
    return tr("Die maximal zulässige Effektivkraft wurde überschritten.");
}
QString PulseText()
{
    return tr("Die maximal zulässige Impulsdauer wurde überschritten.");
}
QString StaticText()
{
    return tr("Die maximal zulässige statische Kraft wurde überschritten.");
}
QString EnergyText()
{
    return tr("Die maximal zulässige Energie wurde überschritten");
}

// Day 0 of the day counts compared in CalibrationValid; 1 January 1900, for example, is day 2.
const QDate DayZero(1899, 12, 30);

// The measuring time of a box slot as a day count: its own time stamp, else the upload time. Counted
// on the local calendar like the calibration date, whatever the zone's offsets did since 1899.
double MeasuringDay(const TSenItem &slot)
{
    QDateTime time;
    if (ZeitToDateTime(slot.Ergebnis.Zeitpunkt, time) && time.isValid())
        return DateTimeToDays(time);
    return slot.Info.UploadTime;
}

// CalTime is an interval in months of 365 / 12 days, and 0 passes whatever the date. An unreadable
// date fails. With CalTime 12, a measurement 364 days after the calibration gives 11.97 and
// passes, while 365 days give 12 and fail. A measurement not later than the start of the
// calibration day fails too.
bool CalibrationValid(const TSenItem &slot)
{
    if (slot.Ergebnis.CalTime == 0)
        return true;
    QDate date;
    if (!DatumToDate(slot.Ergebnis.CalDate, date) || !date.isValid())
        return false;
    const double calibrated = static_cast<double>(DayZero.daysTo(date));
    const double measured = MeasuringDay(slot);
    return calibrated < measured && (measured - calibrated) / 365 * 12 < slot.Ergebnis.CalTime;
}

// The calibration of every present box, and of them all in the summary item.
void CheckCalibration(TRes &res, const TSen &sen)
{
    // Starts as passed and can only fall, so it stays true when no box is present. Item 0 is the
    // summary, hence box i has its slot at i - 1; absent boxes keep the CalVal they had.
    res[0].CalVal = true;
    for (std::size_t i = 1; i < res.size(); ++i) {
        const TSenItem &slot = sen[i - 1];
        if (!slot.Info.Present)
            continue;
        res[i].CalVal = CalibrationValid(slot);
        if (!res[i].CalVal)
            res[0].CalVal = false;
    }
}

// Marks a rating of every item as passed: the standard does not rate that value.
void NotRated(TRes &res, bool TResTut::*rating)
{
    // Item 0 is included because the verdict is read from it. This has to run after the limits
    // were compared, or the comparison would overwrite the pass.
    for (TResItem &item : res)
        item.Tut.*rating = true;
}

} // namespace

// Sets the starting verdict: fGood as soon as one box is present, else fUndef. The derived
// Validate methods call their base first and afterwards only lower Valid to fBad; run later, this
// would wipe out their verdict.
void TRuleBas::Validate()
{
    TRule::Validate();
    Res[0].Exists = true;
    Valid = fUndef;
    for (std::size_t i = 1; i < Res.size(); ++i) {
        if (!Sen[i - 1].Info.Present)
            continue;
        Res[i].Exists = true;
        if (Valid == fUndef)
            Valid = fGood;
    }
    CheckCalibration(Res, Sen);
}

void TRuleBas::AfterLoad()
{
    TRule::AfterLoad();
    CheckCalibration(Res, Sen);
}

void TRuleKein::Validate()
{
    TRuleCom::Validate();
    for (TResItem &item : Res) {
        TResNone &r = item.None;
        r.FmVal = NotAbove(r.Fmax, MeasPointLimit());
        // FeInv has the opposite sense of the other flags: true means exceeded. A NaN on either
        // side compares false and so does not fail the item.
        r.FeInv = r.Feff > MeasPointLimit2();
        // A limit of 0 switches the pulse rating off, so with Ttot 0 a Tp of 0.3 passes.
        r.TpVal = NotAbove(r.Tp, Limit.None.Ttot) || Limit.None.Ttot == 0.0;
    }
    const TResNone &sum = Res[0].None;
    if (!sum.FmVal || !sum.TpVal || sum.FeInv)
        Valid = fBad;
}

// Goes by the flags without asking for Valid; the first failure in the order peak, effective
// force, pulse gives the sentence, and with none the base class answers.
void TRuleCom::GetFailText(QString &text) const
{
    const TResNone &sum = Res[0].None;
    if (!sum.FmVal)
        text = PeakText();
    else if (sum.FeInv)
        text = EffectiveText();
    else if (sum.TpVal)
        TRuleForce::GetFailText(text);
    else
        text = PulseText();
}

void TRuleKfz::Validate()
{
    TRuleCom::Validate();
    for (TResItem &item : Res) {
        item.None.FmVal = NotAbove(item.None.Fmax, Limit.None.Fpeak);
        item.None.TpVal = true;
    }
    if (!Res[0].None.FmVal)
        Valid = fBad;
}

void TRuleApta::Validate()
{
    TRuleKfz::Validate();
    // Unlike the other ratings, a missing effective force or limit fails here.
    for (TResItem &item : Res)
        item.None.FeInv = !NotAbove(item.None.Feff, Limit.None.Feff) || std::isnan(item.None.Feff) ||
                          std::isnan(Limit.None.Feff);
    if (Res[0].None.FeInv)
        Valid = fBad;
}

void TRuleKomX::Validate()
{
    TRuleForce::Validate();
    for (TResItem &item : Res) {
        item.Kom.FmVal = NotAbove(item.Kom.Fmax, MeasPointLimit());
        item.Kom.FeVal = NotAbove(item.Kom.Feff, MeasPointLimit2());
    }
    const TResKom &sum = Res[0].Kom;
    if (!sum.FmVal || (Prop.Kom.Pruefart == 0 && !sum.FeVal))
        Valid = fBad;
}

void TRuleKomX::GetFailText(QString &text) const
{
    const TResKom &sum = Res[0].Kom;
    // Asked first because FeVal may be false without a bad verdict: the effective force counts
    // only when Pruefart is 0.
    if (Valid != fBad)
        TRuleForce::GetFailText(text);
    else if (!sum.FmVal)
        text = PeakText();
    else if (sum.FeVal)
        TRuleForce::GetFailText(text);
    else
        text = EffectiveText();
}

void TRuleTut::Validate()
{
    TRuleForce::Validate();
    const TLimitTut &l = Limit.Tut;
    for (TResItem &item : Res) {
        TResTut &r = item.Tut;
        r.FmVal = NotAbove(r.Fmax, MeasPointLimit());
        r.FsVal = NotAbove(r.Fstat, l.Fstat);
        r.FrVal = NotAbove(r.Frest, l.Frest);
        r.TdVal = NotAbove(r.Tdyn, l.Tdyn);
        r.TtVal = NotAbove(r.Ttot, l.Ttot);
    }
    // The hook lets a variant replace single ratings. It must run between the comparisons above,
    // which would overwrite its changes, and the verdict below, which reads them.
    ValidateTut();
    const TResTut &sum = Res[0].Tut;
    if (!sum.FmVal || !sum.FsVal || !sum.FrVal || !sum.TdVal || !sum.TtVal)
        Valid = fBad;
}

// Only the first failure is named, so a curve that breaks both the peak and the residual limit is
// reported as a peak.
void TRuleTut::GetFailText(QString &text) const
{
    const TResTut &sum = Res[0].Tut;
    if (Valid != fBad)
        TRuleForce::GetFailText(text);
    else if (!sum.FmVal)
        text = PeakText();
    else if (!sum.FsVal)
        text = StaticText();
    else if (!sum.TdVal)
        text = tr("Die maximal zulässige dynamische Dauer wurde überschritten.");
    else if (!sum.TtVal)
        text = PulseText();
    else if (!sum.FrVal)
        text = tr("Die maximal zulässige Restklemmkraft wurde überschritten.");
    else
        TRuleForce::GetFailText(text);
}

void TRuleTutX::ValidateTut()
{
    NotRated(Res, &TResTut::FrVal);
}

void TRuleTutG::ValidateTut()
{
    NotRated(Res, &TResTut::FrVal);
}

void TRuleTutJ::ValidateTut()
{
    NotRated(Res, &TResTut::FrVal);
}

void TRuleTutF::ValidateTut()
{
    NotRated(Res, &TResTut::FsVal);
}

void TRuleTutA::ValidateTut()
{
    NotRated(Res, &TResTut::FsVal);
}

// The residual force does not count here. Kind 0 leaves just peak and total time to rate; kind 2
// takes the dynamic time from MeasPointLimit2, which is a time here and not a force, and drops the
// total time. Other kinds keep the remaining ratings of TRuleTut::Validate.
void TRuleTutH::ValidateTut()
{
    const int kind = MeasKind();
    for (TResItem &item : Res) {
        TResTut &r = item.Tut;
        r.FrVal = true;
        if (kind == 0) {
            r.FsVal = true;
            r.TdVal = true;
        } else if (kind == 2) {
            r.TdVal = NotAbove(r.Tdyn, MeasPointLimit2());
            r.TtVal = true;
        }
    }
}

void TRuleAufz::Validate()
{
    TRuleForce::Validate();
    // Only item 1 is rated and can lower the verdict here; the summary item is not consulted, and
    // GetFailText reads item 1 as well.
    TResAufz &r = Res[1].Aufz;
    r.EVal = NotAbove(r.Energy, Limit.Aufz.Energy);
    r.FsVal = NotAbove(r.Fstat, Limit.Aufz.Fstat);
    if (!r.EVal || !r.FsVal)
        Valid = fBad;
}

void TRuleAufz::GetFailText(QString &text) const
{
    const TResAufz &r = Res[1].Aufz;
    if (Valid != fBad || (r.EVal && r.FsVal))
        TRuleForce::GetFailText(text);
    else if (!r.EVal)
        text = EnergyText();
    else
        text = StaticText();
}

void TRuleBahn::Validate()
{
    TRuleForce::Validate();
    bool bad = false;
    // The verdict gathers the failures of every item instead of reading the summary. Item 1 has
    // its own effective limit: with Feff1 300 and FeffA 200, its 250 is held against 300, but the
    // same 250 in item 2 against 200.
    for (std::size_t i = 0; i < Res.size(); ++i) {
        TResBahn &r = Res[i].Bahn;
        r.FmVal = Below(r.Fmax, Limit.Bahn.Fpeak);
        r.FeVal = Below(r.Feff, i == 1 ? Limit.Bahn.Feff1 : Limit.Bahn.FeffA);
        bad = bad || !r.FmVal || !r.FeVal;
    }
    if (bad)
        Valid = fBad;
}

void TRuleBahn::GetFailText(QString &text) const
{
    // Item 1 is asked beside the summary because it is rated against Feff1, the summary against
    // FeffA.
    if (!Res[0].Bahn.FmVal)
        text = PeakText();
    else if (Res[0].Bahn.FeVal && Res[1].Bahn.FeVal)
        TRuleForce::GetFailText(text);
    else
        text = EffectiveText();
}

void TRuleBaX::Validate()
{
    TRuleForce::Validate();
    for (TResItem &item : Res) {
        TResBax &r = item.Bax;
        r.FmVal = Below(r.Fmax, MeasPointLimit());
        r.TpVal = Below(r.Tp, Limit.Bax.Tpulse);
        r.EnVal = Below(r.Energy, Limit.Bax.Energy);
    }
    const TResBax &sum = Res[0].Bax;
    if (!sum.FmVal || !sum.TpVal || !sum.EnVal)
        Valid = fBad;
}

void TRuleBaX::GetFailText(QString &text) const
{
    const TResBax &sum = Res[0].Bax;
    if (!sum.FmVal)
        text = PeakText();
    else if (!sum.TpVal)
        text = PulseText();
    else if (sum.EnVal)
        TRuleForce::GetFailText(text);
    else
        text = EnergyText();
}
