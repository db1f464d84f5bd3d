// Measurement files come from disks, mail and other programs. Opening any bytes as a ".qzd" file must
// end with a load error or the program's own exception, never a crash, an unbounded allocation or
// undefined behaviour; whatever was read must be writable again.
#include "foundation/base/Exceptions.h"
#include "fuzz/FuzzInputFile.h"
#include "measurement/Files.Meas.Tag.h"
#include "measurement/Rows.h"
#include "measurement/tests/MeasSample.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TempFoldersInMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The work folder also holds the registry hives that the rules read their defaults from.
    const QString path = MeasSample::WorkPath("input.qzd");
    if (!FuzzInputFile(path, data, size))
        return 0;
    TRows rows;
    TTagFile file(richtNil, &rows);
    try {
        file.LoadFile(path);
        if (IsLoaded(file.LoadError()))
            file.SaveFile(MeasSample::WorkPath("output.qzd"));
    } catch (const Exception &) {
    }
    return 0;
}
