/*
 * Keeps the single hook that receives enumeration words naming no value; a scope object installs
 * and clears it, and Report tells the caller whether a hook took the word.
 */
#include "schema/Schema.EnumStrings.h"

#include "foundation/base/Assume.h"

namespace {
TSchemaEnumReport &Hook()
{
    static TSchemaEnumReport hook;
    return hook;
}
} // namespace

const TSchemaEnumReport &SchemaEnumDetail::ReportHook()
{
    return Hook();
}

bool SchemaEnumDetail::Report(const QString &text, const QString &tag)
{
    if (!Hook())
        return false;
    Hook()(text, tag);
    return true;
}

TSchemaEnumReportScope::TSchemaEnumReportScope(TSchemaEnumReport hook)
{
    Assume(!Hook()); // one schema factory at a time
    Hook() = std::move(hook);
}

TSchemaEnumReportScope::~TSchemaEnumReportScope()
{
    // From here on, unknown words raise the enumeration error again.
    Hook() = nullptr;
}

TEnumFindOptions TEnumFilterDefault::Options() const
{
    return TEnumFindOptions{efoDefaultEmpty, efoDefaultAny};
}
