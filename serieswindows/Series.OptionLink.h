#pragma once

#include "series/Series.Types.h"

// The options of the open series window as its options dialog reaches them. Main thread only.
class IOptionLink
{
public:
    virtual ~IOptionLink() = default;
    virtual void SetOptions(TROptions options) = 0;
    virtual TROptions GetOptions() const = 0;
};
