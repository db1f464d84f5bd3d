/*
 * Starts the sensor traffic log through its factory and checks what reaches the log file and what
 * the viewer is offered. CreateLog installs the handler that TLogger writes to, and CloseLog
 * removes it again. Factory, type names and debug flags are program-wide, so the fixture saves or
 * resets them around each test. The text reaches the file with a delay, so the tests poll for an
 * expected line before they judge the rest.
 */
#include "box/protocol/Sensor.LogFactory.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/Global.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "testsupport/WaitFor.h"

namespace {

// The program-wide names of the traffic log's types, which a started log renames, as they were before.
class TTypeNames
{
public:
    // Must run before a log is started, or it would save the new names instead.
    TTypeNames()
    {
        for (int i = 0; i < TEnumInfo<TLogType>::DeclaredCount; ++i)
            FNames << TLogTypeStrings::AsString(TLogType(i));
    }
    ~TTypeNames()
    {
        for (int i = 0; i < TEnumInfo<TLogType>::DeclaredCount; ++i)
            TLogTypeStrings::List().Rename(TLogType(i), FNames[i]);
    }
    // A copy would write the names back a second time, at the end of its own life.
    TTypeNames(const TTypeNames &) = delete;
    TTypeNames &operator=(const TTypeNames &) = delete;

private:
    QStringList FNames;
};

class SensorLogFactory : public testing::Test
{
protected:
    SensorLogFactory() : path(QDir(CommonDataFolder()).filePath(QStringLiteral("Sensor.txt")))
    {
        QDir().mkpath(CommonDataFolder());
        // Lines of an earlier test must not be taken for new ones.
        QFile::remove(path);
    }
    ~SensorLogFactory() override
    {
        // Closing comes first. The members are destroyed after this body, so the type names are
        // put back when no log of this test is open any more.
        factory.CloseLog();
        SetDebugFlags(flags);
    }

    QStringList Lines() const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Three bytes, as many as a UTF-8 byte order mark takes, stand before the header text.
        // Empty lines are dropped, so line counts in the tests cover lines with text only.
        QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n"));
        lines.removeAll(QString());
        return lines;
    }
    // A file that cannot be opened yet reads as no lines, so waiting simply goes on.
    bool WaitForLine(const QString &text) const
    {
        return WaitFor([&] { return !Lines().filter(text).isEmpty(); });
    }

    TTypeNames names;
    const TDebugFlags flags = DebugFlags();
    TLogFactorySensor &factory = TLogFactorySensor::Instance();
    const QString path;
};

TSegment Order()
{
    TSegment segment;
    segment.Job = RequestLetter(jobAuftrag);
    segment.Len = 1;
    segment.Dat[0] = uint8_t(cmNewMeas);
    return segment;
}

} // namespace

TEST_F(SensorLogFactory, ATextLogHasItsHeaderAndTheDirectionMarksInAnEightWideTypeColumn)
{
    EXPECT_EQ(factory.HandlerName(), QStringLiteral("Sensor-Logger"));
    EXPECT_FALSE(factory.ActiveLog());
    factory.CreateLog(targTextFile, true);
    EXPECT_TRUE(factory.ActiveLog());
    EXPECT_EQ(TLogger::Handler()->Header.Name, QStringLiteral("QZ.Sensor"));
    TLogger::Output(Order());
    ASSERT_TRUE(WaitForLine(QStringLiteral("Auftrag NewMeas")));
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Sensor-Protokoll"));
    EXPECT_EQ(lines[1], QStringLiteral("Morvellant Sensor Kommunikation"));
    EXPECT_FALSE(lines[2].isEmpty());
    // "==>" and five spaces fill the eight-wide type column; the text follows directly.
    EXPECT_TRUE(lines[3].contains(QRegularExpression(QStringLiteral("^[0-9.]+ ==>     Auftrag NewMeas$"))))
        << lines[3].toStdString();
    factory.CloseLog();
    EXPECT_FALSE(factory.ActiveLog());
    EXPECT_FALSE(TLogger::Handler());
}

