#pragma once

#include "templateproc/core/expr/Zep.Functs.Table.h"

namespace Functs {

// The built-in functions of languages 2.0 and 3.0: the item class and argument count of each.
class TFunctFactory
{
public:
    // One table for the process; sequel is the 2.0 form unless the source speaks 3.0. fuNull and fuLegacy
    // have no item class and no entry.
    static const TFunctTable &Builtins();
};

} // namespace Functs
