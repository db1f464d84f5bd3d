#pragma once

#include "templateproc/core/base/Zep.Types.h"

// What the walk over a template needs of the output of a run: whether errors are shown in place. The
// output itself (writing, printing, showing the result) implements it.
class TOutput
{
public:
    virtual ~TOutput() = default;
    virtual TShowError ShowError() const = 0;
};
