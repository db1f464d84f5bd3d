/*
 * Extends the error report along the class chain: each override runs its base first, then adds its
 * own values. Box values need an ESensor, found by dynamic_cast; the flags mark does not depend on
 * the error.
 */
#include "box/protocol/Sensor.ErrorLog.h"

#include "box/protocol/Sensor.Errors.h"
#include "foundation/base/DebugFlags.h"

void TSenErrorLog::AddItemDetails(const std::exception *error)
{
    TErrorLog::AddItemDetails(error);
    const auto *sensor = dynamic_cast<const ESensor *>(error);
    if (!sensor)
        return;
    AddItemValue(QStringLiteral("Model"), sensor->ModelName());
    // Any other slot adds nothing, so an entry without "Box" may still be a box failure.
    if (sensor->SensorNum() == snRef)
        AddItemValue(QStringLiteral("Box"), QStringLiteral("Reference"));
    if (sensor->Job() != jobNull)
        AddItemValue(QStringLiteral("Job"), JobName(sensor->Job()));
}

void TSenErrorLog::AddVersionInfo(const std::exception *error)
{
    TErrorLog::AddVersionInfo(error);
    if (const auto *sensor = dynamic_cast<const ESensor *>(error))
        AddVersionValue(QStringLiteral("Box"), sensor->Version());
}

void TQzErrorLog::AddVersionInfo(const std::exception *error)
{
    TSenErrorLog::AddVersionInfo(error);
    if (!(DebugFlags() == TDebugFlags()))
        AddVersionValue(QStringLiteral("Flags"), QStringLiteral("TRUE"));
}
