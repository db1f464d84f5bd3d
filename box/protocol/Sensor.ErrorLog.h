#pragma once

#include "foundation/diagnostics/ErrorLog.h"

// The error report with what a box failure adds: the window model that used the box, the slot
// when it is the reference box, the job, and the box's version.
class TSenErrorLog : public TErrorLog
{
public:
    using TErrorLog::TErrorLog;

protected:
    // For an ESensor: "Model", "Box" = "Reference" for the reference slot, "Job".
    void AddItemDetails(const std::exception *error) override;
    // For an ESensor with a version text: "Box" on the "Version" element.
    void AddVersionInfo(const std::exception *error) override;
};

// The measuring program's own report, which the start-up installs: it marks every entry made while
// debug flags are set ("Flags" = "TRUE" on the "Version" element).
class TQzErrorLog : public TSenErrorLog
{
public:
    using TSenErrorLog::TSenErrorLog;

protected:
    void AddVersionInfo(const std::exception *error) override;
};
