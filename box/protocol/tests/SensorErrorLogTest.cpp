/*
 * Checks what the error logs write about a failure of the sensor box. Record adds one exception to
 * a fresh log, saves it and loads the file again as XML, so the tests see what is really on disk;
 * Attribute then reads single values by path. The same helper serves TSenErrorLog and TQzErrorLog,
 * which share constructor, Add and Save.
 */
#include "box/protocol/Sensor.ErrorLog.h"

#include "box/protocol/Sensor.Errors.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/xml/XmlDom.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::exception_ptr BoxFailure()
{
    ESensor error(errNoResp, uint8_t(0));
    error.SetJob(jobKalib);
    error.SetModelName(QStringLiteral("TLiveModel"));
    error.SetSensorNum(snRef);
    error.SetVersion(QStringLiteral("OT3 1.04"));
    return std::make_exception_ptr(error);
}

// Demands exactly one matching node. Otherwise the text tells the count, such as "<0 nodes>", so a
// check for an empty attribute cannot pass just because the entry is missing.
QString Attribute(const TDomDocument &report, const QString &xpath, const QString &name)
{
    TEnumNodeList nodes(report.DocumentElement(), xpath);
    return nodes.Count() == 1 ? GetAttributeValue(nodes.Item(0), name)
                              : QStringLiteral("<%1 nodes>").arg(nodes.Count());
}

template <class Log>
std::unique_ptr<TDomDocument> Record(const QTemporaryDir &dir, const std::exception_ptr &error)
{
    const QString file = dir.filePath(QStringLiteral("Error.log"));
    Log log(QStringLiteral("Morvellant.Error"), file, 100);
    log.Add(error);
    log.Save();
    auto report = NewDomDocument(false);
    report->Load(file);
    return report;
}

} // namespace

TEST(SensorErrorLog, ABoxFailureAddsModelSlotJobAndBoxVersion)
{
    QTemporaryDir dir;
    const auto report = Record<TSenErrorLog>(dir, BoxFailure());
    EXPECT_EQ(Attribute(*report, QStringLiteral("/Log/Error"), QStringLiteral("Model")),
              QStringLiteral("TLiveModel"));
    // "Box" on the Error node is the slot's name; the attribute of the same name on the Version
    // node below is the box's version.
    EXPECT_EQ(Attribute(*report, QStringLiteral("/Log/Error"), QStringLiteral("Box")),
              QStringLiteral("Reference"));
    EXPECT_EQ(Attribute(*report, QStringLiteral("/Log/Error"), QStringLiteral("Job")), JobName(jobKalib));
    EXPECT_EQ(Attribute(*report, QStringLiteral("/Log/Error"), QStringLiteral("Class")),
              QStringLiteral("ESensor"));
    EXPECT_EQ(Attribute(*report, QStringLiteral("/Log/Error/Version"), QStringLiteral("Box")),
              QStringLiteral("OT3 1.04"));
}

TEST(SensorErrorLog, OtherFailuresAndTheMainSlotAddNothingOfTheBox)
{
    QTemporaryDir dir;
    // Still an ESensor, but with no setter called: model, slot, job and version must come out
    // empty, not as some default name.
    const auto report = Record<TSenErrorLog>(dir, std::make_exception_ptr(ESensor(errNoResp, uint8_t(0))));
    for (const char *name : {"Model", "Box", "Job"})
        EXPECT_TRUE(Attribute(*report, QStringLiteral("/Log/Error"), QString::fromLatin1(name)).isEmpty())
            << name;
    EXPECT_TRUE(Attribute(*report, QStringLiteral("/Log/Error/Version"), QStringLiteral("Box")).isEmpty());
}

TEST(SensorErrorLog, TheProgramsReportMarksEntriesMadeWithDebugFlags)
{
    QTemporaryDir plain;
    EXPECT_TRUE(Attribute(*Record<TQzErrorLog>(plain, BoxFailure()), QStringLiteral("/Log/Error/Version"),
                          QStringLiteral("Flags"))
                    .isEmpty());
    // The flags are program-wide, so they are set just for this one entry and cleared before the
    // checks.
    SetDebugFlags({debugVollständig});
    QTemporaryDir flagged;
    const auto report = Record<TQzErrorLog>(flagged, BoxFailure());
    SetDebugFlags({});
    EXPECT_EQ(Attribute(*report, QStringLiteral("/Log/Error/Version"), QStringLiteral("Flags")),
              QStringLiteral("TRUE"));
    EXPECT_EQ(Attribute(*report, QStringLiteral("/Log/Error/Version"), QStringLiteral("Box")),
              QStringLiteral("OT3 1.04"));
}
