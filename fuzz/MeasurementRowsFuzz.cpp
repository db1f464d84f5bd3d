// Tagged measurement files come from disks, mail and other programs. Reading any bytes as chunks and
// rows must end either with rows or with the program's own exception: no crash, no unbounded
// allocation, no undefined behaviour. Whatever was read must be writable again.
#include "foundation/base/Exceptions.h"
#include "fuzz/FuzzInputFile.h"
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
    const QString path = MeasSample::WorkPath("input.qzd");
    if (!FuzzInputFile(path, data, size))
        return 0;
    TRows rows;
    try {
        TTagFileReader reader(path, std::make_unique<TCheckSum>());
        while (!reader.Eof()) {
            reader.LoadTag();
            rows.LoadFromTagFile(reader, richtKein);
        }
        TTagFileWriter writer(MeasSample::WorkPath("output.qzd"), nullptr);
        rows.SaveToTagFile(writer);
    } catch (const Exception &) {
    }
    return 0;
}
