// Configuration files: what is written, what is read back, and what is refused.
#include "boxwindows/Config.File.h"
#include "foundation/base/Exceptions.h"
#include "foundation/registry/IniFilesX.h"
#include "measurement/Sensor.Rules.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A full set of values that come through the file without loss. Forces are in sixteenths of a
// newton, so 16100 stands for 1006.25 N. Four of the five points count, one limit is not set and
// the sensor's version letter is 0, which gives the round trip its special cases.
TParams Settings()
{
    TParams p;
    p.Richtlinie = richtKom;
    p.MeasKind = 2;
    p.RowMode = rTriple;
    p.DisplayMux = true;
    p.BoxID = {272, 'C', 3, 1201};
    p.SenID = {99, 0, 2, 2000};
    p.Calib.Count = 4;
    p.Calib.Raw = {0, 10000, 20000, 30000, 0};
    p.Calib.Force = {0, 8000, 16100, 24000, 0};
    p.Calib.Vorlast = 40;
    p.Calib.NoTara = true;
    p.CalTime = 12;
    p.Stiffness = 25.125;
    p.MessKonf = {1, 2, 3, 1};
    p.Grenzen = {10, 20.5, 100, TRuleLimits::NotSet(), 200};
    p.Zeiten = {2, 0.5, 1, 0.25};
    p.EpromVers = TParams::EpromThreePoints;
    p.EditFlags = {true, false};
    p.Shutdown = {true, 120};
    p.SaveMode = {false, true};
    p.MeasCount = 77;
    p.Compress = true;
    p.RpmScal = 2.5;
    p.SpiOut = true;
    p.SpiScal = 1;
    return p;
}

// Saves into an ini object without a file name, so the tests can change single values before
// loading.
TIniFileX Saved(const TParams &params)
{
    TIniFileX ini;
    TConfigFile::Save(params, false, ini);
    return ini;
}

class ConfigFileTest : public testing::Test
{
protected:
    // The driver of the older model. Load takes it because some ranges depend on the model, such
    // as the last rate code.
    std::unique_ptr<TSensorParam> older = TSensorParam::CreateParam(btOTR2);
};
} // namespace