TEST_F(SensorLogFactory, OnlyFullDebuggingLogsLoginsRawBytesAndTickerTimes)
{
    const TLogTypes hidden{ltLogin, ltLogout, ltInput, ltOutput, ltCancel, ltTickerTime, ltInfo};
    // Without full debugging comes first, so no "Slot-1" line of the other run can be in the file
    // when their absence is checked.
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full);
        TDebugFlags debug = flags;
        if (full)
            debug.include(debugVollständig);
        else
            debug.exclude(debugVollständig);
        SetDebugFlags(debug);
        factory.CreateLog(targTextFile, true);
        const TLogTypes types = TLogger::Handler()->LogTypes();
        // The two checks together demand all or nothing: a log with only some of the hidden types
        // fails one of them in either run.
        EXPECT_EQ((types * hidden) == hidden, full);
        EXPECT_EQ((types * hidden) == TLogTypes(), !full);
        EXPECT_TRUE(types.contains(ltTransmit));
        TLogger::Login(QStringLiteral("Slot-1"), ltMeasure, 0);
        TLogger::Logout(QStringLiteral("Slot-1"), 0);
        // Written last as a marker. Once it is in the file, the login lines before it would be
        // there too, so their absence means something.
        TLogger::Message(QStringLiteral("Ende"));
        ASSERT_TRUE(WaitForLine(QStringLiteral("Ende")));
        EXPECT_EQ(Lines().filter(QStringLiteral("Slot-1")).isEmpty(), !full);
        factory.CloseLog();
    }
}

TEST_F(SensorLogFactory, TheViewerOffersSwitchesAndSectionsAndAStartAgainAddsNoTexts)
{
    factory.CreateLog(targLogFile, true);
    const auto extras = TLogNames<SensorLog::TLogSwitch>::List().Extras().size();
    EXPECT_EQ(extras, 23);
    // Started again without a CloseLog between. The name lists are shared by the whole program,
    // and a second registration would raise the counts.
    factory.CreateLog(targLogFile, true);
    EXPECT_EQ(TLogNames<SensorLog::TLogSwitch>::List().Extras().size(), extras);
    EXPECT_EQ(TLogNames<TLoginType>::List().Extras().size(), 16);

    TAgentProps agents;
    ASSERT_TRUE(TLogger::Handler()->Properties());
    EXPECT_EQ(TLogger::Handler()->Properties()->GetAgentProps(agents), mtSections);
    EXPECT_EQ(agents.SwitchAgent.PanelName, QStringLiteral("Umfang"));
    // Bit mask of the switches that are on at first: 14 = 0x0E is bits 1 to 3.
    EXPECT_EQ(agents.SwitchAgent.InitKeys, 14u);
    ASSERT_EQ(agents.SwitchAgent.SubKeys.size(), 2u);
    // Bits 1 and 2 are the masters of bits 3 to 5 (0x38); in the second pair bit 8 is the master
    // of bit 9.
    EXPECT_EQ(agents.SwitchAgent.SubKeys[0].MasterKeys, 0x06u);
    EXPECT_EQ(agents.SwitchAgent.SubKeys[0].SlaveKeys, 0x38u);
    EXPECT_TRUE(agents.SwitchAgent.SubKeys[0].IsDetail);
    EXPECT_EQ(agents.SwitchAgent.SubKeys[1].MasterKeys, 0x100u);
    EXPECT_EQ(agents.SwitchAgent.SubKeys[1].SlaveKeys, 0x200u);
    EXPECT_FALSE(agents.SwitchAgent.SubKeys[1].IsDetail);
    ASSERT_EQ(agents.SwitchTypes.size(), 13u);
    EXPECT_EQ(agents.SwitchTypes[1], 1u << ltTransmit);
    // One switch may stand for several log types, each given as a bit at the type's own number.
    EXPECT_EQ(agents.SwitchTypes[7], (1u << ltInput) | (1u << ltCancel));
    EXPECT_EQ(agents.FlagAgent.PanelName, QStringLiteral("Abschnitte"));
    EXPECT_EQ(agents.FlagAgent.InitKeys, 3u);
    EXPECT_TRUE(agents.FlagAgent.SubKeys.empty());
    EXPECT_TRUE(agents.OnToStream);
    // Shows that the started log has renamed the program-wide types, which TTypeNames undoes
    // afterwards.
    EXPECT_EQ(TLogTypeStrings::AsString(ltInCount), QStringLiteral("Read "));
}
