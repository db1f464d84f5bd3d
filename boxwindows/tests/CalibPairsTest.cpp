// Rating of calibration pairs, the next calibration date and the certificate template.
#include "boxwindows/Calib.Pairs.h"

#include <gtest/gtest.h>

// Feeds fixed inputs to the rating of calibration pairs, the next calibration date and the choice
// of the certificate template, and compares the results with literal values. The three tests share
// no state. A pair is judged by its deviation from the reference, first as an absolute force and
// then as a percentage, and one of the two being small enough makes it good.
TEST(CalibPairs, APairIsGoodWithinTheToleranceOrThreePercent)
{
    struct Case
    {
        TRichtlinie standard;
        double soll, ist;
        bool valid;
        const char *percent;
    };
    // The bounds are inclusive: 103.0 against 100.0 is off by exactly 3 N and passes, 103.1 fails
    // both ways. 514.9 against 500.0 passes on 2.98 % alone, and 102.5 against 100.0 lbf on 2.5 %.
    const Case cases[] = {
        {richtKom, 100.0, 103.1, false, "3.1 %"},
        {richtKom, 100.0, 102.9, true, "2.9 %"},
        {richtKom, 100.0, 103.0, true, "3 %"},
        {richtKom, 500.0, 514.9, true, "3 %"}, // 14.9 N but within 3 %
        {richtKom, 500.0, 515.6, false, "3.1 %"},
        {richtKom, 0.0, 2.9, true, "--"}, // no percentage for a reference of 0
        {richtKom, 0.0, -3.1, false, "--"},
        {richtKom, 100.04, 103.04, true, "3 %"}, // rounded to the shown decimal first
        {richtApta, 10.0, 11.0, true, "10 %"},   // 1.0 lbf
        {richtApta, 10.0, 11.1, false, "11 %"},
        {richtApta, 100.0, 102.5, true, "2.5 %"},
    };
    // The texts in the test's number format (the program's locale gives the decimal comma).
    for (const Case &c : cases) {
        const TCalibPair pair(c.standard, 2000, c.soll, c.ist);
        EXPECT_EQ(pair.Valid(), c.valid) << c.soll << " " << c.ist;
        EXPECT_EQ(pair.PercentText(), QString::fromUtf8(c.percent)) << c.soll << " " << c.ist;
        EXPECT_EQ(pair.RatingText(), c.valid ? QStringLiteral("ok") : QStringLiteral("not ok"));
    }
    const TCalibPair pair(richtKom, 2000, 100.0, 103.1);
    EXPECT_EQ(pair.DiffText(), QStringLiteral("3.1 N"));
    EXPECT_EQ(pair.SollText(), QStringLiteral("100 N"));
}

TEST(CalibPairs, TheNextCalibrationIsAYearOnOnTheFirstOfAMonth)
{
    const struct
    {
        // The switch is at the 20th: 19 March 2026 gives 1 March 2027, 20 March gives 1 April
        // 2027. From 20 December the step also crosses into the year after next. 31 January and 29
        // February check that days missing in the target month do no harm.
        QDate today, next;
    } rows[] = {
        {QDate(2026, 3, 19), QDate(2027, 3, 1)},   {QDate(2026, 3, 20), QDate(2027, 4, 1)},
        {QDate(2026, 12, 19), QDate(2027, 12, 1)}, {QDate(2026, 12, 20), QDate(2028, 1, 1)},
        {QDate(2026, 1, 31), QDate(2027, 2, 1)},   {QDate(2028, 2, 29), QDate(2029, 3, 1)},
    };
    for (const auto &row : rows)
        EXPECT_EQ(NextCalibrationDate(row.today), row.next) << row.today.toString(Qt::ISODate).toStdString();
}

TEST(CalibPairs, TheCertificateTemplateFallsBackToTheGermanOne)
{
    const QString folder = QStringLiteral("/opt/morvellant");
    // A template chosen by the user wins over folder and language and comes back exactly as given.
    EXPECT_EQ(CertificateTemplate(QStringLiteral("/home/a/mein.htm"), folder, QStringLiteral("en")),
              QStringLiteral("/home/a/mein.htm"));
    EXPECT_EQ(CertificateTemplate({}, folder, QStringLiteral("de")),
              folder + QStringLiteral("/Examples/Kalibrierung.htm"));
    EXPECT_EQ(CertificateTemplate({}, folder, QStringLiteral("en")),
              folder + QStringLiteral("/Examples/Calibration.htm"));
    EXPECT_EQ(CertificateTemplate({}, folder, QStringLiteral("fr")),
              folder + QStringLiteral("/Examples/Etalonnage.htm"));
    EXPECT_EQ(CertificateTemplate({}, folder, QStringLiteral("it")),
              folder + QStringLiteral("/Examples/Kalibrierung.htm"))
        << "never the examples folder itself";
}
