/*
 * Keeps the one pointer to the running program's options, without owning them.
 */
#include "measurement/Measure.Options.h"

namespace {
const TMeasOptions *programOptions = nullptr;
} // namespace

const TMeasOptions *ProgramMeasOptions()
{
    return programOptions;
}

void SetProgramMeasOptions(const TMeasOptions *options)
{
    programOptions = options;
}
