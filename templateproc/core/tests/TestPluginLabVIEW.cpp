// A plug-in library of the run-time kind over the test format. It is its own engine: it reports itself
// as the module of "DSNewHandle" and "DSDisposeHandle", which keep a handle as a pointer cell and a block
// allocated with malloc. Each call is logged with its arguments ("<nil>" for a null handle pointer).
//
// "Read" of "fail:<code>:<source>" fills the error cluster with status true, that code and source;
// "quiet:<code>:<source>" fills it with status false; "Close" fills it as for "fail:9:Close" when the
// configuration holds "closefail". Built in variants: ZPT_ERRINFO exports "ErrInfo",
// ZPT_NO_ENGINE reports no module, ZPT_NOT_READY reports the status 42.

#include "templateproc/core/plugins/ZelPluginApi.h"
#include "templateproc/core/tests/TestPluginFormat.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

ZEL_PLUGIN_EXPORT void **DSNewHandle(std::size_t size)
{
    auto **handle = static_cast<void **>(std::malloc(sizeof(void *)));
    *handle = std::calloc(1, size);
    return handle;
}

ZEL_PLUGIN_EXPORT std::int32_t DSDisposeHandle(void **handle)
{
    std::free(*handle);
    std::free(handle);
    return 0;
}

namespace {

bool CloseFails = false;

QString Text(PLStringHandle argument)
{
    if (!argument)
        return QStringLiteral("<nil>");
    const TLStringBlock *block = **argument;
    return QString::fromLocal8Bit(reinterpret_cast<const char *>(block->Text), block->Len);
}

TLStringHandle NewText(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    auto handle = reinterpret_cast<TLStringHandle>(
        DSNewHandle(offsetof(TLStringBlock, Text) + std::size_t(bytes.size())));
    (*handle)->Len = std::int32_t(bytes.size());
    std::memcpy((*handle)->Text, bytes.constData(), std::size_t(bytes.size()));
    return handle;
}

// Fills the cluster for a read of "fail:<code>:<source>" or "quiet:<code>:<source>"; false for others.
bool Fail(const QString &expr, TLError *error)
{
    const QStringList parts = expr.split(QLatin1Char(':'));
    if (parts.size() != 3 || (parts[0] != QLatin1String("fail") && parts[0] != QLatin1String("quiet")))
        return false;
    error->Status = parts[0] == QLatin1String("fail");
    error->Code = parts[1].toInt();
    error->Source = NewText(parts[2]);
    return true;
}

} // namespace

ZEL_PLUGIN_EXPORT std::int32_t LVDLLStatus(char *errStr, std::int32_t errStrLen, void **module)
{
#ifdef ZPT_NOT_READY
    std::snprintf(errStr, std::size_t(errStrLen), "%s", "Bibliothek nicht bereit");
    (void)module;
    return 42;
#else
    std::snprintf(errStr, std::size_t(errStrLen), "%s", "");
#ifdef ZPT_NO_ENGINE
    *module = nullptr;
#else
    Dl_info self;
    dladdr(reinterpret_cast<void *>(&LVDLLStatus), &self);
    *module = dlopen(self.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
#endif
    return 0;
#endif
}

ZEL_PLUGIN_EXPORT ZelBool Supports(std::int32_t feature)
{
    return ZptFormat::Supports(feature);
}

ZEL_PLUGIN_EXPORT void Config(PLStringHandle data, TLError *)
{
    const QString config = data ? Text(data) : QString();
    CloseFails = config.contains(QLatin1String("closefail"));
    ZptFormat::Configure(config);
}

ZEL_PLUGIN_EXPORT ZelBool Open(PLStringHandle name, PLStringHandle fileName, TLError *)
{
    ZptFormat::Log(QStringLiteral("Open %1 %2").arg(Text(name), Text(fileName)));
    return ZptFormat::Open(Text(name), Text(fileName));
}

ZEL_PLUGIN_EXPORT void Close(TLError *error)
{
    ZptFormat::Log(QStringLiteral("Close"));
    ZptFormat::Close();
    if (CloseFails)
        Fail(QStringLiteral("fail:9:Close"), error);
}

ZEL_PLUGIN_EXPORT ZelBool Read(PLStringHandle expr, PLStringHandle value, TLError *error)
{
    ZptFormat::Log(QStringLiteral("Read ") + Text(expr));
    if (Fail(Text(expr), error))
        return false;
    QString text;
    if (!ZptFormat::Read(Text(expr), text))
        return false;
    *value = NewText(text);
    return true;
}

ZEL_PLUGIN_EXPORT ZelBool Import(PLStringHandle name, PLStringHandle fileName, PLStringHandle value,
                                 TLError *)
{
    ZptFormat::Log(QStringLiteral("Import %1 %2").arg(Text(name), Text(fileName)));
    QString xml;
    if (!ZptFormat::Import(Text(name), Text(fileName), xml))
        return false;
    *value = NewText(xml);
    return true;
}

ZEL_PLUGIN_EXPORT ZelBool CanExport(PLStringHandle fileName, TLError *)
{
    return ZptFormat::CanExport(Text(fileName));
}

ZEL_PLUGIN_EXPORT ZelBool Export(PLStringHandle value, PLStringHandle fileName, TLError *)
{
    ZptFormat::Log(QStringLiteral("Export ") + Text(fileName));
    return ZptFormat::Export(Text(value), Text(fileName));
}

#ifdef ZPT_ERRINFO
ZEL_PLUGIN_EXPORT void ErrInfo(const TLError *error, PLStringHandle info)
{
    TLStringHandle source = error->Source;
    *info = NewText(QStringLiteral("Testfehler %1 in %2").arg(error->Code).arg(Text(&source)));
}
#endif
