// Registry-export texts come from files that anyone can write. Any text read as one must give sections
// and values that read the same after the text is written out and read again, and applying it must end
// in the registry or the registry's own error, never in a crash, a leak or undefined behaviour. The
// hives are the fuzz run's own, in a temporary folder.
#include "foundation/base/Exceptions.h"
#include "templateproc/core/xml/RegFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Every value of every section with its type and what each reading gives.
QStringList Values(const TRegFile &file, const TIniFileX &ini)
{
    QStringList values;
    for (const QString &section : ini.ReadSections())
        for (const QString &name : ini.ReadSection(section))
            values << section << name << QString::number(file.ReadType(section, name))
                   << file.ReadString(section, name, QString())
                   << QString::number(file.ReadInteger(section, name, -1))
                   << QString::fromLatin1(file.ReadBinary(section, name).toHex());
    return values;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static const QTemporaryDir hives;
    qputenv("MORV_HKCU_DIR", QFile::encodeName(hives.path()));
    qputenv("MORV_HKLM_DIR", QFile::encodeName(hives.path()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TRegFile file;
    file.SetText(text);
    TIniFileX ini;
    ini.SetText(file.Text());
    TRegFile again;
    again.SetText(file.Text());
    Check(again.Text() == file.Text());
    Check(Values(file, ini) == Values(again, ini));
    try {
        file.UpdateRegistry();
    } catch (const Exception &) {
    }
    return 0;
}
