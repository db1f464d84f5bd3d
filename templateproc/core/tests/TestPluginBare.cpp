// Plug-in libraries that lack a required export. Built twice: with ZPT_SUPPORTS a library that answers
// "Supports" and reads every expression starting with "shared." but has neither "Config" nor "Open";
// without it a library that has "Config" and "Open" but no "Supports".

#include "templateproc/core/plugins/ZelPluginApi.h"

#include <cstdlib>
#include <cstring>

#ifdef ZPT_SUPPORTS

namespace {

bool StartsWith(const char16_t *text, const char16_t *prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (*text != *prefix)
            return false;
    return true;
}

} // namespace

ZEL_PLUGIN_EXPORT ZelBool Supports(std::int32_t)
{
    return true;
}

ZEL_PLUGIN_EXPORT ZelBool Read(const char16_t *expr, char16_t **value)
{
    if (!StartsWith(expr, u"shared."))
        return false;
    static const char16_t answer[] = u"ohne Konfiguration";
    *value = static_cast<char16_t *>(std::malloc(sizeof answer));
    std::memcpy(*value, answer, sizeof answer);
    return true;
}

#else

ZEL_PLUGIN_EXPORT void Config(const char16_t *)
{}

ZEL_PLUGIN_EXPORT ZelBool Open(const char16_t *, const char16_t *)
{
    return true;
}

#endif
