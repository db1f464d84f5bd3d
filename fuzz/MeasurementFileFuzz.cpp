// Measurement files come from disks, mail and other programs. Opening any bytes as a ".qzd" file must
// end with a load error or the program's own exception, never a crash, an unbounded allocation or
// undefined behaviour; whatever was read must be writable again.
#include "foundation/base/Exceptions.h"
#include "fuzz/FuzzInputFile.h"
#include "measurement/Files.Meas.Tag.h"
#include "measurement/Rows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    static const bool isolated = [] {
        // The rules read their stored defaults from the registry hives: keep them in the scratch folder.
        const QByteArray folder = QFile::encodeName(dir.path());
        return setenv("MORV_HKCU_DIR", folder.constData(), 1) == 0 &&
               setenv("MORV_HKLM_DIR", folder.constData(), 1) == 0;
    }();
    if (!isolated)
        return 0;
    const QString path = FuzzInputFile(dir, QStringLiteral("input.qzd"), data, size);
    if (path.isEmpty())
        return 0;
    TRows rows;
    TTagFile file(richtNil, &rows);
    try {
        file.LoadFile(path);
        if (IsLoaded(file.LoadError()))
            file.SaveFile(QDir(dir.path()).filePath(QStringLiteral("output.qzd")));
    } catch (const Exception &) {
    }
    return 0;
}
