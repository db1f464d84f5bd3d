/*
 * Holds the factory in a function-local static, ready even during static initialisation elsewhere.
 */
#include "templateproc/rules/Zep.Nested.h"

namespace {

TZepFactory &Factory()
{
    static TZepFactory factory;
    return factory;
}

} // namespace

void SetZepFactory(TZepFactory factory)
{
    Factory() = std::move(factory);
}

const TZepFactory &ZepFactory()
{
    return Factory();
}
