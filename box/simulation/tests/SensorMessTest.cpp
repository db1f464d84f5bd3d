/*
 * Checks how XML force and travel profiles become sample arrays, and the cubic curve evaluation in
 * CubicBezier.h. Most tests build a small profile with Profile, run it through Compute and compare
 * the samples. Those that need the travel channel, a second calculation or the state after a
 * failure drive a TSensorMess themselves: load first, then CalcSignals with a rate, then read the
 * channels. Noise and random shares differ from run to run, so such samples are checked against
 * ranges instead of exact values.
 */
#include "box/simulation/CubicBezier.h"
#include "box/simulation/Sensor.Mess.h"
#include "foundation/base/Exceptions.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// At the default rate of 1000 Hz one millisecond is one sample, so a length gives the same count
// in either unit.
TSamples Compute(const QString &profile, double rate = 1000)
{
    TSensorMess mess;
    mess.LoadFromText(profile);
    mess.CalcSignals(rate);
    return mess.Kraft();
}

QString Profile(const char *channelContent, const char *rootAttributes = "", const char *channel = "Kraft")
{
    // The three-argument arg fills all places in one pass, so a percent sign inside the content is
    // not taken for a place. %2 occurs twice to keep the opening and closing tags alike.
    return QStringLiteral("<Verlauf %1><%2>%3</%2></Verlauf>")
        .arg(QString::fromUtf8(rootAttributes), QString::fromUtf8(channel),
             QString::fromUtf8(channelContent));
}

} // namespace

TEST(SensorMessProfiles, EmbeddedProfilesAreThere)
{
    const QString en81 = TSensorMess::EmbeddedProfile(QStringLiteral("EN81"));
    EXPECT_TRUE(en81.startsWith(QStringLiteral("<?xml")));
    EXPECT_TRUE(en81.contains(QStringLiteral("Stärke=\"60\"")));
    EXPECT_FALSE(TSensorMess::EmbeddedProfile(QStringLiteral("VERLAUF1")).isEmpty());
    // An unknown name gives an empty string, not an exception.
    EXPECT_TRUE(TSensorMess::EmbeddedProfile(QStringLiteral("EN82")).isEmpty());
}

TEST(SensorMessProfiles, Verlauf1At500Hertz)
{
    TSensorMess mess;
    mess.LoadFromText(TSensorMess::EmbeddedProfile(QStringLiteral("VERLAUF1")));
    mess.CalcSignals(500);
    const TSamples &force = mess.Kraft();
    // At 500 Hz, 200 ms of zero make 100 samples, the curve of 1000 to 1100 ms makes 500 to 550
    // and the final second 500, hence 1100 to 1150 in all.
    ASSERT_GE(force.size(), 1100u);
    ASSERT_LE(force.size(), 1150u);
    EXPECT_TRUE(std::all_of(force.begin(), force.begin() + 100, [](int16_t s) { return s == 0; }));
    const std::size_t curveEnd = force.size() - 500;
    // The curve starts at the level 0; the bisection's first sample lies a hair after the start.
    EXPECT_LT(force[100], 50);
    // The search leaves out the leading zeros and the final hold, so the peak has to come from the
    // curve itself.
    const int16_t peak = *std::max_element(force.begin() + 100, force.begin() + curveEnd);
    EXPECT_GT(peak, 2000);
    const int16_t last = force[curveEnd - 1];
    EXPECT_GE(last, 320);
    EXPECT_LE(last, 384);
    EXPECT_TRUE(std::all_of(force.begin() + curveEnd, force.end(), [last](int16_t s) { return s == last; }));
    EXPECT_TRUE(mess.Weg().empty());
}