TEST_F(ConfigFileTest, WhatIsSavedLoadsBackExceptTheMeasurementCount)
{
    const TParams saved = Settings();
    // The base and the file disagree on the count, 5 against 77, so the result shows which of them
    // was used.
    TParams base;
    base.MeasCount = 5;
    TParams loaded = TConfigFile::Load(Saved(saved), base, *older);
    EXPECT_EQ(loaded.MeasCount, 5) << "the box's count is never replaced by a file's";
    // The count is checked above and now evened out, so that it plays no part in the comparison.
    loaded.MeasCount = saved.MeasCount;
    // The box records follow from the user's values when the configuration is written.
    loaded.Limits = saved.Limits;
    loaded.Timings = saved.Timings;
    EXPECT_EQ(Differences(loaded, saved), QStringList());

    const TIniFileX ini = Saved(saved);
    // An unset limit is written as a key with an empty value. The default "x" below would show up
    // if the key were missing, so the two cases stay apart.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Limits"), QStringLiteral("Limit2")));
    EXPECT_TRUE(
        ini.ReadString(QStringLiteral("Limits"), QStringLiteral("Limit2"), QStringLiteral("x")).isEmpty())
        << "a limit not set";
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Sensor"), QStringLiteral("Raw5"))) << "beyond the points";
    // A version letter of 0 is written as a dash.
    EXPECT_EQ(ini.ReadString(QStringLiteral("SensorID"), QStringLiteral("SVers"), QString()),
              QStringLiteral("-"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sensor"), QStringLiteral("Force3"), QString()),
              QStringLiteral("1006.25"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Blue")));
}

TEST_F(ConfigFileTest, AnOlderFileIsReadWithoutBeingWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alt.ini"));
    const QByteArray content = "[Standard]\r\nRule=1\r\n\r\n[Cal]\r\nRaw1=0\r\nForce1=0\r\nRaw2=8000\r\n"
                               "Force2=500\r\nRaw3=16000\r\nForce3=1000\r\nNoTara=True\r\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closed before the time stamp is taken, so that buffered bytes are on disk and cannot change
    // the stamp later.
    file.close();
    const QDateTime stamp = QFileInfo(path).lastModified();

    // The ini object is a temporary that ends with this statement, so a write on its destruction
    // would also be caught by the checks below. The points stand in the section Cal here, while a
    // file saved now has them in Sensor.
    const TParams loaded = TConfigFile::Load(TIniFileX(path), TParams(), *older);
    EXPECT_EQ(loaded.Calib.Count, 3);
    EXPECT_EQ(loaded.Calib.Raw[2], 16000);
    EXPECT_EQ(loaded.Calib.Force[2], 16000) << "1000 N in sixteenths";
    EXPECT_TRUE(loaded.Calib.NoTara);

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content) << "the user's file stays as it was";
    EXPECT_EQ(QFileInfo(path).lastModified(), stamp);
}

TEST_F(ConfigFileTest, ValuesOutsideTheirRangeAreRefusedAndNothingIsTaken)
{
    struct Case
    {
        const char *section, *key, *value;
        // Text that cannot be read as the field's kind gives EConvertError: a word or 1.5 for a
        // whole number, two letters for one, or nan. A readable number beyond its limits gives
        // ERangeError, such as 65536, one more than 16 bits hold.
        bool convert; // EConvertError rather than ERangeError
    };
    const Case cases[] = {
        {"Standard", "Rule", "4", false},  // a reserved ordinal
        {"Standard", "Rule", "35", false}, // no standard
        {"Standard", "Rule", "200", false},
        {"Standard", "Rule", "Kfz", true},
        {"Standard", "Mode", "8", false},
        {"Limits", "Trigger", "2000.5", false},
        {"Limits", "Limit1", "-1", false},
        {"Limits", "Period", "61", false},
        {"Limits", "CalTime", "201", false},
        {"Limits", "Pulse", "nan", true},
        {"BoxID", "IdNr", "65536", false},
        {"BoxID", "Vers", "AB", true},
        {"SensorID", "SRev", "1.5", true},
        {"Extended", "Timer", "5", false},
        {"Extended", "SpiScal", "4", false},
        {"Extended", "EpromVers", "2", false},
        {"Sensor", "Raw2", "40000", false},
        {"Sensor", "Force2", "-2001", false},
        {"Sensor", "Rate", "4", false}, // the older model's last rate code is 3
        {"Sensor", "Interleave", "16", false},
        {"Sensor", "Stiffness", "5000", false}, // beyond the box's digits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + c.value);
        // Each case starts from a complete valid file and changes one value, so a refusal can only
        // come from that value.
        TIniFileX ini = Saved(Settings());
        ini.WriteString(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                        QString::fromLatin1(c.value));
        try {
            TConfigFile::Load(ini, TParams(), *older);
            // Reached only if Load did not throw. The failure is recorded and the loop goes on
            // with the next case.
            ADD_FAILURE() << "taken";
        } catch (const EConvertError &error) {
            EXPECT_TRUE(c.convert) << error.message().toStdString();
            // A conversion error has to name the key, so the user can find the entry; a range
            // error need only have some text.
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.key)));
        } catch (const ERangeError &error) {
            EXPECT_FALSE(c.convert) << error.message().toStdString();
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
}

TEST_F(ConfigFileTest, AFileNamesOnlyWhatItHasAndThePointListEndsAtTheFirstGap)
{
    TIniFileX ini;
    ini.WriteString(QStringLiteral("Sensor"), QStringLiteral("Raw1"), QStringLiteral("0"));
    ini.WriteString(QStringLiteral("Sensor"), QStringLiteral("Force1"), QStringLiteral("0"));
    ini.WriteString(QStringLiteral("Sensor"), QStringLiteral("Raw2"), QStringLiteral("9000"));
    // Point 2 has a raw value but no force, so the list ends after point 1 and this force of point
    // 3 is not reached.
    ini.WriteString(QStringLiteral("Sensor"), QStringLiteral("Force3"), QStringLiteral("900"));
    const TParams base = Settings();
    const TParams loaded = TConfigFile::Load(ini, base, *older);
    // The base has four points, yet none of them fills the gap: a point list in the file replaces
    // the base's as a whole. Values the file does not mention, such as the standard or the
    // sensor's ID, come from the base.
    EXPECT_EQ(loaded.Calib.Count, 1) << "point 2 has no force";
    EXPECT_EQ(loaded.Richtlinie, base.Richtlinie);
    EXPECT_EQ(loaded.SenID, base.SenID);
    EXPECT_TRUE(SameItem(loaded.Grenzen, base.Grenzen));
}
