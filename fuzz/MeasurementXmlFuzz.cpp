// XML measurement files come from disks, mail and other programs, and anyone can edit them. Loading
// any bytes as a ".qzdx" file must end with a load error or the program's own exception: no crash,
// no leak, no undefined behaviour. A document that loads must save again, as a new document and as
// an update of itself, and what was saved must load again.
#include "foundation/base/Global.h"
#include "fuzz/FuzzInputFile.h"
#include "measurement/Files.Meas.XML.h"
#include "measurement/Rows.h"
#include "measurement/tests/MeasSample.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

// Loads the file; answers whether it loaded a measurement.
bool Load(TXmlFile &file, const QString &path)
{
    try {
        file.LoadFile(path);
    } catch (const EMorvellant &) {
        return false;
    }
    return IsLoaded(file.LoadError()) && file.Rule();
}

void Save(TXmlFile &file, const QString &path)
{
    try {
        file.SaveFile(path);
    } catch (const EMorvellant &) {
        std::abort(); // a document that loaded must save again
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TempFoldersInMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = MeasSample::WorkPath("input.qzdx");
    if (!FuzzInputFile(input, data, size))
        return 0;
    TRows rows;
    TXmlFile file(richtNil, &rows);
    if (!Load(file, input))
        return 0;
    Save(file, input); // the update of the document it was loaded from
    const QString copy = MeasSample::WorkPath("copy.qzdx");
    QFile::remove(copy);
    Save(file, copy);
    TRows again;
    TXmlFile reread(richtNil, &again);
    if (!Load(reread, copy) || again.Count() != rows.Count())
        std::abort();
    return 0;
}
