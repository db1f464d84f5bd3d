// A plug-in library of the plain kind over the test format; each call is logged with its arguments.

#include "templateproc/core/plugins/ZelPluginApi.h"
#include "templateproc/core/tests/TestPluginFormat.h"

#include <cstdlib>
#include <cstring>

namespace {

QString Text(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// An output string as the contract allocates it: with malloc, for the caller to free.
char16_t *Output(const QString &text)
{
    const std::size_t bytes = std::size_t(text.size() + 1) * sizeof(char16_t);
    auto *copy = static_cast<char16_t *>(std::malloc(bytes));
    std::memcpy(copy, text.utf16(), bytes);
    return copy;
}

} // namespace

ZEL_PLUGIN_EXPORT void Config(const char16_t *data)
{
    ZptFormat::Configure(Text(data));
}

ZEL_PLUGIN_EXPORT ZelBool Supports(std::int32_t feature)
{
    return ZptFormat::Supports(feature);
}

ZEL_PLUGIN_EXPORT ZelBool Open(const char16_t *name, const char16_t *fileName)
{
    ZptFormat::Log(QStringLiteral("Open %1 %2").arg(Text(name), Text(fileName)));
    return ZptFormat::Open(Text(name), Text(fileName));
}

ZEL_PLUGIN_EXPORT void Close()
{
    ZptFormat::Log(QStringLiteral("Close"));
    ZptFormat::Close();
}

ZEL_PLUGIN_EXPORT ZelBool Read(const char16_t *expr, char16_t **value)
{
    ZptFormat::Log(QStringLiteral("Read ") + Text(expr));
    QString text;
    if (ZptFormat::Read(Text(expr), text)) {
        *value = Output(text);
        return true;
    }
    // An answer of false with a value: the caller must free it and must not take it.
    *value = Output(QStringLiteral("nicht gelesen"));
    return false;
}

ZEL_PLUGIN_EXPORT ZelBool Import(const char16_t *name, const char16_t *fileName, char16_t **value)
{
    ZptFormat::Log(QStringLiteral("Import %1 %2").arg(Text(name), Text(fileName)));
    QString xml;
    if (!ZptFormat::Import(Text(name), Text(fileName), xml))
        return false;
    *value = Output(xml);
    return true;
}

ZEL_PLUGIN_EXPORT ZelBool CanExport(const char16_t *fileName)
{
    return ZptFormat::CanExport(Text(fileName));
}

ZEL_PLUGIN_EXPORT ZelBool Export(const char16_t *value, const char16_t *fileName)
{
    ZptFormat::Log(QStringLiteral("Export ") + Text(fileName));
    return ZptFormat::Export(Text(value), Text(fileName));
}
