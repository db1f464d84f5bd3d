// Module files and version texts come from outside: reading a version from any bytes must neither
// crash nor read outside the file, and a version text gives its fields or the range error only.
#include "foundation/base/Versions.h"

#include "foundation/base/Exceptions.h"

#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const int fd = memfd_create("module", 0);
    if (fd < 0 || write(fd, data, size) != ssize_t(size))
        std::abort();
    TVersion version;
    if (!ReadModuleVersion(QStringLiteral("/proc/self/fd/%1").arg(fd), version) && version != TVersion{})
        std::abort();
    close(fd);

    const QString text =
        QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(std::min<std::size_t>(size, 64)));
    try {
        StrToVersion(text, version);
    } catch (const ERangeError &) {
    }
    return 0;
}
