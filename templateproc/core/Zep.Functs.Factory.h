#pragma once

#include "templateproc/core/Zep.Functs.Item.h"

namespace Functs {

// Creates the item of a function with its argument holder.
class TFunctFactory
{
public:
    // The item of the function's class; sequel of languages 1.0 and 2.0 is the 2.0 form. Not for fuNull
    // and fuLegacy, which have no item class.
    static TItemPtr GetFunction(TFunction funct, const QString &expr, const TExprFrame &frame);
};

} // namespace Functs