TEST(SensorMessProfiles, En81At500HertzIsNoisyAndDecays)
{
    TSensorMess mess;
    mess.LoadFromText(TSensorMess::EmbeddedProfile(QStringLiteral("EN81")));
    mess.CalcSignals(500);
    // Copied, because the next CalcSignals on the same object computes the samples anew.
    const TSamples first = mess.Kraft();
    ASSERT_EQ(first.size(), 2300u);
    mess.CalcSignals(500);
    const TSamples second = mess.Kraft();
    ASSERT_EQ(second.size(), 2300u);
    EXPECT_NE(first, second);
    // The decay of the last 400 samples (time constant 50) ends near 0, within the noise.
    EXPECT_LT(std::abs(first.back()), 200);
    // Sample 1900 is the first of the last 400 (2300 - 400). Over 400 samples with time constant
    // 50 the level shrinks by e^-8, to less than a thousandth.
    EXPECT_GT(first[1900], first.back() + 1000);
}

TEST(SensorMessSegments, DeterministicSegmentsInSamples)
{
    struct Case
    {
        const char *name;
        const char *content;
        TSamples expected;
    };
    // A ramp spreads its difference over length minus one steps, (10 - 0) / 2 = 5, and a ramp of
    // one sample takes its start value. An approach covers 1/Tau of the remaining gap per sample:
    // from 0 towards 8 with Tau 2 it gives 4, 6, 7. A missing value continues the level left by
    // the segment before, also across a group's end.
    const Case cases[] = {
        {"constant continues the level", R"(<Diskret Wert="2"/><Konstant Länge="2"/>)", {2, 2, 2}},
        {"level starts at 0", R"(<Konstant Länge="2"/><Diskret/>)", {0, 0, 0}},
        {"ramp with both ends", R"(<Rampe Länge="3" Beginn="0" Ende="10"/>)", {0, 5, 10}},
        {"ramp without end is flat", R"(<Diskret Wert="4"/><Rampe Länge="3"/>)", {4, 4, 4, 4}},
        {"ramp of one sample", R"(<Rampe Länge="1" Beginn="7" Ende="9"/>)", {7}},
        {"approach", R"(<Ausgleich Länge="3" Beginn="0" Ende="8" Tau="2"/>)", {4, 6, 7}},
        {"approach with time constant 0", R"(<Ausgleich Länge="2" Beginn="0" Ende="8" Tau="0"/>)", {8, 8}},
        {"repetition",
         R"(<Wiederholung Anzahl="2"><Diskret Wert="1"/><Diskret Wert="3"/></Wiederholung>)",
         {1, 3, 1, 3}},
        {"repetition of none", R"(<Wiederholung Anzahl="0"><Diskret Wert="1"/></Wiederholung>)", {}},
        {"unknown elements group", R"(<Block><Diskret Wert="5"/><!-- x --></Block><Diskret/>)", {5, 5}},
        {"halves round to even", R"(<Diskret Wert="2.5"/><Diskret Wert="3.5"/>)", {2, 4}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Compute(Profile(c.content)), c.expected) << c.name;
}

TEST(SensorMessSegments, ScalesOfLengthsAndValues)
{
    // On the root, Skalar stretches lengths (2 becomes 4) and leaves values alone.
    EXPECT_EQ(Compute(Profile(R"(<Konstant Länge="2" Wert="3"/>)", R"(Skalar="2")")), TSamples(4, 3));
    // Zeit turns lengths into milliseconds: 2 ms at 1500 Hz are 3 samples.
    EXPECT_EQ(Compute(Profile(R"(<Konstant Länge="2" Wert="3"/>)", R"(Zeit="true")"), 1500), TSamples(3, 3));
    // On the channel, Skalar multiplies values. Newton converts to sixteenths of a newton, so 3 *
    // 16 * 2 = 96.
    EXPECT_EQ(Compute(Profile(R"(<Diskret Wert="3"/>)")
                          .replace(QStringLiteral("<Kraft>"),
                                   QStringLiteral("<Kraft Newton=\"TRUE\" Skalar=\"2\">"))),
              TSamples{96});

    // The root's name does not matter, and of two channels with the same name the first counts.
    // Faktor applies before rounding: 1.5 * 10 is 15, while rounding first would give 20.
    TSensorMess mess;
    mess.LoadFromText(
        QStringLiteral(R"(<V><Weg Faktor="10"><Diskret Wert="1.5"/></Weg><Kraft><Diskret Wert="1"/></Kraft>
                                        <Kraft><Diskret Wert="9"/></Kraft></V>)"));
    mess.CalcSignals(1000);
    EXPECT_EQ(mess.Weg(), TSamples{15});
    EXPECT_EQ(mess.Kraft(), TSamples{1});
}

TEST(SensorMessSegments, NumbersAreReadInTheMachineFormat)
{
    // The default locale is shared by the whole process, so it is put back before the comparison.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TSamples samples = Compute(Profile(R"(<Diskret Wert="2.25"/><Diskret Wert="2,25"/>)"));
    QLocale::setDefault(before);
    // "2,25" is no number in the machine format: the level (2) continues.
    EXPECT_EQ(samples, (TSamples{2, 2}));
}

TEST(SensorMessSegments, RandomSharesStayInTheirRange)
{
    for (int i = 0; i < 20; ++i) {
        // The number after the plus sign is the width of a random share added to the base:
        // "-150+50" lies between -150 and -100. A share that is no number adds nothing.
        const TSamples s =
            Compute(Profile(R"(<Diskret Wert="20+4"/><Diskret Wert="-150+50"/><Diskret Wert="5+x"/>)"));
        ASSERT_EQ(s.size(), 3u);
        EXPECT_GE(s[0], 20);
        EXPECT_LE(s[0], 24);
        EXPECT_GE(s[1], -150);
        EXPECT_LE(s[1], -100);
        EXPECT_EQ(s[2], 5);
    }
}

TEST(SensorMessSegments, CurvesFollowTheirControlPoints)
{
    const TSamples straight = Compute(Profile(R"(<Kurve Länge="1000" Beginn="0" Ende="999"/>)"));
    ASSERT_EQ(straight.size(), 1000u);
    for (std::size_t i = 0; i < straight.size(); ++i)
        ASSERT_LE(std::abs(straight[i] - static_cast<int>(i)), 1) << i;

    const TSamples bent =
        Compute(Profile(R"(<Kurve Länge="101" Beginn="0" Ende="0"><Punkt Pos="0" Wert="400"/>
                                              <Punkt Pos="100" Wert="400"/></Kurve>)"));
    ASSERT_EQ(bent.size(), 101u);
    EXPECT_LE(std::abs(bent.front()), 1);
    // With the values 0, 400, 400, 0 the middle of the curve is 3/8 * 400 + 3/8 * 400 = 300.
    EXPECT_NEAR(bent[50], 300, 2);
    // Near its end the curve hardly moves in position while its value falls steeply: a position
    // error of 0.03 samples already changes the value by about 12.
    EXPECT_LE(std::abs(bent.back()), 12);
}

TEST(SensorMessSegments, NoiseWithAndWithoutFilter)
{
    const TSamples raw =
        Compute(Profile(R"(<Rauschen Stärke="10" Tau="0"><Konstant Länge="500" Wert="100"/></Rauschen>)"));
    ASSERT_EQ(raw.size(), 500u);
    const auto [lo, hi] = std::minmax_element(raw.begin(), raw.end());
    // A strength of 10 is the full width of the noise, 5 to each side of the level 100.
    EXPECT_GE(*lo, 95);
    EXPECT_LE(*hi, 105);
    // The spread shows that noise was added at all; a constant 100 would pass both limits above.
    EXPECT_GT(*hi - *lo, 5);
}

TEST(SensorMessFailures, OutOfRangeSamplesRaiseAndKeepWhatCameBefore)
{
    TSensorMess mess;
    mess.LoadFromText(Profile(R"(<Diskret Wert="1"/><Diskret Wert="40000"/>)"));
    // 40000 exceeds the 32767 a 16-bit sample can hold. The sample computed before it stays
    // readable.
    EXPECT_THROW(mess.CalcSignals(1000), ERangeError);
    EXPECT_EQ(mess.Kraft(), TSamples{1});

    // Broken XML raises nothing but replaces the profile loaded before, so no old samples remain.
    mess.LoadFromText(QStringLiteral("<Verlauf><Kraft>"));
    mess.CalcSignals(1000);
    EXPECT_TRUE(mess.Kraft().empty());

    QTemporaryDir dir;
    // A missing file likewise counts as an empty profile.
    mess.LoadFromFile(dir.filePath(QStringLiteral("missing.xml")));
    mess.CalcSignals(1000);
    EXPECT_TRUE(mess.Kraft().empty());
}

TEST(SensorMessFailures, AProfileWhoseEntitiesStandForTooMuchIsNoProfile)
{
    // Each sample's value refers to an entity of a thousand characters, "0...02".
    const auto profile = [](int samples) {
        return QStringLiteral("<!DOCTYPE Verlauf [<!ENTITY zwei '%1'>]><Verlauf><Kraft>%2</Kraft></Verlauf>")
            .arg(QString(999, QLatin1Char('0')) + QLatin1Char('2'),
                 QStringLiteral("<Diskret Wert=\"&zwei;\"/>").repeated(samples));
    };
    // Entities as such are allowed: three references expand to 3000 characters, and the leading
    // zeros still read as 2.
    EXPECT_EQ(Compute(profile(3)), TSamples(3, 2));
    // 44 kilobytes that stand for two million characters are refused as a whole.
    EXPECT_TRUE(Compute(profile(2000)).empty());
}

// A channel holds at most what a box stores of one measurement, 65535 samples, however the profile
// asks for more: one long segment, lengths in milliseconds at a high rate, or repetitions.
TEST(SensorMessFailures, AChannelLongerThanABoxStoresIsRefused)
{
    const struct
    {
        const char *name;
        QString profile;
        // Samples left after the exception. A segment that does not fit is refused before it adds
        // any sample, while repetitions fill the channel one by one up to 65535. In the
        // milliseconds case 40000 ms at 2000 Hz would be 80000 samples, so nothing is kept.
        std::size_t kept;
    } cases[] = {
        {"constant", Profile(R"(<Diskret Wert="1"/><Konstant Länge="100000"/>)"), 1},
        {"ramp", Profile(R"(<Rampe Länge="65535"/><Rampe Länge="1" Beginn="3"/>)"), 65535},
        {"milliseconds", Profile(R"(<Kurve Länge="40000"/>)", "Zeit=\"true\""), 0},
        {"repeated", Profile(R"(<Wiederholung Anzahl="70000"><Diskret Wert="2"/></Wiederholung>)"), 65535},
        {"travel", Profile(R"(<Ausgleich Länge="70000" Ende="5"/>)", "", "Weg"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TSensorMess mess;
        mess.LoadFromText(c.profile);
        EXPECT_THROW(mess.CalcSignals(2000), ERangeError);
        // Each profile here has just one channel, so the sum is that channel's size whichever it
        // is.
        EXPECT_EQ(mess.Kraft().size() + mess.Weg().size(), c.kept);
    }
    // Up to the limit a profile computes.
    EXPECT_EQ(Compute(Profile(R"(<Konstant Länge="65534"/><Diskret Wert="4"/>)")).size(), 65535u);
}

TEST(SensorMessForce, DividedForceTruncatesTowardsZero)
{
    TSensorMess mess;
    mess.LoadFromText(Profile(R"(<Diskret Wert="-17"/><Diskret Wert="31"/><Diskret Wert="32"/>)"));
    mess.CalcSignals(1000);
    // RKraft divides by 16: -17 gives -1, where rounding down would give -2, and 31 gives 1, where
    // rounding to nearest would give 2.
    EXPECT_EQ(mess.RKraft(), (TSamples{-1, 1, 2}));
}

TEST(CubicBezierCurve, EndsAndStraightLine)
{
    TCubicBezier curve;
    // Inner points lying on the end points make the curve a straight line, Y = 2 * X.
    curve.SetPoints({0, 0}, {0, 0}, {10, 20}, {10, 20});
    EXPECT_FLOAT_EQ(curve.Bezier(0).Y, 0);
    EXPECT_FLOAT_EQ(curve.Bezier(1).Y, 20);
    // Bezier takes the curve parameter from 0 to 1, Value a position on the X axis: at X = 5 the
    // line stands at 10.
    EXPECT_NEAR(curve.Value(5, 0.001f), 10, 0.05);
}
